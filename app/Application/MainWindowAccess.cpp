/*
 * Looks the main window up afresh on each call, so no pointer to it is kept here, and turns a
 * missing window into a null or false answer. Both resize news getters end in resizeNewsOf, which
 * finds or makes a relay object owned by the window; its constructor links the window's signal to
 * the relay's own.
 */
#include "app/Application/MainWindowAccess.h"

#include "app/Application/LumoraApplication.h"
#include "app/Window/LumoraWindow.h"

namespace CorvaneNerith::TalvexLumora {

GUI::Widgets::MainWindow* MainWindowAccess::getWindow()
{
    return LumoraApplication::findMainWindow();
}

QWidget* MainWindowAccess::getMainAreaWidget()
{
    const LumoraWindow* window = LumoraApplication::findMainWindow();
    return window != nullptr ? window->getMainAreaWidget() : nullptr;
}

QWidget* MainWindowAccess::getHomeWidget()
{
    const LumoraWindow* window = LumoraApplication::findMainWindow();
    return window != nullptr ? window->getHomeWidget() : nullptr;
}

QRect MainWindowAccess::getDisplayAreaOf(const QWidget& window)
{
    const auto* lumora = qobject_cast<const LumoraWindow*>(&window);
    return lumora != nullptr ? lumora->getDisplayArea() : window.rect();
}

bool MainWindowAccess::stillCapture(const std::string& path)
{
    const LumoraWindow* window = LumoraApplication::findMainWindow();
    return window != nullptr && window->stillCapture(path);
}

MainWindowAccess* MainWindowAccess::getResizeNews()
{
    return resizeNewsOf(LumoraApplication::findMainWindow());
}

MainWindowAccess* MainWindowAccess::getResizeNewsOf(const QWidget* widget)
{
    // window() returns the widget itself when it is top-level, so passing the main window works
    // too.
    return widget != nullptr ? resizeNewsOf(qobject_cast<LumoraWindow*>(widget->window())) : nullptr;
}

MainWindowAccess* MainWindowAccess::resizeNewsOf(LumoraWindow* window)
{
    if (window == nullptr) {
        return nullptr;
    }
    // The constructor makes the relay a direct child of the window, so a second ask finds it here
    // instead of making another.
    auto* news = window->findChild<MainWindowAccess*>(QString(), Qt::FindDirectChildrenOnly);
    return news != nullptr ? news : new MainWindowAccess(window);
}

MainWindowAccess::MainWindowAccess(LumoraWindow* window)
    : QObject(window)
{
    connect(window, &LumoraWindow::windowResized, this, &MainWindowAccess::windowResized);
}

} // namespace CorvaneNerith::TalvexLumora
