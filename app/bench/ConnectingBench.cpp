// The GUI thread's event loop while the program connects to a listed sonar that refuses the connection, and to one
// that leaves the attempt unanswered (hung, or a cable pulled: the library gives up after its 2.1 s time limit): the
// longest time between two turns of the loop during the connection, beside the same measure for the idle loop over as
// long (the baseline). Goal: connecting holds the loop no longer than idling does, so that a repaint is never more
// than a fraction of 0.25 s away. Counters: longest_gap_ms (the longest gap of all iterations), connect_ms (how long
// the last connection attempt took). The sonars take the fixed sonar ports: run it in a network of its own
// (netns-run), as scripts/bench.sh does.
#include "app/Controller/MainController.h"
#include "talvex/ConnectionManager.h"
#include "talvex/testing/SimulatedSonar.h"
#include "talvex/testing/TimingAccess.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_map>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using Talvex::Testing::SimulatedSonar;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t refusingSerial = 40601;
constexpr std::uint32_t unansweringSerial = 40602;

// A controller without a window, and two listed sonars that cannot be connected.
struct UnreachableSonars
{
    UnreachableSonars()
        : refusing(identity(refusingSerial, "127.0.0.2"), SimulatedSonar::Listening::RefuseConnections)
        , unanswering(identity(unansweringSerial, "127.0.0.3"), SimulatedSonar::Listening::DropConnectionAttempts)
    {
        Talvex::Status::StatusSocketThread::Timing timing;
        timing.tickInterval = std::chrono::milliseconds(100);
        timing.silenceLimit = std::chrono::seconds(1);
        controller = std::make_unique<MainController>(Talvex::Testing::TimingAccess::makeConnectionManager(timing));
        QObject::connect(controller.get(), &MainController::newVisibleSonarsList,
            [this](const std::unordered_map<std::uint32_t, Talvex::TalvexSonar::DeviceInfo>& list) {
                listed = list.size();
            });
        refusing.startBroadcasting(std::chrono::milliseconds(50));
        unanswering.startBroadcasting(std::chrono::milliseconds(50));
        controller->startListening();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (listed < 2 && Clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        if (listed < 2) {
            throw std::runtime_error("the sonars were not listed");
        }
    }

    static SimulatedSonar::Identity identity(std::uint32_t serialNumber, const char* address)
    {
        SimulatedSonar::Identity made;
        made.serialNumber = serialNumber;
        made.address = address;
        return made;
    }

    SimulatedSonar refusing;
    SimulatedSonar unanswering;
    std::unique_ptr<MainController> controller;
    std::size_t listed = 0;
};

// The longest time between two turns of the GUI thread's event loop while `work` runs (from its start to the first
// turn and from the last turn to its end included), in seconds. A timer of no interval fires once every turn.
template <typename Work> double longestGapWhile(Work&& work)
{
    Clock::time_point last = Clock::now();
    Clock::duration longest {0};
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    turns.start();
    work();
    turns.stop();
    longest = std::max(longest, Clock::now() - last);
    return std::chrono::duration<double>(longest).count();
}

void connectingGap(benchmark::State& state, std::uint32_t serialNumber, bool baseline)
{
    std::unique_ptr<UnreachableSonars> program;
    try {
        program = std::make_unique<UnreachableSonars>();
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
        return;
    }
    double longest = 0.0;
    double connectSeconds = 0.0;
    for (auto _ : state) {
        const auto started = Clock::now();
        // The attempt whose loop is measured; the baseline measures the idle loop over as long as the attempt took.
        double gap = longestGapWhile([&] { program->controller->connectToSonar(serialNumber); });
        connectSeconds = std::chrono::duration<double>(Clock::now() - started).count();
        if (baseline) {
            const int idleMs = std::max(1, static_cast<int>(connectSeconds * 1000.0));
            gap = longestGapWhile([&] {
                QEventLoop idle;
                QTimer::singleShot(idleMs, &idle, &QEventLoop::quit);
                idle.exec();
            });
        }
        longest = std::max(longest, gap);
    }
    state.counters["longest_gap_ms"] = longest * 1000.0;
    state.counters["connect_ms"] = connectSeconds * 1000.0;
}

void BM_ConnectingGap_Refusing(benchmark::State& state)
{
    connectingGap(state, refusingSerial, false);
}

void BM_ConnectingGap_Refusing_Baseline(benchmark::State& state)
{
    connectingGap(state, refusingSerial, true);
}

void BM_ConnectingGap_Unanswered(benchmark::State& state)
{
    connectingGap(state, unansweringSerial, false);
}

void BM_ConnectingGap_Unanswered_Baseline(benchmark::State& state)
{
    connectingGap(state, unansweringSerial, true);
}

} // namespace

BENCHMARK(BM_ConnectingGap_Refusing)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConnectingGap_Refusing_Baseline)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConnectingGap_Unanswered)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConnectingGap_Unanswered_Baseline)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
