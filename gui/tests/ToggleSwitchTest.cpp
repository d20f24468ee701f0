/*
 * Drives a toggle switch built on a slider, through synthetic pointer events and direct calls, and
 * checks its value, its on or off state and the toggled signals it emits. Value 0 is off and 100
 * is on. A click or a released drag starts a slide that needs the event loop, so those tests wait
 * for the value to settle, whereas setState has taken effect when it returns.
 */
#include "gui/Widgets/Controls/ToggleSwitch.h"

#include "gui/testing/PointerEvents.h"
#include "gui/testing/SliderProbe.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using CorvaneNerith::GUI::Testing::clickAt;
using CorvaneNerith::GUI::Testing::sendPointerAt;
using CorvaneNerith::GUI::Testing::SliderProbe;
using CorvaneNerith::GUI::Widgets::Controls::ToggleSwitch;

namespace {

// A horizontal switch, wide enough to drag its handle to any value.
class ProbedSwitch : public SliderProbe<ToggleSwitch>
{
public:
    ProbedSwitch()
    {
        setOrientation(Qt::Horizontal);
        setMaximumWidth(400);
        resize(300, 24);
    }

    // The switch's own isEnabled() tells whether it is on, so the qualified call is needed to read
    // the widget state that setImmutable changes.
    bool widgetIsEnabled() const { return QWidget::isEnabled(); }
};

void click(ProbedSwitch& toggle)
{
    clickAt(toggle, toggle.handleCentre(toggle.value()));
}

void dragTo(ProbedSwitch& toggle, int value)
{
    // Pressing has to happen where the handle is now; only the move and the release use the target
    // position.
    sendPointerAt(
        toggle, QEvent::MouseButtonPress, toggle.handleCentre(toggle.value()), Qt::LeftButton, Qt::LeftButton);
    sendPointerAt(toggle, QEvent::MouseMove, toggle.handleCentre(value), Qt::NoButton, Qt::LeftButton);
    sendPointerAt(toggle, QEvent::MouseButtonRelease, toggle.handleCentre(value), Qt::LeftButton, Qt::NoButton);
}

bool settlesAt(ProbedSwitch& toggle, int value)
{
    // Runs the event loop, which the slide needs to advance, and gives false if the value is not
    // reached within 5 seconds.
    return QTest::qWaitFor([&] { return toggle.value() == value; }, 5000);
}

TEST(ToggleSwitch, SetStateJumpsAndAlwaysAnnounces)
{
    ProbedSwitch toggle;
    QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
    EXPECT_FALSE(toggle.isEnabled());
    toggle.setState(true);
    // Repeats the state already set, so the count of 2 below shows a signal for each call and not
    // for each change.
    toggle.setState(true);
    EXPECT_EQ(toggle.value(), 100);
    EXPECT_TRUE(toggle.isEnabled());
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled.at(1).at(0).toBool());
    toggle.setState(false);
    EXPECT_EQ(toggle.value(), 0);
    EXPECT_FALSE(toggled.last().at(0).toBool());
}

TEST(ToggleSwitch, AClickSlidesToTheOtherEndAndAnnouncesAtTheStart)
{
    ProbedSwitch toggle;
    QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
    click(toggle);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_FALSE(toggle.isEnabled()) << "on only once the slide has ended";
    ASSERT_TRUE(settlesAt(toggle, 100));
    EXPECT_TRUE(toggle.isEnabled());

    click(toggle);
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled.at(1).at(0).toBool());
    ASSERT_TRUE(settlesAt(toggle, 0));
}

TEST(ToggleSwitch, ADraggedHandleSlidesToTheNearerEnd)
{
    // The middle belongs to the on end: released at 49 the handle goes to 0, at 50 to 100,
    // whichever end it started from.
    const struct
    {
        bool startOn;
        int releasedAt;
        int end;
    } cases[] = {{false, 49, 0}, {false, 50, 100}, {true, 49, 0}, {true, 50, 100}, {true, 10, 0}, {false, 90, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.startOn << " released at " << c.releasedAt);
        ProbedSwitch toggle;
        toggle.setState(c.startOn);
        // Attached after setState, whose own signal would otherwise be counted with that of the
        // drag.
        QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
        QSignalSpy moved(&toggle, &QSlider::valueChanged);
        dragTo(toggle, c.releasedAt);
        ASSERT_GE(moved.count(), 1);
        EXPECT_EQ(moved.at(0).at(0).toInt(), c.releasedAt) << "the handle follows the drag";
        ASSERT_EQ(toggled.count(), 1);
        EXPECT_EQ(toggled.at(0).at(0).toBool(), c.end == 100);
        EXPECT_TRUE(settlesAt(toggle, c.end));
    }
}

TEST(ToggleSwitch, AnImmutableSwitchIgnoresTheMouseButNotSetState)
{
    ProbedSwitch toggle;
    toggle.setImmutable(true);
    EXPECT_FALSE(toggle.widgetIsEnabled());
    QSignalSpy toggled(&toggle, &ToggleSwitch::toggled);
    click(toggle);
    dragTo(toggle, 80);
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_EQ(toggle.value(), 0);

    toggle.setState(true);
    EXPECT_TRUE(toggle.isEnabled());
    EXPECT_EQ(toggled.count(), 1);

    toggle.setImmutable(false);
    EXPECT_TRUE(toggle.widgetIsEnabled());
    // The switch stands at 100 here, so this click slides it back to 0 and brings the count to 2.
    click(toggle);
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_TRUE(settlesAt(toggle, 0));
}

TEST(ToggleSwitch, SetStateDuringASlideWins)
{
    ProbedSwitch toggle;
    click(toggle);
    // The click has begun a slide towards 100; unless this call ended it, the value would be 100
    // after the wait.
    toggle.setState(false);
    // Long enough for an unstopped slide to have reached its end.
    QTest::qWait(ToggleSwitch::slideDurationMs * 2);
    EXPECT_EQ(toggle.value(), 0);
    EXPECT_FALSE(toggle.isEnabled());
}

} // namespace
