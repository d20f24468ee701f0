#pragma once

#include "gui/Widgets/MainWindow.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <string>

namespace CorvaneNerith::TalvexLumora {

class LumoraWindow;

// The only way code below the window reaches the main window: the window as a parent of dialogs, message boxes and
// shortcuts and as the host of toasts, its fan display and home page, its resize news and its still capture. The
// folders below the window never include it, so that what they need of it is this much and no more.
//
// Each answer is about the application object's main window and is empty (null, false) without one: without an
// application object (code tested on its own), before setMainWindow and once the window has gone. Never makes the
// application object. GUI thread only.
class MainWindowAccess : public QObject
{
    Q_OBJECT

public:
    static GUI::Widgets::MainWindow* getWindow();
    // The fan display: the parent of the toolbars' pop-outs and the overlay displays.
    static QWidget* getMainAreaWidget();
    static QWidget* getHomeWidget();
    // The part of the window between its sidebars, in the window's coordinates; the whole of it when it is no main
    // window of the program.
    static QRect getDisplayAreaOf(const QWidget& window);
    // The window's still image of the fan display at path (UTF-8); false, leaving nothing there, when it cannot be
    // written or there is no main window.
    static bool stillCapture(const std::string& path);

    // The resize news of the main window; null without one.
    static MainWindowAccess* getResizeNews();
    // The resize news of the program's main window that holds widget, whether or not the application object knows
    // that window; null when the widget's top-level window is no such window.
    static MainWindowAccess* getResizeNewsOf(const QWidget* widget);

signals:
    // The window's windowResized, passed on at once on the GUI thread, to receivers in the order they connected.
    void windowResized(QSize oldSize, QSize newSize);

private:
    // A child of the window, made on the first ask, so that it and its connections end with the window.
    explicit MainWindowAccess(LumoraWindow* window);
    static MainWindowAccess* resizeNewsOf(LumoraWindow* window);
};

} // namespace CorvaneNerith::TalvexLumora
