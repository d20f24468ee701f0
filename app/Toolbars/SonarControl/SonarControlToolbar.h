#pragma once

#include "app/Application/LentWidget.h"
#include "app/SonarLog/ControllerTypes.h"
#include "app/Toolbars/ToolbarBase/ToolbarBase.h"

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

class Ui_SonarControlToolbar;

namespace CorvaneNerith::TalvexLumora {

class BasicSliderPopOut;
class FrequencyControl;
class LumoraApplication;
class SonarSettingsControls;

// The sidebar toolbar shown while a sonar is connected: range, gain, frequency and sonar options, each a button with
// its pop-out, and five keyboard shortcuts. It turns the operator's use of them into requests and shows the model's
// limits and the sonar's parameters as the controller announces them. With the automatic frequency on, every range
// requests the frequency that serves it first, so that the controller limits the range by the new frequency.
//
// The range panel's positions are tenths of a metre whatever distance unit it shows; every range requested is in
// metres. The toolbar owns its four panels, which are built on the main window's fan display (ToolbarBase::buildPanels)
// and live there; a panel that Qt destroyed with the fan display is not destroyed again. GUI thread only.
class SonarControlToolbar : public ToolbarBase
{
    Q_OBJECT

public:
    explicit SonarControlToolbar(QWidget* parent = nullptr);
    ~SonarControlToolbar() override;

    // Restores the range, gain and frequency pop-outs from the group "SonarControlToolbar"; the mode is not used.
    void load(Mode mode) override;
    // Writes the range and gain pop-outs' state, and the frequency pop-out's only for a dual-frequency model, so that
    // a single-frequency sonar leaves the stored frequency state as it was.
    void save() override;
    // Closes every pop-out and hides the toolbar. The automatic frequency ends with the connection, so that the next
    // sonar starts with one frequency's limits.
    void hideAll() override;

    bool autoFrequencyIsEnabled() const { return autoFrequency; }

signals:
    void newRangeRequested(double range);
    void newGainRequested(double gain);
    void newFrequencyRequested(T::Frequency frequency);
    void newGammaRequested(int gamma);
    void newGainAssistSettingRequested(bool enabled);
    void newGainBoostSettingRequested(bool enabled);
    void newFullBeamsSettingRequested(bool enabled);
    void newPingRateRequested(int pingRate);
    void newNetworkConfigRequested(bool dhcpEnabled, std::string ipAddress, std::string subnetMask);
    // An input: the controller's report of the sonar's network configuration, passed to the options panel.
    void newNetworkConfig(bool dhcpEnabled, std::string ipAddress, std::string subnetMask);

public slots:
    void newSonarSpec(T::ModelSpec spec);
    void setOperatingParameters(T::TalvexSonar::OperationParameters parameters);
    // Reads the five keys; a missing or empty one leaves its action without a key.
    void loadShortcuts();

protected:
    void createPanels() override;

private:
    void setUpButtons();
    void connectPanels();
    void finishSetUp();
    void showInDistanceUnit();
    void createShortcuts();
    void rangeChanged();
    void frequencyPicked(T::Frequency frequency);
    void automaticFrequencyRequested();
    void toggleFrequency();
    void setRangeLimits(int minimum, int maximum);
    bool hasDualFrequency() const;

    std::unique_ptr<Ui_SonarControlToolbar> ui;
    QPointer<LumoraApplication> application;
    bool autoFrequency = false;
    std::optional<T::ModelSpec> sonarSpec;
    // The pop-outs, lent to the fan display. Declared last, so that they go first, in the reverse of this order,
    // while every other member still lives.
    LentWidget<BasicSliderPopOut> rangeControl;
    LentWidget<BasicSliderPopOut> gainControl;
    LentWidget<FrequencyControl> frequencyControl;
    LentWidget<SonarSettingsControls> sonarSettingsControls;
};

} // namespace CorvaneNerith::TalvexLumora
