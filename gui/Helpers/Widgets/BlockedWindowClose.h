#pragma once

#include "gui/GuiExport.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

class QWidget;

namespace CorvaneNerith::GUI::Helpers::Widgets {

// Qt drops a window manager's close of a window that a modal box blocks. The operator who closes the window while a
// box asks something still means to close it: the close is kept and carried out once no box blocks the window, so
// the window closes (and with the last window the program ends) instead of staying open with nothing left to close.
// The window's child; it watches the X server's messages to the window (on other platforms it never sees one).
class CN_GUI_EXPORT BlockedWindowClose : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit BlockedWindowClose(QWidget& window);
    ~BlockedWindowClose() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeUnlessBlocked();

    QWidget& window;
    bool blocked = false;
    bool closeKept = false;
};

} // namespace CorvaneNerith::GUI::Helpers::Widgets
