// The export dialog's time and frame arithmetic, without widgets.
#include "app/Export/ExportRange.h"

#include <gtest/gtest.h>
#include <limits>

using namespace CorvaneNerith::TalvexLumora;

namespace {

// The extremes check the guards against overflow: one less than intMin and the product of two
// intMax do not fit an int.
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

TEST(ExportRangeTest, StepIsTheWholeMillisecondsPerFrameAndZeroWithoutOne)
{
    struct Case
    {
        int frameCount;
        int playTimeMs;
        int lastFrame;
        int msPerFrame;
    };
    // The step is the play time divided by the last frame number, not by the count: 10999 / 100
    // gives 109. It can be zero even with frames, as 1 / 2 is, so zero does not mean an empty log.
    // Counts and times below zero act like zero.
    const Case cases[] = {
        {101, 10000, 100, 100},
        // Truncated: the last frame's time falls short of the play time by up to the last frame number in ms.
        {101, 10999, 100, 109},
        {3, 1, 2, 0},
        // 25 hours over 1001 frames.
        {1001, 90000000, 1000, 90000},
        {1, 5000, 0, 0},
        {0, 5000, 0, 0},
        {-7, 5000, 0, 0},
        {101, 0, 100, 0},
        {101, -10000, 100, 0},
        {intMin, intMin, 0, 0},
        {intMax, intMax, intMax - 1, 1},
    };
    for (const Case& c : cases) {
        const int lastFrame = ExportRange::lastFrameOf(c.frameCount);
        EXPECT_EQ(lastFrame, c.lastFrame) << c.frameCount;
        EXPECT_EQ(ExportRange::computeMsPerFrame(c.playTimeMs, lastFrame), c.msPerFrame)
            << c.frameCount << " frames, " << c.playTimeMs << " ms";
    }
}

TEST(ExportRangeTest, TimesDropMillisecondsAndStayWithinOneDay)
{
    struct Case
    {
        int frame;
        int msPerFrame;
        QTime time;
    };
    // Frame 39 lies at 3900 ms and still shows three seconds. Frame 959 at 90000 ms gives 86310 s,
    // or 23:58:30; frame 960 reaches exactly 24 hours and is the first one held at the end.
    const Case cases[] = {
        {0, 100, QTime(0, 0, 0)},
        {30, 100, QTime(0, 0, 3)},
        {39, 100, QTime(0, 0, 3)},
        {100, 100, QTime(0, 0, 10)},
        {100, 109, QTime(0, 0, 10)},
        {37, 100000, QTime(1, 1, 40)},
        {959, 90000, QTime(23, 58, 30)},
        // Past 24 hours the fields' latest time; the product does not overflow int.
        {960, 90000, QTime(23, 59, 59)},
        {1000, 90000, QTime(23, 59, 59)},
        {intMax, intMax, QTime(23, 59, 59)},
        {-5, 100, QTime(0, 0, 0)},
        {50, 0, QTime(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportRange::timeOfFrame(c.frame, c.msPerFrame), c.time) << c.frame << " × " << c.msPerFrame;
    }
    EXPECT_EQ(ExportRange::clockTime(10999), QTime(0, 0, 10));
    // The last millisecond of the day gets there by truncation, the 25 hours below by the limit.
    EXPECT_EQ(ExportRange::clockTime(86399999), QTime(23, 59, 59));
    EXPECT_EQ(ExportRange::clockTime(90000000), QTime(23, 59, 59));
    EXPECT_EQ(ExportRange::clockTime(-1), QTime(0, 0, 0));
}

TEST(ExportRangeTest, TypedTimeSelectsTheFrameAtOrBeforeIt)
{
    struct Case
    {
        QTime time;
        int msPerFrame;
        int frame;
    };
    // The division rounds down: 10000 / 109 is frame 91, although frame 100 at that step shows the
    // same ten seconds, so a shown time does not always lead back to its frame. A zero step or an
    // invalid time gives frame 0.
    const Case cases[] = {
        {QTime(0, 0, 4), 100, 40},
        {QTime(0, 0, 10), 100, 100},
        {QTime(0, 0, 10), 109, 91},
        {QTime(0, 0, 1), 3000, 0},
        {QTime(1, 1, 40), 100000, 37},
        {QTime(23, 59, 59), 90000, 959},
        // Milliseconds held by a field are not shown, so they do not count.
        {QTime(0, 0, 4, 999), 100, 40},
        {QTime(0, 0, 4), 0, 0},
        {QTime(), 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportRange::frameAtTime(c.time, c.msPerFrame), c.frame)
            << c.time.toString("HH:mm:ss.zzz").toStdString() << " / " << c.msPerFrame;
    }
}

TEST(ExportRangeTest, NeighbouringSecondsNeverWrapRoundMidnight)
{
    struct Case
    {
        QTime time;
        QTime after;
        QTime before;
    };
    // QTime::addSecs would turn 23:59:59 into midnight, and a field limit made from that would
    // jump to the other end of the day. Both ends therefore stay where they are.
    const Case cases[] = {
        {QTime(0, 0, 4), QTime(0, 0, 5), QTime(0, 0, 3)},
        {QTime(0, 0, 0), QTime(0, 0, 1), QTime(0, 0, 0)},
        {QTime(0, 59, 59), QTime(1, 0, 0), QTime(0, 59, 58)},
        {QTime(23, 59, 58), QTime(23, 59, 59), QTime(23, 59, 57)},
        {QTime(23, 59, 59), QTime(23, 59, 59), QTime(23, 59, 58)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExportRange::secondAfter(c.time), c.after) << c.time.toString().toStdString();
        EXPECT_EQ(ExportRange::secondBefore(c.time), c.before) << c.time.toString().toStdString();
    }
}

} // namespace
