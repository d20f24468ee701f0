/*
 * Checks the read-only flag in front of QSlider's input handlers: a read-only slider swallows
 * mouse presses, hands wheel and key events on, and passes nothing to QSlider that could move the
 * handle. A swallowed press is remembered until its release, so its moves and its release stay
 * away from QSlider even if the mode changes in between.
 */
#include "app/Toolbars/DisplayControl/DynamicPaletteSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace CorvaneNerith::TalvexLumora {

DynamicPaletteSlider::DynamicPaletteSlider(QWidget* parent)
    : QSlider(parent)
    , editableFocusPolicy(focusPolicy())
{
    // The initialiser list has already copied QSlider's own policy, which this call overwrites.
    setFocusPolicy(Qt::NoFocus);
}

DynamicPaletteSlider::~DynamicPaletteSlider() = default;

void DynamicPaletteSlider::setReadOnly(bool readOnly)
{
    this->readOnly = readOnly;
    setFocusPolicy(readOnly ? Qt::NoFocus : editableFocusPolicy);
    if (readOnly && hasFocus()) {
        clearFocus();
    }
}

bool DynamicPaletteSlider::isReadOnly() const
{
    return readOnly;
}

void DynamicPaletteSlider::mousePressEvent(QMouseEvent* event)
{
    if (readOnly) {
        pressedWhileReadOnly = true;
        event->accept();
        return;
    }
    QSlider::mousePressEvent(event);
}

void DynamicPaletteSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // A press that the slider never saw is not its release either, and one that it saw must end as a drag does, even
    // if the slider became read-only meanwhile.
    const bool swallowedPress = pressedWhileReadOnly;
    pressedWhileReadOnly = false;
    if (swallowedPress) {
        event->accept();
        // If the slider became editable since the press, the gesture ends without a signal.
        if (readOnly) {
            Q_EMIT dynamicPaletteClicked();
        }
        return;
    }
    QSlider::mouseReleaseEvent(event);
}

void DynamicPaletteSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedWhileReadOnly) {
        event->accept();
        return;
    }
    QSlider::mouseMoveEvent(event);
}

void DynamicPaletteSlider::wheelEvent(QWheelEvent* event)
{
    if (readOnly) {
        // Ignored, not accepted, so that the event goes on to the parent widget.
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}

void DynamicPaletteSlider::keyPressEvent(QKeyEvent* event)
{
    if (readOnly) {
        event->ignore();
        return;
    }
    QSlider::keyPressEvent(event);
}

} // namespace CorvaneNerith::TalvexLumora
