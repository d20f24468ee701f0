/*
 * Checks how a frequency in kHz is turned into a label, then drives the panel's three buttons and
 * its setters. The fixture writes both request signals into one list of numbers, so a test can
 * compare what was requested and in which order.
 */
#include "app/Toolbars/SonarControl/FrequencyControl.h"

#include "app/testing/AppTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::Talvex::Frequency;

namespace {

TEST(FrequencyControlTest, LabelsInKilohertzUpTo999ElseInMegahertz)
{
    // Either side of the switch of unit: 999 stays in kHz and 1000 becomes "1 MHz", without
    // trailing zeros. 65535 is the largest value the type holds, and keeps all three decimals.
    const std::vector<std::pair<std::uint16_t, QString>> labels {{0, "0 kHz"}, {375, "375 kHz"}, {820, "820 kHz"},
        {999, "999 kHz"}, {1000, "1 MHz"}, {1200, "1.2 MHz"}, {2100, "2.1 MHz"}, {3000, "3 MHz"},
        {65535, "65.535 MHz"}};
    for (const auto& [kHz, text] : labels) {
        EXPECT_EQ(FrequencyControl::getLabelText(kHz), text) << kHz;
    }
}

// The panel as the operator sees it, with every request it makes in order: 1, 2 for the frequencies and 0 for the
// automatic choice.
class FrequencyControlPanelTest : public ::testing::Test
{
protected:
    FrequencyControlPanelTest()
    {
        QObject::connect(&panel, &FrequencyControl::newFrequencyRequested,
            [this](Frequency frequency) { requests.push_back(static_cast<int>(frequency)); });
        QObject::connect(&panel, &FrequencyControl::autoFrequencyRequested, [this] { requests.push_back(0); });
    }

    // The name must be that of a QPushButton inside the panel, as the result of findChild is
    // dereferenced directly.
    QPushButton& button(const char* name) { return *panel.findChild<QPushButton*>(name); }

    // Declared before the panel, which is built with its address and, as members go in reverse
    // order, destroyed first.
    PopOutWidgetButton control;
    FrequencyControl panel {&control};
    std::vector<int> requests;
};

TEST_F(FrequencyControlPanelTest, ButtonsStartUnnamedUntilAModelIsKnownThenCarryItsFrequencies)
{
    EXPECT_EQ(button("primaryButton").text(), "primary");
    EXPECT_EQ(button("secondaryButton").text(), "secondary");
    EXPECT_EQ(button("autoButton").text(), "Auto");
    panel.setPrimaryFrequency(750);
    panel.setSecondaryFrequency(1200);
    EXPECT_EQ(button("primaryButton").text(), "750 kHz");
    EXPECT_EQ(button("secondaryButton").text(), "1.2 MHz");
}

TEST_F(FrequencyControlPanelTest, ClicksRequestTheirChoiceEvenWhenAlreadyChosen)
{
    QTest::mouseClick(&button("secondaryButton"), Qt::LeftButton);
    QTest::mouseClick(&button("secondaryButton"), Qt::LeftButton);
    QTest::mouseClick(&button("autoButton"), Qt::LeftButton);
    QTest::mouseClick(&button("primaryButton"), Qt::LeftButton);
    // The second 2 comes from clicking the secondary button when it was already chosen.
    EXPECT_EQ(requests, (std::vector<int> {2, 2, 0, 1}));
    EXPECT_TRUE(button("primaryButton").isChecked());
    EXPECT_FALSE(button("autoButton").isChecked());
}

TEST_F(FrequencyControlPanelTest, ToggleGoesToPrimaryFromAutomaticThenAlternates)
{
    QTest::mouseClick(&button("autoButton"), Qt::LeftButton);
    // Drops the 0 that the click on the automatic button recorded, leaving only what the toggles
    // request.
    requests.clear();
    panel.toggleFrequency();
    panel.toggleFrequency();
    panel.toggleFrequency();
    EXPECT_EQ(requests, (std::vector<int> {1, 2, 1}));
}

TEST_F(FrequencyControlPanelTest, ShowingTheSonarsFrequencyEndsAutomaticAndRequestsNothing)
{
    // Automatic is chosen first so that there is a choice for setFrequency to end; its own request
    // is cleared so that the final check covers the setFrequency calls alone.
    QTest::mouseClick(&button("autoButton"), Qt::LeftButton);
    requests.clear();
    panel.setFrequency(Frequency::Secondary);
    EXPECT_TRUE(button("secondaryButton").isChecked());
    EXPECT_FALSE(button("autoButton").isChecked());
    // Back to primary before the out-of-range value, so that the secondary button checked
    // afterwards is a change and not left from the first call.
    panel.setFrequency(Frequency::Primary);
    EXPECT_TRUE(button("primaryButton").isChecked());
    // Any value other than primary shows the secondary frequency.
    panel.setFrequency(static_cast<Frequency>(7));
    EXPECT_TRUE(button("secondaryButton").isChecked());
    EXPECT_TRUE(requests.empty());
}

} // namespace
