/*
 * Ties a control's widget to a pop-out panel and turns the control's checked state into showing or
 * hiding that panel. Both are held as plain pointers and are not deleted here; until
 * setPopOutWidget gives a panel, toggling does nothing.
 */
#include "gui/Widgets/Bases/PopOutWidgetControl.h"

#include "gui/Widgets/Containers/BasicPopOutWidget.h"

namespace CorvaneNerith::GUI::Widgets::Bases {

using Containers::BasicPopOutWidget;

class PopOutWidgetControl::PopOutWidgetControlPrivate
{
public:
    QWidget* target = nullptr;
    BasicPopOutWidget* panel = nullptr;
};

PopOutWidgetControl::PopOutWidgetControl(QWidget& target)
    : d(std::make_unique<PopOutWidgetControlPrivate>())
{
    d->target = &target;
}

PopOutWidgetControl::~PopOutWidgetControl() = default;

QWidget* PopOutWidgetControl::getTargetWidget() const
{
    return d->target;
}

BasicPopOutWidget* PopOutWidgetControl::getPopOutWidget() const
{
    return d->panel;
}

void PopOutWidgetControl::setPopOutWidget(BasicPopOutWidget* panel)
{
    d->panel = panel;
}

void PopOutWidgetControl::handleToggled(bool checked)
{
    BasicPopOutWidget* panel = d->panel;
    if (panel == nullptr) {
        return;
    }
    // A panel being hidden can still be visible, so visibility alone would ignore a check during
    // the fade and would start a second hide on an uncheck.
    const bool hiding = panel->getState() == BasicPopOutWidget::Hiding;
    if (checked && (!panel->isVisible() || hiding)) {
        panel->showPopOut();
    } else if (!checked && panel->isVisible() && !hiding) {
        panel->hidePopOut();
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Bases
