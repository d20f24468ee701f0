/*
 * Exercises the timer's life cycle with real threads: starting, firing once or repeatedly,
 * stopping, restarting, moving and destroying. Callbacks run on the timer's thread and report
 * through a CallLog or atomics, while the test thread waits for a condition instead of assuming a
 * schedule. Logs and flags are declared before the timers that use them, so they are destroyed
 * later and no callback outlives what it refers to.
 */
#include "core/Timer.h"

#include "core/testing/Eventually.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using CorvaneNerith::Chrono::Timer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Generous: the tests wait on conditions and only bound from below what the timer must guarantee.
constexpr auto patience = 10s;

// Records the moments of the calls and lets a test wait for a number of them.
class CallLog
{
public:
    // The returned function keeps a pointer to this log, so the log must outlive each timer that
    // holds it. The simulated work runs before the lock is taken, which means the recorded time
    // marks the end of a call and waiting tests are not blocked meanwhile.
    std::function<void()> callback(std::chrono::milliseconds work = 0ms)
    {
        return [this, work] {
            if (work > 0ms) {
                std::this_thread::sleep_for(work);
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                calls.push_back(Clock::now());
            }
            changed.notify_all();
        };
    }

    // Counts from the creation of the log, not from the latest start. The predicate covers calls
    // made before the wait began as well as spurious wake-ups; false means that patience ran out.
    bool waitForCalls(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, patience, [&] { return calls.size() >= count; });
    }

    // Returns a copy, so the caller can go through it without the lock while a timer may still add
    // entries.
    std::vector<Clock::time_point> getCalls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }

    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls.size();
    }

private:
    // Guards calls, which the timer's thread writes and the test thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Clock::time_point> calls;
};

// Needed after a single shot, because its call can already be recorded while the run has not yet
// ended.
bool waitUntilStopped(const Timer& timer)
{
    return CorvaneNerith::Testing::eventually([&] { return !timer.isRunning(); }, patience);
}

} // namespace

TEST(TimerTest, SingleShotCallsOncePerStart)
{
    CallLog log;
    Timer timer(100, log.callback(), true);
    EXPECT_FALSE(timer.isRunning());

    // Taken before start, so the measured delay can only be longer than the timer's own wait and
    // the lower bound holds on a slow machine.
    const auto started = Clock::now();
    timer.start();
    EXPECT_TRUE(timer.isRunning());
    ASSERT_TRUE(log.waitForCalls(1));
    EXPECT_GE(log.getCalls()[0] - started, 100ms);
    ASSERT_TRUE(waitUntilStopped(timer));
    EXPECT_EQ(log.count(), 1u);

    timer.start();
    ASSERT_TRUE(log.waitForCalls(2));
    ASSERT_TRUE(waitUntilStopped(timer));
    EXPECT_EQ(log.count(), 2u);
}

TEST(TimerTest, RepeatingCallsAreSpacedByIntervalPlusCallbackTime)
{
    CallLog log;
    Timer timer(50, log.callback(20ms), false);
    timer.start();
    ASSERT_TRUE(log.waitForCalls(4));
    timer.stop();
    EXPECT_FALSE(timer.isRunning());

    const auto calls = log.getCalls();
    for (std::size_t i = 1; i < calls.size(); ++i) {
        // Entries are stamped at the end of each call, so two neighbours are separated by a 50 ms
        // wait and 20 ms of work. An interval counted from call start to call start would give
        // only about 50 ms.
        EXPECT_GE(calls[i] - calls[i - 1], 70ms) << "call " << i;
    }
    // Stopped and joined: nothing follows.
    const std::size_t count = log.count();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(log.count(), count);
}

TEST(TimerTest, StopDuringTheWaitCancelsTheCall)
{
    for (bool singleShot : {true, false}) {
        CallLog log;
        // The interval of one minute is far above the 5 s limit below, so stop can pass only by
        // interrupting the wait.
        Timer timer(60000, log.callback(), singleShot);
        timer.start();
        const auto stopping = Clock::now();
        timer.stop();
        EXPECT_LT(Clock::now() - stopping, 5s);
        EXPECT_FALSE(timer.isRunning());
        EXPECT_EQ(log.count(), 0u);
    }
}

TEST(TimerTest, StopDuringACallWaitsForItsEnd)
{
    std::atomic<bool> inCall {false};
    std::atomic<bool> finished {false};
    std::atomic<int> calls {0};
    Timer timer(
        0,
        [&] {
            ++calls;
            inCall = true;
            std::this_thread::sleep_for(100ms);
            finished = true;
        },
        false);
    timer.start();
    // Makes sure that stop meets a call in progress and not the wait before it.
    while (!inCall) {
        std::this_thread::yield();
    }
    timer.stop();
    // The flag is set at the very end of the callback, so it proves that stop did not return
    // early.
    EXPECT_TRUE(finished);
    const int count = calls;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls, count);
}

TEST(TimerTest, ZeroIntervalCallsAtOnceAndRepeats)
{
    CallLog log;
    Timer timer(0, log.callback(), false);
    timer.start();
    ASSERT_TRUE(log.waitForCalls(50));
    timer.stop();
}

TEST(TimerTest, SettingsChangeOnlyWhileIdle)
{
    CallLog log;
    Timer timer(20, log.callback(), false);
    timer.start();
    timer.setInterval(60000);
    timer.setSingleShot(true);
    EXPECT_EQ(timer.getInterval(), 20);
    EXPECT_FALSE(timer.isSingleShot());
    timer.stop();

    // The ignored values do not come back at the next start either.
    timer.start();
    // Three calls within patience would be impossible with the rejected one-minute interval or
    // with a single shot.
    ASSERT_TRUE(log.waitForCalls(3));
    timer.stop();

    timer.setInterval(30);
    timer.setSingleShot(true);
    EXPECT_EQ(timer.getInterval(), 30);
    EXPECT_TRUE(timer.isSingleShot());
    // The earlier repeating runs made an unknown number of calls, so the single shot is checked
    // relative to this count.
    const std::size_t before = log.count();
    timer.start();
    ASSERT_TRUE(log.waitForCalls(before + 1));
    ASSERT_TRUE(waitUntilStopped(timer));
    EXPECT_EQ(log.count(), before + 1);
}

TEST(TimerTest, CallbackCanBeReplaced)
{
    CallLog first;
    CallLog second;
    Timer timer(0, first.callback(), true);
    timer.start();
    ASSERT_TRUE(first.waitForCalls(1));
    ASSERT_TRUE(waitUntilStopped(timer));
    timer.setCallback(second.callback());
    timer.start();
    ASSERT_TRUE(second.waitForCalls(1));
    ASSERT_TRUE(waitUntilStopped(timer));
    EXPECT_EQ(first.count(), 1u);

    // An empty callback is not called.
    timer.setCallback({});
    timer.start();
    // Invoking an empty std::function throws, and an exception leaving a thread ends the process,
    // so the run has to skip the call and still finish.
    EXPECT_TRUE(waitUntilStopped(timer));
}

TEST(TimerTest, RestartRightAfterASingleShotFired)
{
    // The thread of the last run may still be returning when the next start comes; it must be joined, not replaced.
    std::atomic<int> calls {0};
    Timer timer(
        0, [&] { ++calls; }, true);
    // Many short runs are needed to hit the brief moment between the end of a run and the end of
    // its thread.
    for (int run = 1; run <= 300; ++run) {
        timer.start();
        while (calls < run) {
            std::this_thread::yield();
        }
        while (timer.isRunning()) {
            std::this_thread::yield();
        }
    }
    EXPECT_EQ(calls, 300);
}

TEST(TimerTest, CallbackMayStopItsOwnTimer)
{
    for (bool singleShot : {true, false}) {
        std::atomic<int> calls {0};
        // The callback is built before the timer exists, so it reaches the timer through this
        // pointer, which is set before start.
        Timer* self = nullptr;
        Timer timer(
            0,
            [&] {
                ++calls;
                // This runs on the timer's own thread, which cannot join itself, so stop must only
                // request the end here.
                self->stop();
            },
            singleShot);
        self = &timer;
        timer.start();
        ASSERT_TRUE(waitUntilStopped(timer));
        EXPECT_EQ(calls, 1);

        // The ended thread is joined by the next start.
        timer.start();
        ASSERT_TRUE(waitUntilStopped(timer));
        EXPECT_EQ(calls, 2);
    }
}

TEST(TimerTest, RestartWhileTheCallbackThatStoppedItIsStillRunning)
{
    for (bool singleShot : {true, false}) {
        SCOPED_TRACE(singleShot ? "single-shot" : "repeating");
        CallLog log;
        auto record = log.callback();
        Timer* self = nullptr;
        std::atomic<int> calls {0};
        Timer timer(
            0,
            [&] {
                // Only the first call stops the timer and lingers; later ones just record
                // themselves.
                if (++calls == 1) {
                    self->stop();
                    // The owner restarts meanwhile; this run must end, and the new one must go on.
                    std::this_thread::sleep_for(50ms);
                }
                record();
            },
            singleShot);
        self = &timer;
        timer.start();
        ASSERT_TRUE(waitUntilStopped(timer));
        timer.start();
        // The first run's call is recorded after its pause, so the second entry comes from the
        // restarted run.
        ASSERT_TRUE(log.waitForCalls(2));
        timer.stop();
    }
}

TEST(TimerTest, DestructionEndsEveryState)
{
    CallLog log;
    {
        Timer neverStarted(10, log.callback(), false);
    }
    {
        Timer running(10, log.callback(), false);
        running.start();
        ASSERT_TRUE(log.waitForCalls(1));
    }
    // The destructor has ended the repeating run, so this count is final and serves as the base
    // for the next two timers.
    const std::size_t afterRunning = log.count();
    {
        Timer fired(0, log.callback(), true);
        fired.start();
        ASSERT_TRUE(log.waitForCalls(afterRunning + 1));
    }
    {
        Timer waiting(60000, log.callback(), true);
        waiting.start();
    }
    // Exactly one more call: the fired timer adds one, and the waiting timer is destroyed long
    // before its minute is over.
    EXPECT_EQ(log.count(), afterRunning + 1);
}

TEST(TimerTest, MovedTimerKeepsRunning)
{
    CallLog log;
    Timer original(5, log.callback(), false);
    original.start();
    Timer moved(std::move(original));
    ASSERT_TRUE(log.waitForCalls(2));
    // The run belongs to the new object now; the moved-from timer is not touched again.
    EXPECT_TRUE(moved.isRunning());

    CallLog other;
    Timer target(5, other.callback(), false);
    target.start();
    ASSERT_TRUE(other.waitForCalls(1));
    // The target's own timer is stopped before it takes over.
    target = std::move(moved);
    const std::size_t otherCalls = other.count();
    // Long enough for several 5 ms intervals, so a surviving old run would show up in the count.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(other.count(), otherCalls);
    EXPECT_TRUE(target.isRunning());
    target.stop();
}
