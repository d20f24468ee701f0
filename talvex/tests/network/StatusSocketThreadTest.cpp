/*
 * Runs the status listener against simulated sonars that send real datagrams, and checks what
 * reaches its subscribers and when. Notifications arrive on the listener's own thread, so a
 * recorder stores them under a mutex and the test thread waits on a condition variable until
 * enough have come in. Because the socket opens a moment after the start, the tests that send a
 * fixed number of datagrams first send openers until one is heard, and then count from there.
 * Other tests compare the number of threads in the process before and after, which shows that
 * stopping or destroying a listener really ends its thread.
 */
#include "talvex/StatusSocketThread.h"

#include "talvex/tests/network/NetworkTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::NetworkTestSupport;

namespace {

// What a listener handed to its subscribers.
class Heard
{
public:
    // Both subscriptions capture `this`, so the object must stay where it is while connected; the
    // mutex member already rules out copying and moving. The callbacks run on the listener's
    // thread, the wait functions on the test's.
    explicit Heard(const Status::StatusSocketThread& listener)
        : messageConnection(listener.newStatusMessage.connect([this](Status::Message message) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                messages.push_back(message);
            }
            // Notified after the lock is released, so that a woken waiter does not run straight
            // into a mutex that is still held.
            changed.notify_all();
        }))
        , tickConnection(listener.tick.connect([this] {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ticks.push_back(Clock::now());
            }
            changed.notify_all();
        }))
    {
    }

    // The callbacks use the mutex and the vectors, so they are disconnected here, before any
    // member is destroyed.
    ~Heard()
    {
        messageConnection.disconnect();
        tickConnection.disconnect();
    }

    // Counts everything heard since construction, not since the call: to wait for two more after
    // five, pass 7. Returns false when the time runs out first.
    bool waitForMessages(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return messages.size() >= count; });
    }

    bool waitForTicks(std::size_t count, std::chrono::milliseconds timeout = 5s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return ticks.size() >= count; });
    }

    // Waits for a message from `serialNumber` and returns everything heard before it.
    std::optional<std::vector<Status::Message>> until(std::uint32_t serialNumber)
    {
        std::unique_lock<std::mutex> lock(mutex);
        std::optional<std::vector<Status::Message>> before;
        // The predicate runs with the lock held and copies the earlier messages the moment the
        // marker is found. The result of the wait is not needed: on a timeout `before` is still
        // empty, which callers tell apart from a marker with nothing before it.
        changed.wait_for(lock, 5s, [&] {
            const auto marker = std::find_if(messages.begin(), messages.end(),
                [&](const Status::Message& message) { return message.getSerialNumber() == serialNumber; });
            if (marker != messages.end()) {
                before.emplace(messages.begin(), marker);
            }
            return before.has_value();
        });
        return before;
    }

    // Returns a copy made under the lock, so the caller can walk through it while the listener's
    // thread goes on adding messages.
    std::vector<Status::Message> getMessages() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }

    std::vector<Clock::time_point> getTicks() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ticks;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Status::Message> messages;
    std::vector<Clock::time_point> ticks;
    // The connections are declared last because members are initialised in this order: a
    // notification that arrives right after connecting finds the mutex, the condition variable and
    // the vectors already built.
    CorvaneNerith::Connection messageConnection;
    CorvaneNerith::Connection tickConnection;
};

Bytes bytesOf(const Status::Message& message)
{
    return Bytes(message.bytes.begin(), message.bytes.end());
}

// Sends datagrams until the listener has heard one: a listener opens its socket on its own thread, a moment after
// it was started.
void waitUntilHearing(SimulatedSonar& sonar, Heard& heard, std::size_t alreadyHeard = 0)
{
    // Each attempt sends one datagram and waits 20 ms for the total to pass `alreadyHeard`, so a
    // restarted listener that had heard 7 needs an eighth. A fatal failure here returns from this
    // helper, not from the test that called it.
    ASSERT_TRUE(eventually([&] {
        sonar.sendStatusDatagram(sonar.makeStatusDatagram());
        return heard.waitForMessages(alreadyHeard + 1, 20ms);
    }));
}

TEST(StatusSocketThreadTest, DeliversEveryStatusDatagramAndTicksAfterTwoSeconds)
{
    SimulatedSonar sonar(makeIdentity(31001));
    // The opening datagrams come from another sonar with its own serial number and address, so
    // they stay out of the count compared with what `sonar` sent.
    SimulatedSonar opener(makeIdentity(31008, "127.0.0.2"));
    Status::StatusSocketThread listener;
    Heard heard(listener);
    // Taken before the start, so the time measured can only be longer than the listener's own wait
    // and the lower bound of 2 s holds.
    const auto start = Clock::now();
    listener.startListening();
    EXPECT_TRUE(listener.isListening());
    waitUntilHearing(opener, heard);
    sonar.startBroadcasting(250ms);

    // The wait allows far more than the 3.5 s limit below, so a late tick is reported with its
    // measured time and not just as missing.
    ASSERT_TRUE(heard.waitForTicks(1, 10s));
    EXPECT_GE(heard.getTicks()[0] - start, 2s);
    EXPECT_LT(heard.getTicks()[0] - start, 3500ms);

    // One notification per datagram, each the 142 bytes as sent.
    sonar.stopBroadcasting();
    // Read after broadcasting has stopped, so the number no longer grows. Two seconds at 250 ms
    // make about eight datagrams; asking for five leaves room for a slow machine.
    const std::size_t sent = sonar.getStatusDatagramCount();
    EXPECT_GE(sent, 5u);
    std::vector<Status::Message> fromSonar;
    EXPECT_TRUE(eventually([&] {
        // Each attempt starts again from an empty list, otherwise messages found by an earlier
        // attempt would be counted twice.
        fromSonar.clear();
        for (const auto& message : heard.getMessages()) {
            if (message.getSerialNumber() == 31001) {
                fromSonar.push_back(message);
            }
        }
        return fromSonar.size() >= sent;
    }));
    // The wait ends at `sent` or more; the exact comparison catches a datagram that was notified
    // twice.
    EXPECT_EQ(fromSonar.size(), sent);
    for (const auto& message : fromSonar) {
        EXPECT_EQ(bytesOf(message), sonar.makeStatusDatagram());
    }
}

TEST(StatusSocketThreadTest, TicksNeverComeCloserThanTheTickInterval)
{
    auto timing = fastTiming();
    timing.tickInterval = 50ms;
    auto listener = Testing::TimingAccess::makeListener(timing);
    Heard heard(*listener);
    listener->startListening();
    // Six ticks give at least five intervals to check. The list is copied afterwards and may
    // already hold a few more.
    ASSERT_TRUE(heard.waitForTicks(6));
    const auto ticks = heard.getTicks();
    for (std::size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i] - ticks[i - 1], 50ms) << "tick " << i;
    }
}

// One datagram to send and whether a message should come of it. The content is a pattern built in
// the test; only its length and its first two bytes matter here.
struct DatagramCase
{
    const char* name;
    std::size_t size;
    // Takes effect only from two bytes on, since the magic is two bytes long.
    bool withMagic;
    bool delivered;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const DatagramCase& datagram, std::ostream* out)
{
    *out << datagram.name;
}

class StatusSocketThreadDatagrams : public ::testing::TestWithParam<DatagramCase>
{
};

// A shorter datagram is zero-padded, a longer one cut, one without the magic dropped; a zero-length one is dropped
// without holding up the datagram behind it.
TEST_P(StatusSocketThreadDatagrams, DeliversTheFirst142BytesOfDatagramsThatStartWithTheMagic)
{
    const DatagramCase& datagramCase = GetParam();
    SimulatedSonar sonar(makeIdentity(31002));
    // Its datagram is sent behind the one under test. Once it has been heard, a missing message
    // means dropped and not merely late, so the negative cases need no fixed sleep.
    SimulatedSonar marker(makeIdentity(31003, "127.0.0.2"));
    Status::StatusSocketThread listener;
    Heard heard(listener);
    listener.startListening();
    waitUntilHearing(sonar, heard);

    Bytes datagram(datagramCase.size);
    for (std::size_t i = 0; i < datagram.size(); ++i) {
        // The values run from 0x40 to 0xD5 (64 + 149 = 213), so they fit a byte and are never
        // zero: zero padding cannot be mistaken for content. The first two are 0x40 and 0x41,
        // which is not the magic.
        datagram[i] = static_cast<std::byte>(0x40 + i % 150);
    }
    // The size check keeps the one-byte and the empty case from writing past the end.
    if (datagramCase.withMagic && datagram.size() >= 2) {
        datagram[0] = std::byte {0x91};
        datagram[1] = std::byte {0x2E};
    }
    ASSERT_TRUE(sonar.sendStatusDatagram(datagram));
    ASSERT_TRUE(marker.sendStatusDatagram(marker.makeStatusDatagram()));

    const auto before = heard.until(31003);
    ASSERT_TRUE(before.has_value()) << "the datagram behind it was never delivered";
    // Leaves out the ordinary status datagrams sent while waiting for the listener to hear.
    std::vector<Bytes> delivered;
    for (const auto& message : *before) {
        if (bytesOf(message) != sonar.makeStatusDatagram()) {
            delivered.push_back(bytesOf(message));
        }
    }
    ASSERT_EQ(delivered.size(), datagramCase.delivered ? 1u : 0u);
    if (datagramCase.delivered) {
        // The vector starts out zeroed, so copying the smaller of the two sizes gives both rules:
        // 50 bytes sent leave 92 zeros behind them, and of 200 bytes sent the last 58 are left
        // out.
        Bytes expected(142);
        std::copy_n(datagram.begin(), std::min<std::size_t>(datagram.size(), 142), expected.begin());
        EXPECT_EQ(delivered[0], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, StatusSocketThreadDatagrams,
    ::testing::Values(DatagramCase {"Exact", 142, true, true}, DatagramCase {"Short50", 50, true, true},
        DatagramCase {"MagicOnly", 2, true, true}, DatagramCase {"Long200", 200, true, true},
        DatagramCase {"NoMagic", 142, false, false}, DatagramCase {"OneByte", 1, false, false},
        DatagramCase {"Empty", 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusSocketThreadTest, StopsPromptlyAndListensAgainWhenRestarted)
{
    SimulatedSonar sonar(makeIdentity(31004));
    // Counted once the simulated sonar exists, so that any thread it runs is already in the
    // baseline and the difference is the listener's own.
    const std::size_t threadsBefore = countThreads();
    Status::StatusSocketThread listener;
    Heard heard(listener);
    listener.startListening();
    listener.startListening(); // a second start while running does nothing
    waitUntilHearing(sonar, heard);
    // One more thread, not two: this also shows that the second start added none.
    EXPECT_EQ(countThreads(), threadsBefore + 1);

    const auto stopping = Clock::now();
    listener.stopListening();
    EXPECT_LT(Clock::now() - stopping, 1s);
    EXPECT_FALSE(listener.isListening());
    EXPECT_TRUE(threadCountComesTo(threadsBefore)) << countThreads();

    // Taken after the stop has returned. The datagram sent next gets 50 ms in which it would show
    // up if the socket were still being read.
    const std::size_t heardWhileListening = heard.getMessages().size();
    sonar.sendStatusDatagram(sonar.makeStatusDatagram());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(heard.getMessages().size(), heardWhileListening);

    listener.startListening();
    // Passing the earlier count matters: without it the messages from before the stop would
    // satisfy the wait at once.
    waitUntilHearing(sonar, heard, heardWhileListening);
}

TEST(StatusSocketThreadTest, DestroyingStopsTheThreadAndANeverStartedListenerGoesAtOnce)
{
    // A sanitizer's runtime starts a thread of its own with the program's first thread.
    pid_t first = 0;
    std::thread([&] { first = ::gettid(); }).join();
    // A joined thread can stay listed under /proc for a moment longer, and would then be counted
    // in the baseline.
    ASSERT_TRUE(eventually([&] { return !std::filesystem::exists("/proc/self/task/" + std::to_string(first)); }));
    const std::size_t threadsBefore = countThreads();
    {
        const auto start = Clock::now();
        Status::StatusSocketThread idle;
        EXPECT_FALSE(idle.isListening());
        // Stopping a listener that was never started must return at once and not wait for a thread
        // that does not exist.
        idle.stopListening();
        EXPECT_LT(Clock::now() - start, 1s);
    }
    {
        // There is no stop call here: leaving the scope has to end the running thread by itself.
        Status::StatusSocketThread listening;
        listening.startListening();
        EXPECT_EQ(countThreads(), threadsBefore + 1);
    }
    EXPECT_TRUE(threadCountComesTo(threadsBefore)) << countThreads();
}

// Address reuse: every listener on the computer hears the same broadcast.
TEST(StatusSocketThreadTest, TwoListenersHearTheSameBroadcasts)
{
    SimulatedSonar sonar(makeIdentity(31005));
    Status::StatusSocketThread first;
    Status::StatusSocketThread second;
    // Declared after the listeners, so these are destroyed first and disconnect while the
    // listeners still exist.
    Heard heardByFirst(first);
    Heard heardBySecond(second);
    first.startListening();
    second.startListening();
    waitUntilHearing(sonar, heardByFirst);
    waitUntilHearing(sonar, heardBySecond);

    // The baselines are taken once both have heard something, because the datagrams sent to open
    // one listener can reach the other as well. The starting counts may therefore differ, and each
    // listener is measured against its own.
    const std::size_t firstBefore = heardByFirst.getMessages().size();
    const std::size_t secondBefore = heardBySecond.getMessages().size();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sonar.sendStatusDatagram(sonar.makeStatusDatagram()));
    }
    EXPECT_TRUE(heardByFirst.waitForMessages(firstBefore + 3));
    EXPECT_TRUE(heardBySecond.waitForMessages(secondBefore + 3));
}

TEST(StatusSocketThreadTest, HearsDatagramsSentToAGivenAddress)
{
    SimulatedSonar sonar(makeIdentity(31006, "127.0.0.2"));
    Status::StatusSocketThread listener;
    Heard heard(listener);
    listener.startListening();
    sonar.startBroadcasting(20ms, "127.0.0.1");
    EXPECT_TRUE(heard.waitForMessages(3));
}

// No subscriber's exception ends the thread: later datagrams and ticks still come.
TEST(StatusSocketThreadTest, KeepsListeningAfterASubscriberThrows)
{
    SimulatedSonar sonar(makeIdentity(31007));
    auto listener = Testing::TimingAccess::makeListener(fastTiming());
    Heard heard(*listener);
    // Atomic because the listener's thread counts up while the test thread reads.
    std::atomic<int> thrown {0};
    const auto throwingOnMessage = listener->newStatusMessage.connect([&](Status::Message) {
        ++thrown;
        throw std::runtime_error("subscriber failure");
    });
    const auto throwingOnTick = listener->tick.connect([&] {
        ++thrown;
        throw std::logic_error("subscriber failure");
    });
    listener->startListening();
    sonar.startBroadcasting(20ms);

    ASSERT_TRUE(heard.waitForMessages(5));
    ASSERT_TRUE(heard.waitForTicks(3));
    EXPECT_TRUE(listener->isListening());
    // Five messages and three ticks, each with a subscriber that throws, make eight.
    EXPECT_GE(thrown.load(), 8);
    // The callbacks refer to `thrown`, which is destroyed before the listener and its thread, so
    // they have to be disconnected before the test ends.
    throwingOnMessage.disconnect();
    throwingOnTick.disconnect();
}

} // namespace
