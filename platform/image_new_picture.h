#pragma once
// New pictures for the pixel work, in huge pages where the system gives them.

#include <QImage>

namespace ks::platform::moves {

// A new picture of that size and format (32 or 8 bits a pixel) whose large memory is asked in
// huge pages where the system gives them on request: a 48 MB picture is then written into
// with some 24 page faults instead of 12 000, each of which clears and maps its page. Null
// when there is no memory for it.
QImage NewPicture(int width, int height, QImage::Format format);

} // namespace ks::platform::moves
