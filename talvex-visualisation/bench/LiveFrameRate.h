#pragma once

#include "talvex-visualisation/FanDisplay.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

// Frame rates of a live image stream on the GUI thread, for the benchmarks that compare a display with a bare
// subscriber of the same stream: both report the counter "frames_per_second".
namespace CorvaneNerith::Talvex::Visualisation::Bench {

// How long each measurement runs: frame rates come in whole wall-clock seconds.
constexpr std::chrono::milliseconds measurementTime {3000};
// How long a stream runs before it is measured, so that connection and first paints are behind it.
constexpr std::chrono::milliseconds warmUpTime {1500};

// Runs the event loop for that long, blocking between events, so that waiting costs the stream no processor time.
inline void runEventsFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the images that reach it on the GUI thread and does nothing else with them.
class ImageCounter : public QObject
{
public:
    void count() { ++images; }
    std::int64_t getCount() const { return images; }

private:
    std::int64_t images = 0;
};

// The display's own rate: the mean of what it reports through frameRateChanged while the event loop runs.
inline double measureDisplayRate(FanDisplay& display)
{
    std::vector<int> rates;
    const QMetaObject::Connection reports
        = QObject::connect(&display, &FanDisplay::frameRateChanged, [&rates](int rate) { rates.push_back(rate); });
    runEventsFor(measurementTime);
    QObject::disconnect(reports);
    return rates.empty() ? 0.0 : std::accumulate(rates.begin(), rates.end(), 0.0) / static_cast<double>(rates.size());
}

// The bare subscriber's rate: images counted per second while the event loop runs.
inline double measureCountedRate(const ImageCounter& counter)
{
    const std::int64_t before = counter.getCount();
    QElapsedTimer timer;
    timer.start();
    runEventsFor(measurementTime);
    return static_cast<double>(counter.getCount() - before) / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

// Measures once per iteration and reports the frames per second over all of them.
inline void reportFrameRate(benchmark::State& state, const std::function<double()>& measure)
{
    double frames = 0.0;
    double seconds = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double rate = measure();
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(elapsed);
        frames += rate * elapsed;
        seconds += elapsed;
    }
    state.counters["frames_per_second"] = seconds > 0.0 ? frames / seconds : 0.0;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Bench
