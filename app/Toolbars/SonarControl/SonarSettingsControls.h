#pragma once

#include "app/Toolbars/SonarControl/NetworkSettingsRules.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"
#include "talvex/ModelSpec.h"

#include <QTimer>
#include <memory>
#include <string>

class Ui_SonarSettingsControls;

namespace CorvaneNerith {
struct DottedQuadValue;
}

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The "Sonar Options" pop-out. Its network section edits the connected sonar's DHCP flag, address and mask and
// applies them with an explicit button, then waits for the sonar's report as confirmation; its advanced section
// holds gain assist, gain boost, 512 beams, gamma and the maximum ping rate. Every change leaves as a request signal.
//
// The apply button is armed (enabled and checked) exactly while there is something to apply: DHCP switched away
// from what the sonar reported, or, with DHCP off, an address or mask that differs from the report. GUI thread
// only; nothing here is stored.
class SonarSettingsControls : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    static constexpr int applyTimeoutMs = 1500;

    // Opens to the right of the button.
    explicit SonarSettingsControls(GUI::Widgets::Buttons::PopOutWidgetButton* button, QWidget* parent = nullptr);
    ~SonarSettingsControls() override;

    SonarSettingsControls(const SonarSettingsControls&) = delete;
    SonarSettingsControls& operator=(const SonarSettingsControls&) = delete;

    // Show the sonar's parameters. A control that changes announces the value again (the switches always do); a
    // ping-rate code no item has clears the selection and announces nothing.
    void setGamma(int gamma);
    void setGainAssist(bool enabled);
    void setGainBoost(bool enabled);
    void setPingRate(int code);

    // How long an apply waits for the sonar's confirmation; tests shorten it.
    void setApplyTimeoutMs(int milliseconds);

public slots:
    // The sonar's network configuration. The answer to a pending apply confirms it when it carries what was asked
    // for, and fails it otherwise; any other report replaces what the network section shows. A report whose texts
    // are not dotted addresses changes nothing shown.
    void newNetworkConfig(bool dhcpEnabled, std::string ipAddress, std::string subnetMask);
    void dhcpToggleChanged(bool enabled);
    // No confirmation in time: the operator may try again.
    void handleNetworkApplyFailure();
    // The 512-beam mode is switched off and locked for the P26w; any other model unlocks it with the operator's last
    // choice.
    void newSonarSpec(Talvex::ModelSpec spec);

signals:
    void newGammaRequested(int value);
    void newGainAssistSettingRequested(bool enabled);
    void newGainBoostSettingRequested(bool enabled);
    void newFullBeamsSettingRequested(bool enabled);
    void newNetworkConfigRequested(bool dhcpEnabled, std::string ipAddress, std::string subnetMask);
    // A PingRate code.
    void newPingRateRequested(int pingRate);

private:
    void connectAdvancedSection();
    void connectNetworkSection();
    void ipAddressEdited(const DottedQuadValue& value);
    void subnetMaskEdited(const DottedQuadValue& value);
    void applyClicked(bool checked);
    // Armed or disarmed from what the section shows against the last report.
    void updateApplyButton();
    void setApplyArmed(bool armed);
    // The switch and the inputs take the operator's changes again (the inputs only while DHCP is off).
    void unlockNetworkSection();
    void showNetworkConfig(const NetworkSettingsRules::NetworkConfig& config);
    std::string getIpAddressText() const;
    std::string getSubnetMaskText() const;

    std::unique_ptr<Ui_SonarSettingsControls> ui;
    bool lastDhcpEnabled = false;
    std::string lastIpAddress;
    std::string lastSubnetMask;
    bool ipAddressChanged = false;
    bool subnetMaskChanged = false;
    QTimer applyTimer;
    // What the pending apply asked for.
    NetworkSettingsRules::NetworkConfig requested;
};

} // namespace CorvaneNerith::TalvexLumora
