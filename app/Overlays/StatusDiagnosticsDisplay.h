#pragma once

#include "app/Overlays/AdditionalDisplayWidget.h"
#include "talvex/SonarCapabilities.h"
#include "talvex/TalvexTypes.h"

#include <memory>
#include <string>

class Ui_StatusDiagnosticsDisplay;

namespace CorvaneNerith::TalvexLumora {

// The status and diagnostics overlay: what the connected sonar reports about itself (firmware, temperature status
// and internal temperature, fitted sensors), with two rows that appear only while they apply: a transmit-circuit
// failure, and a pause in the boot loader with its reason. The display grows and shrinks with those rows. Each value
// stays until the next of its kind, or until another sonar or log file begins. GUI thread only.
class StatusDiagnosticsDisplay : public AdditionalDisplayWidget
{
    Q_OBJECT

public:
    explicit StatusDiagnosticsDisplay(QWidget* parent = nullptr);
    ~StatusDiagnosticsDisplay() override;

public slots:
    // Shown as plain Latin-1 text.
    void setFirmwareVersion(std::string firmwareVersion);
    // A status without a name (2 is the library's value before the first report) leaves the text as it is.
    void setTemperatureStatus(CorvaneNerith::Talvex::TemperatureStatus temperatureStatus);
    // Kelvin, shown in the operator's temperature unit.
    void setInternalTemperature(double temperature);
    void setCapabilities(CorvaneNerith::Talvex::SonarCapabilities capabilities);
    void setTransmitCircuitFailure(bool failure);
    // While not paused the reason row is hidden and keeps its text.
    void setSsblPauseReason(bool pausedInSsbl, CorvaneNerith::Talvex::SsblPauseReason reason);
    // "N/A" everywhere, the rows of a failure and a pause hidden.
    void clearReadings() override;

private:
    void setTransmitCircuitFailureVisible(bool visible);
    void setPausedInSsblVisible(bool visible);

    std::unique_ptr<Ui_StatusDiagnosticsDisplay> ui;
};

} // namespace CorvaneNerith::TalvexLumora
