/*
 * Reads the display's ICC profile from the root window's _ICC_PROFILE property over the
 * application's own XCB connection, and hands the parsed colour space to the display colour code.
 * Every failure (another platform, no connection or screen, no such atom, a property of the wrong
 * format or too long) gives empty bytes, not an error.
 */
#include "display_profile.h"
#include "platform/image/display_colour.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace ks::platform {
namespace {

// Larger profiles are no display's: a damaged property is not read whole.
constexpr uint32_t kMaxProfileBytes = 16u << 20;

// Owns one XCB reply, which XCB allocates with malloc, and frees it when the scope ends. std::free
// accepts the null reply of a failed request.
template <typename Reply> struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
};

} // namespace

QByteArray ReadDisplayProfile()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return {};
    static const char name[] = "_ICC_PROFILE";
    // only_if_exists is 1, so when the server has no such atom the reply carries XCB_ATOM_NONE
    // instead of a new atom being created.
    const Freed<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr)};
    if (!atom.reply || atom.reply->atom == XCB_ATOM_NONE)
        return {};
    // The length is given in 32-bit units, hence kMaxProfileBytes / 4. Any bytes_after means the
    // property went past the limit, and it is refused rather than cut short.
    const Freed<xcb_get_property_reply_t> property{
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screen->root, atom.reply->atom,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxProfileBytes / 4),
                               nullptr)};
    if (!property.reply || property.reply->format != 8 || property.reply->bytes_after != 0)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(property.reply)),
                      xcb_get_property_value_length(property.reply));
}

bool UseDisplayProfile()
{
    const QColorSpace space = ColourSpaceFromIcc(ReadDisplayProfile());
    // The space is handed on even when it is invalid; the result only reports whether it was.
    SetDisplayColourSpace(space);
    return space.isValid();
}

} // namespace ks::platform
