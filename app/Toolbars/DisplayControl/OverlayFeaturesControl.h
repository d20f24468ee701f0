#pragma once

#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <memory>

class QSettings;
class Ui_OverlayFeaturesControl;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The overlay-feature pop-out of the display-control toolbar: switches for the range labels, range arcs and sector
// lines drawn over the fan, kept in the settings group "OverlayFeaturesControl" (all on by default), and the overlay
// toggle of the toolbar's shortcut, which switches every overlay off and then back to the states it remembered. Every
// switch that is set sends its state, changed or not. GUI thread only.
class OverlayFeaturesControl : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Opens to the right of the button.
    explicit OverlayFeaturesControl(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent = nullptr);
    ~OverlayFeaturesControl() override;

    OverlayFeaturesControl(const OverlayFeaturesControl&) = delete;
    OverlayFeaturesControl& operator=(const OverlayFeaturesControl&) = delete;

    // Sets range arcs, range labels and sector lines from the settings, in that order, and remembers those states for
    // the toggle. A value of the wrong type reads as missing.
    void loadState();
    void saveState();

    // Each inverts one switch.
    void toggleRangeArcs();
    void toggleRangeLabels();
    void toggleSectorLines();
    // With any overlay on: remembers the three states and switches all off. With all off: restores the states
    // remembered last (by this toggle or by loadState; switching by hand does not change them).
    void toggleOverlay();

signals:
    void setRangeLabels(bool enabled);
    void setRangeArcs(bool enabled);
    void setSectorLines(bool enabled);

private:
    void rememberStates();

    std::unique_ptr<Ui_OverlayFeaturesControl> ui;
    std::unique_ptr<QSettings> settings;
    bool savedRangeArcs = false;
    bool savedRangeLabels = false;
    bool savedSectorLines = false;
};

} // namespace CorvaneNerith::TalvexLumora
