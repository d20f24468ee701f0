#include "gui/Widgets/GraphicsViews/PitchRollGraphicsView.h"

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>

using CorvaneNerith::GUI::Widgets::GraphicsViews::PitchRollGraphicsView;

namespace {

enum class TurningLayers
{
    AsBuilt, // drawn directly
    ItemCoordinateCache, // drawn from a picture in item coordinates, turned at every paint
    DeviceCoordinateCache, // the SVG item's own default: a screen picture that every turn invalidates
};

void render(PitchRollGraphicsView& view, QImage& image)
{
    image.fill(Qt::transparent);
    view.viewport()->render(&image);
}

// Mean of the largest channel difference per pixel, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            total += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
        }
    }
    return total / (a.width() * a.height());
}

void setTurningLayers(PitchRollGraphicsView& view, QGraphicsItem::CacheMode mode)
{
    // The turning layers lie below the bezel.
    for (QGraphicsItem* item : view.scene()->items()) {
        if (item->zValue() < 0) {
            item->setCacheMode(mode);
        }
    }
}

// Repaints the instrument after every roll step of a quarter degree, as a sonar's attitude stream moves it.
// The counter meanDifference compares the last picture with the one the view draws as built (0 to 255).
void repaintAtSmallRollSteps(benchmark::State& state, TurningLayers layers)
{
    const int size = static_cast<int>(state.range(0));
    PitchRollGraphicsView view;
    view.setFrameShape(QFrame::NoFrame);
    view.resize(size, size);
    view.show();
    QCoreApplication::processEvents();
    if (layers == TurningLayers::ItemCoordinateCache) {
        setTurningLayers(view, QGraphicsItem::ItemCoordinateCache);
    } else if (layers == TurningLayers::DeviceCoordinateCache) {
        setTurningLayers(view, QGraphicsItem::DeviceCoordinateCache);
    }
    view.setPitch(6);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    float roll = -30;
    for (auto _ : state) {
        roll = roll > 30 ? -30 : roll + 0.25f;
        view.setRoll(roll);
        render(view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    const QImage last = image.copy();
    setTurningLayers(view, QGraphicsItem::NoCache);
    render(view, image);
    state.counters["meanDifference"] = meanDifference(last, image);
}

// Goal: the view as built (turning layers drawn directly) at most as slow as with the SVG item's default cache, at
// 120, 240 and 480 pixels.
void BM_PitchRollGraphicsViewRollRepaint(benchmark::State& state)
{
    repaintAtSmallRollSteps(state, TurningLayers::AsBuilt);
}

void BM_PitchRollGraphicsViewRollRepaint_Baseline(benchmark::State& state)
{
    repaintAtSmallRollSteps(state, TurningLayers::DeviceCoordinateCache);
}

// Not a goal: the other cache Qt offers, for comparison.
void BM_PitchRollGraphicsViewRollRepaint_ItemCache(benchmark::State& state)
{
    repaintAtSmallRollSteps(state, TurningLayers::ItemCoordinateCache);
}

BENCHMARK(BM_PitchRollGraphicsViewRollRepaint)->Arg(120)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PitchRollGraphicsViewRollRepaint_Baseline)->Arg(120)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PitchRollGraphicsViewRollRepaint_ItemCache)->Arg(120)->Arg(240)->Arg(480)->Unit(benchmark::kMicrosecond);

} // namespace
