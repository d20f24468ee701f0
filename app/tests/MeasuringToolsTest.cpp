/*
 * Clicks through the measuring tools' pop-out panel and checks both what it asks for and how it
 * looks. Each test builds the panel on a bare pop-out button and shows it before touching its
 * parts. A clicked button's mode travels through the panel's request signal into a handler that
 * records it and sets it on a fan display, so the request, the display's tool and the checked
 * button can be compared after each click. The look of the buttons is read without any click.
 */
#include "app/Toolbars/DisplayControl/MeasuringTools.h"

#include "app/tests/DisplayControlTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Buttons/SvgButton.h"
#include "talvex-visualisation/FanDisplay.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::DisplayControlTesting;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Buttons::SvgButton;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;
namespace Options = CorvaneNerith::Talvex::Visualisation::FanDisplayOptions;

namespace {

// Each button sends its tool, also when it is the tool already chosen, and the fan display wired to the pop-out as
// the main window wires it takes that tool; one button is checked at a time, straight line at first.
TEST(MeasuringToolsTest, ButtonsChooseTheDisplaysToolAndAClickOnTheCheckedOneSendsItAgain)
{
    // The panel is given a pointer to this button, so the button is declared first and outlives
    // it.
    PopOutWidgetButton control;
    MeasuringTools panel(&control);
    FanDisplay display;
    std::vector<int> modes;
    QObject::connect(&panel, &MeasuringTools::newMeasurementModeRequested, [&](Options::MeasurementMode mode) {
        modes.push_back(mode);
        display.setMeasurementMode(mode);
    });
    ASSERT_TRUE(showPanel(panel));

    struct Click
    {
        const char* button;
        Options::MeasurementMode mode;
    };
    // The rectangle comes twice in a row to click a button that is already checked, and the last
    // click returns to the tool chosen at the start.
    const std::vector<Click> clicks {{"straightLineButton", Options::StraightLine},
        {"rectangleButton", Options::RectangleArea}, {"rectangleButton", Options::RectangleArea},
        {"circleButton", Options::CircleAreaFromCentre}, {"straightLineButton", Options::StraightLine}};
    EXPECT_TRUE(part<SvgButton>(panel, "straightLineButton").isChecked());
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        auto& button = part<SvgButton>(panel, clicks[i].button);
        QTest::mouseClick(&button, Qt::LeftButton);
        // Each click must send exactly one request: after the second rectangle click there are
        // three entries. It is an assertion because back() on an empty vector is undefined.
        ASSERT_EQ(modes.size(), i + 1) << clicks[i].button;
        EXPECT_EQ(modes.back(), clicks[i].mode) << clicks[i].button;
        EXPECT_EQ(display.getMeasurementMode(), clicks[i].mode) << clicks[i].button;
        for (const char* name : {"straightLineButton", "rectangleButton", "circleButton"}) {
            // One side is made a std::string so that the texts are compared, not the pointers.
            // After the circle click, only circleButton may be checked.
            EXPECT_EQ(part<SvgButton>(panel, name).isChecked(), name == std::string(clicks[i].button)) << name;
        }
    }
}

TEST(MeasuringToolsTest, ButtonsShowTheirIconsAndTipsAtTheirFixedSize)
{
    PopOutWidgetButton control;
    MeasuringTools panel(&control);
    ASSERT_TRUE(showPanel(panel));
    const std::vector<std::pair<const char*, const char*>> tips {
        {"straightLineButton", "Measure a straight line distance"}, {"rectangleButton", "Measure a rectangular area"},
        {"circleButton", "Measure a circular area"}};
    for (const auto& [name, tip] : tips) {
        const auto& button = part<SvgButton>(panel, name);
        EXPECT_EQ(button.toolTip(), tip);
        // An icon that did not load leaves the size empty, which a check of the button's own size
        // would not reveal.
        EXPECT_FALSE(button.getSvgSize().isEmpty()) << name << ": icon not loaded";
        EXPECT_EQ(button.size(), QSize(36, 36)) << name;
    }
}

} // namespace
