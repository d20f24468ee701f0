#pragma once

#include "gui/Widgets/Containers/BasicPopOutWidget.h"
#include "talvex-visualisation/FanDisplayOptions.h"

#include <memory>

class Ui_MeasuringTools;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The measuring-tool pop-out of the display-control toolbar: three exclusive buttons for the fan display's straight
// line, rectangle area and circle area tools. Straight line starts checked, as the display starts with that tool; a
// click sends its tool's mode, also when it is already chosen. Nothing is stored. GUI thread only.
class MeasuringTools : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Opens to the right of the button.
    explicit MeasuringTools(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent = nullptr);
    ~MeasuringTools() override;

    MeasuringTools(const MeasuringTools&) = delete;
    MeasuringTools& operator=(const MeasuringTools&) = delete;

signals:
    void newMeasurementModeRequested(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::MeasurementMode mode);

private:
    void setUpConnections();

    std::unique_ptr<Ui_MeasuringTools> ui;
};

} // namespace CorvaneNerith::TalvexLumora
