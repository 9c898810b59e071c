#pragma once
// New pictures for the pixel work, in huge pages where the system gives them, in the memory
// of a picture of the same size given up a moment before where there is one; and the 32-bit
// layouts the pixel work takes.

#include <QImage>

namespace ks::platform::moves {

// Whether the picture is stored as 32-bit RGB32, ARGB32 or premultiplied ARGB32.
bool Stored32(const QImage& image);

// A new picture of that size and format (32 or 8 bits a pixel) whose large memory is asked in
// huge pages where the system gives them on request: a 48 MB picture is then written into
// with some 24 page faults instead of 12 000, each of which clears and maps its page. Null
// when there is no memory for it. Its bytes are not cleared: the caller writes every pixel.
//
// The memory of such a picture is kept when the picture goes (an effect undone, the oldest
// undo step dropped), at most two pictures' and 512 MB, and handed to the next new picture of
// the same size, which then costs no page faults at all. Kept memory is marked free for the
// kernel (MADV_FREE): under memory pressure it takes the pages back, and they come back
// cleared.
QImage NewPicture(int width, int height, QImage::Format format);

// How many pictures' memory is kept for reuse now (for tests).
int KeptPictureMemory();

} // namespace ks::platform::moves
