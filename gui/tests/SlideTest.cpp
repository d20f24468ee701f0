/*
 * Runs a slide on a child widget and compares its start value, end value and the child's position,
 * first right after the start, then after it has finished, then after a restart on the way.
 * Positions are relative to the parent, as pos() of a child is.
 */
#include "gui/Animations/Slide.h"

#include "gui/testing/EventLoopWait.h"

#include <QWidget>
#include <gtest/gtest.h>

using CorvaneNerith::GUI::Animations::Slide;
using CorvaneNerith::GUI::Testing::waitUntil;

namespace {

TEST(Slide, StartsAndEndsWhereItsDirectionSays)
{
    const QPoint p(100, 50);
    const struct
    {
        int direction;
        QPoint start;
        QPoint end;
    } cases[] = {
        {0, {110, 50}, p},
        {1, {90, 50}, p},
        {2, {100, 60}, p},
        {4, {100, 40}, p},
        {8, p, {90, 50}},
        {9, p, {110, 50}},
        {10, p, {100, 40}},
        {12, p, {100, 60}},
        // Not a direction: nothing moves.
        {3, p, p},
        {11, p, p},
        {16, p, p},
    };
    QWidget parent;
    // The event loop does not turn in this loop, so the child is still at the start when it is
    // read. With distance 10, direction 0 starts at x 110 and ends at 100, while 9 starts at 100
    // and ends at 110.
    for (const auto& c : cases) {
        auto* child = new QWidget(&parent);
        child->move(p);
        Slide slide(child, static_cast<Slide::Direction>(c.direction), 10, 200);
        slide.slide();
        EXPECT_EQ(slide.startValue().toPoint(), c.start) << c.direction;
        EXPECT_EQ(slide.endValue().toPoint(), c.end) << c.direction;
        EXPECT_EQ(child->pos(), c.start) << c.direction;
        // slide outlives the child within this loop body, so it is stopped before its widget is
        // deleted.
        slide.stop();
        delete child;
    }
}

TEST(Slide, LeavesTheWidgetWhereTheAnimationEnded)
{
    QWidget parent;
    auto* child = new QWidget(&parent);
    child->move(100, 50);
    parent.show();
    Slide slide(child, Slide::OutMovingRight, 10, 50);
    slide.slide();
    ASSERT_TRUE(waitUntil([&] { return slide.state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(child->pos(), QPoint(110, 50));

    // Direction and distance apply from the next slide, which starts where the last one ended.
    slide.setDirection(Slide::InMovingLeft);
    slide.setDistance(30);
    slide.slide();
    // The first slide left the child at x 110; moving left into that place over 30 pixels starts
    // at 110 + 30 = 140.
    EXPECT_EQ(slide.startValue().toPoint(), QPoint(140, 50));
    ASSERT_TRUE(waitUntil([&] { return slide.state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(child->pos(), QPoint(110, 50));
}

TEST(Slide, ASlideStartedWhileRunningCarriesOnTowardsTheNewEnd)
{
    QWidget parent;
    auto* child = new QWidget(&parent);
    child->move(0, 0);
    parent.show();
    Slide slide(child, Slide::OutMovingDown, 400, 800);
    slide.slide();
    // The second slide() has to meet an animation that is still running and has already moved the
    // child.
    ASSERT_TRUE(waitUntil([&] { return child->y() > 0; }));
    const int timeBefore = slide.currentTime();
    slide.setDistance(10);
    slide.slide();
    const QPoint from = slide.startValue().toPoint();
    // The restart keeps the clock but takes a new start value: from y 37, say, distance 10 gives
    // the end 47, not 410.
    EXPECT_GE(slide.currentTime(), timeBefore);
    EXPECT_GT(from.y(), 0);
    EXPECT_EQ(slide.endValue().toPoint(), from + QPoint(0, 10));
    ASSERT_TRUE(waitUntil([&] { return slide.state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(child->pos(), from + QPoint(0, 10));
}

} // namespace
