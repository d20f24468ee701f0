/*
 * Times two jobs on SVG icons, each beside a baseline: repainting a button, and recolouring an
 * icon's text after its overrides change. The repaint baseline gets its recoloured text before the
 * loop and then only paints it. The recolouring pair feeds the same icon and the same alternating
 * overrides to the handler and to a reference implementation, so both have equal changes to work
 * in.
 */
#include "gui/Helpers/Svg/SvgHandler.h"
#include "gui/Widgets/Buttons/SvgButton.h"
#include "gui/testing/SvgRecolourReference.h"
#include "gui/testing/TemporarySvg.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <benchmark/benchmark.h>
#include <string>

using namespace CorvaneNerith::GUI;

namespace {

const char* const icon = ":/corvane-icons/General/SettingsCog.svg";

// Paints like the SVG button, from a renderer that was loaded once with the finished text.
class PreloadedButton : public QAbstractButton
{
public:
    explicit PreloadedButton(const QByteArray& text)
        : renderer(text)
    {
        // Four pixels a side leave a box of 46 by 46 in the 54 by 54 button that the baseline
        // renders.
        setContentsMargins(4, 4, 4, 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QStyleOption option(1, QStyleOption::SO_Default);
        option.initFrom(this);
        // initFrom fills in general widget state such as enabled or focused, but not whether a
        // button is checked, so that is added here.
        option.state |= QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(contentsRect());
        // The largest size with the icon's own proportions that fits the box, centred by the
        // offsets below: a 24 by 12 icon becomes 46 by 23 and starts 11.5 below the top of the
        // box.
        const QSizeF size = QSizeF(renderer.defaultSize()).scaled(box.size(), Qt::KeepAspectRatio);
        renderer.render(&painter,
            QRectF(
                box.topLeft() + QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size));
    }

private:
    QSvgRenderer renderer;
};

void BM_SvgButtonRepaint(benchmark::State& state)
{
    Widgets::Buttons::SvgButton button {QFile(icon)};
    button.setScalingMode(Widgets::Buttons::SvgButton::NoScaling);
    button.resize(54, 54);
    QImage image(54, 54, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The button is not shown: render() paints it straight into the image, over the previous
        // round's picture.
        button.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_SvgButtonRepaint);

void BM_SvgButtonRepaint_Baseline(benchmark::State& state)
{
    Helpers::Svg::SvgHandler handler {QFile(icon)};
    const QColor colour = QWidget().palette().color(QPalette::ButtonText);
    // The recoloured text is made and parsed here, outside the loop, so that the rounds time
    // painting alone.
    PreloadedButton button(handler.getSource(colour, colour));
    button.resize(54, 54);
    QImage image(54, 54, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        button.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_SvgButtonRepaint_Baseline);

// An icon with eight recoloured parts, each carrying the four attributes that are overridden.
QByteArray eightPartIcon()
{
    QByteArray text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)";
    // The bars stand at x = 1, 4 and so on to 22, where the last ends at 24, the edge of the view
    // box. Their ids, 0_ to 7_, must match those that setOverrides builds; the circle has no id,
    // so no override names it.
    for (int part = 0; part < 8; ++part) {
        text += QStringLiteral(R"(<rect id="%1_" x="%2" y="2" width="2" height="20" stroke="#000000" fill="#000000" )"
                               R"(stroke-opacity="1" fill-opacity="1"/>)")
                    .arg(part)
                    .arg(1 + 3 * part)
                    .toUtf8();
    }
    text += R"(<circle cx="12" cy="12" r="11" stroke="#000000" style="fill:none"/></svg>)";
    return text;
}

// Each round changes all 32 overrides so that every getSource recolours.
template <typename Apply> void setOverrides(int round, Apply apply)
{
    // Even and odd rounds differ in both colour and opacity, so a caller must raise the round by
    // one each time; two even rounds in a row would set the same values again.
    const QColor colour = round % 2 == 0 ? QColor("#1e90ff") : QColor("#aa672a");
    const float opacity = round % 2 == 0 ? 0.25f : 0.75f;
    for (int part = 0; part < 8; ++part) {
        apply(std::to_string(part) + '_', colour, opacity);
    }
}

void BM_RecolourIcon8Ids4Attributes(benchmark::State& state)
{
    // Declared before the handler, so that it is destroyed after it.
    Testing::TemporarySvg file(eightPartIcon());
    Helpers::Svg::SvgHandler handler(file.file());
    int round = 0;
    for (auto _ : state) {
        setOverrides(round++, [&](const std::string& id, const QColor& colour, float opacity) {
            handler.setStrokeColour(colour, id);
            handler.setFillColour(colour, id);
            handler.setStrokeOpacity(opacity, id);
            handler.setFillOpacity(opacity, id);
        });
        benchmark::DoNotOptimize(handler.getSource(Qt::white, Qt::white));
    }
}
BENCHMARK(BM_RecolourIcon8Ids4Attributes);

void BM_RecolourIcon8Ids4Attributes_Baseline(benchmark::State& state)
{
    const QByteArray original = eightPartIcon();
    int round = 0;
    for (auto _ : state) {
        // Built anew in each round, so its construction counts in the time, while the handler
        // above lives through all rounds.
        Testing::SvgRecolourReference reference(original);
        setOverrides(round++, [&](const std::string& id, const QColor& colour, float opacity) {
            auto& colours = reference.overrides[id];
            colours.stroke = colour;
            colours.fill = colour;
            colours.strokeOpacity = opacity;
            colours.fillOpacity = opacity;
        });
        benchmark::DoNotOptimize(reference.recolour(Qt::white, Qt::white));
    }
}
BENCHMARK(BM_RecolourIcon8Ids4Attributes_Baseline);

} // namespace
