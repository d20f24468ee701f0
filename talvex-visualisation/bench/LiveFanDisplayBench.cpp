// Live pings into a shown fan display, the way the application receives them: the simulated sonar, paced at 40 Hz
// (ping-rate code 2), answers every fire message with a 256 × 1000 ping; the sonar library parses it on its channel
// thread, where a subscriber hands the image to the GUI thread through a queued Qt call. The display takes each image
// and repaints, and reports the images it drew per second (frameRateChanged). The baseline counts the same stream
// arriving at a subscriber that does nothing with it. Goal: the display keeps at least 0.95 of the baseline's rate.
#include "core/Units/Metres.h"
#include "gui/bench/BenchSupport.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/bench/LiveFrameRate.h"
#include "talvex/ConnectionManager.h"
#include "talvex/TalvexSonar.h"
#include "talvex/testing/SimulatedSonar.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Bench;

namespace {

constexpr std::uint32_t serialNumber = 40101;
constexpr std::uint16_t beams = 256;
constexpr std::uint16_t rangeLines = 1000;

// A connected sonar streaming images to `receive` on the GUI thread (in the context's thread), for as long as the
// stream exists; it has warmed up when the constructor returns.
class LiveStream
{
public:
    LiveStream(QObject& context, std::function<void(const TalvexImage&)> receive)
        : simulated(makeIdentity())
    {
        simulated.setImageSize(beams, rangeLines);
        simulated.setPacing(true);
        simulated.startBroadcasting(std::chrono::milliseconds(50));
        manager.startListening();
        if (!GUI::Bench::runEventsUntil([this] { return manager.getVisibleSonars().count(serialNumber) > 0; })) {
            return;
        }
        sonar = manager.getSonar(serialNumber);
        if (sonar == nullptr) {
            return;
        }
        sonar->setPingRate(PingRate::Rate40Hz);
        subscription = sonar->newImage.connect([&context, receive](const TalvexImage& image) {
            QMetaObject::invokeMethod(
                &context, [receive, image] { receive(image); }, Qt::QueuedConnection);
        });
        sonar->beginImaging(TalvexSonar::PingControl::Automatic);
        runEventsFor(warmUpTime);
    }

    ~LiveStream()
    {
        subscription.disconnect();
        sonar.reset();
        // Images still on their way are taken before the next run starts.
        QCoreApplication::processEvents();
    }

    LiveStream(const LiveStream&) = delete;
    LiveStream& operator=(const LiveStream&) = delete;

    bool isStreaming() const { return sonar != nullptr; }

private:
    static Testing::SimulatedSonar::Identity makeIdentity()
    {
        Testing::SimulatedSonar::Identity identity;
        identity.serialNumber = serialNumber;
        return identity;
    }

    // Destroyed in reverse: the sonar, then discovery, then the simulated sonar.
    Testing::SimulatedSonar simulated;
    Utilities::ConnectionManager manager;
    std::unique_ptr<TalvexSonar> sonar;
    Connection subscription;
};

FanDisplay& shownDisplay()
{
    static const DataProcessing::Units::Distance::Metres metres;
    static FanDisplay* display = [] {
        auto* made = new FanDisplay; // lives for the whole run
        made->setDistanceUnit(&metres);
        made->resize(1280, 720);
        made->show();
        return made;
    }();
    return *display;
}

// A stream to the receiver, or none (the benchmark skipped) when the simulated sonar cannot run or be reached.
std::unique_ptr<LiveStream> startStream(
    benchmark::State& state, QObject& context, std::function<void(const TalvexImage&)> receive)
{
    std::unique_ptr<LiveStream> stream;
    try {
        stream = std::make_unique<LiveStream>(context, std::move(receive));
    } catch (const std::exception&) {
        // The simulated sonar could not take its ports.
    }
    if (stream == nullptr || !stream->isStreaming()) {
        state.SkipWithError("no simulated sonar (run in a network namespace of its own: netns-run)");
        return nullptr;
    }
    return stream;
}

void BM_LiveFanDisplay_40Hz_256x1000(benchmark::State& state)
{
    FanDisplay& display = shownDisplay();
    const auto stream
        = startStream(state, display, [&display](const TalvexImage& image) { display.newImageReceived(image); });
    if (stream != nullptr) {
        reportFrameRate(state, [&display] { return measureDisplayRate(display); });
    }
}

void BM_LiveFanDisplay_40Hz_256x1000_Baseline(benchmark::State& state)
{
    ImageCounter counter;
    const auto stream = startStream(state, counter, [&counter](const TalvexImage&) { counter.count(); });
    if (stream != nullptr) {
        reportFrameRate(state, [&counter] { return measureCountedRate(counter); });
    }
}

} // namespace

BENCHMARK(BM_LiveFanDisplay_40Hz_256x1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LiveFanDisplay_40Hz_256x1000_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
