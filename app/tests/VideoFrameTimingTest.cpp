// Where a video export puts each entry among its 30 frames per second, and the time stamps it prints.
#include "app/Export/VideoFrameTiming.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <vector>

using namespace CorvaneNerith::TalvexLumora::VideoFrameTiming;

namespace {

// What a run of entries writes: for each entry, the number of repeats of the previous image before it and whether
// its own image is written, as an export drives the pacer.
struct Written
{
    std::int64_t repeats;
    bool own;
    bool operator==(const Written& other) const { return repeats == other.repeats && own == other.own; }
    friend void PrintTo(const Written& written, std::ostream* out)
    {
        *out << "{" << written.repeats << (written.own ? ", own}" : ", none}");
    }
};

std::vector<Written> pace(const std::vector<std::int64_t>& timestamps)
{
    FramePacer pacer;
    std::vector<Written> written;
    for (const std::int64_t timestamp : timestamps) {
        const std::int64_t slot = pacer.placeEntry(timestamp);
        Written step {0, false};
        for (; slot > pacer.getFramesWritten(); pacer.frameWritten()) {
            ++step.repeats;
        }
        if (slot == pacer.getFramesWritten()) {
            step.own = true;
            pacer.frameWritten();
        }
        written.push_back(step);
    }
    return written;
}

TEST(VideoFrameTimingTest, EntriesHoldTheirImageUntilTheNextEntrysSlot)
{
    const struct
    {
        const char* name;
        std::vector<std::int64_t> timestamps;
        std::vector<Written> expected;
    } cases[] = {
        {"100 ms apart: three frames an entry", {5000, 5100, 5200}, {{0, true}, {2, true}, {2, true}}},
        {"10 ms apart: the second is not written", {5000, 5010, 5100}, {{0, true}, {0, false}, {2, true}}},
        {"exactly one slot apart", {0, 34, 67}, {{0, true}, {0, true}, {0, true}}},
        {"a second apart: 29 repeats", {0, 1000}, {{0, true}, {29, true}}},
        {"a stamp before the first", {1000, 900, 1100}, {{0, true}, {0, false}, {2, true}}},
        {"a step back after a gap", {0, 200, 100, 300}, {{0, true}, {5, true}, {0, false}, {2, true}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pace(c.timestamps), c.expected) << c.name;
    }
}

TEST(VideoFrameTimingTest, FrameCountFollowsTheFirstAndLastStamps)
{
    EXPECT_EQ(frameCount(0, 0), 1);
    EXPECT_EQ(frameCount(5000, 5400), 13);
    EXPECT_EQ(frameCount(0, 3000), 91);
    EXPECT_EQ(frameCount(1000, 0), 1);
    // Stamps at the ends of the 64-bit range neither wrap nor stop the count.
    EXPECT_GT(frameCount(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()), 0);
}

TEST(VideoFrameTimingTest, RelativeStampsCountTheFramesWritten)
{
    const struct
    {
        std::int64_t frames;
        const char* expected;
    } cases[] = {
        {0, "00:00:00"},
        {29, "00:00:00"},
        {30, "00:00:00"}, // 999.99994 ms in single precision
        {31, "00:00:01"},
        {90, "00:00:03"},
        // Single precision keeps each count a little short of the whole second it reaches.
        {1800, "00:00:59"},
        {108000, "00:59:59"},
        {10800000, "100:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relativeTimeText(c.frames).toStdString(), c.expected) << c.frames;
    }
}

TEST(VideoFrameTimingTest, AbsoluteStampsAreInTheRecordingsZone)
{
    // 2024-03-01 11:30:05.250 UTC.
    const std::int64_t ms = 1709292605250;
    EXPECT_EQ(absoluteTimeText(ms, "UTC").toStdString(), "Fri 1 Mar 2024 11:30:05");
    EXPECT_EQ(absoluteTimeText(ms, "Europe/Oslo").toStdString(), "Fri 1 Mar 2024 12:30:05");
    EXPECT_EQ(absoluteTimeText(ms, "America/Halifax").toStdString(), "Fri 1 Mar 2024 07:30:05");
    EXPECT_EQ(absoluteTimeText(ms, "Not/AZone").toStdString(), "Fri 1 Mar 2024 11:30:05");
    EXPECT_EQ(absoluteTimeText(ms, "").toStdString(), "Fri 1 Mar 2024 11:30:05");
}

TEST(VideoFrameTimingTest, SonarDetailsNameModelAndSerialNumber)
{
    EXPECT_EQ(sonarDetailsText("Unknown", 0).toStdString(), "Unknown (0)");
    EXPECT_EQ(sonarDetailsText("M1200d", 4294967295u).toStdString(), "M1200d (4294967295)");
}

} // namespace
