#include "core/testing/Eventually.h"
#include "talvex/Signal.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using CorvaneNerith::Connection;
using CorvaneNerith::Signal;
using namespace std::chrono_literals;

namespace {

// What a subscriber uses, owned by the thread that subscribes: plain fields on purpose, so that a subscriber
// running after its disconnect returned shows up as a data race or a use after free under the sanitizers, and as
// a count here.
struct Probe
{
    int calls = 0;
    bool running = false;
};

// Subscribes a probe-counting subscriber, ends it from this thread and checks that the subscriber never ran
// afterwards. Returns how often it ran.
int subscribeBriefly(
    const Signal<int>& signal, std::atomic<int>& lateCalls, int emissionsToWitness, const std::atomic<int>& emissions)
{
    auto probe = std::make_unique<Probe>();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    const Connection connection = signal.connect([probe = probe.get(), ended, &lateCalls](int) {
        if (ended->load())
            ++lateCalls;
        probe->running = true;
        ++probe->calls;
        probe->running = false;
    });
    const int target = emissions.load() + emissionsToWitness;
    while (emissionsToWitness > 0 && emissions.load() < target)
        std::this_thread::yield();
    connection.disconnect();
    ended->store(true);
    EXPECT_FALSE(connection.isConnected());
    EXPECT_FALSE(probe->running);
    return probe->calls;
}

TEST(SignalConcurrencyTest, DisconnectOnAnotherThreadWaitsForTheRunningSubscriber)
{
    Signal<> signal;
    auto probe = std::make_unique<Probe>();
    std::atomic<bool> ended {false};
    std::atomic<int> lateCalls {0};
    std::promise<void> entered;
    std::atomic<bool> enteredOnce {false};
    const Connection connection = signal.connect([&, probe = probe.get()] {
        if (ended.load())
            ++lateCalls;
        probe->running = true;
        if (!enteredOnce.exchange(true))
            entered.set_value();
        std::this_thread::sleep_for(20ms); // work in progress while the other thread disconnects
        ++probe->calls;
        probe->running = false;
    });
    std::atomic<bool> stop {false};
    std::atomic<int> emissions {0};
    std::thread emitter([&] {
        while (!stop.load()) {
            signal();
            ++emissions;
        }
    });

    entered.get_future().wait();
    connection.disconnect();
    ended.store(true);

    EXPECT_FALSE(probe->running);
    EXPECT_GE(probe->calls, 1);
    probe.reset(); // whatever the subscriber used may go now
    const int emissionsAtDisconnect = emissions.load();
    EXPECT_TRUE(
        CorvaneNerith::Testing::eventually([&] { return emissions.load() > emissionsAtDisconnect + 100; }, 20s));
    stop.store(true);
    emitter.join();
    EXPECT_EQ(lateCalls.load(), 0);
}

// Two threads emit (one of them nesting emissions) while a third subscribes and unsubscribes all the time.
TEST(SignalConcurrencyTest, ConnectDisconnectAndEmitFromThreeThreads)
{
    Signal<int> signal; // the argument is the nesting depth
    std::atomic<bool> inEmission {false};
    std::atomic<int> overlaps {0};
    std::atomic<int> emissions {0};
    signal.connect([&](int depth) {
        if (depth == 0 && inEmission.exchange(true))
            ++overlaps;
    });
    signal.connect([&](int depth) {
        if (depth < 2 && emissions.load() % 2 == 0)
            signal(depth + 1);
    });
    // A subscriber that subscribes a one-shot helper from inside the emission now and then.
    std::atomic<int> oneShotsMade {0};
    std::atomic<int> oneShotsCalled {0};
    std::atomic<bool> stop {false};
    signal.connect([&](int depth) {
        if (depth == 0 && !stop.load() && emissions.load() % 16 == 0) {
            ++oneShotsMade;
            signal.connect([&](int) { ++oneShotsCalled; }, true);
        }
    });
    signal.connect([&](int depth) {
        if (depth == 0)
            inEmission.store(false);
    });

    std::atomic<int> lateCalls {0};
    std::thread nestingEmitter([&] {
        while (!stop.load()) {
            signal(0);
            ++emissions;
        }
    });
    std::thread flatEmitter([&] {
        while (!stop.load()) {
            signal(0);
            ++emissions;
        }
    });
    std::thread subscriber([&] {
        for (int round = 0; round < 1500; ++round)
            subscribeBriefly(signal, lateCalls, round % 10 == 0 ? 1 : 0, emissions);
        stop.store(true);
    });
    subscriber.join();
    nestingEmitter.join();
    flatEmitter.join();
    signal(1); // flushes one-shots whose id sorted before their maker's

    EXPECT_EQ(lateCalls.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GT(emissions.load(), 0);
    EXPECT_EQ(oneShotsCalled.load(), oneShotsMade.load());
}

TEST(SignalConcurrencyTest, SubscriberEndingItselfWhileAnotherThreadEndsItToo)
{
    Signal<> signal;
    std::atomic<bool> stop {false};
    std::thread emitter([&] {
        while (!stop.load())
            signal();
    });
    for (int round = 0; round < 300; ++round) {
        auto handle = std::make_shared<Connection>();
        std::atomic<bool> handleReady {false};
        std::atomic<int> calls {0};
        std::promise<void> endingItself;
        *handle = signal.connect([&, weakHandle = std::weak_ptr<Connection>(handle)] {
            ++calls;
            if (!handleReady.load())
                return;
            const auto self = weakHandle.lock();
            if (!self)
                return;
            endingItself.set_value();
            self->disconnect();
        });
        handleReady.store(true);

        endingItself.get_future().wait();
        handle->disconnect();
        const int callsAtDisconnect = calls.load();
        EXPECT_FALSE(handle->isConnected());
        handle.reset();
        signal(); // neither this emission nor the other thread's may call it again
        EXPECT_EQ(calls.load(), callsAtDisconnect);
    }
    stop.store(true);
    emitter.join();
}

TEST(SignalConcurrencyTest, DestroyingTheSignalWhileAnotherThreadDisconnects)
{
    for (int round = 0; round < 300; ++round) {
        auto signal = std::make_unique<Signal<int>>();
        std::vector<Connection> connections;
        for (int i = 0; i < 8; ++i)
            connections.push_back(signal->connect([](int) {}));
        std::atomic<bool> go {false};
        std::thread disconnecter([&] {
            while (!go.load())
                std::this_thread::yield();
            for (const auto& connection : connections) {
                connection.disconnect();
                connection.isConnected();
            }
        });
        go.store(true);
        signal.reset();
        disconnecter.join();
        for (const auto& connection : connections)
            EXPECT_FALSE(connection.isConnected());
    }
}

// A lasting subscriber keeps its id while the ids of short-lived ones wrap around several times, and it is called
// exactly once by every emission throughout.
TEST(SignalConcurrencyTest, IdsWrapAroundWhileAnotherThreadEmits)
{
    Signal<int> signal;
    std::atomic<int> lastingCalls {0};
    const Connection lasting = signal.connect([&](int) { ++lastingCalls; });
    std::atomic<bool> stop {false};
    std::atomic<int> emissions {0};
    std::thread emitter([&] {
        while (!stop.load()) {
            signal(0);
            ++emissions;
        }
    });
    std::atomic<int> lateCalls {0};
    int shortLivedCalls = 0;
    for (int round = 0; round < 1200; ++round)
        shortLivedCalls += subscribeBriefly(signal, lateCalls, round % 4 == 0 ? 1 : 0, emissions);
    stop.store(true);
    emitter.join();

    EXPECT_TRUE(lasting.isConnected());
    EXPECT_GE(shortLivedCalls, 300);
    EXPECT_EQ(lastingCalls.load(), emissions.load());
    EXPECT_EQ(lateCalls.load(), 0);
}

} // namespace
