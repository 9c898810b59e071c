#include "display_colour.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>

namespace ks::platform {
namespace {

struct DisplayState {
    QMutex mutex;
    QColorSpace space{QColorSpace::SRgb};
    std::atomic<bool> managed{true};
    std::atomic<quint64> generation{1};
};

DisplayState& state()
{
    static DisplayState display;
    return display;
}

// The formats Qt's transforms work on without a round trip through another format.
bool transformsInPlace(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return true;
    default:
        return false;
    }
}

} // namespace

void SetDisplayColourSpace(const QColorSpace& space)
{
    DisplayState& display = state();
    const QMutexLocker lock(&display.mutex);
    display.space = space.isValid() ? space : QColorSpace(QColorSpace::SRgb);
    ++display.generation;
}

QColorSpace DisplayColourSpace()
{
    DisplayState& display = state();
    const QMutexLocker lock(&display.mutex);
    return display.space;
}

void SetDisplayColourManagement(bool on)
{
    DisplayState& display = state();
    if (display.managed.exchange(on) != on)
        ++display.generation;
}

bool DisplayColourManagement()
{
    return state().managed.load();
}

quint64 DisplayColourGeneration()
{
    return state().generation.load();
}

QColorSpace ColourSpaceFromIcc(const QByteArray& icc)
{
    // The header names the profile's colour space at byte 16; Qt takes RGB matrix profiles.
    if (icc.size() < 132 || icc.mid(16, 4) != QByteArrayView("RGB "))
        return {};
    const QColorSpace space = QColorSpace::fromIccProfile(icc);
    return space.isValid() ? space : QColorSpace();
}

QImage ToDisplayColours(const QImage& image, const QColorSpace& fallback)
{
    if (image.isNull() || !DisplayColourManagement())
        return image;
    // An untagged picture is taken to be sRGB, as the web and cameras assume.
    const QColorSpace source = image.colorSpace().isValid() ? image.colorSpace()
                               : fallback.isValid()         ? fallback
                                                            : QColorSpace(QColorSpace::SRgb);
    const QColorSpace target = DisplayColourSpace();
    if (source == target)
        return image;
    QImage shown =
        transformsInPlace(image.format())
            ? image.copy()
            : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    shown.setColorSpace(source);
    shown.convertToColorSpace(target);
    return shown;
}

} // namespace ks::platform
