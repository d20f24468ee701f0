/*
 * Pins down how Signal and Connection behave when subscriptions change at awkward moments: during
 * an emission, inside nested emissions, after the signal has gone, or once the ids run out.
 * Subscribers mostly append to a log as they run, and the tests compare that order with the
 * expected one. Where a subscriber needs its own or a later handle, an empty Connection is
 * declared first, captured by reference and assigned when connect returns, so the handle works
 * only for emissions after that assignment.
 */
#include "talvex/Signal.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using CorvaneNerith::Connection;
using CorvaneNerith::Signal;

namespace {

// Records the order in which subscribers ran.
struct CallLog
{
    std::vector<std::string> calls;

    std::function<void()> recorder(const std::string& name)
    {
        // The callback points back to this log, so the log must neither move nor go away while an
        // emission can still reach the callback; the name is copied into it.
        return [this, name] { calls.push_back(name); };
    }

    std::vector<std::string> take()
    {
        auto taken = std::move(calls);
        // A moved-from vector may hold anything, so it is cleared to make the next take() return
        // only calls made after this one.
        calls.clear();
        return taken;
    }
};

using Names = std::vector<std::string>;

TEST(SignalTest, CallsSubscribersInConnectionOrderWithTheEmittedArguments)
{
    Signal<int, const std::string&> signal;
    std::vector<std::string> received;
    for (const char* name : {"a", "b", "c"})
        signal.connect([&received, name](int number, const std::string& text) {
            received.push_back(name + std::string(":") + std::to_string(number) + text);
        });

    signal(7, "x");

    EXPECT_EQ(received, (Names {"a:7x", "b:7x", "c:7x"}));
}

TEST(SignalTest, SignalWithoutSubscribersEmitsNothing)
{
    Signal<> signal;
    EXPECT_NO_THROW(signal());
}

TEST(SignalTest, SubscriberDisconnectingItselfStillLetsTheLaterOnesRun)
{
    Signal<> signal;
    CallLog log;
    Connection second;
    signal.connect(log.recorder("first"));
    // The subscriber ends itself while its own function is still running; the emission must go on
    // to third, and the removal shows from the next emission on.
    second = signal.connect([&] {
        log.calls.push_back("second");
        second.disconnect();
    });
    signal.connect(log.recorder("third"));

    signal();
    EXPECT_EQ(log.take(), (Names {"first", "second", "third"}));
    EXPECT_FALSE(second.isConnected());

    signal();
    EXPECT_EQ(log.take(), (Names {"first", "third"}));
}

// A subscriber that ends other subscriptions during an emission: whatever has not run yet is not called any more
// (its owner may already be gone), whatever has run stays done.
TEST(SignalTest, SubscriptionEndedByAnotherSubscriberIsNotCalledAfterwards)
{
    struct Case
    {
        const char* name;
        bool endEarlier;
        Names firstEmission;
        Names secondEmission;
    };
    // Ending late before its turn drops it from the running emission at once. Ending early comes
    // after it has run, so it still shows in the first log and is missing only from the second.
    const Case cases[] = {
        {"later subscriber", false, {"early", "ender"}, {"early", "ender"}},
        {"earlier subscriber", true, {"early", "ender", "late"}, {"ender", "late"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Signal<> signal;
        CallLog log;
        Connection early = signal.connect(log.recorder("early"));
        Connection late;
        signal.connect([&, endEarlier = c.endEarlier] {
            log.calls.push_back("ender");
            (endEarlier ? early : late).disconnect();
        });
        late = signal.connect(log.recorder("late"));

        signal();
        EXPECT_EQ(log.take(), c.firstEmission);
        signal();
        EXPECT_EQ(log.take(), c.secondEmission);
    }
}

TEST(SignalTest, SubscriberConnectedDuringAnEmissionJoinsItAfterTheRunningOne)
{
    Signal<> signal;
    CallLog log;
    bool connected = false;
    signal.connect([&] {
        log.calls.push_back("connector");
        if (!connected) {
            connected = true;
            signal.connect(log.recorder("newcomer"));
        }
    });
    signal.connect(log.recorder("existing"));

    signal();
    EXPECT_EQ(log.take(), (Names {"connector", "existing", "newcomer"}));
    signal();
    EXPECT_EQ(log.take(), (Names {"connector", "existing", "newcomer"}));
}

TEST(SignalTest, OneShotSubscriptionIsCalledByExactlyOneEmission)
{
    Signal<int> signal;
    std::vector<int> received;
    const Connection once = signal.connect([&](int value) { received.push_back(value); }, true);
    EXPECT_TRUE(once.isConnected());

    signal(1);
    signal(2);

    EXPECT_EQ(received, (std::vector<int> {1}));
    EXPECT_FALSE(once.isConnected());
}

TEST(SignalTest, OneShotSubscriptionFiresOnceEvenWhenTheEmissionNests)
{
    Signal<int> signal;
    std::vector<int> received;
    // Depth 0 emits 1, 1 emits 2 and 2 emits 3, where the nesting stops and the one-shot runs. As
    // the calls return, the three outer emissions still have the one-shot ahead of them and must
    // skip it.
    signal.connect([&](int depth) {
        if (depth < 3)
            signal(depth + 1);
    });
    signal.connect([&](int depth) { received.push_back(depth); }, true);

    signal(0);

    // The innermost emission reaches the one-shot subscriber first.
    EXPECT_EQ(received, (std::vector<int> {3}));
}

TEST(SignalTest, OneShotSubscriptionEndedBeforeItsTurnIsNotCalled)
{
    Signal<> signal;
    CallLog log;
    Connection once;
    signal.connect([&] { once.disconnect(); });
    once = signal.connect(log.recorder("once"), true);

    signal();

    EXPECT_TRUE(log.calls.empty());
    EXPECT_FALSE(once.isConnected());
}

TEST(SignalTest, ConnectionHandleEndsTheSubscriptionOnceAndIsHarmlessAfterwards)
{
    struct Case
    {
        const char* name;
        // Takes the unique_ptr itself so that a case can destroy the signal, and the second handle
        // so that a case can go through the copy.
        std::function<void(std::unique_ptr<Signal<>>&, Connection&, Connection&)> end;
    };
    const Case cases[] = {
        {"disconnected twice",
            [](auto&, Connection& handle, Connection&) {
                handle.disconnect();
                handle.disconnect();
            }},
        {"disconnected through a copy", [](auto&, Connection&, Connection& copy) { copy.disconnect(); }},
        {"signal destroyed",
            [](auto& signal, Connection& handle, Connection&) {
                signal.reset();
                handle.disconnect();
            }},
        {"disconnected, then signal destroyed",
            [](auto& signal, Connection& handle, Connection&) {
                handle.disconnect();
                signal.reset();
                handle.disconnect();
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto signal = std::make_unique<Signal<>>();
        int calls = 0;
        Connection handle = signal->connect([&calls] { ++calls; });
        Connection copy = handle;
        ASSERT_TRUE(copy.isConnected());

        c.end(signal, handle, copy);

        EXPECT_FALSE(handle.isConnected());
        EXPECT_FALSE(copy.isConnected());
        // Two cases have destroyed the signal; in the others this emission shows that the
        // subscriber is really gone.
        if (signal)
            (*signal)();
        EXPECT_EQ(calls, 0);
    }
}

TEST(SignalTest, DisconnectingOneSubscriptionLeavesTheOthers)
{
    Signal<> signal;
    CallLog log;
    const Connection a = signal.connect(log.recorder("a"));
    const Connection b = signal.connect(log.recorder("b"));
    const Connection c = signal.connect(log.recorder("c"));

    b.disconnect();
    signal();

    EXPECT_EQ(log.take(), (Names {"a", "c"}));
    EXPECT_TRUE(a.isConnected());
    EXPECT_TRUE(c.isConnected());
}

TEST(SignalTest, NeverConnectedHandleIsHarmless)
{
    const Connection handle;
    EXPECT_FALSE(handle.isConnected());
    EXPECT_NO_THROW(handle.disconnect());
}

// Ids are one byte and wrap; a lasting subscriber's id must never be handed out again while it stays.
TEST(SignalTest, IdsWrapAroundWithoutDisturbingALastingSubscriber)
{
    Signal<> signal;
    CallLog log;
    const Connection lasting = signal.connect(log.recorder("lasting"));
    // One id stays with lasting, which leaves 255 of 256; 511 pairs are one more than twice that,
    // enough for the ids to come round past the lasting one.
    for (int pair = 0; pair < 255 + 256; ++pair) {
        signal.connect([] {}).disconnect();
    }

    const Connection newcomer = signal.connect(log.recorder("newcomer"));
    signal();
    EXPECT_EQ(log.take(), (Names {"lasting", "newcomer"}));

    // If both shared an id, ending the newcomer could take the lasting subscriber with it.
    newcomer.disconnect();
    EXPECT_TRUE(lasting.isConnected());
    signal();
    EXPECT_EQ(log.take(), (Names {"lasting"}));
}

// An old handle whose id has since gone to a new subscriber must not end the new subscription.
TEST(SignalTest, StaleHandleDoesNotEndTheSubscriberThatReusedItsId)
{
    Signal<> signal;
    CallLog log;
    const Connection stale = signal.connect(log.recorder("stale"));
    stale.disconnect();
    Connection reuser;
    // The first pass disconnects a handle that was never connected, which does nothing. Counting
    // on from the stale id n, the passes take n+1, n+2 and so on, and the 256th wraps round to n,
    // so the loop ends with reuser holding that id.
    for (int i = 0; i < 256; ++i) {
        reuser.disconnect();
        reuser = signal.connect(log.recorder("reuser"));
    }

    stale.disconnect();
    signal();

    EXPECT_TRUE(reuser.isConnected());
    EXPECT_EQ(log.take(), (Names {"reuser"}));
}

TEST(SignalTest, RefusesASubscriberWhenEveryIdIsTaken)
{
    Signal<> signal;
    int calls = 0;
    std::vector<Connection> connections;
    for (int i = 0; i < 256; ++i)
        connections.push_back(signal.connect([&calls] { ++calls; }));

    EXPECT_THROW(signal.connect([] {}), std::length_error);
    signal();
    EXPECT_EQ(calls, 256);

    // Frees a single id, so exactly one more subscriber fits: 255 old ones and the new one give
    // 256 calls again.
    connections[100].disconnect();
    EXPECT_NO_THROW(connections[100] = signal.connect([&calls] { ++calls; }));
    calls = 0;
    signal();
    EXPECT_EQ(calls, 256);
}

TEST(SignalTest, RefusesAnEmptySubscriberOnTheConnectingThread)
{
    Signal<int> signal;
    // An empty std::function throws std::bad_function_call when called, which would be in
    // whichever code emits. Refusing it in connect makes the error appear where the mistake was
    // made; nullptr on the next line converts to the same empty function.
    EXPECT_THROW(signal.connect(std::function<void(int)>()), std::invalid_argument);
    EXPECT_THROW(signal.connect(nullptr, true), std::invalid_argument);
    EXPECT_NO_THROW(signal(1));
}

TEST(SignalTest, ThrowingSubscriberEndsTheEmissionAndLeavesTheSignalUsable)
{
    Signal<bool> signal;
    CallLog log;
    Connection selfEnding;
    selfEnding = signal.connect([&](bool) {
        log.calls.push_back("selfEnding");
        selfEnding.disconnect();
    });
    signal.connect([&](bool) { log.calls.push_back("once"); }, true);
    // Throws only when true is emitted, so the first emission stops here before reaching after,
    // and the second, with false, runs through.
    signal.connect([&](bool fail) {
        log.calls.push_back("thrower");
        if (fail)
            throw std::runtime_error("subscriber failed");
    });
    const Connection after = signal.connect([&](bool) { log.calls.push_back("after"); });

    EXPECT_THROW(signal(true), std::runtime_error);
    EXPECT_EQ(log.take(), (Names {"selfEnding", "once", "thrower"}));
    EXPECT_FALSE(selfEnding.isConnected());

    // Removals marked before the throw took effect; a disconnect now is immediate.
    after.disconnect();
    // Of the four, selfEnding ended itself, once is spent and after was just disconnected, so only
    // thrower is left to run.
    signal(false);
    EXPECT_EQ(log.take(), (Names {"thrower"}));
}

TEST(SignalTest, NestedEmissionsRemoveDisconnectedSubscribersOnlyWhenTheOutermostEnds)
{
    Signal<int> signal;
    std::vector<std::string> log;
    Connection victim;
    // Emits again before the outer emission has reached the ender, so the victim is ended at depth
    // 1 while depth 0 still has it ahead.
    signal.connect([&](int depth) {
        log.push_back("nester" + std::to_string(depth));
        if (depth == 0)
            signal(1);
    });
    signal.connect([&](int depth) {
        log.push_back("ender" + std::to_string(depth));
        if (depth == 1)
            victim.disconnect();
    });
    victim = signal.connect([&](int depth) { log.push_back("victim" + std::to_string(depth)); });

    signal(0);

    // The inner emission ended the victim before its turn; the outer one, walking the same table, skips it too.
    EXPECT_EQ(log, (Names {"nester0", "nester1", "ender1", "ender0"}));
    EXPECT_FALSE(victim.isConnected());
}

// Records how often it was copied or moved.
struct Counted
{
    // Static, so copies made anywhere between emitter and subscriber are counted, not only those
    // of one object.
    static int copies;
    static int moves;

    Counted() = default;
    Counted(const Counted&) { ++copies; }
    Counted(Counted&&) noexcept { ++moves; }
    Counted& operator=(const Counted&)
    {
        ++copies;
        return *this;
    }
    Counted& operator=(Counted&&) noexcept
    {
        ++moves;
        return *this;
    }
};
int Counted::copies = 0;
int Counted::moves = 0;

TEST(SignalTest, EmissionNeverCopiesAnArgumentPassedByReference)
{
    Signal<const Counted&, int> signal;
    const Counted* seen[3] = {};
    for (auto& slot : seen)
        signal.connect([&slot](const Counted& value, int) { slot = &value; });
    const Counted original;
    // Reset after connecting and creating the argument, so the counts cover the emission alone.
    Counted::copies = Counted::moves = 0;

    signal(original, 1);

    EXPECT_EQ(Counted::copies, 0);
    EXPECT_EQ(Counted::moves, 0);
    for (const auto* address : seen)
        EXPECT_EQ(address, &original);
}

// Destroying a subscriber runs the destructors of what it captured; those may use the same signal.
TEST(SignalTest, SubscriberWhoseCapturesUseTheSignalWhenDestroyed)
{
    struct EndsOnDestruction
    {
        Connection* other = nullptr;
        ~EndsOnDestruction()
        {
            if (other)
                other->disconnect();
        }
    };
    auto signal = std::make_unique<Signal<>>();
    int otherCalls = 0;
    Connection other = signal->connect([&otherCalls] { ++otherCalls; });
    // Shared because std::function needs a copyable callable. The captured copy becomes the last
    // owner at guard.reset() below, so ~EndsOnDestruction runs when the signal destroys the
    // subscriber and not earlier.
    auto guard = std::make_shared<EndsOnDestruction>();
    guard->other = &other;
    Connection holder = signal->connect([guard] {});
    guard.reset();

    // Destroying holder's function calls other.disconnect() on the same signal from inside this
    // disconnect.
    holder.disconnect();
    EXPECT_FALSE(other.isConnected());
    (*signal)();
    EXPECT_EQ(otherCalls, 0);

    // The same while the signal itself goes.
    Connection third = signal->connect([] {});
    auto secondGuard = std::make_shared<EndsOnDestruction>();
    secondGuard->other = &third;
    signal->connect([secondGuard] {});
    secondGuard.reset();
    // The signal is already being destroyed when the guard calls third.disconnect(), which must
    // neither throw nor leave third connected.
    EXPECT_NO_THROW(signal.reset());
    EXPECT_FALSE(third.isConnected());
}

} // namespace
