/*
 * Drives the sonar settings panel from both sides, as the device that reports its settings and as
 * the operator who changes them, and checks what the panel then shows and requests. A helper owns
 * the panel and records its signals, network requests as whole values and the rest as short texts,
 * so a test can compare the full list in order. For the network section, a report sets the
 * reference, an entry that differs from it arms the Apply button, and a click sends a request that
 * the next report confirms or fails. Its results appear as toasts, so those tests also need a
 * running program, while the gamma, gain, beam and ping rate tests use the panel alone.
 */
#include "app/Toolbars/SonarControl/SonarSettingsControls.h"

#include "app/testing/AppTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"
#include "gui/Widgets/Inputs/DottedQuadInput.h"
#include "gui/testing/EventLoopWait.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::DottedQuadValue;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Controls::ToggleSwitch;
using CorvaneNerith::GUI::Widgets::Inputs::DottedQuadInput;
using NetworkConfig = NetworkSettingsRules::NetworkConfig;

namespace CorvaneNerith::TalvexLumora::NetworkSettingsRules {

void PrintTo(const NetworkConfig& config, std::ostream* out)
{
    *out << (config.dhcpEnabled ? "DHCP " : "fixed ") << config.ipAddress << "/" << config.subnetMask;
}

} // namespace CorvaneNerith::TalvexLumora::NetworkSettingsRules

namespace {

// The panel with every request it makes, by name.
class SonarSettingsPanel
{
public:
    // The panel is already built when the body runs, so signals it sends during its own
    // construction are not recorded. The handlers hold this object's address, so it must stay
    // where it was created.
    SonarSettingsPanel()
    {
        QObject::connect(&panel, &SonarSettingsControls::newNetworkConfigRequested,
            [this](bool dhcp, std::string ip, std::string mask) {
                // Kept apart from the text requests, so the order between a network request and
                // another one is not recorded.
                networkRequests.push_back({dhcp, ip, mask});
            });
        QObject::connect(&panel, &SonarSettingsControls::newGammaRequested,
            [this](int value) { requests.push_back("gamma " + std::to_string(value)); });
        QObject::connect(&panel, &SonarSettingsControls::newGainAssistSettingRequested,
            [this](bool on) { requests.push_back(std::string("gain assist ") + (on ? "on" : "off")); });
        QObject::connect(&panel, &SonarSettingsControls::newGainBoostSettingRequested,
            [this](bool on) { requests.push_back(std::string("gain boost ") + (on ? "on" : "off")); });
        QObject::connect(&panel, &SonarSettingsControls::newFullBeamsSettingRequested,
            [this](bool on) { requests.push_back(std::string("512 beams ") + (on ? "on" : "off")); });
        QObject::connect(&panel, &SonarSettingsControls::newPingRateRequested,
            [this](int code) { requests.push_back("ping rate " + std::to_string(code)); });
    }

    // Both the object name and the widget type must match a child of the panel: findChild gives
    // null otherwise, and the result is dereferenced at once.
    template <typename Widget> Widget& get(const char* name) { return *panel.findChild<Widget*>(name); }
    QPushButton& applyButton() { return get<QPushButton>("networkApplyButton"); }
    // Armed and disarmed are not opposites. Each asks for both properties, so a button that is
    // enabled but unchecked, or checked but disabled, is neither, and EXPECT_FALSE of one does not
    // prove the other.
    bool isArmed() { return applyButton().isEnabled() && applyButton().isChecked(); }
    bool isDisarmed() { return !applyButton().isEnabled() && !applyButton().isChecked(); }
    void type(const char* input, const char* text)
    {
        get<DottedQuadInput>(input).setValue(DottedQuadValue(text, false));
    }
    std::string shown(const char* input) { return get<DottedQuadInput>(input).getValue().toString(false); }
    // Goes through Qt's mouse events, so a disabled button ignores it and a test has to arm the
    // button first.
    void clickApply() { QTest::mouseClick(&applyButton(), Qt::LeftButton); }

    // Declared before the panel, which takes its address: members are built in this order and
    // destroyed in reverse.
    PopOutWidgetButton control;
    SonarSettingsControls panel {&control};
    std::vector<NetworkConfig> networkRequests;
    std::vector<std::string> requests;
};

// The network section shows its toasts on the main window of a running program.
class SonarSettingsNetworkTest : public ::testing::Test
{
protected:
    SonarSettingsNetworkTest() { sonar.panel.newNetworkConfig(false, "192.168.1.10", "255.255.255.0"); }

    bool toastShown(const char* text) { return Testing::isToastShown(program.getWindow(), text); }

    // Declared before the panel so that the program is up when the panel is built and still there
    // when it is destroyed.
    Testing::RunningProgram program;
    SonarSettingsPanel sonar;
};

TEST(SonarSettingsControlsTest, StartsWithNothingToApply)
{
    SonarSettingsPanel sonar;
    EXPECT_TRUE(sonar.isDisarmed());
    EXPECT_EQ(sonar.applyButton().text(), "Apply");
    EXPECT_EQ(sonar.get<QLabel>("gammaValue").text(), "0.00");
}

TEST_F(SonarSettingsNetworkTest, AReportFillsTheSectionWithNothingToApply)
{
    EXPECT_EQ(sonar.shown("ipAddress"), "192.168.1.10");
    EXPECT_EQ(sonar.shown("subnetMask"), "255.255.255.0");
    // On a ToggleSwitch, plain isEnabled() tells whether the switch is on. Whether it takes input
    // is asked with QWidget::isEnabled().
    EXPECT_FALSE(sonar.get<ToggleSwitch>("dhcpToggle").isEnabled());
    EXPECT_TRUE(sonar.isDisarmed());

    sonar.panel.newNetworkConfig(true, "10.0.0.7", "255.0.0.0");
    EXPECT_TRUE(sonar.get<ToggleSwitch>("dhcpToggle").isEnabled());
    EXPECT_EQ(sonar.shown("ipAddress"), "10.0.0.7");
    EXPECT_TRUE(sonar.isDisarmed());
    // Filling the section from a report must not send the values back as a request.
    EXPECT_TRUE(sonar.networkRequests.empty());
}

TEST_F(SonarSettingsNetworkTest, ButtonIsArmedExactlyWhileSomethingDiffersFromTheReport)
{
    auto& dhcp = sonar.get<ToggleSwitch>("dhcpToggle");
    dhcp.setState(true);
    EXPECT_TRUE(sonar.isArmed());
    dhcp.setState(false);
    EXPECT_TRUE(sonar.isDisarmed());

    sonar.type("ipAddress", "192.168.1.20");
    EXPECT_TRUE(sonar.isArmed());
    // Switching DHCP on and back removes that difference, but the typed address still differs, so
    // the button may not be disarmed by the toggle alone.
    dhcp.setState(true);
    dhcp.setState(false);
    EXPECT_TRUE(sonar.isArmed());
    // The mask is changed before the address is put back, so at least one field differs at each
    // step until the mask returns too.
    sonar.type("subnetMask", "255.255.0.0");
    sonar.type("ipAddress", "192.168.1.10");
    EXPECT_TRUE(sonar.isArmed()) << "the mask still differs";
    sonar.type("subnetMask", "255.255.255.0");
    EXPECT_TRUE(sonar.isDisarmed());
}

TEST_F(SonarSettingsNetworkTest, AnApplyConfirmedInTimeKeepsWhatWasEntered)
{
    sonar.type("ipAddress", "192.168.1.20");
    sonar.clickApply();
    ASSERT_EQ(sonar.networkRequests, (std::vector<NetworkConfig> {{false, "192.168.1.20", "255.255.255.0"}}));
    EXPECT_EQ(sonar.applyButton().text(), "Applying...");
    // While an answer is awaited, a second click is blocked and the entries are locked, so the
    // report is compared with what was sent.
    EXPECT_FALSE(sonar.applyButton().isEnabled());
    EXPECT_FALSE(sonar.get<ToggleSwitch>("dhcpToggle").QWidget::isEnabled());

    // The report equals the pending request, which is what makes it a confirmation.
    sonar.panel.newNetworkConfig(false, "192.168.1.20", "255.255.255.0");
    EXPECT_TRUE(toastShown("Network settings applied (power cycle required to take effect)."));
    EXPECT_TRUE(sonar.isDisarmed());
    EXPECT_EQ(sonar.applyButton().text(), "Apply");
    EXPECT_EQ(sonar.shown("ipAddress"), "192.168.1.20");
    EXPECT_TRUE(sonar.get<ToggleSwitch>("dhcpToggle").QWidget::isEnabled());
    // The confirmed values are the new reference.
    sonar.type("ipAddress", "192.168.1.10");
    EXPECT_TRUE(sonar.isArmed());
}

TEST_F(SonarSettingsNetworkTest, NoAnswerInTimeLetsTheOperatorTryAgainAndALateAnswerIsAPlainReport)
{
    // Has to be set before the click to count for this request. The wait below gives the timer its
    // chance to fire.
    sonar.panel.setApplyTimeoutMs(20);
    sonar.type("ipAddress", "192.168.1.20");
    sonar.clickApply();
    ASSERT_TRUE(waitUntil([&] { return toastShown("Network settings could not be applied."); }));
    EXPECT_TRUE(sonar.isArmed());
    EXPECT_EQ(sonar.applyButton().text(), "Apply");
    EXPECT_TRUE(sonar.get<ToggleSwitch>("dhcpToggle").QWidget::isEnabled());

    // An address that is neither the old one nor the requested one shows that, once the wait has
    // ended, a report replaces the operator's entry.
    sonar.panel.newNetworkConfig(false, "192.168.1.30", "255.255.255.0");
    EXPECT_EQ(sonar.shown("ipAddress"), "192.168.1.30");
    EXPECT_TRUE(sonar.isDisarmed());
    EXPECT_FALSE(toastShown("Network settings applied (power cycle required to take effect)."));
}

TEST_F(SonarSettingsNetworkTest, AnAnswerThatDiffersFromTheRequestIsAFailure)
{
    sonar.type("ipAddress", "192.168.1.20");
    sonar.clickApply();
    sonar.panel.newNetworkConfig(false, "192.168.1.10", "255.255.255.0");
    EXPECT_TRUE(toastShown("Network settings could not be applied."));
    EXPECT_FALSE(toastShown("Network settings applied (power cycle required to take effect)."));
    EXPECT_TRUE(sonar.isArmed());
    EXPECT_EQ(sonar.shown("ipAddress"), "192.168.1.20") << "the operator's entry stays for another try";
    sonar.clickApply();
    EXPECT_EQ(sonar.networkRequests.size(), 2u);
}

struct Refusal
{
    std::string name;
    const char* address;
    const char* mask;
    const char* toast;
};

void PrintTo(const Refusal& row, std::ostream* out)
{
    *out << row.name;
}

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SonarSettingsRefusalTest : public SonarSettingsNetworkTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(SonarSettingsRefusalTest, NothingIsSentAndTheButtonStaysArmed)
{
    const Refusal& row = GetParam();
    sonar.type("ipAddress", row.address);
    sonar.type("subnetMask", row.mask);
    sonar.clickApply();
    EXPECT_TRUE(toastShown(row.toast));
    EXPECT_TRUE(sonar.isArmed());
    EXPECT_EQ(sonar.applyButton().text(), "Apply");
    EXPECT_TRUE(sonar.networkRequests.empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, SonarSettingsRefusalTest,
    ::testing::Values(Refusal {"mask with a hole", "192.168.1.20", "255.0.255.0", "Invalid subnet mask."},
        Refusal {"network address", "192.168.1.0", "255.255.255.0",
            "192.168.1.0 is the network address of its subnet 192.168.1.0/24: a sonar cannot take it."},
        Refusal {"broadcast address", "192.168.1.255", "255.255.255.0",
            "192.168.1.255 is the broadcast address of its subnet 192.168.1.0/24: a sonar cannot take it."},
        Refusal {"mask 0.0.0.0", "192.168.1.20", "0.0.0.0", "The subnet mask 0.0.0.0 leaves the sonar no network."},
        Refusal {"loopback", "127.0.0.9", "255.0.0.0", "127.0.0.9 is a loopback address: a sonar cannot take it."}),
    Testing::CaseName());

TEST_F(SonarSettingsNetworkTest, WithDhcpOnlyTheMaskShapeIsChecked)
{
    sonar.get<ToggleSwitch>("dhcpToggle").setState(true);
    // The inputs are read-only with DHCP on; what they hold is still sent.
    sonar.clickApply();
    ASSERT_EQ(sonar.networkRequests, (std::vector<NetworkConfig> {{true, "192.168.1.10", "255.255.255.0"}}));
    // The address and mask differ from those sent, yet this counts as success: with DHCP on, they
    // are not compared with the request.
    sonar.panel.newNetworkConfig(true, "10.9.8.7", "255.0.0.0");
    EXPECT_TRUE(toastShown("Network settings applied (power cycle required to take effect)."));
}

TEST_F(SonarSettingsNetworkTest, AReportThatDoesNotReadChangesNothingShown)
{
    // Each report has one unreadable field and otherwise new values, so taking over a part of it
    // would show as DHCP on or as 10.0.0.1.
    sonar.panel.newNetworkConfig(true, "no address", "255.255.255.0");
    sonar.panel.newNetworkConfig(false, "10.0.0.1", "255.255");
    EXPECT_EQ(sonar.shown("ipAddress"), "192.168.1.10");
    EXPECT_EQ(sonar.shown("subnetMask"), "255.255.255.0");
    EXPECT_FALSE(sonar.get<ToggleSwitch>("dhcpToggle").isEnabled());
    EXPECT_TRUE(sonar.isDisarmed());
}

TEST(SonarSettingsAdvancedTest, GammaShowsItsFractionAndEveryChangeIsRequested)
{
    SonarSettingsPanel sonar;
    // The label shows the value divided by 255 with two decimals: 128 / 255 = 0.502 gives "0.50",
    // and 255 gives "1.00".
    sonar.get<QSlider>("gammaSlider").setValue(128);
    EXPECT_EQ(sonar.get<QLabel>("gammaValue").text(), "0.50");
    sonar.panel.setGamma(255);
    EXPECT_EQ(sonar.get<QLabel>("gammaValue").text(), "1.00");
    // Setting the value already held is no change, so three settings give two requests.
    sonar.panel.setGamma(255);
    EXPECT_EQ(sonar.requests, (std::vector<std::string> {"gamma 128", "gamma 255"}));
}

TEST(SonarSettingsAdvancedTest, SwitchesRequestEverySetting)
{
    SonarSettingsPanel sonar;
    sonar.panel.setGainAssist(true);
    // Unlike gamma, a repeated gain assist setting is requested again.
    sonar.panel.setGainAssist(true);
    sonar.panel.setGainBoost(false);
    sonar.get<ToggleSwitch>("fullBeamsToggle").setState(true);
    EXPECT_EQ(sonar.requests,
        (std::vector<std::string> {"gain assist on", "gain assist on", "gain boost off", "512 beams on"}));
}

TEST(SonarSettingsAdvancedTest, PingRatesCarryTheirDeviceCodesAndAnUnknownCodeSelectsNothing)
{
    SonarSettingsPanel sonar;
    auto& combo = sonar.get<QComboBox>("pingRateCombo");
    // The codes do not follow the order of the rates (10Hz is 0, 2Hz is 4), so the code has to
    // come from the item's data and not from its index.
    const std::vector<std::pair<QString, int>> items {{"2Hz", 4}, {"5Hz", 3}, {"10Hz", 0}, {"15Hz", 1}, {"40Hz", 2}};
    ASSERT_EQ(combo.count(), static_cast<int>(items.size()));
    for (int index = 0; index < combo.count(); ++index) {
        EXPECT_EQ(combo.itemText(index), items[index].first);
        EXPECT_EQ(combo.itemData(index).toInt(), items[index].second);
    }

    sonar.requests.clear();
    sonar.panel.setPingRate(3);
    EXPECT_EQ(combo.currentText(), "5Hz");
    sonar.panel.setPingRate(3);
    // No item carries code 9, so the selection is cleared and nothing is requested. Index 4 is
    // then 40Hz, requested as its code 2.
    sonar.panel.setPingRate(9);
    EXPECT_EQ(combo.currentIndex(), -1);
    combo.setCurrentIndex(4);
    EXPECT_EQ(sonar.requests, (std::vector<std::string> {"ping rate 3", "ping rate 2"}));
}

TEST(SonarSettingsAdvancedTest, TheP26wHasNo512BeamsOtherModelsKeepTheLastChoice)
{
    SonarSettingsPanel sonar;
    auto& fullBeams = sonar.get<ToggleSwitch>("fullBeamsToggle");
    fullBeams.setState(true);
    // Drops the "512 beams on" just recorded, so that the list holds what the model change causes.
    sonar.requests.clear();

    CorvaneNerith::Talvex::ModelSpec spec;
    spec.name = "P26w";
    sonar.panel.newSonarSpec(spec);
    EXPECT_FALSE(fullBeams.isEnabled());
    EXPECT_FALSE(fullBeams.QWidget::isEnabled());
    EXPECT_EQ(sonar.requests, (std::vector<std::string> {"512 beams off"}));

    spec.name = "R38w";
    // A model with 512 beams unlocks the switch but does not turn it back on: the off forced by
    // the P26w is now the last choice.
    sonar.panel.newSonarSpec(spec);
    EXPECT_TRUE(fullBeams.QWidget::isEnabled());
    EXPECT_FALSE(fullBeams.isEnabled());
    fullBeams.setState(true);
    // The same model again leaves the switch on and requests nothing, so the two requests are the
    // forced off and the operator's on.
    sonar.panel.newSonarSpec(spec);
    EXPECT_TRUE(fullBeams.isEnabled());
    EXPECT_EQ(sonar.requests.size(), 2u);
}

} // namespace
