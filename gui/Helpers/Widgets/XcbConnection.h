#pragma once

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// Inside the toolkit only: a short connection of our own to the X server named by $DISPLAY, for what Qt reads from it
// without lending its own connection.
namespace CorvaneNerith::GUI::Helpers::Widgets {

template <typename Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes ownership of a reply XCB allocated.
template <typename Reply> XcbReply<Reply> ownReply(Reply* reply)
{
    return XcbReply<Reply>(reply, &std::free);
}

// The atom of that name if the server knows it; XCB_ATOM_NONE otherwise.
inline xcb_atom_t existingAtom(xcb_connection_t* connection, const QByteArray& name)
{
    const auto reply = ownReply(xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

class XcbConnection
{
public:
    XcbConnection()
        : connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~XcbConnection() { xcb_disconnect(connection); }
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return connection; }
    bool failed() const { return xcb_connection_has_error(connection) != 0; }

private:
    xcb_connection_t* connection;
};

} // namespace CorvaneNerith::GUI::Helpers::Widgets
