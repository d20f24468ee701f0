// Frames of overlay drawing through the OpenGL painter, each beside a baseline drawn another way on the same view.
// A frame ends with glFinish, so the driver's rendering is part of the time.
#include "gui/Widgets/Bases/OpenGLWidget.h"
#include "gui/bench/BenchSupport.h"

#include <QFontMetricsF>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using CorvaneNerith::GUI::Bench::runEventsUntil;
using CorvaneNerith::GUI::Widgets::Bases::OpenGLWidget;
using CorvaneNerith::GUI::Widgets::Bases::OpenGLWidgetPainter;

namespace {

constexpr int ViewWidth = 1280;
constexpr int ViewHeight = 720;

class BenchView : public OpenGLWidget
{
public:
    BenchView()
        : OpenGLWidget(nullptr)
    {
    }
    OpenGLWidgetPainter& getPainter() { return *painter; }
    QOpenGLFunctions& gl() { return *this; }

protected:
    void initialise() override { }
    void paintGL() override { }
};

// One shown view for the whole run; each frame draws into its framebuffer with its context current.
BenchView* getView(benchmark::State& state)
{
    static BenchView* view = [] {
        auto* created = new BenchView;
        created->resize(ViewWidth, ViewHeight);
        created->show();
        runEventsUntil([created] { return created->isValid(); });
        return created;
    }();
    if (!view->isValid()) {
        state.SkipWithError("no OpenGL context (is DISPLAY set?)");
        return nullptr;
    }
    view->makeCurrent();
    // The fan display's view: a fan unit is as many pixels across as up.
    view->scale(static_cast<float>(ViewHeight) / ViewWidth, 1, 1, true);
    view->translate(0, -0.9f, 0, true);
    view->rotate(0, true);
    return view;
}

void beginFrame(BenchView& view)
{
    view.gl().glClearColor(0, 0, 0, 1);
    view.gl().glClear(GL_COLOR_BUFFER_BIT);
}

// As the end of a paint does: the caller's GL state back, then the rasteriser's work waited for.
void endFrame(BenchView& view)
{
    view.getPainter().endTextRun();
    view.gl().glFinish();
}

// Not a goal: the fixed cost that every frame below includes (clearing the view, waiting for the rasteriser).
void BM_ClearAndFinishFrame(benchmark::State& state)
{
    BenchView* view = getView(state);
    if (view == nullptr) {
        return;
    }
    for (auto _ : state) {
        beginFrame(*view);
        endFrame(*view);
    }
}
BENCHMARK(BM_ClearAndFinishFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- A 20-character label 100 times per frame, against lines with as many vertices ---------------------------------

const std::string Label20 = "Range 12.50 m, 45.0'";

float rowY(int i)
{
    return 0.95f - static_cast<float>(i % 25) * 0.075f;
}

float columnX(int i)
{
    return -0.95f + static_cast<float>(i / 25) * 0.45f;
}

void BM_DrawText_20Chars_x100(benchmark::State& state)
{
    BenchView* view = getView(state);
    if (view == nullptr) {
        return;
    }
    OpenGLWidgetPainter& painter = view->getPainter();
    for (auto _ : state) {
        beginFrame(*view);
        for (int i = 0; i < 100; ++i) {
            painter.drawText(columnX(i), rowY(i), 0, Label20, 0, true);
        }
        endFrame(*view);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DrawText_20Chars_x100)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DrawText_20Chars_x100_Baseline(benchmark::State& state)
{
    BenchView* view = getView(state);
    if (view == nullptr) {
        return;
    }
    OpenGLWidgetPainter& painter = view->getPainter();
    // Six vertices per character, as the text's quads: 60 short segments over the label's extent.
    std::vector<std::vector<float>> labels(100);
    for (int i = 0; i < 100; ++i) {
        for (int vertex = 0; vertex < 6 * static_cast<int>(Label20.size()); ++vertex) {
            labels[static_cast<std::size_t>(i)].push_back(columnX(i) + 0.0035f * static_cast<float>(vertex));
            labels[static_cast<std::size_t>(i)].push_back(rowY(i) + ((vertex % 2) != 0 ? 0.03f : 0.0f));
        }
    }
    for (auto _ : state) {
        beginFrame(*view);
        for (const auto& label : labels) {
            painter.drawLines(label, 1, Qt::white, true, false, false);
        }
        endFrame(*view);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_DrawText_20Chars_x100_Baseline)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- 50 circles per frame: the painter's cached unit circle against computing every point each time ----------------

QPointF circleCentre(int i)
{
    return {-0.8 + 0.32 * (i % 6), -0.7 + 0.3 * (i / 6 % 6)};
}

void BM_DrawCircle_x50(benchmark::State& state)
{
    BenchView* view = getView(state);
    if (view == nullptr) {
        return;
    }
    OpenGLWidgetPainter& painter = view->getPainter();
    for (auto _ : state) {
        beginFrame(*view);
        for (int i = 0; i < 50; ++i) {
            painter.drawCircle(circleCentre(i), 0.1f + 0.002f * static_cast<float>(i), 2, Qt::red);
        }
        endFrame(*view);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_DrawCircle_x50)->Unit(benchmark::kMicrosecond);

void BM_DrawCircle_x50_Baseline(benchmark::State& state)
{
    BenchView* view = getView(state);
    if (view == nullptr) {
        return;
    }
    OpenGLWidgetPainter& painter = view->getPainter();
    std::vector<float> points(3600);
    for (auto _ : state) {
        beginFrame(*view);
        for (int i = 0; i < 50; ++i) {
            const QPointF centre = circleCentre(i);
            const float radius = 0.1f + 0.002f * static_cast<float>(i);
            const float ratio = view->getCurrentScale().x / view->getCurrentScale().y;
            for (int point = 0; point < 1800; ++point) {
                const float angle = static_cast<float>(point) * 0.2f;
                points[static_cast<std::size_t>(2 * point)]
                    = static_cast<float>(centre.x()) + ratio * radius * std::cos(angle);
                points[static_cast<std::size_t>(2 * point + 1)]
                    = static_cast<float>(centre.y()) + radius * std::sin(angle);
            }
            painter.drawLines(points, 2, Qt::red, true, true, false);
        }
        endFrame(*view);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_DrawCircle_x50_Baseline)->Unit(benchmark::kMicrosecond);

// --- 50 range labels per frame: glyph atlas against Qt's own text painting on the same view -------------------------
// Goal: the frame's wall time at least 1.5 times shorter than Qt's, and the main thread's processor time (the CPU
// column; the rasteriser's own threads are not in it) at least 1.3 times less.

struct RangeLabel
{
    float x;
    float y;
    int rotation;
    std::string text;
    unsigned char alignment;
};

std::vector<RangeLabel> makeRangeLabels()
{
    std::vector<RangeLabel> labels;
    for (int i = 0; i < 50; ++i) {
        const float bearing = (-65.0f + 130.0f * static_cast<float>(i % 10) / 9.0f) * 0.017453292f;
        const float range = 0.2f * static_cast<float>(i / 10 + 1);
        char text[16];
        std::snprintf(text, sizeof(text), "%.1fm", 2.5 * (i / 10 + 1));
        labels.push_back({range * std::sin(bearing), range * std::cos(bearing), (i % 10) * 13 - 65, text,
            static_cast<unsigned char>(i % 2 != 0 ? 18 : 16)});
    }
    return labels;
}

void BM_RangeLabels_x50(benchmark::State& state)
{
    BenchView* view = getView(state);
    if (view == nullptr) {
        return;
    }
    OpenGLWidgetPainter& painter = view->getPainter();
    const std::vector<RangeLabel> labels = makeRangeLabels();
    for (auto _ : state) {
        beginFrame(*view);
        for (const RangeLabel& label : labels) {
            painter.drawText(label.x, label.y, label.rotation, label.text, label.alignment, false);
        }
        endFrame(*view);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_RangeLabels_x50)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RangeLabels_x50_Baseline(benchmark::State& state)
{
    BenchView* view = getView(state);
    if (view == nullptr) {
        return;
    }
    const std::vector<RangeLabel> labels = makeRangeLabels();
    const QMatrix4x4 projection = view->getCurrentProjection();
    std::vector<QString> texts;
    std::vector<QPointF> anchors;
    for (const RangeLabel& label : labels) {
        texts.push_back(QString::fromStdString(label.text));
        const QPointF clip = projection.map(QPointF(label.x, label.y));
        anchors.emplace_back((clip.x() + 1.0) * 0.5 * ViewWidth, (1.0 - clip.y()) * 0.5 * ViewHeight);
    }
    // Qt's cheapest text call, a string at a point, with the alignment worked out once beforehand.
    const QFont font(QStringLiteral("Verdana"), 14);
    const QFontMetricsF metrics(font);
    std::vector<QPointF> offsets;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double left = labels[i].alignment == 18 ? -metrics.horizontalAdvance(texts[i]) : 0.0;
        offsets.emplace_back(left, (metrics.ascent() - metrics.descent()) / 2.0);
    }
    QOpenGLPaintDevice device(ViewWidth, ViewHeight);
    for (auto _ : state) {
        beginFrame(*view);
        QPainter painter(&device);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            painter.save();
            painter.translate(anchors[i]);
            painter.rotate(-labels[i].rotation);
            painter.drawText(offsets[i], texts[i]);
            painter.restore();
        }
        painter.end();
        endFrame(*view);
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_RangeLabels_x50_Baseline)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
