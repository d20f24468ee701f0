/*
 * Runs a slider as a two-position switch. A press sets a flag, a move during the press marks a
 * drag, and the release picks an end from the flags and the value, starts the slide there and
 * announces it. The animation writes the slider's own value property, so the value serves as both
 * the state and the handle's place.
 */
#include "gui/Widgets/Controls/ToggleSwitch.h"

#include <QPropertyAnimation>
#include <QVariant>

namespace CorvaneNerith::GUI::Widgets::Controls {

namespace {

constexpr int offValue = 0;
constexpr int onValue = 100;

} // namespace

class ToggleSwitch::ToggleSwitchPrivate
{
public:
    explicit ToggleSwitchPrivate(ToggleSwitch* owner)
        : animation(std::make_unique<QPropertyAnimation>(owner, "value"))
    {
        animation->setDuration(slideDurationMs);
    }

    std::unique_ptr<QPropertyAnimation> animation;
    bool immutable = false;
    bool pressed = false;
    bool dragged = false;
};

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QSlider(parent)
    , d(std::make_unique<ToggleSwitchPrivate>(this))
{
    setProperty("class", "toggleSwitch");
    setMinimum(offValue);
    setMaximum(onValue);
    setSingleStep(1);
    // A page step of 0 keeps a click in the groove from paging the value before the release reads
    // it.
    setPageStep(0);
    setMaximumWidth(35);
}

ToggleSwitch::~ToggleSwitch()
{
    // The animation goes first: it must not write to a switch that is half destroyed.
    d->animation.reset();
}

void ToggleSwitch::setState(bool on)
{
    // A slide still running would overwrite the value set here at its next step.
    d->animation->stop();
    setValue(on ? onValue : offValue);
    emit toggled(on);
}

bool ToggleSwitch::isEnabled() const
{
    return value() == onValue;
}

void ToggleSwitch::setImmutable(bool immutable)
{
    d->immutable = immutable;
    setEnabled(!immutable);
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (!d->immutable) {
        d->pressed = true;
    }
}

void ToggleSwitch::mouseMoveEvent(QMouseEvent* event)
{
    QSlider::mouseMoveEvent(event);
    if (d->pressed) {
        d->dragged = true;
    }
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    QSlider::mouseReleaseEvent(event);
    if (d->pressed) {
        int target = onValue;
        if (d->dragged) {
            // A drag ends at the nearer side: 49 gives off, 50 gives on.
            target = value() < (offValue + onValue) / 2 ? offValue : onValue;
        } else {
            // A click reverses the switch; one that catches the handle at 40 in mid-slide sends it
            // to off.
            target = value() != offValue ? offValue : onValue;
        }
        d->animation->stop();
        d->animation->setStartValue(value());
        d->animation->setEndValue(target);
        d->animation->start();
        // Sent as the slide starts, so a slot may still read a value between the ends.
        emit toggled(target != offValue);
    }
    d->pressed = false;
    d->dragged = false;
}

} // namespace CorvaneNerith::GUI::Widgets::Controls
