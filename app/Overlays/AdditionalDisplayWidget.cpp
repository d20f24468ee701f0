/*
 * Handles the mouse for an overlay, fades it, and puts its label texts back. A pointer move over
 * the bottom-right corner arms the resize zone, a left press there starts a resize, and the next
 * release ends it; other presses, moves and releases go on to the base class. A double click hides
 * nothing here, it only emits the request.
 */
#include "app/Overlays/AdditionalDisplayWidget.h"

#include "gui/Animations/Fade.h"

#include <QLabel>
#include <QMouseEvent>

namespace CorvaneNerith::TalvexLumora {

AdditionalDisplayWidget::AdditionalDisplayWidget(QWidget* parent)
    : DraggableWidget(parent)
    , fade(std::make_unique<GUI::Animations::Fade>(this, 0.0f, 1.0f, fadeDurationMs, true))
{
    // Moves without a pressed button must arrive, to show the resize cursor over the corner.
    setAttribute(Qt::WA_MouseTracking);
}

// The fade goes first: it works on this widget's opacity effect.
AdditionalDisplayWidget::~AdditionalDisplayWidget()
{
    fade.reset();
}

bool AdditionalDisplayWidget::isShownOnParent() const
{
    return !isHidden() && !fadingOut;
}

void AdditionalDisplayWidget::setWidgetVisibility(bool visible)
{
    // Recorded apart from the widget's hidden state, which changes only when a fade-out is over.
    fadingOut = !visible;
    if (visible) {
        fade->fadeIn();
    } else {
        fade->fadeOut();
    }
}

bool AdditionalDisplayWidget::isInResizeCorner(const QPoint& position) const
{
    // The last 16 pixels on each axis: at a width of 200, x from 184 to 199.
    return position.x() >= width() - resizeCornerSize && position.x() <= width() - 1
        && position.y() >= height() - resizeCornerSize && position.y() <= height() - 1;
}

void AdditionalDisplayWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Halves away from zero, as QPointF::toPoint rounds.
    const QPoint position = event->localPos().toPoint();
    if (resizing) {
        // Positions are relative to the display, whose top-left corner stays put, so a step adds
        // the movement since the stored point: width 200, stored x 190 and pointer at 210 give
        // 220.
        const int newWidth = width() + (position.x() - lastMouseX);
        const int newHeight = height() + (position.y() - lastMouseY);
        QSize size = sizeHint();
        if (newWidth > size.width()) {
            size.setWidth(newWidth);
            lastMouseX = position.x();
        }
        if (newHeight > size.height()) {
            size.setHeight(newHeight);
            lastMouseY = position.y();
        }
        resize(size);
        return;
    }
    // A drag in progress keeps going when the pointer crosses the corner (it does at the fan display's edges).
    if (event->buttons() == Qt::NoButton && isInResizeCorner(position)) {
        inResizeZone = true;
        setCursor(Qt::SizeFDiagCursor);
        return;
    }
    if (inResizeZone) {
        setCursor(draggingIsEnabled() ? Qt::OpenHandCursor : Qt::ArrowCursor);
    }
    inResizeZone = false;
    DraggableWidget::mouseMoveEvent(event);
}

void AdditionalDisplayWidget::mousePressEvent(QMouseEvent* event)
{
    if (inResizeZone && event->button() == Qt::LeftButton) {
        // The base class does not see this press, so no drag starts beside the resize.
        resizing = true;
        const QPoint position = event->localPos().toPoint();
        lastMouseX = position.x();
        lastMouseY = position.y();
        return;
    }
    DraggableWidget::mousePressEvent(event);
}

void AdditionalDisplayWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (resizing) {
        resizing = false;
        return;
    }
    DraggableWidget::mouseReleaseEvent(event);
}

void AdditionalDisplayWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    Q_EMIT requestHide();
}

bool AdditionalDisplayWidget::growToFit()
{
    const QSize needed = sizeHint();
    if (needed.width() <= width()) {
        return false;
    }
    // Takes the larger value on each axis: 200 x 150 with 240 x 100 needed becomes 240 x 150.
    resize(size().expandedTo(needed));
    return true;
}

void AdditionalDisplayWidget::keepFormTexts()
{
    formTexts.clear();
    for (QLabel* label : findChildren<QLabel*>()) {
        formTexts.emplace_back(label, label->text());
    }
}

void AdditionalDisplayWidget::clearReadings()
{
    for (const auto& [label, text] : formTexts) {
        // Null once the label has been destroyed.
        if (label != nullptr) {
            label->setText(text);
        }
    }
}

} // namespace CorvaneNerith::TalvexLumora
