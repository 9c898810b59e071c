/*
 * WriteJpeg sets up libjpeg's error and destination managers on the heap, and encode runs the
 * compression under setjmp. Any libjpeg error calls onError, which longjmps back into encode so it
 * returns false; WriteJpeg then destroys the compressor on either outcome. The destination
 * collects output in a 256 KiB buffer, writes each full buffer to the QIODevice and writes the
 * rest at the end. A short write marks the destination failed and raises a libjpeg error, which
 * unwinds the encode the same way.
 */
#include "jpeg_writer.h"

#include <QIODevice>
#include <QtEndian>
#include <csetjmp>
#include <cstdio>
#include <memory>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace ks::platform {
namespace {

constexpr size_t kChunk = 256 * 1024;

struct Failure {
    jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info)
{
    // The cast holds because the manager is Failure's first member.
    auto* failure = reinterpret_cast<Failure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    // Returns to the setjmp in encode with the value 1.
    std::longjmp(failure->back, 1);
}

// Warnings and trace messages are discarded.
void quiet(j_common_ptr, int)
{
}

struct Destination {
    jpeg_destination_mgr manager; // first, as above
    QIODevice* device;
    JOCTET buffer[kChunk];
    bool failed;
};

void startDestination(j_compress_ptr info)
{
    auto* out = reinterpret_cast<Destination*>(info->dest);
    out->manager.next_output_byte = out->buffer;
    out->manager.free_in_buffer = kChunk;
}

void failDevice(j_compress_ptr info)
{
    auto* out = reinterpret_cast<Destination*>(info->dest);
    out->failed = true;
    // ERREXIT calls error_exit, which is onError, so control jumps back into encode; failed is set
    // first so WriteJpeg reports the device's error rather than libjpeg's.
    ERREXIT(info, JERR_FILE_WRITE);
}

boolean emptyDestination(j_compress_ptr info)
{
    auto* out = reinterpret_cast<Destination*>(info->dest);
    if (out->device->write(reinterpret_cast<const char*>(out->buffer), qint64(kChunk)) !=
        qint64(kChunk))
        failDevice(info);
    startDestination(info);
    // TRUE tells libjpeg the buffer was emptied and it may go on.
    return TRUE;
}

void finishDestination(j_compress_ptr info)
{
    auto* out = reinterpret_cast<Destination*>(info->dest);
    // The bytes made since the last full buffer was written.
    const qint64 left = qint64(kChunk - out->manager.free_in_buffer);
    if (left > 0 && out->device->write(reinterpret_cast<const char*>(out->buffer), left) != left)
        failDevice(info);
}

J_COLOR_SPACE storedLayout(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // 0xAARRGGBB words: blue first in memory on little-endian machines.
        return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    case QImage::Format_RGB888:
        return JCS_RGB;
    default:
        return JCS_UNKNOWN;
    }
}

// Kept apart from anything with a destructor: longjmp skips them.
bool encode(jpeg_compress_struct& info, Failure& failure, Destination& out, const QImage& image,
            J_COLOR_SPACE layout, int quality)
{
    // Zero on the first pass; nonzero when onError jumps back.
    if (setjmp(failure.back))
        return false;
    jpeg_create_compress(&info);
    info.dest = &out.manager;
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = layout == JCS_RGB ? 3 : 4;
    info.in_color_space = layout;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = FALSE;
    if (quality >= 90) {
        // Sharp colour edges, as in drawings and screenshots, survive a save.
        info.comp_info[0].h_samp_factor = 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but only reads them.
        auto* row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

bool WriteJpeg(const QImage& image, int quality, QIODevice& device, QString* error,
               bool* deviceFailed)
{
    if (deviceFailed)
        *deviceFailed = false;
    const J_COLOR_SPACE layout = storedLayout(image.format());
    if (image.isNull() || layout == JCS_UNKNOWN) {
        if (error)
            *error = QStringLiteral("The picture is not in a layout the JPEG writer takes.");
        return false;
    }
    jpeg_compress_struct info{};
    // On the heap, which keeps the 256 KiB buffer off the stack.
    auto failure = std::make_unique<Failure>();
    auto out = std::make_unique<Destination>();
    info.err = jpeg_std_error(&failure->manager);
    failure->manager.error_exit = onError;
    failure->manager.emit_message = quiet;
    out->device = &device;
    out->failed = false;
    out->manager.init_destination = startDestination;
    out->manager.empty_output_buffer = emptyDestination;
    out->manager.term_destination = finishDestination;
    // Quality is clamped: 0 becomes 1, and 150 becomes 100.
    const bool written = encode(info, *failure, *out, image, layout, qBound(1, quality, 100));
    jpeg_destroy_compress(&info);
    if (deviceFailed)
        *deviceFailed = out->failed;
    if (!written && error) {
        *error = out->failed ? device.errorString() : QString::fromLocal8Bit(failure->message);
    }
    return written;
}

} // namespace ks::platform
