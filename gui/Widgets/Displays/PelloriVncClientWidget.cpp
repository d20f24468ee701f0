/*
 * Turns mouse clicks on the remote console's picture into function key events. A press is scaled
 * from widget to console pixels and looked up in a fixed table of button areas; the hit is
 * remembered in the press state, and the release handler sends the matching key release from
 * there. The key events go straight to the inherited key handlers, not through the event queue.
 */
#include "gui/Widgets/Displays/PelloriVncClientWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <array>

namespace CorvaneNerith::GUI::Widgets::Displays {

namespace {

constexpr float consoleWidth = 1024.0F;
constexpr float consoleHeight = 600.0F;

// With both corners included, 0 to 359 is 360 pixels wide. The areas do not overlap, so at most
// one can match a point.
struct ConsoleArea
{
    // Console pixels, corners included.
    int left;
    int top;
    int right;
    int bottom;
    PelloriVncClientWidget::ConsoleButton button;
};

// In hit-test order: the left column holds F10, F1, F3, F5, F7 from top to bottom, the right column F9, F2, F4, F6,
// F8; the strips between the rows and the band between the columns belong to no button.
constexpr std::array<ConsoleArea, 10> consoleLayout {{
    {0, 0, 359, 114, PelloriVncClientWidget::F10},
    {0, 120, 359, 234, PelloriVncClientWidget::F1},
    {0, 240, 359, 354, PelloriVncClientWidget::F3},
    {0, 360, 359, 474, PelloriVncClientWidget::F5},
    {0, 480, 359, 594, PelloriVncClientWidget::F7},
    {664, 0, 1023, 114, PelloriVncClientWidget::F9},
    {664, 120, 1023, 234, PelloriVncClientWidget::F2},
    {664, 240, 1023, 354, PelloriVncClientWidget::F4},
    {664, 360, 1023, 474, PelloriVncClientWidget::F6},
    {664, 480, 1023, 594, PelloriVncClientWidget::F8},
}};

} // namespace

struct PelloriVncClientWidget::PressState
{
    ConsoleButton pressedButton = NoConsoleButton;
};

PelloriVncClientWidget::PelloriVncClientWidget(QWidget* parent)
    : VncClientWidget(parent)
    , pressState(std::make_unique<PressState>())
{
}

PelloriVncClientWidget::~PelloriVncClientWidget() = default;

// Leaves the press state alone, so a call made while a mouse button is held does not change which
// key that click releases.
void PelloriVncClientWidget::pressConsoleButton(ConsoleButton button)
{
    QKeyEvent press(QEvent::KeyPress, button, Qt::NoModifier, QString(), false, 1);
    keyPressEvent(&press);
    QKeyEvent release(QEvent::KeyRelease, button, Qt::NoModifier, QString(), false, 1);
    keyReleaseEvent(&release);
}

void PelloriVncClientWidget::mousePressEvent(QMouseEvent* event)
{
    if (!isConnectedToServer()) {
        return;
    }
    // Forgets the previous hit first, so that a press between the buttons is not followed by a key
    // release.
    pressState->pressedButton = NoConsoleButton;
    // The size is the divisor of the scale factors below.
    if (width() <= 0 || height() <= 0) {
        return;
    }
    // The console is 1024 x 600 whatever size the server announces.
    const float xFactor = consoleWidth / static_cast<float>(width());
    // In a widget of 512 x 300 both factors are 2: a press at (400, 70) becomes (800, 140) and
    // hits F2, while (200, 70) becomes (400, 140), between the columns, and hits nothing.
    const float yFactor = consoleHeight / static_cast<float>(height());
    const QPoint pixel = event->localPos().toPoint();
    const int x = static_cast<int>(static_cast<float>(pixel.x()) * xFactor);
    const int y = static_cast<int>(static_cast<float>(pixel.y()) * yFactor);
    for (const ConsoleArea& area : consoleLayout) {
        if (x >= area.left && x <= area.right && y >= area.top && y <= area.bottom) {
            pressState->pressedButton = area.button;
            QKeyEvent press(QEvent::KeyPress, area.button, Qt::NoModifier, QString(), false, 1);
            keyPressEvent(&press);
            return;
        }
    }
}

void PelloriVncClientWidget::mouseReleaseEvent(QMouseEvent*)
{
    if (!isConnectedToServer() || pressState->pressedButton == NoConsoleButton) {
        return;
    }
    // Uses the remembered button, not the pointer's position, so the key that went down is the one
    // released even if the pointer has left its area.
    QKeyEvent release(QEvent::KeyRelease, pressState->pressedButton, Qt::NoModifier, QString(), false, 1);
    keyReleaseEvent(&release);
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
