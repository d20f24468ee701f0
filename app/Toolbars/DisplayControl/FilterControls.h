#pragma once

#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <memory>

class Ui_FilterControls;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The filter pop-out of the display-control toolbar: a de-speckle slider (0-7, sent as the kernel size 1, 3, ... 15)
// and a clamp slider (0-75, sent as the fraction 0.000 to 0.075 cut off at each end). Both start at 0 and send
// nothing until moved, matching the fan display's unfiltered start; nothing is stored. GUI thread only.
class FilterControls : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Opens to the right of the button.
    explicit FilterControls(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent = nullptr);
    ~FilterControls() override;

    FilterControls(const FilterControls&) = delete;
    FilterControls& operator=(const FilterControls&) = delete;

signals:
    void newDespeckleLevelRequested(int level);
    void newClampLevelRequested(float level);

private:
    std::unique_ptr<Ui_FilterControls> ui;
};

} // namespace CorvaneNerith::TalvexLumora
