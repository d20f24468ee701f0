#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

namespace CorvaneNerith::TalvexLumora {

// What the controller uses of the main window, handed to it when the window is set up: the parent of the progress
// dialogs and boxes of its long operations, and the window's still image of the fan display (true once written to
// the given path, UTF-8). Without a window (a controller on its own, or once the window has gone) dialogs have no
// parent and no still image is taken. GUI thread.
struct WindowServices
{
    QPointer<QWidget> dialogParent;
    std::function<bool(const std::string& path)> stillCapture;
};

} // namespace CorvaneNerith::TalvexLumora
