#pragma once
// Showing pictures in the display's colours. Decoded images keep the file's own pixel values
// and carry the file's colour space in QImage::colorSpace() (an embedded ICC profile, or a
// PNG's gAMA and cHRM); effects and saves work on those values. Only the copies made for
// showing are converted, into the display's colour space (its profile when the X server
// publishes one, else sRGB), by Qt's colour transforms. Safe on any thread.

#include <QColorSpace>
#include <QImage>

namespace ks::platform {

// The colour space pictures are shown in; sRGB until another is set. An invalid space is
// taken as sRGB.
void SetDisplayColourSpace(const QColorSpace& space);
QColorSpace DisplayColourSpace();

// On by default. Off, pictures show their stored values as they are.
void SetDisplayColourManagement(bool on);
bool DisplayColourManagement();

// Changes whenever one of the two above does, so that a display copy knows it is stale.
quint64 DisplayColourGeneration();

// The colour space of an RGB ICC profile that Qt can apply; invalid for anything else (CMYK,
// grey, profiles built of tables only), so that such a picture shows its values unchanged.
QColorSpace ColourSpaceFromIcc(const QByteArray& icc);

// The image in the display's colours: a converted copy, or the image itself when nothing is
// to be done (management off, already in the display's space). fallback stands for the
// image's colour space when the image carries none (an edited picture); without either the
// image is taken as sRGB, so on an sRGB display an untagged picture costs nothing.
QImage ToDisplayColours(const QImage& image, const QColorSpace& fallback = QColorSpace());
// True when ToDisplayColours would hand the image back as it is.
bool ShownAsStored(const QImage& image, const QColorSpace& fallback = QColorSpace());

} // namespace ks::platform
