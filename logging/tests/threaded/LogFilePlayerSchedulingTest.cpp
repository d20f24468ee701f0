#include "logging/LogFilePlayer_p.h"
#include "logging/tests/LogFileTestSupport.h"

#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

using namespace LogFileTesting;
using Logging::Playback::LogFilePlayer;

namespace {

// The playback thread asks the scheduler for short time slices and nothing more: a player started from a thread run
// at a lower priority (a higher nice value) plays at that priority, under the policy it was started with.
class LogFilePlayerSchedulingTest : public LogFileTest
{
};

struct Scheduling
{
    int nice;
    int policy;
};

Scheduling scheduling()
{
    return {getpriority(PRIO_PROCESS, 0), sched_getscheduler(0)};
}

} // namespace

TEST_F(LogFilePlayerSchedulingTest, PlaybackThreadKeepsThePriorityItWasStartedAt)
{
    std::unique_ptr<SqliteLogFile> log = createLogWithEntries("run.talvex", 0, 2);
    // Nice values apply to the calling thread alone; the playback thread inherits this one's.
    const int startNice = getpriority(PRIO_PROCESS, 0);
    const int lowered = std::min(startNice + 3, 19);
    ASSERT_EQ(setpriority(PRIO_PROCESS, 0, lowered), 0);
    const Scheduling started = scheduling();

    std::promise<Scheduling> delivered;
    {
        LogFilePlayer player(
            std::move(log), {CN_LogDataSourceType_Sonar},
            [&](std::int32_t, Logging::DataEntry) { delivered.set_value(scheduling()); }, false, 1);
        player.play();
        std::future<Scheduling> playing = delivered.get_future();
        ASSERT_EQ(playing.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        const Scheduling seen = playing.get();
        EXPECT_EQ(seen.nice, started.nice);
        EXPECT_EQ(seen.policy, started.policy);
    }
    // Taking the nice value back down needs privileges a test may not have; the test's own thread only.
    setpriority(PRIO_PROCESS, 0, startNice);
}
