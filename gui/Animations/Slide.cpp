/*
 * Animates a widget's "pos" property over a fixed distance. Direction and distance are merely
 * stored by the setters; slide() reads them together with the current position, works out both
 * ends and starts the animation.
 */
#include "gui/Animations/Slide.h"

#include <QPoint>
#include <QWidget>

namespace CorvaneNerith::GUI::Animations {

class Slide::SlidePrivate
{
public:
    Direction direction = InMovingDown;
    int distance = 0;
};

Slide::Slide(QWidget* target, Direction direction, int distancePx, int durationMs)
    : QPropertyAnimation(target, "pos", nullptr)
    , d(std::make_unique<SlidePrivate>())
{
    d->direction = direction;
    d->distance = distancePx;
    setDuration(durationMs);
}

Slide::~Slide() = default;

void Slide::setDirection(Direction direction)
{
    d->direction = direction;
}

void Slide::setDistance(int distancePx)
{
    d->distance = distancePx;
}

Slide::Direction Slide::getDirection() const
{
    return d->direction;
}

int Slide::getDistance() const
{
    return d->distance;
}

void Slide::slide()
{
    QObject* target = targetObject();
    // Nothing to move once the widget is gone.
    if (target == nullptr) {
        return;
    }
    const QPoint current = target->property("pos").toPoint();
    const int value = static_cast<int>(d->direction);
    const bool outOfPlace = (value & SlideOut) != 0;
    // The way the widget travels, whichever end the slide starts from.
    QPoint travel;
    // Clearing the SlideOut bit maps both variants to one direction: OutMovingRight, 9, becomes 1,
    // InMovingRight. With x at 100 and a distance of 20, InMovingRight runs from 80 to 100 and
    // OutMovingRight from 100 to 120.
    switch (value & ~SlideOut) {
    case InMovingLeft:
        travel = QPoint(-d->distance, 0);
        break;
    case InMovingRight:
        travel = QPoint(d->distance, 0);
        break;
    case InMovingUp:
        travel = QPoint(0, -d->distance);
        break;
    case InMovingDown:
        travel = QPoint(0, d->distance);
        break;
    default:
        // Travel stays (0, 0), so both ends are the current position.
        break;
    }
    if (outOfPlace) {
        setStartValue(current);
        setEndValue(current + travel);
    } else {
        setStartValue(current - travel);
        setEndValue(current);
    }
    start();
}

} // namespace CorvaneNerith::GUI::Animations
