#pragma once

#include "gui/GuiExport.h"
#include "gui/Widgets/Bases/PopOutWidgetControl.h"
#include "gui/Widgets/Buttons/SvgButton.h"

namespace CorvaneNerith::GUI::Widgets::Buttons {

// A checkable SVG button that opens its pop-out panel while checked; without a panel it only toggles.
class CN_GUI_EXPORT PopOutWidgetButton : public SvgButton, public Bases::PopOutWidgetControl
{
    Q_OBJECT

public:
    explicit PopOutWidgetButton(QWidget* parent = nullptr);
    ~PopOutWidgetButton() override;
};

} // namespace CorvaneNerith::GUI::Widgets::Buttons
