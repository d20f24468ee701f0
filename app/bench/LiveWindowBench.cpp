// The main window keeping up with a live sonar: the program's controller connected to the simulated sonar, paced at
// 40 Hz (ping-rate code 2) with 256 × 1000 pings, the main window shown on its sonar page with the fan display's
// zoom view visible over it. The window's fan display reports the images it drew per second (frameRateChanged). The
// baseline is a controller of its own, without a window, connected to the same sonar, whose images are counted by a
// subscriber that does nothing with them. Goal: the window keeps at least 0.9 of the baseline's rate, also while the
// stream is recorded with compression on.
#include "app/Application/LumoraApplication.h"
#include "app/Controller/MainController.h"
#include "app/Window/LumoraWindow.h"
#include "app/bench/BenchProgram.h"
#include "core/testing/TemporaryFolder.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "talvex-visualisation/bench/LiveFrameRate.h"
#include "talvex/testing/SimulatedSonar.h"

#include <QApplication>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::Talvex::Visualisation::Bench;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;

namespace {

constexpr std::uint32_t serialNumber = 40201;
constexpr int pingRate40Hz = 2;

// The program as it runs, with its window, and the simulated sonar it connects to; made by the first benchmark that
// needs it and ended by the program's entry (endBenchProgram).
struct LiveProgram
{
    LiveProgram()
        : simulated(makeIdentity())
    {
        simulated.setImageSize(256, 1000);
        simulated.setPacing(true);
        simulated.startBroadcasting(std::chrono::milliseconds(50));
        application = LumoraApplication::instance();
        application->setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
        application->setUpdateToolPath({});
        window = std::make_unique<LumoraWindow>();
        application->setMainWindow(window.get());
        // Maximised on a full-HD screen, also where no window manager maximises it.
        window->showNormal();
        window->setGeometry(0, 0, 1920, 1080);
    }

    static Talvex::Testing::SimulatedSonar::Identity makeIdentity()
    {
        Talvex::Testing::SimulatedSonar::Identity identity;
        identity.serialNumber = serialNumber;
        return identity;
    }

    Talvex::Testing::SimulatedSonar simulated;
    LumoraApplication* application = nullptr;
    std::unique_ptr<LumoraWindow> window;
};

std::unique_ptr<LiveProgram> runningProgram;

// The program, or none (the benchmark skipped) when the simulated sonar cannot take its ports.
LiveProgram* liveProgram(benchmark::State& state)
{
    if (runningProgram == nullptr) {
        try {
            runningProgram = std::make_unique<LiveProgram>();
        } catch (const std::exception&) {
            state.SkipWithError("no simulated sonar (run in a network namespace of its own: netns-run)");
        }
    }
    return runningProgram.get();
}

// Connects the controller to the simulated sonar at 40 Hz and lets the stream warm up; false when it could not. The
// sonar may not be listed yet: the controller only says so when the list changes, so connecting is tried again.
bool connectAt40Hz(MainController& controller)
{
    bool connected = false;
    const QMetaObject::Connection connection
        = QObject::connect(&controller, &MainController::connectedToSonar, [&connected] { connected = true; });
    for (int attempt = 0; attempt < 50 && !connected; ++attempt) {
        controller.connectToSonar(serialNumber);
        if (!connected) {
            runEventsFor(std::chrono::milliseconds(100));
        }
    }
    QObject::disconnect(connection);
    if (!connected) {
        return false;
    }
    controller.setPingRate(pingRate40Hz);
    runEventsFor(warmUpTime);
    runningProgram->window->dismissAllToasts();
    return true;
}

// The window's rate, with or without a compressed recording of the same stream running meanwhile.
void measureLiveWindow(benchmark::State& state, bool recording)
{
    LiveProgram* program = liveProgram(state);
    if (program == nullptr) {
        return;
    }
    MainController& controller = *program->application->getController();
    if (!connectAt40Hz(controller)) {
        state.SkipWithError("no simulated sonar (run in a network namespace of its own: netns-run)");
        return;
    }
    auto& fan = static_cast<FanDisplay&>(*program->window->getMainAreaWidget());
    // The zoom view over the fan display, where the operator's zoom overlay shows it.
    Talvex::Visualisation::ZoomDisplay* zoom = fan.getZoomDisplay();
    zoom->setParent(&fan);
    zoom->setGeometry(fan.width() - 340, fan.height() - 340, 320, 320);
    zoom->show();
    const CorvaneNerith::Testing::TemporaryFolder logs("lumora-bench-logs");
    if (recording) {
        controller.setLogCompression(true);
        controller.setLogLocation(logs.getPath().string());
        controller.startLogging();
    }
    runEventsFor(std::chrono::milliseconds(200));

    reportFrameRate(state, [&fan] { return measureDisplayRate(fan); });

    if (recording) {
        controller.stopLogging();
    }
    zoom->hide();
    controller.disconnectFromSonar();
}

void BM_LiveMainWindowZoom_40Hz_256x1000(benchmark::State& state)
{
    measureLiveWindow(state, false);
}

void BM_LiveMainWindowZoomRecordingCompressed_40Hz_256x1000(benchmark::State& state)
{
    measureLiveWindow(state, true);
}

void BM_LiveMainWindowZoom_40Hz_256x1000_Baseline(benchmark::State& state)
{
    if (liveProgram(state) == nullptr) {
        return;
    }
    MainController controller;
    ImageCounter counter;
    QObject::connect(&controller, &MainController::newImage, &counter, [&counter] { counter.count(); });
    controller.startListening();
    if (!connectAt40Hz(controller)) {
        state.SkipWithError("no simulated sonar (run in a network namespace of its own: netns-run)");
        return;
    }
    reportFrameRate(state, [&counter] { return measureCountedRate(counter); });
    controller.disconnectFromSonar();
}

} // namespace

void endBenchProgram()
{
    if (runningProgram == nullptr) {
        return;
    }
    // As at the program's quit: the application object (with the controller and its threads) goes once the event
    // loop has ended, then the window.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    runningProgram.reset();
}

BENCHMARK(BM_LiveMainWindowZoom_40Hz_256x1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LiveMainWindowZoom_40Hz_256x1000_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LiveMainWindowZoomRecordingCompressed_40Hz_256x1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The same stream's rate without a window, again: the pair's baseline measured beside it.
BENCHMARK(BM_LiveMainWindowZoom_40Hz_256x1000_Baseline)
    ->Name("BM_LiveMainWindowZoomRecordingCompressed_40Hz_256x1000_Baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
