/*
 * Makes the button checkable and passes each change of its checked state to handleToggled, so that
 * checking drives the pop-out control.
 */
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"

namespace CorvaneNerith::GUI::Widgets::Buttons {

PopOutWidgetButton::PopOutWidgetButton(QWidget* parent)
    : SvgButton(parent)
    , PopOutWidgetControl(*static_cast<QWidget*>(this))
{
    setCheckable(true);
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) { handleToggled(checked); });
}

PopOutWidgetButton::~PopOutWidgetButton() = default;

} // namespace CorvaneNerith::GUI::Widgets::Buttons
