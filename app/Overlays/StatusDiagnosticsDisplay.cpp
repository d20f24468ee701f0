/*
 * Turns what the sonar reports into label texts: the value slots pass their argument through
 * OverlayTexts and write the result into the form's labels. The failure and pause slots work
 * through two private helpers, which show or hide the optional rows and then refit the widget.
 * Construction and clearReadings both leave those rows hidden, so a row appears only after a
 * report that calls for it.
 */
#include "app/Overlays/StatusDiagnosticsDisplay.h"

#include "app/Application/LumoraApplication.h"
#include "app/Overlays/OverlayTexts.h"
#include "ui_StatusDiagnosticsDisplay.h"

namespace CorvaneNerith::TalvexLumora {

StatusDiagnosticsDisplay::StatusDiagnosticsDisplay(QWidget* parent)
    : AdditionalDisplayWidget(parent)
    , ui(std::make_unique<Ui_StatusDiagnosticsDisplay>())
{
    ui->setupUi(this);
    // Has to follow setupUi, which creates the labels and gives them their texts.
    keepFormTexts();
    setTransmitCircuitFailureVisible(false);
    setPausedInSsblVisible(false);
}

StatusDiagnosticsDisplay::~StatusDiagnosticsDisplay() = default;

void StatusDiagnosticsDisplay::setFirmwareVersion(std::string firmwareVersion)
{
    ui->firmwareVersion->setText(OverlayTexts::fromDevice(firmwareVersion));
}

void StatusDiagnosticsDisplay::setTemperatureStatus(Talvex::TemperatureStatus temperatureStatus)
{
    if (const auto text = OverlayTexts::temperatureStatus(temperatureStatus)) {
        ui->temperatureStatus->setText(*text);
    }
}

void StatusDiagnosticsDisplay::setInternalTemperature(double temperature)
{
    // The unit is looked up on each call, so a changed unit shows with the next reading; the text
    // already on screen is not converted here.
    ui->temperature->setText(
        OverlayTexts::temperature(temperature, *LumoraApplication::instance()->getTemperatureUnit()));
}

void StatusDiagnosticsDisplay::setCapabilities(Talvex::SonarCapabilities capabilities)
{
    ui->pressureSensorEquipped->setText(OverlayTexts::yesNo(capabilities.pressureSensorEquipped));
    ui->ahrsEquipped->setText(OverlayTexts::yesNo(capabilities.ahrsEquipped));
}

void StatusDiagnosticsDisplay::setTransmitCircuitFailure(bool failure)
{
    setTransmitCircuitFailureVisible(failure);
}

void StatusDiagnosticsDisplay::setSsblPauseReason(bool pausedInSsbl, Talvex::SsblPauseReason reason)
{
    // The text first, so that the fit below makes room for it.
    if (pausedInSsbl) {
        ui->pauseReason->setText(OverlayTexts::pauseReason(reason));
    }
    setPausedInSsblVisible(pausedInSsbl);
}

void StatusDiagnosticsDisplay::clearReadings()
{
    AdditionalDisplayWidget::clearReadings();
    // Hides both optional rows whatever the last reports said; the next failure or pause report
    // brings its row back.
    setTransmitCircuitFailureVisible(false);
    setPausedInSsblVisible(false);
}

void StatusDiagnosticsDisplay::setTransmitCircuitFailureVisible(bool visible)
{
    // Caption and value switch together, so that neither stands alone. Hidden widgets take no room
    // in a Qt layout, which is why the size is adjusted afterwards.
    ui->transmitCircuitLabel->setVisible(visible);
    ui->transmitCircuitStatus->setVisible(visible);
    adjustSize();
}

void StatusDiagnosticsDisplay::setPausedInSsblVisible(bool visible)
{
    ui->pausedLabel->setVisible(visible);
    ui->paused->setVisible(visible);
    ui->pauseReasonLabel->setVisible(visible);
    ui->pauseReason->setVisible(visible);
    adjustSize();
}

} // namespace CorvaneNerith::TalvexLumora
