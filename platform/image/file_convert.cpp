/*
 * Converts one picture file into another. ConvertImageFile reads the source bytes and takes one of
 * two paths: libvips' shrink-on-load thumbnail, or the usual decoders followed by a libvips
 * resize. It then optionally runs an effect and saves. Unless the source is replaced in place, the
 * picture is saved under a random hidden name beside the target and then moved to the target name
 * by a rename that refuses to overwrite, so a taken name is reported and the scratch file removed.
 * The exported move and copy helpers use the same non-replacing move, and ConvertedSize is the one
 * size rule both read paths share.
 */
#include "file_convert.h"

#include "codec.h"
#include "effect_progress.h"
#include "effects/operations.h"
#include "pic_container.h"
#include "platform/files/folder_stat.h"
#include "vips_bridge.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ks::platform {
namespace {

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString takenMessage(const QString& to)
{
    return QStringLiteral("\"%1\" already exists; nothing was written over it.").arg(fileName(to));
}

// A hidden name beside the target with its extension, so the saver picks the same encoder and
// the finished file only has to be renamed.
QString scratchBeside(const QString& target)
{
    const QFileInfo info(target);
    // The random 64-bit number in base 36 makes a clash unlikely; a clash is still caught, because
    // the later move refuses to replace anything.
    return info.absolutePath() + QStringLiteral("/.batch-") +
           QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1Char('.') +
           info.suffix();
}

// rename() that fails with EEXIST instead of replacing what the name holds.
bool renameNoReplace(const QByteArray& from, const QByteArray& to, int* code)
{
    // With RENAME_NOREPLACE, renameat2 checks and renames in one step and fails with EEXIST when
    // the name is taken.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    *code = errno;
    // Only errors saying the call or flag is unsupported fall through to the fallbacks; any other
    // error, EEXIST included, goes back as it is.
    if (*code != EINVAL && *code != ENOSYS && *code != ENOTSUP)
        return false;
    // A file system that cannot promise it: a hard link can, where there are links.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        // After the link the file has two names; removing the scratch name leaves only the target.
        return true;
    }
    *code = errno;
    // link itself refuses a taken name with EEXIST.
    if (*code == EEXIST)
        return false;
    struct stat taken {};
    // Links are not possible here either, so lstat looks for anything at the name, a dangling
    // symlink included, before a plain rename, which would replace it.
    if (::lstat(to.constData(), &taken) == 0) {
        *code = EEXIST;
        return false;
    }
    if (::rename(from.constData(), to.constData()) == 0)
        return true;
    *code = errno;
    return false;
}

bool moveInto(const QString& from, const QString& to, QString* error)
{
    int code = 0;
    // The errno becomes a sentence for the user: EEXIST gives the "already exists" message,
    // anything else the system's text for the code.
    if (renameNoReplace(NativePath(from), NativePath(to), &code))
        return true;
    *error = code == EEXIST ? takenMessage(to)
                            : QStringLiteral("\"%1\" could not be written: %2")
                                  .arg(fileName(to), qt_error_string(code));
    return false;
}

// Each side is rounded to the nearest pixel and never falls below 1: 1000 x 3 at 0.1 gives 100 x
// 1, not 100 x 0.
QSize rounded(const QSize& full, double fx, double fy)
{
    return QSize(std::max(1, int(std::lround(full.width() * fx))),
                 std::max(1, int(std::lround(full.height() * fy))));
}

struct Read {
    QImage image;
    ImageMetadata metadata;
    QString error;
};

QString tooLarge(const QSize& size)
{
    return QStringLiteral("A picture of %1 x %2 pixels would be too large.")
        .arg(size.width())
        .arg(size.height());
}

// libvips' own loaders shrink JPEG (and WebP, HEIF, SVG...) while decoding; everything else
// goes through the usual decoders and a resize after.
bool shrinksOnLoad(const QByteArray& bytes)
{
    // Pic containers always take the decoder path.
    if (IsPicContainer(bytes))
        return false;
    // A null loader means libvips cannot read these bytes; the error it leaves is cleared so that
    // it does not surface in a later message.
    const char* loader = vips_foreign_find_load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!loader) {
        vips_error_clear();
        return false;
    }
    // Loaders whose names contain "magick" go through the usual decoders instead.
    return !QByteArray(loader).contains("magick");
}

Read readWithVips(const QByteArray& bytes, const ConvertRequest& request)
{
    Read out;
    try {
        // Used only for its size, orientation tag and interpretation.
        const vips::VImage header =
            vips::VImage::new_from_buffer(bytes.constData(), size_t(bytes.size()), "");
        QSize full(header.width(), header.height());
        // A missing orientation tag counts as 1, upright.
        const int orientation = header.get_typeof(VIPS_META_ORIENTATION) != 0
                                    ? header.get_int(VIPS_META_ORIENTATION)
                                    : 1;
        // Orientations 5 to 8 turn the picture a quarter turn, so the sides swap: a 4000 x 3000
        // file tagged 6 is checked and sized as 3000 x 4000.
        if (orientation >= 5 && orientation <= 8)
            full.transpose();
        if (!SizeWithinLimits(full)) {
            out.error = tooLarge(full);
            return out;
        }
        // The thumbnail is forced (VIPS_SIZE_FORCE) to exactly this size, and fail_on=truncated
        // makes a cut-off file throw rather than yield part of a picture.
        const QSize target = ConvertedSize(full, request.scale, request.box);
        if (!SizeWithinLimits(target)) {
            out.error = tooLarge(target);
            return out;
        }
        // The blob is given no free function, so libvips never frees these bytes; the guard below
        // drops the blob's reference on every exit, a thrown VError included.
        VipsBlob* blob = vips_blob_new(nullptr, bytes.constData(), size_t(bytes.size()));
        struct Unref {
            VipsBlob* blob;
            ~Unref() { vips_area_unref(VIPS_AREA(blob)); }
        } unref{blob};
        // The thumbnail turns the picture upright and shrinks it as the decoder reads it.
        const vips::VImage made =
            vips::VImage::thumbnail_buffer(blob, target.width(),
                                           vips::VImage::option()
                                               ->set("height", target.height())
                                               ->set("size", VIPS_SIZE_FORCE)
                                               ->set("option_string", "fail_on=truncated"));
        out.image = vipsbridge::ToQImage(made);
        // Metadata is read from the original bytes, not from the thumbnail.
        out.metadata = ReadImageMetadata(bytes);
        // A CMYK picture comes out in sRGB: its CMYK profile no longer describes it.
        if (header.interpretation() == VIPS_INTERPRETATION_CMYK)
            out.metadata.icc.clear();
        // A null conversion is reported as a lack of memory.
        if (out.image.isNull())
            out.error = QStringLiteral("There is not enough memory for the picture.");
    } catch (const vips::VError& failure) {
        // After a throw the image is reset, so the caller sees a failure whatever was assigned
        // before.
        out.image = QImage();
        out.error = QStringLiteral("The file could not be read as a picture (%1).")
                        .arg(vipsbridge::LastError(failure));
    }
    // Runs after success and failure alike.
    vipsbridge::RestoreTiffHandlers();
    return out;
}

Read readWithDecoders(const QByteArray& bytes, const ConvertRequest& request)
{
    Read out;
    const QString extension = QFileInfo(request.source).suffix().toLower();
    const ImageProbe probe = ProbeImageBytes(bytes, extension);
    if (!probe.error.isEmpty()) {
        out.error = probe.error;
        return out;
    }
    const QSize wanted = ConvertedSize(probe.size, request.scale, request.box);
    // The decode is asked to fit a square of the larger wanted side: a 4000 x 3000 probe fitted in
    // 1000 x 1000 wants 1000 x 750, so the decode is asked for 1000 x 1000.
    const int side = std::max(wanted.width(), wanted.height());
    // A square box: the decode fits it whichever way the picture is turned upright.
    const bool smaller = wanted.width() < probe.size.width();
    DecodedImage decoded =
        DecodeImageBytes(bytes, extension, smaller ? QSize(side, side) : QSize());
    if (!decoded.ok()) {
        out.error = decoded.error;
        return out;
    }
    out.metadata = std::move(decoded.metadata);
    // Recomputed from the decoder's full size rather than the probe's, so the final size follows
    // what the decoder reports.
    const QSize target = ConvertedSize(decoded.fullSize, request.scale, request.box);
    if (!SizeWithinLimits(target)) {
        out.error = tooLarge(target);
        return out;
    }
    // When the decoder already produced the exact size, no resize is done.
    if (decoded.image.size() == target) {
        out.image = std::move(decoded.image);
        return out;
    }
    try {
        vips::VImage pixels = vipsbridge::FromQImage(decoded.image);
        decoded.image = QImage();
        // Premultiplying first keeps the colours of transparent pixels out of their neighbours;
        // the two factors are given separately so both sides land exactly on target.
        pixels = pixels.premultiply()
                     .resize(double(target.width()) / pixels.width(),
                             vips::VImage::option()->set("vscale",
                                                         double(target.height()) / pixels.height()))
                     .unpremultiply()
                     .cast(VIPS_FORMAT_UCHAR)
                     .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        out.image = vipsbridge::ToQImage(pixels);
    } catch (const vips::VError& failure) {
        out.error = QStringLiteral("The picture could not be resized (%1).")
                        .arg(vipsbridge::LastError(failure));
    }
    return out;
}

} // namespace

// A positive scale wins over the box, and the box only shrinks: 4000 x 3000 in 1000 x 1000 gives
// fit = min(0.25, 0.333) = 0.25, so 1000 x 750; in 5000 x 5000 the fit is at least 1, so the size
// is unchanged.
QSize ConvertedSize(const QSize& full, double scale, const QSize& box)
{
    if (full.isEmpty())
        return full;
    if (scale > 0)
        return rounded(full, scale, scale);
    if (box.isEmpty())
        return full;
    const double fit =
        std::min(double(box.width()) / full.width(), double(box.height()) / full.height());
    if (fit >= 1.0)
        return full;
    return rounded(full, fit, fit);
}

ConvertResult ConvertImageFile(const ConvertRequest& request, EffectProgress* progress)
{
    ConvertResult result;
    // A refused target format is reported before anything is read.
    const QString refused = RefusedFormatMessage(request.target);
    if (!refused.isEmpty()) {
        result.error = refused;
        return result;
    }
    if (!vipsbridge::Ready()) {
        result.error = QStringLiteral("The image library could not start.");
        return result;
    }
    QString problem;
    const QByteArray bytes = ReadImageFile(request.source, &problem);
    if (!problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    Read read =
        shrinksOnLoad(bytes) ? readWithVips(bytes, request) : readWithDecoders(bytes, request);
    if (read.image.isNull()) {
        result.error =
            read.error.isEmpty() ? QStringLiteral("The file could not be read.") : read.error;
        return result;
    }
    QImage image = std::move(read.image);
    if (request.effect) {
        // A null result means cancellation when the progress says so, and otherwise a failed
        // effect.
        image = RunImageOp(*request.effect, request.effectArgs, image, PixelPath::Usual, progress);
        if (image.isNull()) {
            result.error = progress && progress->cancelled
                               ? QStringLiteral("Cancelled.")
                               : QStringLiteral("The effect could not be applied to it.");
            return result;
        }
    }
    // Checked again before saving, so a cancel that lands after the effect still writes nothing.
    if (progress && progress->cancelled) {
        result.error = QStringLiteral("Cancelled.");
        return result;
    }
    SaveOptions options = request.options;
    options.metadata = std::move(read.metadata);
    // Both the flag and the same absolute path are needed; replaceSource with a different target
    // still takes the scratch path and never replaces.
    const bool inPlace = request.replaceSource && QFileInfo(request.target).absoluteFilePath() ==
                                                      QFileInfo(request.source).absoluteFilePath();
    if (inPlace) {
        // The saver replaces the file only once the new one is whole.
        if (!SaveImageFile(image, request.target, options, &problem)) {
            result.error = problem;
            return result;
        }
    } else {
        const QString scratch = scratchBeside(request.target);
        if (!SaveImageFile(image, scratch, options, &problem)) {
            // The saver's message names the scratch file; the target's name is put in its place.
            result.error = problem.replace(scratch, request.target);
            QFile::remove(scratch);
            return result;
        }
        if (!moveInto(scratch, request.target, &problem)) {
            QFile::remove(scratch);
            result.error = problem;
            return result;
        }
    }
    result.ok = true;
    // The size after the effect, as written.
    result.size = image.size();
    return result;
}

bool MoveWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    // Moves the file itself, with no scratch copy.
    return moveInto(from, to, error);
}

bool CopyWithoutReplacing(const QString& from, const QString& to, QString* error)
{
    // The copy goes to a scratch name first, so that the target only ever appears whole, through
    // the non-replacing move; a partial copy is removed.
    const QString scratch = scratchBeside(to);
    QFile source(from);
    if (!source.copy(scratch)) {
        *error = QStringLiteral("\"%1\" could not be copied: %2")
                     .arg(fileName(from), source.errorString());
        QFile::remove(scratch);
        return false;
    }
    if (!moveInto(scratch, to, error)) {
        QFile::remove(scratch);
        return false;
    }
    return true;
}

} // namespace ks::platform
