#include "display_colour.h"

#include <QColorTransform>
#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <cmath>
#include <cstdlib>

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

// Many PNG writers (ImageMagick among them) say sRGB as gAMA 1/2.2 with sRGB's primaries in
// cHRM; browsers read it so. Taken at its word, a pure 2.2 curve, the dark tones would move.
bool meansSrgb(const QColorSpace& space)
{
    if (space.transferFunction() != QColorSpace::TransferFunction::Gamma ||
        std::abs(space.gamma() - 2.2f) > 0.01f)
        return false;
    if (space.primaries() == QColorSpace::Primaries::SRgb)
        return true;
    if (space.primaries() != QColorSpace::Primaries::Custom)
        return false; // Adobe RGB has a curve of 2.2 too
    // cHRM's rounded figures are not recognised as sRGB's: the primaries must map onto
    // themselves.
    const QColorTransform toSrgbPrimaries = space.transformationToColorSpace(QColorSpace(
        QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma, space.gamma()));
    for (const QRgb primary : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        const QRgb mapped = toSrgbPrimaries.map(primary);
        if (std::abs(qRed(mapped) - qRed(primary)) > 2 ||
            std::abs(qGreen(mapped) - qGreen(primary)) > 2 ||
            std::abs(qBlue(mapped) - qBlue(primary)) > 2)
            return false;
    }
    return true;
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

namespace {

// The space the picture's values are in, as shown: its own, else fallback, else sRGB.
QColorSpace shownSource(const QImage& image, const QColorSpace& fallback)
{
    // An untagged picture is taken to be sRGB, as the web and cameras assume.
    QColorSpace source = image.colorSpace().isValid() ? image.colorSpace()
                         : fallback.isValid()         ? fallback
                                                      : QColorSpace(QColorSpace::SRgb);
    if (meansSrgb(source))
        source = QColorSpace(QColorSpace::SRgb);
    return source;
}

} // namespace

bool ShownAsStored(const QImage& image, const QColorSpace& fallback)
{
    return image.isNull() || !DisplayColourManagement() ||
           shownSource(image, fallback) == DisplayColourSpace();
}

QImage ToDisplayColours(const QImage& image, const QColorSpace& fallback)
{
    if (ShownAsStored(image, fallback))
        return image;
    QImage shown =
        transformsInPlace(image.format())
            ? image.copy()
            : image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    shown.setColorSpace(shownSource(image, fallback));
    shown.convertToColorSpace(DisplayColourSpace());
    return shown;
}

} // namespace ks::platform
