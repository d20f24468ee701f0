/*
 * Shows its state through the style sheet, which selects on the dynamic class property that the
 * two style slots swap. A left double click becomes the dockWidget signal; moving a panel is left
 * to whoever watches the handle's mouse events.
 */
#include "gui/Widgets/AddOns/FloatingWidgetHandle.h"

#include <QMouseEvent>
#include <QStyle>
#include <QVariant>

namespace CorvaneNerith::GUI::Widgets::AddOns {

FloatingWidgetHandle::FloatingWidgetHandle(QWidget* parent)
    : QFrame(parent)
{
    setObjectName("handle");
    setFrameShape(QFrame::NoFrame);
    setMinimumSize(8, 8);
    setToolTip(tr("Click and drag to reposition this control. Double click to reset."));
    // Set without a repolish, because Qt polishes the widget before it is first shown.
    setProperty("class", "widgetHandleInactive");
}

FloatingWidgetHandle::~FloatingWidgetHandle() = default;

void FloatingWidgetHandle::applyActiveStyle()
{
    applyStyleClass("widgetHandleActive");
}

void FloatingWidgetHandle::applyInactiveStyle()
{
    applyStyleClass("widgetHandleInactive");
}

void FloatingWidgetHandle::applyStyleClass(const char* styleClass)
{
    setProperty("class", styleClass);
    // The style sheet matches the class only when the widget is polished again.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void FloatingWidgetHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit dockWidget();
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

} // namespace CorvaneNerith::GUI::Widgets::AddOns
