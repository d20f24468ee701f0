// Discovery's costs against their baselines in the same program:
// - processor time of a connection manager hearing 50 sonars that broadcast once a second, against the same 50
//   simulated sonars with nobody listening (goal: the difference at most 1 % of one core);
// - time from the first status datagram of a new sonar to `visibleSonarsChanged`, against a plain blocking socket
//   receiving the same datagram; reported against the listener's 10 ms cycle.
#include "talvex/ConnectionManager.h"
#include "talvex/testing/PingResultWriter.h"
#include "talvex/testing/SimulatedSonar.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace CorvaneNerith::Talvex;
using Testing::SimulatedSonar;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::byte>;

constexpr int SonarCount = 50;
constexpr auto MeasuredTime = std::chrono::seconds(5);

// User plus system time of all the process's threads, so the simulated sonars' own work is
// included. That is why each figure needs the baseline run to be subtracted from it.
std::chrono::microseconds processorTime()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// 50 sonars at 127.0.0.2 ... 127.0.0.51, broadcasting once a second, their broadcasts spread over the second as
// those of independent devices are.
std::vector<std::unique_ptr<SimulatedSonar>> startFiftySonars()
{
    // Held by pointer, so a growing vector moves the pointers and leaves the sonars where they
    // are.
    std::vector<std::unique_ptr<SimulatedSonar>> sonars;
    for (int i = 0; i < SonarCount; ++i) {
        SimulatedSonar::Identity identity;
        identity.address = "127.0.0." + std::to_string(2 + i);
        // Serial numbers run from 50000 to 50049, so each sonar counts as a separate entry when
        // the manager lists them.
        identity.serialNumber = 50000 + static_cast<std::uint32_t>(i);
        sonars.push_back(std::make_unique<SimulatedSonar>(identity));
    }
    // Broadcasting starts in a second loop, once all sonars exist, so that the time taken to build
    // them does not disturb the spacing. With 50 sonars the step is 1000 / 50 = 20 ms, and the
    // whole loop takes about one second.
    for (auto& sonar : sonars) {
        sonar->startBroadcasting(std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / SonarCount));
    }
    return sonars;
}

// Processor time of the whole program over 5 s, as a percentage of one core.
void measureHearing(benchmark::State& state, bool withManager)
{
    const auto sonars = startFiftySonars();
    std::unique_ptr<Utilities::ConnectionManager> manager;
    std::atomic<std::size_t> listed {0};
    if (withManager) {
        manager = std::make_unique<Utilities::ConnectionManager>();
        manager->visibleSonarsChanged.connect(
            [&](const Utilities::ConnectionManager::SonarMap& map) { listed = map.size(); });
        manager->startListening();
        // Measuring begins only once all 50 sonars are listed, which keeps the cost of first
        // discovery out of the steady-state figure. If they are not listed within 5 s, the
        // benchmark is skipped with an error instead of reporting a figure for fewer sonars.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (listed.load() < SonarCount && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (listed.load() < SonarCount) {
            state.SkipWithError("the connection manager does not list all 50 sonars");
            return;
        }
    }
    double percent = 0.0;
    for (auto _ : state) {
        const auto cpuBefore = processorTime();
        const auto start = Clock::now();
        std::this_thread::sleep_for(MeasuredTime);
        const std::chrono::duration<double> wall = Clock::now() - start;
        const std::chrono::duration<double> cpu = processorTime() - cpuBefore;
        state.SetIterationTime(wall.count());
        // For example, 50 ms of processor time over 5 s of wall time gives 1 %. Each pass
        // overwrites the value, which loses nothing because both benchmarks run a single
        // iteration.
        percent = 100.0 * cpu.count() / wall.count();
    }
    state.counters["cpu_percent_of_core"] = percent;
    if (manager) {
        // Read after the measurement, so the report shows whether the sonars were still listed at
        // its end.
        state.counters["sonars_listed"] = static_cast<double>(manager->getVisibleSonars().size());
    }
}

void BM_ConnectionManagerHearing50Sonars(benchmark::State& state)
{
    measureHearing(state, true);
}
// One iteration, because each lasts 5 s and the result is the counter, not the time per iteration.
BENCHMARK(BM_ConnectionManagerHearing50Sonars)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConnectionManagerHearing50Sonars_Baseline(benchmark::State& state)
{
    measureHearing(state, false);
}
BENCHMARK(BM_ConnectionManagerHearing50Sonars_Baseline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Sends status datagrams of a given serial number to the loopback broadcast address, as a sonar does.
class StatusSender
{
public:
    StatusSender()
        : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        // Linux refuses to send to a broadcast address from a socket that has not set this option.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        destination.sin_family = AF_INET;
        destination.sin_port = htons(SimulatedSonar::StatusPort);
        ::inet_pton(AF_INET, SimulatedSonar::LoopbackBroadcast, &destination.sin_addr);
        SimulatedSonar::Identity identity;
        identity.address = "127.0.0.2";
        // A temporary sonar builds the datagram once. Afterwards send() changes only the serial
        // number in it, so building costs nothing inside the measured latency.
        datagram = SimulatedSonar(identity).makeStatusDatagram();
    }
    ~StatusSender() { ::close(fd); }
    StatusSender(const StatusSender&) = delete;
    StatusSender& operator=(const StatusSender&) = delete;

    void send(std::uint32_t serialNumber)
    {
        // The serial number is the four bytes at offset 16, the same place BlockingReceiver reads
        // it from.
        Testing::putU32(datagram, 16, serialNumber);
        if (::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&destination),
                sizeof destination)
            != static_cast<ssize_t>(datagram.size())) {
            throw std::runtime_error("cannot send a status datagram");
        }
    }

private:
    int fd;
    sockaddr_in destination {};
    Bytes datagram;
};

// Hands the time of the notification that a serial number arrived to the thread that waits for it.
class Arrivals
{
public:
    void arrived(std::uint32_t serialNumber)
    {
        // The clock is read before taking the lock, so waiting for the mutex does not add to the
        // latency.
        const auto now = Clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Only the first arrival of the expected number counts. Other numbers, such as a late
            // one from an earlier attempt, and repeats of the same number leave the recorded time
            // alone.
            if (serialNumber != expected || time) {
                return;
            }
            time = now;
        }
        changed.notify_all();
    }

    // Must be called before the datagram is sent: an arrival that comes first would not match the
    // expected number and would be dropped, and wait() would then time out.
    void expect(std::uint32_t serialNumber)
    {
        std::lock_guard<std::mutex> lock(mutex);
        expected = serialNumber;
        time.reset();
    }

    // Gives the arrival time, or nothing after 2 s. Because the predicate checks the stored time,
    // an arrival that came before this call is not missed.
    std::optional<Clock::time_point> wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(2), [&] { return time.has_value(); });
        return time;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::uint32_t expected = 0;
    std::optional<Clock::time_point> time;
};

// Takes the values by copy because it sorts them.
void reportLatencies(benchmark::State& state, std::vector<double> milliseconds)
{
    if (milliseconds.empty()) {
        return;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    double sum = 0.0;
    for (double value : milliseconds) {
        sum += value;
    }
    state.counters["mean_ms"] = sum / static_cast<double>(milliseconds.size());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    // With 300 values the integer division gives index 297, the 298th smallest, and the median is
    // index 150. Both indexes stay below the size for any non-empty list.
    state.counters["p99_ms"] = milliseconds[milliseconds.size() * 99 / 100];
    state.counters["max_ms"] = milliseconds.back();
}

// Each datagram leaves at a random moment of the listener's cycle, as a new sonar's first broadcast does.
void measureLatency(benchmark::State& state, Arrivals& arrivals)
{
    StatusSender sender;
    // The fixed seed gives every run, and the baseline, the same sequence of delays.
    std::mt19937 random(7);
    // Microseconds, covering one whole 10 ms cycle of the listener.
    std::uniform_int_distribution<int> phase(0, 10'000);
    // Incremented before each use, so every datagram carries a number not sent before and larger
    // than all earlier ones. The subscriber that looks for the largest listed number depends on
    // this.
    std::uint32_t serialNumber = 60000;
    std::vector<double> latencies;

    // Until the listener's socket is open, datagrams go unheard.
    bool hearing = false;
    // A fresh number for each attempt. An unheard attempt costs the 2 s of wait(), and the first
    // one heard ends the loop.
    for (int attempt = 0; attempt < 200 && !hearing; ++attempt) {
        arrivals.expect(++serialNumber);
        sender.send(serialNumber);
        hearing = arrivals.wait().has_value();
    }
    if (!hearing) {
        state.SkipWithError("nothing hears the status datagrams");
        return;
    }
    for (auto _ : state) {
        // Outside the timed span: only the time from `sent` to the arrival is passed to
        // SetIterationTime.
        std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
        arrivals.expect(++serialNumber);
        const auto sent = Clock::now();
        sender.send(serialNumber);
        const auto arrived = arrivals.wait();
        if (!arrived) {
            state.SkipWithError("a status datagram was not notified");
            return;
        }
        const std::chrono::duration<double> latency = *arrived - sent;
        state.SetIterationTime(latency.count());
        latencies.push_back(1000.0 * latency.count());
    }
    reportLatencies(state, std::move(latencies));
}

void BM_NewSonarToVisibleSonarsChanged(benchmark::State& state)
{
    // Declared before the manager, and so destroyed after it, because the connected function
    // refers to it.
    Arrivals arrivals;
    Utilities::ConnectionManager manager;
    manager.visibleSonarsChanged.connect([&](const Utilities::ConnectionManager::SonarMap& map) {
        // The newest serial number is the largest one listed.
        std::uint32_t largest = 0;
        for (const auto& entry : map) {
            largest = std::max(largest, entry.first);
        }
        arrivals.arrived(largest);
    });
    manager.startListening();
    measureLatency(state, arrivals);
}
// The fixed count also sets the sample size for the percentiles.
BENCHMARK(BM_NewSonarToVisibleSonarsChanged)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A thread blocked in a receive on its own socket bound to the status port: the transport's share of the latency.
class BlockingReceiver
{
public:
    explicit BlockingReceiver(Arrivals& arrivals)
        : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        // Lets the port be bound while another socket that also sets this option is bound to it.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // A receive gives up after 100 ms, so the thread gets to check `stopping` even when no
        // datagram comes.
        timeval timeout {0, 100'000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(SimulatedSonar::StatusPort);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        // The destructor does not run when the constructor throws, so the socket has to be closed
        // here.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            throw std::runtime_error("cannot bind the status port");
        }
        thread = std::thread([this, &arrivals] {
            Bytes buffer(142);
            while (!stopping.load()) {
                // A timeout returns -1 and fails this test too. At least 20 bytes are needed
                // because the serial number ends at 16 + 4.
                if (::recv(fd, buffer.data(), buffer.size(), 0) >= 20) {
                    arrivals.arrived(static_cast<std::uint32_t>(Testing::getBytes(buffer, 16, 4)));
                }
            }
        });
    }

    // Joining can take up to the 100 ms receive timeout. The socket is closed only after the join,
    // since the thread uses it until then.
    ~BlockingReceiver()
    {
        stopping = true;
        thread.join();
        ::close(fd);
    }

    BlockingReceiver(const BlockingReceiver&) = delete;
    BlockingReceiver& operator=(const BlockingReceiver&) = delete;

private:
    int fd;
    std::atomic<bool> stopping {false};
    std::thread thread;
};

void BM_NewSonarToVisibleSonarsChanged_Baseline(benchmark::State& state)
{
    Arrivals arrivals;
    BlockingReceiver receiver(arrivals);
    measureLatency(state, arrivals);
}
BENCHMARK(BM_NewSonarToVisibleSonarsChanged_Baseline)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
