/*
 * Holds one picture: decoded from a file (or taken from the prefetch cache), captured, pasted or
 * loaded from a memory copy. A file may first give only a reduced copy; ensureFull() and
 * decodeLarger() replace it with the whole image, and picture() calls ensureFull() before anyone
 * reads or edits pixels. Every change passes through replaceImage() or showFromHistory(), which
 * drop the cached display copy and emit changed(). displayImage() rebuilds that copy only when the
 * held image's cacheKey or the display colour generation has moved. The memory copies and the
 * blender are shared by all documents in the process.
 */
#include "document.h"

#include "codec.h"
#include "display_colour.h"
#include "prefetch.h"
#include "saving.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace ks::platform {
namespace {

// Memory copies waiting for another document to load them, by handle.
struct MemoryCopies {
    // An entry stays until the document that saved it frees it, by its destructor, freeMemory() or
    // its next memory save; loading it leaves it in place.
    QHash<qintptr, QImage> images;
    // Starts at 1 and only grows, so 0 can mean "no copy" in m_memoryHandle and a handle is never
    // reused.
    qintptr next = 1;
};
MemoryCopies& memoryCopies()
{
    static MemoryCopies copies;
    return copies;
}

ImageDocument::Blender& blender()
{
    // Empty until setBlender() is called; setPicture() tests it before blending.
    static ImageDocument::Blender function;
    return function;
}

} // namespace

ImageDocument::ImageDocument(QObject* parent) : QObject(parent)
{
}

ImageDocument::~ImageDocument()
{
    freeMemory();
}

void ImageDocument::setFileName(const QString& path, const QSize& decodeBox)
{
    m_fileName = path;
    m_message.clear();
    m_warning.clear();
    m_history.clear();
    m_effectArea = QRect();
    std::fill(std::begin(m_levels), std::end(m_levels), 0);
    m_image = QImage();
    m_colourSpace = QColorSpace();
    m_display = QImage();
    m_fullSize = QSize();
    m_full = true;
    m_noLargerCopy = false;
    m_locked = false;
    m_metadata = ImageMetadata();
    // Taken and cleared at once, so a password serves this one load only.
    const QString password = std::exchange(m_openPassword, QString());
    if (!path.isEmpty()) {
        // A neighbour decoded ahead for this box is the same copy a decode now would give.
        std::optional<DecodedImage> ahead;
        // A prefetched copy was decoded without a password, so it is only used when no password is
        // given.
        if (!decodeBox.isEmpty() && password.isEmpty())
            ahead = ImagePrefetch::shared().find(path, decodeBox);
        DecodedImage decoded =
            ahead ? std::move(*ahead) : DecodeImageFile(path, decodeBox, password);
        m_locked = decoded.locked;
        if (decoded.ok()) {
            m_image = std::move(decoded.image);
            m_colourSpace = m_image.colorSpace();
            if (!decoded.display.isNull()) { // made ahead; stale ones are made again
                m_display = std::move(decoded.display);
                // The key ties the ready-made display copy to this image, so displayImage() keeps
                // it until the image or the display settings change.
                m_displayKey = m_image.cacheKey();
                m_displayGeneration = decoded.displayGeneration;
            }
            m_fullSize = decoded.fullSize;
            m_full = !decoded.reduced;
            m_warning = decoded.warning;
            m_metadata = std::move(decoded.metadata);
        } else {
            // m_image stays null here, so hasImage() is false and only the message shows.
            m_message = QStringLiteral("Cannot show %1\n%2").arg(path, decoded.error);
        }
    }
    // Emitted for every call: success, failure, or an empty path that clears the document.
    Q_EMIT changed();
}

void ImageDocument::ensureFull()
{
    if (m_full || m_fileName.isEmpty())
        return;
    // Decoding without a box gives the whole image. If its size is not the one recorded (the file
    // changed or went), the reduced copy stays and m_fullSize shrinks to it, so imageSize()
    // matches the pixels held.
    DecodedImage decoded = DecodeImageFile(m_fileName);
    // Should the file have gone since, the reduced copy stays the picture.
    if (decoded.ok() && decoded.image.size() == m_fullSize)
        m_image = std::move(decoded.image);
    else
        m_fullSize = m_image.size();
    // Set even after a failure, so the decode is not tried again.
    m_full = true;
}

void ImageDocument::decodeLarger(const QSize& box)
{
    if (m_full || m_noLargerCopy || m_fileName.isEmpty())
        return;
    DecodedImage decoded = DecodeImageFile(m_fileName, box);
    // Taken only from the same file (same full size) and when it is wider: a held 800-pixel copy
    // and a new 800-pixel one sets m_noLargerCopy.
    if (decoded.ok() && decoded.fullSize == m_fullSize && decoded.image.width() > m_image.width()) {
        m_image = std::move(decoded.image);
        m_full = !decoded.reduced;
    } else {
        m_noLargerCopy = true; // nothing better to be had; stop asking until the next file
    }
}

const QImage& ImageDocument::displayImage()
{
    const quint64 generation = DisplayColourGeneration();
    if (m_displayKey != m_image.cacheKey() || m_displayGeneration != generation) {
        // m_colourSpace stands in for edited results that carry no colour space of their own.
        m_display = ToDisplayColours(m_image, m_colourSpace);
        m_displayKey = m_image.cacheKey();
        m_displayGeneration = generation;
    }
    return m_display;
}

QImage ImageDocument::picture()
{
    ensureFull();
    return m_image;
}

void ImageDocument::replaceImage(const QImage& image, bool keepUndo, bool derived)
{
    if (image.isNull())
        return;
    // A new picture (derived false) brings its colour space, even an invalid one; an edit keeps
    // the old one unless it carries its own.
    if (!derived || image.colorSpace().isValid())
        m_colourSpace = image.colorSpace();
    m_display = QImage();
    if (keepUndo) {
        // The whole image is decoded before being pushed, so undo never restores a reduced copy.
        ensureFull();
        m_history.push(m_image);
    } else {
        m_history.clear();
    }
    m_image = image;
    m_full = true;
    m_fullSize = image.size();
    m_message.clear();
    m_warning.clear();
    Q_EMIT changed();
}

void ImageDocument::setPicture(const QImage& image)
{
    if (image.isNull())
        return;
    // Blending needs merging armed, a blender installed and a picture already held; a null blend
    // changes nothing.
    if (m_merge.armed && blender() && hasImage()) {
        const QImage blended = blender()(picture(), image, m_merge);
        if (!blended.isNull())
            replaceImage(blended, true);
        return;
    }
    replaceImage(image, hasImage());
}

void ImageDocument::setImageHandle(const QImage& image)
{
    replaceImage(image, hasImage());
}

bool ImageDocument::setCapturedImage(const QImage& shot)
{
    if (shot.isNull())
        return false;
    m_fileName.clear();
    m_metadata = ImageMetadata();
    replaceImage(shot, hasImage(), false);
    return true;
}

void ImageDocument::setEffectArea(bool on, const QRect& area)
{
    m_effectArea = on ? area.normalized() : QRect();
}

bool ImageDocument::applyOperation(const Operation& operation)
{
    if (!hasImage() || !operation)
        return false;
    const OperationJob job = beginOperation();
    return finishOperation(job, runOperation(job, operation));
}

ImageDocument::OperationJob ImageDocument::beginOperation()
{
    OperationJob job;
    if (!hasImage())
        return job;
    job.before = picture();
    // The effect area is clipped to the image; an area lying wholly outside it leaves job.area
    // empty, so the whole image is used.
    const QRect area = m_effectArea.intersected(QRect(QPoint(), job.before.size()));
    if (!m_effectArea.isNull() && !area.isEmpty())
        job.area = area;
    return job;
}

QImage ImageDocument::runOperation(const OperationJob& job, const Operation& operation)
{
    if (job.before.isNull() || !operation)
        return {};
    if (job.area.isEmpty()) {
        QImage result = operation(job.before);
        // An oversized whole-image result is refused as a null image, which finishOperation()
        // ignores.
        return SizeWithinLimits(result.size()) ? result : QImage();
    }
    const QImage changedPart = operation(job.before.copy(job.area));
    if (changedPart.isNull())
        return {};
    // CompositionMode_Source copies the part's alpha too, and the clip keeps a larger returned
    // part inside the area: for area (10,10,50x50) nothing is drawn past x or y 60.
    QImage result = job.before.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRect(job.area);
    painter.drawImage(job.area.topLeft(), changedPart);
    painter.end();
    return result;
}

bool ImageDocument::finishOperation(const OperationJob& job, const QImage& result)
{
    // Another image arrived meanwhile (an undo, a paste, a file): the work is out of date.
    if (result.isNull() || job.before.isNull() || job.before.cacheKey() != m_image.cacheKey())
        return false;
    // Recorded with undo; the cacheKey test above means a job begun on an earlier image is
    // dropped.
    replaceImage(result, true);
    return true;
}

bool ImageDocument::undo()
{
    if (m_history.isEmpty())
        return false;
    // The current image is handed to the history so redo can bring it back.
    showFromHistory(m_history.undo(m_image));
    return true;
}

bool ImageDocument::redo()
{
    if (!m_history.canRedo())
        return false;
    showFromHistory(m_history.redo(m_image));
    return true;
}

void ImageDocument::showFromHistory(const QImage& image)
{
    m_image = image;
    // An untagged step from the history keeps the colour space already known.
    if (m_image.colorSpace().isValid())
        m_colourSpace = m_image.colorSpace();
    m_display = QImage();
    m_full = true;
    m_fullSize = m_image.size();
    Q_EMIT changed();
}

bool ImageDocument::save()
{
    m_saveError.clear();
    if (!hasImage()) {
        m_saveError = QStringLiteral("There is no image to save.");
        return false;
    }
    if (m_saveToMemory && m_saveType == SaveMemoryCopy) {
        // Each document holds at most one memory copy, so the previous one is freed first.
        freeMemory();
        MemoryCopies& copies = memoryCopies();
        m_memoryHandle = copies.next++;
        copies.images.insert(m_memoryHandle, picture());
        return true;
    }
    // Password and metadata always come from the document, overriding whatever the stored options
    // carry.
    SaveOptions options = m_saveOptions;
    options.password = m_savePassword;
    options.metadata = m_metadata;
    return SaveImageFile(picture(), m_saveFileName, options, &m_saveError);
}

bool ImageDocument::loadFromMemory(qintptr handle)
{
    // An unknown handle gives a null image and the load fails.
    const QImage image = memoryCopies().images.value(handle);
    if (image.isNull())
        return false;
    m_fileName.clear();
    m_metadata = ImageMetadata();
    // A memory copy starts a new history, as a file load does.
    replaceImage(image, false, false);
    return true;
}

void ImageDocument::freeMemory()
{
    if (m_memoryHandle != 0)
        memoryCopies().images.remove(m_memoryHandle);
    m_memoryHandle = 0;
}

// A document may live in a program without a window system, where there is no clipboard.
bool ImageDocument::hasClipboard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void ImageDocument::copyToClipboard()
{
    if (hasImage() && hasClipboard())
        QGuiApplication::clipboard()->setImage(picture());
}

bool ImageDocument::pasteFromClipboard()
{
    if (!hasClipboard())
        return false;
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull() || !SizeWithinLimits(image.size()))
        return false;
    m_fileName.clear();
    m_metadata = ImageMetadata();
    // Stored as premultiplied ARGB32, a format the effects and colour transforms work on directly.
    replaceImage(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), hasImage(), false);
    return true;
}

void ImageDocument::setMerge(bool armed, int style, int maxPercent, int minPercent)
{
    m_merge = MergeSettings{armed, style, maxPercent, minPercent};
}

void ImageDocument::setBlender(Blender function)
{
    blender() = std::move(function);
}

void ImageDocument::printInto(QPainter& painter)
{
    if (!hasImage() || !painter.device())
        return;
    // Twips are 1440 per inch: at 300 dpi a rectangle 1440 twips wide becomes 300 device pixels.
    const double sx = painter.device()->logicalDpiX() / 1440.0;
    const double sy = painter.device()->logicalDpiY() / 1440.0;
    QRectF target(m_printRect.left() * sx, m_printRect.top() * sy, m_printRect.width() * sx,
                  m_printRect.height() * sy);
    if (target.isEmpty())
        target = QRectF(QPointF(0, 0), QSizeF(m_fullSize));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture());
}

} // namespace ks::platform
