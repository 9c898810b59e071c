#pragma once
// A connection to the X server the benchmarks read the screen from, with its first screen.

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace bench {

class XConnection {
public:
    XConnection()
    {
        m_x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_x))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
        m_root = screen->root;
        m_depth = screen->root_depth;
        m_width = screen->width_in_pixels;
        m_height = screen->height_in_pixels;
    }
    ~XConnection() { xcb_disconnect(m_x); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

protected:
    // A window's 32-bit pixels, row after row; false when the server did not answer (the
    // window unmapped or gone) or gave fewer.
    bool readPixels(xcb_window_t window, int width, int height, std::vector<uint8_t>& pixels)
    {
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(m_x,
                                xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              uint16_t(width), uint16_t(height), ~0u),
                                nullptr);
        if (!image)
            return false;
        const size_t bytes = size_t(width) * size_t(height) * 4;
        const bool whole = size_t(xcb_get_image_data_length(image)) >= bytes;
        if (whole)
            pixels.assign(xcb_get_image_data(image), xcb_get_image_data(image) + bytes);
        std::free(image);
        return whole;
    }

    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_root = 0;
    int m_depth = 0, m_width = 0, m_height = 0;
};

} // namespace bench
