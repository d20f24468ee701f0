#pragma once

#include "app/Application/LentWidget.h"
#include "app/SonarLog/ControllerTypes.h"
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"
#include "talvex-visualisation/FanDisplayOptions.h"

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

class Ui_DisplayControlToolbar;

namespace CorvaneNerith::Talvex::Visualisation {
class ZoomDisplay;
}

namespace CorvaneNerith::TalvexLumora {

class AdditionalDisplays;
class FilterControls;
class LumoraApplication;
class MeasuringTools;
class OverlayFeaturesControl;
class PaletteControl;
class RotationControls;

// The sidebar toolbar of the display controls, shown while a sonar is connected or a log file is open: palettes,
// filters, the horizontal mirror, rotation, measuring tools, the overlay displays and the overlay features. It turns
// its pop-outs' requests into its own signals, which the main window applies to the fan display, and relays the
// sonar's, the player's and the fan display's news unchanged to the overlay display manager, which is one of its
// pop-outs. It keeps its buttons' and three pop-outs' state in the group "DisplayControlToolbar" and owns the
// next-palette, previous-palette and overlay-toggle shortcuts.
//
// The mirror follows the flip button: each change of its checked state asks for exactly one flip, so the image is
// mirrored exactly while the button is checked.
//
// Ownership: the toolbar owns its pop-outs, which are built on the main window's fan display (ToolbarBase::buildPanels)
// and live there; the fan display goes first while the toolbar sits in the overflow sidebar. They are held by guarded
// pointers, so each is destroyed exactly once whichever goes first. GUI thread only; relays arrive at up to 40 a
// second.
class DisplayControlToolbar : public ToolbarBase
{
    Q_OBJECT

public:
    explicit DisplayControlToolbar(QWidget* parent = nullptr);
    ~DisplayControlToolbar() override;

    // The fan display's zoom view goes into the overlay display manager's zoom overlay.
    void setZoomDisplay(Talvex::Visualisation::ZoomDisplay* zoomDisplay);
    // The overlay displays stay off this widget while it is shown (the window's recording-time overlay).
    void keepOverlayDisplaysClearOf(QWidget* widget);

    // Mirror, rotation, the overlay displays (the only use of the mode), measuring tools, palettes and overlay
    // features, in this order; an undocked pop-out is placed before its button opens it.
    void load(Mode mode) override;
    // Every pop-out's position is written, docked or not.
    void save() override;
    // Closes every pop-out, switches the overlay displays off and hides the toolbar; the mirror stays as it is.
    void hideAll() override;

signals:
    // Requests to the fan display.
    void changeRotation(int angle);
    // Once per change of the flip button's state; the flag is for listeners that want it, the display only flips.
    void toggleHorizontalFlip(bool enabled);
    void newMeasurementModeRequested(CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::MeasurementMode mode);
    // Relays to the overlay display manager, and its request for mouse tracking.
    void newFrameRateReceived(int frameRate);
    void newDataRateReceived(float megabitsPerSecond);
    void ratesCleared();
    void mouseTrackingRequired(bool required);
    void newMousePosition(double x, double y, double r, double theta);
    void newParams(const CorvaneNerith::Talvex::TalvexImage& image);
    void sonarDetailsReceived(uint32_t serialNumber, const std::string& modelName, const std::string& ipAddress,
        const std::string& subnetMask);
    void newPaletteRequested(int paletteIndex);
    void newPaletteModifierRequested(int modifier);
    void newDespeckleLevelRequested(int level);
    void newClampLevelRequested(float level);
    void newAttitude(const CorvaneNerith::DataProcessing::Orientation::Attitude& attitude);
    void newFirmwareVersion(const std::string& firmwareVersion);
    void newTemperatureStatus(CorvaneNerith::Talvex::TemperatureStatus temperatureStatus);
    void newInternalTemperature(double temperature);
    void newCapabilities(CorvaneNerith::Talvex::SonarCapabilities capabilities);
    void newTransmitCircuitFailure(bool failure);
    void newSsblPauseReason(bool paused, CorvaneNerith::Talvex::SsblPauseReason reason);
    void newEnvironmentalConditions(CorvaneNerith::Talvex::EnvironmentalConditions conditions);
    void setRangeArcs(bool enabled);
    void setRangeLabels(bool enabled);
    void setSectorLines(bool enabled);
    void logTimeZoneRetrieved(const std::string& timeZone);
    void currentLogTime(int64_t timestamp);
    // A sonar was connected: the overlay displays clear the readings of the sonar or log file before, as a log file's
    // zone has them do.
    void sonarConnected();

public slots:
    // Reads the three keys; a missing or empty one leaves its action without a key.
    void loadShortcuts();

protected:
    void createPanels() override;

private:
    template <typename... Arguments, typename Member>
    void relay(void (DisplayControlToolbar::*signal)(Arguments...), Member member);
    void setUpButtons();
    void configureSignalsFromUi();
    void configureSignalsToUi();
    void finishSetUp();
    void createShortcuts();

    std::unique_ptr<Ui_DisplayControlToolbar> ui;
    QPointer<LumoraApplication> application;
    QPointer<Talvex::Visualisation::ZoomDisplay> zoomDisplay;
    QPointer<QWidget> displaysClearOf;
    // The pop-outs, lent to the fan display. Declared last, so that they go first, in the reverse of this order,
    // while every other member still lives.
    LentWidget<RotationControls> rotationControls;
    LentWidget<PaletteControl> paletteControl;
    LentWidget<MeasuringTools> measuringTools;
    LentWidget<AdditionalDisplays> additionalDisplays;
    LentWidget<FilterControls> filterControls;
    LentWidget<OverlayFeaturesControl> overlayFeaturesControl;
};

} // namespace CorvaneNerith::TalvexLumora
