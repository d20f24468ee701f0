/*
 * Drives a slider with two handles by setters, pointer events and keys, and checks its values,
 * signals and pixels. Pointer tests aim at the handleCentre of a value rather than at fixed
 * pixels, and drag sends press, moves and release in that order. Positions follow the pointer
 * during a drag while values may wait for the release, so the two are checked apart where tracking
 * is off. The application's style sheet outlives a single test, so the test that installs a theme
 * clears it at the end.
 */
#include "gui/Widgets/Controls/RangeSlider.h"

#include "gui/Theming/ThemeManager.h"
#include "gui/testing/ImageProbe.h"
#include "gui/testing/PointerEvents.h"
#include "gui/testing/SliderProbe.h"

#include <QApplication>
#include <QImage>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

using CorvaneNerith::GUI::Testing::sendPointerAt;
using CorvaneNerith::GUI::Testing::SliderProbe;
using CorvaneNerith::GUI::Theming::ThemeManager;
using CorvaneNerith::GUI::Widgets::Controls::RangeSlider;
using Mode = RangeSlider::HandleMovementMode;

namespace {

// A horizontal slider over 0..100.
class ProbedSlider : public SliderProbe<RangeSlider>
{
public:
    ProbedSlider()
        : SliderProbe(Qt::Horizontal)
    {
        setRange(0, 100);
        // This width leaves room to put neighbouring values on different pixels, so a pointer at
        // the place of 35 can yield exactly 35.
        resize(220, 30);
    }
};

// Presses the handle drawn at the first value, moves through the handle places of the others, and lets go.
void drag(ProbedSlider& slider, int from, std::initializer_list<int> through)
{
    // A mouse event names the button that caused it and the buttons held after it: left and left
    // for a press, none and left for a move, left and none for a release.
    sendPointerAt(slider, QEvent::MouseButtonPress, slider.handleCentre(from), Qt::LeftButton, Qt::LeftButton);
    for (int value : through) {
        sendPointerAt(slider, QEvent::MouseMove, slider.handleCentre(value), Qt::NoButton, Qt::LeftButton);
    }
    // An empty list has no last element to read, so the release then falls where the press was.
    const QPoint end = slider.handleCentre(through.size() > 0 ? *(through.end() - 1) : from);
    sendPointerAt(slider, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
}

TEST(RangeSlider, SpanIsOrderedBoundedAndAnnouncedOnce)
{
    ProbedSlider slider;
    QSignalSpy lower(&slider, &RangeSlider::lowerValueChanged);
    QSignalSpy upper(&slider, &RangeSlider::upperValueChanged);
    QSignalSpy span(&slider, &RangeSlider::spanChanged);

    slider.setSpan(80, 20);
    EXPECT_EQ(slider.getLowerValue(), 20);
    EXPECT_EQ(slider.getUpperValue(), 80);
    ASSERT_EQ(lower.count(), 1);
    EXPECT_EQ(lower.at(0).at(0).toInt(), 20);
    ASSERT_EQ(upper.count(), 1);
    EXPECT_EQ(upper.at(0).at(0).toInt(), 80);
    ASSERT_EQ(span.count(), 1);
    EXPECT_EQ(span.at(0), (QList<QVariant> {20, 80}));

    // The same span again, with its ends still swapped, is no change: the three signals stay at
    // one each.
    slider.setSpan(80, 20);
    EXPECT_EQ(lower.count() + upper.count() + span.count(), 3);

    slider.setSpan(-5, 150);
    EXPECT_EQ(slider.getLowerValue(), 0);
    EXPECT_EQ(slider.getUpperValue(), 100);

    slider.setLowerValue(30);
    // The lower value is 30 by now, so 30 and 10 are put in order and the old lower value becomes
    // the upper one.
    slider.setUpperValue(10);
    EXPECT_EQ(slider.getLowerValue(), 10);
    EXPECT_EQ(slider.getUpperValue(), 30);
}

TEST(RangeSlider, ShrinkingTheRangeBoundsTheSpan)
{
    ProbedSlider slider;
    slider.setSpan(20, 80);
    QSignalSpy lower(&slider, &RangeSlider::lowerValueChanged);
    QSignalSpy upper(&slider, &RangeSlider::upperValueChanged);
    QSignalSpy span(&slider, &RangeSlider::spanChanged);
    // The upper value 80 no longer fits and becomes 50, while 20 still fits, so the lower signal
    // stays silent.
    slider.setRange(0, 50);
    EXPECT_EQ(lower.count(), 0);
    ASSERT_EQ(upper.count(), 1);
    EXPECT_EQ(upper.at(0).at(0).toInt(), 50);
    ASSERT_EQ(span.count(), 1);
    EXPECT_EQ(span.at(0), (QList<QVariant> {20, 50}));
}

TEST(RangeSlider, DraggingFollowsTheHandleMovementMode)
{
    // Each drag takes the lower handle from 20 while the upper one rests at 40. Without
    // overlapping it halts at 39, one step before 40. In free movement a pointer at 60 carries it
    // past, so the resting handle's 40 becomes the lower value; coming back to 10 swaps the roles
    // again and leaves 10 and 40.
    const struct
    {
        const char* name;
        Mode mode;
        bool tracking;
        std::initializer_list<int> path;
        int lower;
        int upper;
    } cases[] = {
        {"no overlapping stops a step short", Mode::NoOverlapping, true, {30, 45}, 39, 40},
        {"no crossing stops on the other handle", Mode::NoCrossing, true, {30, 45}, 40, 40},
        {"free movement passes step by step", Mode::FreeMovement, true, {30, 40, 50, 60}, 40, 60},
        {"free movement jumping past", Mode::FreeMovement, true, {60}, 40, 60},
        {"free movement jumping past without tracking", Mode::FreeMovement, false, {60}, 40, 60},
        {"free movement passing and coming back", Mode::FreeMovement, true, {60, 10}, 10, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbedSlider slider;
        slider.setHandleMovementMode(c.mode);
        slider.setTracking(c.tracking);
        slider.setSpan(20, 40);
        QSignalSpy pressed(&slider, &RangeSlider::sliderPressed);
        drag(slider, 20, c.path);
        ASSERT_EQ(pressed.count(), 1);
        // This is the handle grabbed at the press, so it is the lower one even where the drag ends
        // with it as the upper.
        EXPECT_EQ(pressed.at(0).at(0).value<RangeSlider::SpanHandle>(), RangeSlider::LowerSpanHandle);
        EXPECT_EQ(slider.getLowerValue(), c.lower);
        EXPECT_EQ(slider.getUpperValue(), c.upper);
        EXPECT_FALSE(slider.isSliderDown());
    }
}

TEST(RangeSlider, OnHandlesThatCoincideTheFirstDragDirectionChoosesTheHandle)
{
    // Both handles are at 30, so the press alone cannot tell which is meant: going down to 20
    // moves the lower one, going up to 45 the upper.
    const struct
    {
        int target;
        int lower;
        int upper;
    } cases[] = {{20, 20, 30}, {45, 30, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ProbedSlider slider;
        slider.setSpan(30, 30);
        drag(slider, 30, {c.target});
        EXPECT_EQ(slider.getLowerValue(), c.lower);
        EXPECT_EQ(slider.getUpperValue(), c.upper);
    }
}

// Fusion lets a drag go anywhere; this style snaps a handle back beyond 20 pixels from the slider.
class SnappingStyle : public QProxyStyle
{
public:
    SnappingStyle()
        : QProxyStyle(QStyleFactory::create("Fusion"))
    {
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        return metric == PM_MaximumDragDistance ? 20 : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

TEST(RangeSlider, DraggingTooFarAwayReturnsTheHandleToWhereItWasPressed)
{
    // The slider does not take ownership of the style, so the style is declared first and
    // destroyed after the slider that uses it.
    SnappingStyle style;
    ProbedSlider slider;
    slider.setStyle(&style);
    slider.setSpan(20, 80);
    sendPointerAt(slider, QEvent::MouseButtonPress, slider.handleCentre(20), Qt::LeftButton, Qt::LeftButton);
    sendPointerAt(slider, QEvent::MouseMove, slider.handleCentre(50), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(slider.getLowerValue(), 50);
    // A pointer 100 pixels below the handle is outside the 20 allowed, so the value falls back to
    // 20, where the press began, and not to 50, the last place reached.
    sendPointerAt(slider, QEvent::MouseMove, slider.handleCentre(60) + QPoint(0, 100), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(slider.getLowerValue(), 20);
    sendPointerAt(
        slider, QEvent::MouseButtonRelease, slider.handleCentre(60) + QPoint(0, 100), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(slider.getLowerValue(), 20);
    EXPECT_EQ(slider.getUpperValue(), 80);
}

TEST(RangeSlider, WithoutTrackingTheValuesFollowOnRelease)
{
    ProbedSlider slider;
    slider.setTracking(false);
    slider.setSpan(20, 80);
    QSignalSpy positions(&slider, &RangeSlider::lowerPositionChanged);
    QSignalSpy values(&slider, &RangeSlider::lowerValueChanged);
    sendPointerAt(slider, QEvent::MouseButtonPress, slider.handleCentre(20), Qt::LeftButton, Qt::LeftButton);
    sendPointerAt(slider, QEvent::MouseMove, slider.handleCentre(35), Qt::NoButton, Qt::LeftButton);
    // More than one position signal is allowed, so the last is compared; the value has to be
    // announced exactly once, on release.
    ASSERT_GE(positions.count(), 1);
    EXPECT_EQ(positions.last().at(0).toInt(), 35);
    EXPECT_EQ(slider.getLowerPosition(), 35);
    EXPECT_EQ(slider.getLowerValue(), 20);
    EXPECT_EQ(values.count(), 0);
    sendPointerAt(slider, QEvent::MouseButtonRelease, slider.handleCentre(35), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(slider.getLowerValue(), 35);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), 35);
}

TEST(RangeSlider, PressesWithAnotherButtonHeldOrOnAnEmptyRangeAreIgnored)
{
    ProbedSlider slider;
    slider.setSpan(20, 80);
    QSignalSpy pressed(&slider, &RangeSlider::sliderPressed);
    sendPointerAt(
        slider, QEvent::MouseButtonPress, slider.handleCentre(20), Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_FALSE(slider.isSliderDown());

    // An empty range pulls both values to 5 and leaves the handles nowhere to go.
    slider.setRange(5, 5);
    sendPointerAt(slider, QEvent::MouseButtonPress, slider.handleCentre(5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_FALSE(slider.isSliderDown());

    // A press on the groove away from both handles moves nothing.
    slider.setRange(0, 100);
    // The span has to be set again, since the range from 5 to 5 has overwritten it.
    slider.setSpan(20, 80);
    sendPointerAt(slider, QEvent::MouseButtonPress, slider.handleCentre(50), Qt::LeftButton, Qt::LeftButton);
    sendPointerAt(slider, QEvent::MouseButtonRelease, slider.handleCentre(50), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(slider.getLowerValue(), 20);
    EXPECT_EQ(slider.getUpperValue(), 80);
}

TEST(RangeSlider, KeysMoveTheMainOrTheOtherHandle)
{
    // Left and Right step the lower handle, Up and Down the upper one. Inverted appearance
    // reverses Left and Right, so the handle still follows the arrow on the screen. Home sends the
    // lower handle to the minimum and End the upper one to the maximum.
    const struct
    {
        Qt::Key key;
        bool invertedAppearance;
        int lower;
        int upper;
    } cases[] = {
        {Qt::Key_Right, false, 21, 40},
        {Qt::Key_Left, false, 19, 40},
        {Qt::Key_Up, false, 20, 41},
        {Qt::Key_Down, false, 20, 39},
        {Qt::Key_Right, true, 19, 40},
        {Qt::Key_Left, true, 21, 40},
        {Qt::Key_Home, false, 0, 40},
        {Qt::Key_End, false, 20, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QTest::toString(c.key));
        ProbedSlider slider;
        slider.setInvertedAppearance(c.invertedAppearance);
        slider.setSpan(20, 40);
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(slider.getLowerValue(), c.lower);
        EXPECT_EQ(slider.getUpperValue(), c.upper);
    }
}

TEST(RangeSlider, KeysKeepTheMovementModeAndCrossInFreeMovement)
{
    ProbedSlider slider;
    slider.setSpan(20, 21);
    // In the mode a new slider has, a step to 21 would put both handles on one value, so the key
    // does nothing.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.getLowerValue(), 20);
    EXPECT_EQ(slider.getUpperValue(), 21);

    // Passing the other handle makes the moved handle the upper one; the same key keeps moving it.
    slider.setHandleMovementMode(Mode::FreeMovement);
    // The first key makes the handles meet at 21; the second takes the moved one on to 22 and
    // leaves 21 as the lower value.
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.getLowerValue(), 21);
    EXPECT_EQ(slider.getUpperValue(), 22);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.getLowerValue(), 21);
    EXPECT_EQ(slider.getUpperValue(), 23);
    // Home still moves the lower handle and End the upper one.
    QTest::keyClick(&slider, Qt::Key_Home);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.getLowerValue(), 0);
    EXPECT_EQ(slider.getUpperValue(), 100);
}

TEST(RangeSlider, TheStyleSheetColoursTheBandBetweenTheHandles)
{
    ThemeManager manager(qApp);
    ProbedSlider slider;
    slider.setHandleMovementMode(Mode::NoOverlapping);
    slider.setSpan(20, 80);
    // A style sheet takes hold when a widget is polished, normally at its first show, and this
    // slider is never shown.
    slider.ensurePolished();
    EXPECT_EQ(slider.getRangeColour(), manager.getThemeColour("@accent"));

    QImage image(slider.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    slider.render(&image);
    const int y = slider.handleCentre(50).y();
    const QColor accent = manager.getThemeColour("@accent");
    const QColor groove = manager.getThemeColour("@secondaryBackground");
    using CorvaneNerith::GUI::Testing::isColour;
    // With a span from 20 to 80, the place of 50 lies on the band, and those of 90 and 10 on the
    // bare groove.
    EXPECT_TRUE(isColour(image.pixelColor(slider.handleCentre(50).x(), y), accent, 8));
    EXPECT_TRUE(isColour(image.pixelColor(slider.handleCentre(90).x(), y), groove, 8));
    EXPECT_TRUE(isColour(image.pixelColor(slider.handleCentre(10).x(), y), groove, 8));

    // Disabled, groove and band both take the muted colour.
    slider.setEnabled(false);
    image.fill(Qt::transparent);
    slider.render(&image);
    const QColor muted = manager.getThemeColour("@secondaryForeground");
    EXPECT_TRUE(isColour(image.pixelColor(slider.handleCentre(50).x(), y), muted, 8));
    EXPECT_TRUE(isColour(image.pixelColor(slider.handleCentre(90).x(), y), muted, 8));
    // The style sheet belongs to the application and would otherwise stay in force for later
    // tests.
    qApp->setStyleSheet(QString());
}

} // namespace
