#pragma once

#include "gui/GuiExport.h"

#include <memory>

class QWidget;

namespace CorvaneNerith::GUI::Widgets::Containers {
class BasicPopOutWidget;
}

namespace CorvaneNerith::GUI::Widgets::Bases {

// Links a control (as a rule a checkable button) to the pop-out panel it opens and closes; the panel is placed
// beside the control's widget. A control and its panel are made and destroyed together.
class CN_GUI_EXPORT PopOutWidgetControl
{
public:
    explicit PopOutWidgetControl(QWidget& target);
    ~PopOutWidgetControl();
    PopOutWidgetControl(const PopOutWidgetControl&) = delete;
    PopOutWidgetControl& operator=(const PopOutWidgetControl&) = delete;

    QWidget* getTargetWidget() const;
    Containers::BasicPopOutWidget* getPopOutWidget() const;
    void setPopOutWidget(Containers::BasicPopOutWidget* panel);

    // Opens the panel when checked and closes it when unchecked. A panel still fading out counts as closed, so
    // that checking the control again at once brings it back.
    void handleToggled(bool checked);

private:
    class PopOutWidgetControlPrivate;
    std::unique_ptr<PopOutWidgetControlPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Bases
