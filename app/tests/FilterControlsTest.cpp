/*
 * Drives two sliders of the panel with key presses and reads what it emits through signal spies,
 * which are attached before the panel is shown so that a signal sent on showing would be counted
 * too. The checks then tie slider positions to the values sent.
 */
#include "app/Toolbars/DisplayControl/FilterControls.h"

#include "app/tests/DisplayControlTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::DisplayControlTesting;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;

namespace {

// The operator takes each slider to its ends with the keyboard; nothing is sent before that, as the fan display
// starts unfiltered.
TEST(FilterControlsTest, SliderEndsSendTheKernelSizesAndClampFractionsAtTheEnds)
{
    PopOutWidgetButton control;
    FilterControls panel(&control);
    QSignalSpy despeckle(&panel, &FilterControls::newDespeckleLevelRequested);
    QSignalSpy clamp(&panel, &FilterControls::newClampLevelRequested);
    ASSERT_TRUE(showPanel(panel));

    auto& despeckleSlider = part<QSlider>(panel, "despeckleSlider");
    auto& clampSlider = part<QSlider>(panel, "clampSlider");
    EXPECT_EQ(despeckleSlider.value(), 0);
    EXPECT_EQ(clampSlider.value(), 0);
    EXPECT_EQ(despeckle.count(), 0);
    EXPECT_EQ(clamp.count(), 0);

    // Each key starts from where the one before left the slider: End leaves the starting 0, and
    // PageUp and Right are single steps up from the Home end.
    QTest::keyClick(&despeckleSlider, Qt::Key_End);
    QTest::keyClick(&despeckleSlider, Qt::Key_Home);
    QTest::keyClick(&despeckleSlider, Qt::Key_PageUp);
    QTest::keyClick(&clampSlider, Qt::Key_End);
    QTest::keyClick(&clampSlider, Qt::Key_Home);
    QTest::keyClick(&clampSlider, Qt::Key_Right);

    // One signal per key; the count is asserted first because at() needs a valid index. Home sends
    // 1 here, not 0.
    ASSERT_EQ(despeckle.count(), 3);
    EXPECT_EQ(despeckle.at(0).front().toInt(), 15);
    EXPECT_EQ(despeckle.at(1).front().toInt(), 1);
    EXPECT_EQ(despeckle.at(2).front().toInt(), 5);
    ASSERT_EQ(clamp.count(), 3);
    EXPECT_FLOAT_EQ(clamp.at(0).front().toFloat(), 0.075f);
    EXPECT_FLOAT_EQ(clamp.at(1).front().toFloat(), 0.0f);
    EXPECT_FLOAT_EQ(clamp.at(2).front().toFloat(), 0.001f);
}

} // namespace
