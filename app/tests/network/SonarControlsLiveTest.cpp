// The sonar controls with a simulated sonar on loopback: what the operator sets reaches the sonar's fire messages,
// and network settings applied from the options pop-out are confirmed by the sonar's reply or time out.
#include "app/Toolbars/SonarControl/FrequencyControl.h"
#include "app/Toolbars/SonarControl/SonarControlToolbar.h"
#include "app/Toolbars/SonarControl/SonarSettingsControls.h"
#include "app/Toolbars/ToolbarBase/BasicSliderPopOut.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Inputs/DottedQuadInput.h"

#include <QPushButton>
#include <QTest>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::DottedQuadValue;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Inputs::DottedQuadInput;

namespace {

class SonarControlsLiveTest : public LiveSonarTest
{
protected:
    // The waits use EXPECT because an ASSERT cannot return from a constructor, so a failed wait is
    // reported but the test body still runs.
    SonarControlsLiveTest()
    {
        sonar = startSonar(makeIdentity(30501));
        connectTo(*sonar);
        EXPECT_TRUE(waitUntil([&] { return toolbar.isVisible(); }));
        // The sonar's report of its network configuration fills the options panel.
        EXPECT_TRUE(waitUntil([&] { return input("ipAddress").getValue() == DottedQuadValue("127.0.0.1", false); }));
    }

    // Goes from the button's object name to the widget it pops out, cast to the panel type the
    // caller names. The name must belong to a button in this toolbar and the type must match its
    // widget, since neither result is checked for null before it is dereferenced.
    template <typename Panel> Panel& panel(const char* button)
    {
        return *dynamic_cast<Panel*>(toolbar.findChild<PopOutWidgetButton*>(button)->getPopOutWidget());
    }
    SonarSettingsControls& options() { return panel<SonarSettingsControls>("sonarSettingsButton"); }
    DottedQuadInput& input(const char* name) { return *options().findChild<DottedQuadInput*>(name); }

    // Bound before the constructor's body runs, which already waits on the toolbar; the window
    // belongs to the base class and so exists by then.
    SonarControlToolbar& toolbar = *window.findChild<SonarControlToolbar*>("sonarControlToolbar");
    std::unique_ptr<SimulatedSonar> sonar;
};

TEST_F(SonarControlsLiveTest, RangeGainAndFrequencyReachTheSonar)
{
    // The range slider counts tenths of a metre, so position 500 is 50.0 in the fire message; the
    // gain slider's position is sent as it is.
    panel<BasicSliderPopOut>("rangeButton").setSliderPosition(500);
    panel<BasicSliderPopOut>("gainButton").setSliderPosition(70);
    panel<FrequencyControl>("frequencyButton").findChild<QPushButton*>("primaryButton")->click();
    // Read after all three changes, so a single fire message has to carry them together.
    auto fire = nextFire(*sonar);
    EXPECT_EQ(fire.range, 50.0);
    EXPECT_EQ(fire.gain, 70.0);
    EXPECT_EQ(fire.frequency, 1);

    // Automatic: 20 m is served by the higher frequency.
    panel<FrequencyControl>("frequencyButton").findChild<QPushButton*>("autoButton")->click();
    panel<BasicSliderPopOut>("rangeButton").setSliderPosition(200);
    fire = nextFire(*sonar);
    EXPECT_EQ(fire.range, 20.0);
    EXPECT_EQ(fire.frequency, 2);
}

TEST_F(SonarControlsLiveTest, AppliedNetworkSettingsAreConfirmedByTheSonar)
{
    input("ipAddress").setValue(DottedQuadValue("192.168.1.20", false));
    input("subnetMask").setValue(DottedQuadValue("255.255.255.0", false));
    QTest::mouseClick(options().findChild<QPushButton*>("networkApplyButton"), Qt::LeftButton);
    ASSERT_TRUE(waitForToast("Network settings applied (power cycle required to take effect)."));
    // Read only after the toast, which waits for the sonar's reply; earlier the sonar might still
    // hold its old settings.
    const auto held = sonar->getNetworkSettings();
    EXPECT_FALSE(held.dhcp);
    EXPECT_EQ(held.address, 0xC0A80114u);
    EXPECT_EQ(held.mask, 0xFFFFFF00u);
}

TEST_F(SonarControlsLiveTest, AnApplyTheSonarNeverAnswersFails)
{
    options().setApplyTimeoutMs(200);
    // Silenced only now, as the fixture's constructor needs the sonar's answers to connect and
    // fill the panel.
    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    input("ipAddress").setValue(DottedQuadValue("192.168.1.20", false));
    auto& apply = *options().findChild<QPushButton*>("networkApplyButton");
    QTest::mouseClick(&apply, Qt::LeftButton);
    ASSERT_TRUE(waitForToast("Network settings could not be applied."));
    // After the timeout the button can be pressed again and stays checked.
    EXPECT_TRUE(apply.isEnabled());
    EXPECT_TRUE(apply.isChecked());
    sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::None);
}

} // namespace
