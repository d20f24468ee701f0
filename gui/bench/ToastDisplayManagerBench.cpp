#include "gui/Widgets/MainWindow.h"
#include "gui/Widgets/Notifications/Toast.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using CorvaneNerith::GUI::Widgets::MainWindow;
using CorvaneNerith::GUI::Widgets::Notifications::Toast;

namespace {

// Animation time that moves only when told, so that fades and slides run to their end without waiting for them.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    SteppedAnimationDriver() { install(); }
    ~SteppedAnimationDriver() override { uninstall(); }

    qint64 elapsed() const override { return now; }

    // Past every toast animation (200 ms), in frames of about 16 ms.
    void runAnimationsToEnd()
    {
        for (int frame = 0; frame < 16; ++frame) {
            // Starting animations registers them with the animation timer through a queued call.
            QCoreApplication::processEvents();
            now += 16;
            advance();
        }
        QCoreApplication::processEvents();
    }

private:
    qint64 now = 0;
};

std::unique_ptr<MainWindow> makeWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->resize(1920, 1080);
    return window;
}

void showToasts(MainWindow& window, int count, std::vector<Toast*>* shown = nullptr)
{
    for (int i = 0; i < count; ++i) {
        Toast* toast = window.newToast(Toast::Info, QString("Recording saved"), 0, Toast::NoButton, QString(), true);
        if (shown != nullptr) {
            shown->push_back(toast);
        }
    }
}

// Creating, showing and animating the toasts into their stacked places; the window itself is made and destroyed
// outside the measurement.
void showToastsBenchmark(benchmark::State& state, int count)
{
    SteppedAnimationDriver driver;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MainWindow> window = makeWindow();
        state.ResumeTiming();
        showToasts(*window, count);
        driver.runAnimationsToEnd();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["toasts"] = count;
}

// Dismissing every toast shown and running the fades and the restacking slides to their end.
void dismissToastsBenchmark(benchmark::State& state, int count)
{
    SteppedAnimationDriver driver;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MainWindow> window = makeWindow();
        std::vector<Toast*> toasts;
        showToasts(*window, count, &toasts);
        driver.runAnimationsToEnd();
        state.ResumeTiming();
        window->dismissAllToasts();
        driver.runAnimationsToEnd();
        driver.runAnimationsToEnd();
        state.PauseTiming();
        for (Toast* toast : toasts) {
            if (!toast->isHidden()) {
                state.SkipWithError("a dismissed toast is still shown");
            }
        }
        window.reset();
        state.ResumeTiming();
    }
    state.counters["toasts"] = count;
}

void BM_ShowToasts(benchmark::State& state)
{
    showToastsBenchmark(state, 100);
}
BENCHMARK(BM_ShowToasts)->Unit(benchmark::kMillisecond);

// The same for 10 toasts: linear cost keeps BM_ShowToasts within 15 times this.
void BM_ShowToasts_Baseline(benchmark::State& state)
{
    showToastsBenchmark(state, 10);
}
BENCHMARK(BM_ShowToasts_Baseline)->Unit(benchmark::kMillisecond);

void BM_DismissToasts(benchmark::State& state)
{
    dismissToastsBenchmark(state, 100);
}
BENCHMARK(BM_DismissToasts)->Unit(benchmark::kMillisecond);

void BM_DismissToasts_Baseline(benchmark::State& state)
{
    dismissToastsBenchmark(state, 10);
}
BENCHMARK(BM_DismissToasts_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
