#pragma once
// A connection to the X server the benchmarks read the screen from, with its first screen.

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
    xcb_connection_t* m_x = nullptr;
    xcb_window_t m_root = 0;
    int m_depth = 0, m_width = 0, m_height = 0;
};

} // namespace bench
