#include "gui/Helpers/Widgets/BlockedWindowClose.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace CorvaneNerith::GUI::Helpers::Widgets {

namespace {

// The atom of the window manager's close, read once from the X server through a connection of our own (Qt does not
// lend its own); XCB_ATOM_NONE when the server cannot be reached.
xcb_atom_t getDeleteWindowAtom()
{
    static const xcb_atom_t atom = [] {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        xcb_atom_t read = XCB_ATOM_NONE;
        if (xcb_connection_has_error(connection) == 0) {
            static const char name[] = "WM_DELETE_WINDOW";
            const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr),
                &std::free);
            if (reply != nullptr) {
                read = reply->atom;
            }
        }
        xcb_disconnect(connection);
        return read;
    }();
    return atom;
}

} // namespace

BlockedWindowClose::BlockedWindowClose(QWidget& window)
    : QObject(&window)
    , window(window)
{
    window.installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedWindowClose::~BlockedWindowClose()
{
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool BlockedWindowClose::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (!blocked || closeKept || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* generic = static_cast<const xcb_generic_event_t*>(message);
    if ((generic->response_type & ~0x80) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    const WId id = window.internalWinId();
    if (id == 0 || client->window != id || client->format != 32) {
        return false;
    }
    const xcb_atom_t deleteWindow = getDeleteWindowAtom();
    if (deleteWindow != XCB_ATOM_NONE && client->data.data32[0] == deleteWindow) {
        closeKept = true;
    }
    // Qt goes on to drop it.
    return false;
}

bool BlockedWindowClose::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window) {
        switch (event->type()) {
        case QEvent::WindowBlocked:
            blocked = true;
            break;
        case QEvent::WindowUnblocked:
            blocked = false;
            if (closeKept) {
                // Once the box's own hiding has ended; another box may block the window by then.
                QMetaObject::invokeMethod(this, &BlockedWindowClose::closeUnlessBlocked, Qt::QueuedConnection);
            }
            break;
        case QEvent::Hide:
            // Closed some other way, not merely minimised: nothing is left to close.
            if (window.isHidden()) {
                closeKept = false;
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void BlockedWindowClose::closeUnlessBlocked()
{
    if (closeKept && !blocked) {
        closeKept = false;
        window.close();
    }
}

} // namespace CorvaneNerith::GUI::Helpers::Widgets
