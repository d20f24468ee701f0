#pragma once

#include "app/Application/LentWidget.h"
#include "app/Application/Mode.h"
#include "app/Settings/SettingKeys.h"
#include "app/SonarLog/ControllerTypes.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class QSettings;
class Ui_AdditionalDisplays;

namespace CorvaneNerith::GUI::Widgets {
namespace Bases {
class DraggableWidgetGroup;
}
namespace Buttons {
class PopOutWidgetButton;
}
namespace Controls {
class ToggleSwitch;
}
namespace GraphicsViews {
class PitchRollGraphicsView;
}
} // namespace CorvaneNerith::GUI::Widgets

namespace CorvaneNerith::Talvex::Visualisation {
class ZoomDisplay;
}

namespace CorvaneNerith::TalvexLumora {

class AdditionalDisplayWidget;
class AttitudeDisplayContainer;
class CoordinateDisplay;
class EnvironmentalConditionsDisplay;
class FpsDisplay;
class LogDateTimeDisplay;
class LumoraApplication;
class OverlayArrangement;
class SonarDetailsDisplay;
class SonarParametersDisplay;
class StatusDiagnosticsDisplay;
class ZoomDisplayContainer;

// The overlay display manager: the pop-out of nine switches, one for each display that floats over the fan display
// (zoom view, attitude, frame rate, mouse position, sonar parameters, sonar details, status, environment, log time).
// It feeds each display the values that the display-control toolbar relays to it, shows and hides the displays with
// their switches, keeps the displays that are switched on inside the fan display and off one another (also as the fan
// display is resized or a display grows, see OverlayArrangement), and keeps their visibility, own place and size in
// the settings group "AdditionalDisplays".
//
// Ownership: the manager owns the nine displays, but from the interface's construction on their Qt parent is the
// fan display, which may be destroyed first (the toolbar in the overflow sidebar); they are held by guarded
// pointers, so each is destroyed exactly once whichever goes first. GUI thread only; relayed values arrive at up to
// 40 a second and only change label texts.
class AdditionalDisplays : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Where a display stands when nothing is stored.
    static const QPoint DefaultDisplayPosition;

    explicit AdditionalDisplays(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent = nullptr);
    // Saves the state first when the pop-out is open.
    ~AdditionalDisplays() override;

    AdditionalDisplays(const AdditionalDisplays&) = delete;
    AdditionalDisplays& operator=(const AdditionalDisplays&) = delete;

    // Places, sizes and switches the displays as stored. The data rate of the sonar or log file before is cleared. In
    // live mode the log-time display and its switch are hidden (its switch keeps its state).
    void loadState(Mode mode);
    // Stores what is shown (not what the switches say), where and how large.
    void saveState();
    // Switches every display off.
    void hideAll();
    // The displays become hidden children of the main window's fan display and follow the window's resizes; done on
    // uiConstructed, and by the toolbar for a manager built after it. Nothing happens before the window is known.
    void placeDisplays();
    // The displays join the group, so that a dragged one keeps clear of the others and of undocked pop-outs.
    void addWidgetsToGroup(GUI::Widgets::Bases::DraggableWidgetGroup& group);
    // The fan display's zoom view goes into the zoom overlay, which becomes its parent.
    void setZoomDisplay(Talvex::Visualisation::ZoomDisplay* zoomDisplay);
    // The displays stay off this widget while it is shown, and move back when it goes (see OverlayArrangement).
    void keepDisplaysClearOf(QWidget* widget);

signals:
    void newFrameRateReceived(int frameRate);
    void newDataRateReceived(float megabitsPerSecond);
    // The rates shown are no longer true (the sonar is lost): the frame-rate display shows none.
    void ratesCleared();
    // The fan display must report the pointer without a pressed button: the zoom overlay or the mouse-position
    // display is switched on.
    void mouseTrackingRequired(bool required);
    void newParams(const CorvaneNerith::Talvex::TalvexImage& image);
    void newFirmwareVersion(const std::string& firmwareVersion);
    void newTemperatureStatus(CorvaneNerith::Talvex::TemperatureStatus temperatureStatus);
    void newInternalTemperature(double temperature);
    void newCapabilities(CorvaneNerith::Talvex::SonarCapabilities capabilities);
    void newTransmitCircuitFailure(bool failure);
    void newSsblPauseReason(bool paused, CorvaneNerith::Talvex::SsblPauseReason reason);
    void newEnvironmentalConditions(CorvaneNerith::Talvex::EnvironmentalConditions conditions);
    // Comes before a log file's first frame: the log-time display takes the zone, and the readings are cleared.
    void logTimeZoneRetrieved(const std::string& timeZone);
    void currentLogTime(int64_t timestamp);

public slots:
    // A sonar or a log file begins (a connection, or a log file's zone): the displays show none of the readings of the
    // one before (attitude, parameters, details, status, environment with its depth zero, log time), exactly as at
    // start-up, until its own arrive.
    void clearReadings();
    void newMousePosition(double x, double y, double r, double theta);
    void sonarDetailsReceived(uint32_t serialNumber, const std::string& modelName, const std::string& ipAddress,
        const std::string& subnetMask);
    // Pitch and roll with their signs inverted, as the indicator draws them; a reading that is not a number (no AHRS)
    // shows the attitude as not available until the next one that is.
    void newAttitudeReceived(const CorvaneNerith::DataProcessing::Orientation::Attitude& attitude);
    void handleWindowResize(QSize oldSize, QSize newSize);

private:
    // A display with its settings keys and its switch.
    struct Overlay
    {
        const Settings::DisplayKeys* keys;
        GUI::Widgets::Bases::DraggableWidget* display;
        GUI::Widgets::Controls::ToggleSwitch* toggle;
    };

    void configureSignals();
    // In the order of loading, saving and switching off.
    std::array<Overlay, 9> getOverlays() const;
    void switchFadedDisplay(AdditionalDisplayWidget* display, bool on);
    void switchZoomDisplay(bool on);
    void switchAttitudeDisplay(bool on);
    // Tells the arrangement, so that a display switched on moves off those already shown and those shown take the
    // room of one switched off.
    void arrangeSwitched(GUI::Widgets::Bases::DraggableWidget* display, bool on);
    static bool isShown(const GUI::Widgets::Bases::DraggableWidget* display);

    std::unique_ptr<Ui_AdditionalDisplays> ui;
    QPointer<LumoraApplication> application;
    std::unique_ptr<QSettings> settings;
    // The displays, lent to the fan display (the pitch and roll view is the attitude display's child). They go in the
    // reverse of this order, after the arrangement declared below them: nothing is arranged while they go.
    LentWidget<ZoomDisplayContainer> zoomDisplayContainer;
    LentWidget<AttitudeDisplayContainer> attitudeDisplay;
    LentWidget<GUI::Widgets::GraphicsViews::PitchRollGraphicsView> pitchRollView;
    LentWidget<FpsDisplay> fpsDisplay;
    LentWidget<CoordinateDisplay> mousePositionDisplay;
    LentWidget<SonarParametersDisplay> sonarParamsDisplay;
    LentWidget<SonarDetailsDisplay> sonarDetailsDisplay;
    LentWidget<StatusDiagnosticsDisplay> statusDiagnosticsDisplay;
    LentWidget<EnvironmentalConditionsDisplay> environmentDisplay;
    LentWidget<LogDateTimeDisplay> logDateTimeDisplay;
    // Keeps the displays that are switched on apart and inside the fan display.
    std::unique_ptr<OverlayArrangement> arrangement;
};

} // namespace CorvaneNerith::TalvexLumora
