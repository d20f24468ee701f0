#pragma once

#include "gui/GuiExport.h"

#include <QPropertyAnimation>
#include <memory>

class QWidget;

namespace CorvaneNerith::GUI::Animations {

// Moves a widget by a fixed distance into the place it has when the slide starts, or out of it. Created without
// a Qt parent: the creator owns it and must delete it before the widget.
class CN_GUI_EXPORT Slide : public QPropertyAnimation
{
public:
    // Other libraries pass these as numbers. Adding SlideOut to an "into place" direction slides the widget out
    // of place the same way; any other value does not move the widget.
    enum Direction : int
    {
        InMovingLeft = 0,
        InMovingRight = 1,
        InMovingUp = 2,
        InMovingDown = 4,
        SlideOut = 8,
        OutMovingLeft = 8,
        OutMovingRight = 9,
        OutMovingUp = 10,
        OutMovingDown = 12,
    };

    Slide(QWidget* target, Direction direction = InMovingDown, int distancePx = 20, int durationMs = 200);
    ~Slide() override;
    Slide(const Slide&) = delete;
    Slide& operator=(const Slide&) = delete;

    // Both take effect at the next slide().
    void setDirection(Direction direction);
    void setDistance(int distancePx);
    Direction getDirection() const;
    int getDistance() const;

    // Starts from the widget's current position. A slide that is still running carries on from where it stands
    // towards the new end.
    void slide();

private:
    class SlidePrivate;
    std::unique_ptr<SlidePrivate> d;
};

} // namespace CorvaneNerith::GUI::Animations
