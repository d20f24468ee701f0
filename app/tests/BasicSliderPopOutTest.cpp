/*
 * Tests how a slider panel turns whole slider positions into scaled values with a unit, and back
 * again. The first tests call the conversion functions directly: position to text, value to
 * nearest position, and value to truncated integer. The rest drive a real panel through its
 * setters, step buttons and step action, then read its child widgets and count its signals.
 * Position is the state behind it all: value and text come from position times multiplier, and the
 * signals follow a change of position.
 */
#include "app/Toolbars/ToolbarBase/BasicSliderPopOut.h"

#include "app/Toolbars/ToolbarBase/SliderValues.h"
#include "app/testing/AppTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;

namespace {

// One row of the text table: position times multiplier is the number shown, and text is the whole
// expected label, unit included.
struct ValueText
{
    std::string name;
    int position;
    float multiplier;
    std::string unit;
    QString text;
};

// GoogleTest finds this overload through the argument's namespace, so a failing case prints its
// name and not the raw bytes of the struct.
void PrintTo(const ValueText& row, std::ostream* out)
{
    *out << row.name;
}

class SliderValueTextTest : public ::testing::TestWithParam<ValueText>
{
};

TEST_P(SliderValueTextTest, WholeValuesWithoutPointElseOneOrTwoDecimals)
{
    const ValueText& row = GetParam();
    EXPECT_EQ(SliderValues::formatValue(row.position, row.multiplier, row.unit), row.text);
}

// The feet rows show how decimals are chosen: 25 * 0.328084 = 8.2021 gives 8.2 without a trailing
// zero, while 33 * 0.328084 = 10.826772 needs two decimals and rounds to 10.83.
INSTANTIATE_TEST_SUITE_P(Texts, SliderValueTextTest,
    ::testing::Values(ValueText {"2.5 m", 25, 0.1f, "m", "2.5m"}, ValueText {"2 m", 20, 0.1f, "m", "2m"},
        ValueText {"0.3 m", 3, 0.1f, "m", "0.3m"}, ValueText {"zero", 0, 0.1f, "m", "0m"},
        ValueText {"100 m", 1000, 0.1f, "m", "100m"}, ValueText {"8.2 ft", 25, 0.328084f, "ft", "8.2ft"},
        ValueText {"10.83 ft", 33, 0.328084f, "ft", "10.83ft"}, ValueText {"0.11 yd", 1, 0.109361f, "yd", "0.11yd"},
        ValueText {"50 percent", 50, 1.0f, "%", "50%"}, ValueText {"negative", -15, 1.0f, "°", "-15°"},
        ValueText {"no unit", 7, 0.5f, "", "3.5"}),
    Testing::CaseName());

// Positions come back from the values they show, also where the quotient lies just below the whole position
// (1.3 m / 0.1 is 12.999999 in single precision).
TEST(SliderValuesTest, EveryRangeInTenthsOfAMetreGivesItsOwnPosition)
{
    // The fallback of -1 lies outside the looped positions, so a refused value can't pass for a
    // match.
    for (int tenths = 3; tenths <= 2000; ++tenths) {
        const auto metres = static_cast<float>(tenths / 10.0);
        EXPECT_EQ(SliderValues::nearestPosition(metres, 0.1f, -1), tenths) << metres << " m";
        EXPECT_EQ(SliderValues::nearestPosition(SliderValues::valueAt(tenths, 0.1f), 0.1f, -1), tenths);
    }
}

TEST(SliderValuesTest, ValuesWithoutAFinitePositionGiveTheFallbackAndHugeOnesSaturate)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(SliderValues::nearestPosition(nan, 0.1f, 42), 42);
    EXPECT_EQ(SliderValues::nearestPosition(inf, 1.0f, 42), 42);
    // Dividing by a zero multiplier gives no finite position, so this takes the fallback too. The
    // next two quotients are finite but beyond int, and stop at its limits.
    EXPECT_EQ(SliderValues::nearestPosition(1.0f, 0.0f, 42), 42);
    EXPECT_EQ(SliderValues::nearestPosition(1e30f, 1.0f, 42), std::numeric_limits<int>::max());
    EXPECT_EQ(SliderValues::nearestPosition(-1e30f, 1.0f, 42), std::numeric_limits<int>::min());
    // Truncation goes towards zero, so -2.7 becomes -2 and not -3.
    EXPECT_EQ(SliderValues::truncatedValue(-2.7f), -2);
    EXPECT_EQ(SliderValues::truncatedValue(1e30f), std::numeric_limits<int>::max());
    EXPECT_EQ(SliderValues::truncatedValue(nan), 0);
}

// A gain panel as the sonar controls build it.
class BasicSliderPopOutTest : public ::testing::Test
{
protected:
    // These helpers find children by object name and dereference the result at once, so the names
    // here must match those the panel gives its widgets.
    QSlider& slider() { return *panel.findChild<QSlider*>("slider"); }
    QString valueText() { return panel.findChild<QLabel*>("valueLabel")->text(); }
    QAbstractButton& stepButton(const char* name) { return *panel.findChild<QAbstractButton*>(name); }

    // Declared before the panel, which takes its address: members are built in this order and
    // destroyed in reverse, so the button outlives the panel.
    PopOutWidgetButton button;
    BasicSliderPopOut panel {&button, "Gain: ", 0, 100, 5, 10, "%", 1.0f, true};
};

TEST_F(BasicSliderPopOutTest, FormShowsCaptionLimitsAndTheFirstValueWithoutSignalling)
{
    EXPECT_EQ(panel.findChild<QLabel*>("sliderLabel")->text(), "Gain: ");
    EXPECT_EQ(slider().minimum(), 0);
    EXPECT_EQ(slider().maximum(), 100);
    EXPECT_EQ(slider().singleStep(), 5);
    EXPECT_EQ(slider().pageStep(), 10);
    EXPECT_EQ(valueText(), "0%");
    EXPECT_EQ(panel.height(), 56);
    // The panel is never shown here, so isVisible() would be false for either button; isHidden()
    // tells whether the button itself was hidden.
    EXPECT_FALSE(stepButton("plusButton").isHidden());
    EXPECT_FALSE(stepButton("minusButton").isHidden());
}

TEST_F(BasicSliderPopOutTest, DefaultStepsMoveByThePageStepAndTheSliderClamps)
{
    // 95 + 10 would be 105 and stops at 100; below, 3 - 10 would be -7 and stops at 0.
    panel.setValue(95);
    QTest::mouseClick(&stepButton("plusButton"), Qt::LeftButton);
    EXPECT_EQ(panel.getSliderPosition(), 100);
    panel.setValue(3);
    QTest::mouseClick(&stepButton("minusButton"), Qt::LeftButton);
    EXPECT_EQ(panel.getSliderPosition(), 0);
    panel.stepUp();
    panel.stepUp();
    EXPECT_EQ(valueText(), "20%");
}

TEST_F(BasicSliderPopOutTest, EveryChangeAnnouncesTheDoubleValueBeforeTheTruncatedOneAndNoChangeNothing)
{
    panel.setMultiplier(0.25f);
    // Both handlers append to one list, which records the order between the two signals; separate
    // spies would give only their counts.
    std::vector<std::string> order;
    QObject::connect(&panel, qOverload<double>(&BasicSliderPopOut::valueChanged),
        [&](double value) { order.push_back("double " + std::to_string(value)); });
    QObject::connect(&panel, qOverload<int>(&BasicSliderPopOut::valueChanged),
        [&](int value) { order.push_back("int " + std::to_string(value)); });

    // 7 * 0.25 = 1.75, sent whole as the double and cut to 1 as the int.
    panel.setSliderPosition(7);
    EXPECT_EQ(order, (std::vector<std::string> {"double 1.750000", "int 1"}));
    EXPECT_EQ(valueText(), "1.75%");

    order.clear();
    panel.setSliderPosition(7);
    // 1.75 / 0.25 is position 7 again, so setting an equal value is no change either.
    panel.setValue(1.75f);
    EXPECT_TRUE(order.empty());
}

TEST_F(BasicSliderPopOutTest, UnitAndMultiplierChangeLaterTextsAndValuesOnly)
{
    panel.setSliderPosition(25);
    panel.setUnit("m");
    panel.setMultiplier(0.1f);
    // The label keeps its old text until it is refreshed or the position moves, while getValue()
    // already uses the new multiplier: 25 * 0.1 = 2.5.
    EXPECT_EQ(valueText(), "25%");
    EXPECT_FLOAT_EQ(panel.getValue(), 2.5f);
    QSignalSpy changes(&panel, qOverload<double>(&BasicSliderPopOut::valueChanged));
    panel.refreshValueText();
    EXPECT_EQ(valueText(), "2.5m");
    EXPECT_EQ(changes.count(), 0);
    panel.setValue(0.3f);
    EXPECT_EQ(panel.getSliderPosition(), 3);
    EXPECT_FLOAT_EQ(panel.getValue(), 0.3f);
    EXPECT_EQ(valueText(), "0.3m");
}

// 1.3 m is 12.999999 positions in single precision; it must land on 13, not 12.
TEST_F(BasicSliderPopOutTest, SetValueRoundsToTheNearestPositionAndIgnoresValuesWithoutOne)
{
    panel.setSliderMax(2000);
    panel.setMultiplier(0.1f);
    for (const auto& [metres, position] :
        std::vector<std::pair<float, int>> {{2.5f, 25}, {0.3f, 3}, {1.3f, 13}, {2.1f, 21}, {9.9f, 99}}) {
        panel.setValue(metres);
        EXPECT_EQ(panel.getSliderPosition(), position) << metres;
    }
    // Created after the loop, so it counts only what the NaN causes; the position stays at 99 from
    // the last pair.
    QSignalSpy changes(&panel, qOverload<double>(&BasicSliderPopOut::valueChanged));
    panel.setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(panel.getSliderPosition(), 99);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(BasicSliderPopOutTest, ShrinkingLimitsMoveThePositionAndAnnounceIt)
{
    // 80 lies above the new maximum of 50, so the slider moves to 50 and reports it once.
    panel.setSliderPosition(80);
    QSignalSpy changes(&panel, qOverload<double>(&BasicSliderPopOut::valueChanged));
    panel.setSliderMax(50);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).toDouble(), 50.0);
    EXPECT_EQ(panel.getSliderMax(), 50);
}

TEST(BasicSliderPopOutWithoutButtonsTest, StepActionStillServesStepsAndAnEmptyOneIsRefused)
{
    PopOutWidgetButton button;
    BasicSliderPopOut panel(&button, "Rotation: ", 0, 359, 1, 90, "°", 1.0f, false);
    EXPECT_TRUE(panel.findChild<QAbstractButton*>("plusButton")->isHidden());
    EXPECT_TRUE(panel.findChild<QAbstractButton*>("minusButton")->isHidden());

    // The action receives the current position and returns the next one: 0, 3, 6, then 5 after the
    // step down.
    panel.setStepAction([](int position, BasicSliderPopOut::StepDirection direction) {
        return direction == BasicSliderPopOut::Up ? position + 3 : position - 1;
    });
    panel.stepUp();
    panel.stepUp();
    panel.stepDown();
    EXPECT_EQ(panel.getSliderPosition(), 5);

    // The earlier action stays in force, giving 5 + 3 = 8; a return to the default page step of 90
    // would give 95.
    panel.setStepAction({});
    panel.stepUp();
    EXPECT_EQ(panel.getSliderPosition(), 8);
}

} // namespace
