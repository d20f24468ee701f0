#include "gui/Helpers/Widgets/BlockedWindowClose.h"

#include "gui/Helpers/Widgets/XcbConnection.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace CorvaneNerith::GUI::Helpers::Widgets {

namespace {

// The atom of the window manager's close, read once from the X server through a connection of our own (Qt does not
// lend its own); XCB_ATOM_NONE when the server cannot be reached.
xcb_atom_t getDeleteWindowAtom()
{
    static const xcb_atom_t atom = [] {
        const XcbConnection connection;
        return connection.failed() ? static_cast<xcb_atom_t>(XCB_ATOM_NONE)
                                   : existingAtom(connection.get(), "WM_DELETE_WINDOW");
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
