#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Displays/VncClientWidget.h"

#include <memory>

namespace CorvaneNerith::GUI::Widgets::Displays {

// Remote framebuffer client for the Pellori device console. The console's 1024 x 600 screen shows ten soft buttons
// in two columns, which the device operates as the function keys F1 to F10: a click on one of them is sent as a
// press and release of its key instead of a pointer click. Moves, keyboard and painting are the base widget's.
// The same network caution applies as for the base widget.
class CN_GUI_EXPORT PelloriVncClientWidget : public VncClientWidget
{
public:
    enum ConsoleButton : int
    {
        NoConsoleButton = 0,
        F1 = Qt::Key_F1,
        F2 = Qt::Key_F2,
        F3 = Qt::Key_F3,
        F4 = Qt::Key_F4,
        F5 = Qt::Key_F5,
        F6 = Qt::Key_F6,
        F7 = Qt::Key_F7,
        F8 = Qt::Key_F8,
        F9 = Qt::Key_F9,
        F10 = Qt::Key_F10,
    };

    explicit PelloriVncClientWidget(QWidget* parent = nullptr);
    ~PelloriVncClientWidget() override;

    // Presses and releases the button's key on the device, as a click on it would.
    void pressConsoleButton(ConsoleButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct PressState;
    std::unique_ptr<PressState> pressState;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
