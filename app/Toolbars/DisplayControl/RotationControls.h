#pragma once

#include "app/Toolbars/ToolbarBase/BasicSliderPopOut.h"

#include <memory>

class QSettings;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
class SvgButton;
} // namespace CorvaneNerith::GUI::Widgets::Buttons

namespace CorvaneNerith::TalvexLumora {

// The rotation pop-out of the display-control toolbar: a slider of whole degrees 0-359 (arrow keys 5, page keys 45,
// no wrap) and four preset buttons for 0, 90, 180 and 270 degrees, the one matching the angle checked. Its
// valueChanged(int) carries the angle for the fan display. The angle is kept in the settings group "RotationControl".
// GUI thread only.
class RotationControls : public BasicSliderPopOut
{
    Q_OBJECT

public:
    // Opens to the right of the button.
    explicit RotationControls(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent = nullptr);
    ~RotationControls() override;

    RotationControls(const RotationControls&) = delete;
    RotationControls& operator=(const RotationControls&) = delete;

    // Sets the slider to the stored angle (0 when missing or not a whole number); one outside 0-359 takes the nearer
    // end. A changed angle is announced like any other.
    void loadState();
    void saveState();

private:
    void configurePresetButtonConnections();
    void checkPresetOf(int angle);

    std::unique_ptr<QSettings> settings;
    // Up (0), left (90), down (180), right (270); owned by the pop-out's layout.
    GUI::Widgets::Buttons::SvgButton* upPresetButton = nullptr;
    GUI::Widgets::Buttons::SvgButton* leftPresetButton = nullptr;
    GUI::Widgets::Buttons::SvgButton* downPresetButton = nullptr;
    GUI::Widgets::Buttons::SvgButton* rightPresetButton = nullptr;
};

} // namespace CorvaneNerith::TalvexLumora
