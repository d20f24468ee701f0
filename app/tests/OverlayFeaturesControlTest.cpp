/*
 * Drives the pop-out for the three overlay features through load, toggle, save and click, and
 * compares the signals it sends, its switches and a real fan display that follows those signals. A
 * test writes its settings text first if it needs any, then calls makePanel and then loadState.
 * The connections must exist before the load, because loading itself sends the state of each
 * feature. Each signal is logged in sent and passed on to display, so clearing sent between steps
 * separates what one step sent from what came before.
 */
#include "app/Toolbars/DisplayControl/OverlayFeaturesControl.h"

#include "app/testing/AppTestSupport.h"
#include "app/tests/DisplayControlTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Controls/ToggleSwitch.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::DisplayControlTesting;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Controls::ToggleSwitch;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;
namespace Options = CorvaneNerith::Talvex::Visualisation::FanDisplayOptions;

namespace {

// The pop-out, made once the settings file holds what a case needs, with every state it sends in order ("arcs off",
// "labels on") and a real fan display wired to it as the main window wires it.
class OverlayFeaturesControlTest : public ::testing::Test
{
protected:
    void makePanel()
    {
        panel = std::make_unique<OverlayFeaturesControl>(&control);
        const std::pair<void (OverlayFeaturesControl::*)(bool), std::pair<const char*, Options::OverlayFeature>>
            features[] = {{&OverlayFeaturesControl::setRangeArcs, {"arcs", Options::RangeArcs}},
                {&OverlayFeaturesControl::setRangeLabels, {"labels", Options::RangeLabels}},
                {&OverlayFeaturesControl::setSectorLines, {"sectors", Options::SectorLines}}};
        for (const auto& [signal, feature] : features) {
            // The lambda needs its own copy of feature: it runs after this local table is gone,
            // and C++17 does not let a structured binding be captured by its plain name.
            QObject::connect(panel.get(), signal, [this, feature = feature](bool on) {
                sent.push_back(std::string(feature.first) + (on ? " on" : " off"));
                display.setOverlayFeature(feature.second, on);
            });
        }
    }

    // Arcs, labels, sectors: as the switches stand, and as the display draws them.
    std::vector<bool> switches() const
    {
        // Keeps the same order as drawn(), since the two vectors are compared position by
        // position.
        return {part<ToggleSwitch>(*panel, "rangeArcsToggle").isEnabled(),
            part<ToggleSwitch>(*panel, "rangeLabelsToggle").isEnabled(),
            part<ToggleSwitch>(*panel, "sectorLinesToggle").isEnabled()};
    }
    std::vector<bool> drawn() const
    {
        return {display.overlayFeatureIsEnabled(Options::RangeArcs),
            display.overlayFeatureIsEnabled(Options::RangeLabels),
            display.overlayFeatureIsEnabled(Options::SectorLines)};
    }

    // Members are destroyed in reverse order, so panel goes before the display its signals act on
    // and before the control it was built with.
    PopOutWidgetButton control;
    FanDisplay display;
    std::unique_ptr<OverlayFeaturesControl> panel;
    std::vector<std::string> sent;
};

// Comparison with these lists is exact: a feature sent twice, left out or sent in another order
// fails the case.
const std::vector<std::string> allOff {"arcs off", "labels off", "sectors off"};
const std::vector<std::string> allOn {"arcs on", "labels on", "sectors on"};

struct ToggleCase
{
    std::string name;
    std::string stored; // lines of the group in the settings file
    // Null when a case changes nothing by hand. Signals sent here are not checked, as sent is
    // cleared before the first toggle.
    std::function<void(OverlayFeaturesControl&)> byHand; // after loading, before the toggles
    std::vector<std::string> loaded; // sent by the load
    std::vector<std::string> firstToggle; // sent by the first toggle
    std::vector<std::string> secondToggle; // sent by the second
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const ToggleCase& toggleCase, std::ostream* out)
{
    *out << toggleCase.name;
}

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class OverlayToggleTest : public OverlayFeaturesControlTest, public ::testing::WithParamInterface<ToggleCase>
{
};

TEST_P(OverlayToggleTest, ToggleSwitchesAllOffThenRestoresWhatItRemembered)
{
    const ToggleCase& c = GetParam();
    Testing::writeSettingsFileText("[OverlayFeaturesControl]\n" + c.stored);
    makePanel();
    panel->loadState();
    EXPECT_EQ(sent, c.loaded);
    if (c.byHand) {
        c.byHand(*panel);
    }
    // With only range arcs stored off, the first toggle finds two switches on and sends three
    // offs; the second finds all off and sends back off, on, on.
    for (const auto& expected : {c.firstToggle, c.secondToggle}) {
        sent.clear();
        panel->toggleOverlay();
        EXPECT_EQ(sent, expected);
        EXPECT_EQ(drawn(), switches());
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, OverlayToggleTest,
    ::testing::Values(ToggleCase {"empty file, all on", "", nullptr, allOn, allOff, allOn},
        ToggleCase {"only range arcs off", "rangeArcsEnabled=false\n", nullptr, {"arcs off", "labels on", "sectors on"},
            allOff, {"arcs off", "labels on", "sectors on"}},
        ToggleCase {"all switched off by hand after loading", "",
            [](OverlayFeaturesControl& panel) {
                // The empty group loaded all three as on, so each call turns one off. The first
                // toggle then finds nothing on and restores the loaded states, and the second
                // switches them off again.
                panel.toggleRangeArcs();
                panel.toggleRangeLabels();
                panel.toggleSectorLines();
            },
            allOn, allOn, allOff},
        ToggleCase {"all stored off", "rangeArcsEnabled=false\nrangeLabelsEnabled=false\nsectorLinesEnabled=false\n",
            nullptr, allOff, allOff, allOff},
        ToggleCase {"text of the wrong type reads as on",
            "rangeArcsEnabled=banana\nrangeLabelsEnabled=0\nsectorLinesEnabled=@Point(1 2)\n", nullptr,
            {"arcs on", "labels off", "sectors on"}, allOff, {"arcs on", "labels off", "sectors on"}}),
    CorvaneNerith::TalvexLumora::Testing::CaseName());

TEST_F(OverlayFeaturesControlTest, SaveWritesTheSwitchesAsTheyStand)
{
    makePanel();
    panel->loadState();
    panel->toggleRangeLabels();
    panel->saveState();
    EXPECT_TRUE(Testing::readSetting("OverlayFeaturesControl/rangeArcsEnabled").toBool());
    EXPECT_FALSE(Testing::readSetting("OverlayFeaturesControl/rangeLabelsEnabled").toBool());
    EXPECT_TRUE(Testing::readSetting("OverlayFeaturesControl/sectorLinesEnabled").toBool());

    // This second panel is not wired to sent or display. An absent entry loads as on, so a labels
    // switch that is off here must come from a stored false.
    auto reloaded = std::make_unique<OverlayFeaturesControl>(&control);
    reloaded->loadState();
    EXPECT_FALSE(part<ToggleSwitch>(*reloaded, "rangeLabelsToggle").isEnabled());
}

// A click on a switch sends its new state at once; the toggle then remembers the states of the last load, not those
// switched by hand.
TEST_F(OverlayFeaturesControlTest, ClickOnASwitchSendsItsState)
{
    makePanel();
    panel->loadState();
    ASSERT_TRUE(showPanel(*panel));
    // Drops the three signals of the load, so that the click must account for exactly one.
    sent.clear();
    auto& sectors = part<ToggleSwitch>(*panel, "sectorLinesToggle");
    QTest::mouseClick(&sectors, Qt::LeftButton, Qt::NoModifier, sectors.rect().center());
    EXPECT_EQ(sent, (std::vector<std::string> {"sectors off"}));
    EXPECT_FALSE(display.overlayFeatureIsEnabled(Options::SectorLines));
}

} // namespace
