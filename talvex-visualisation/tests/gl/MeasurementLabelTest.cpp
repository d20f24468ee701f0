// The measuring tools' labels over the brightest and the darkest picture: the pixels around the text read back.
#include "core/Units/Metres.h"
#include "core/Units/SquareMetres.h"
#include "gui/testing/PointerEvents.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/Measuring/Measurements.h"
#include "talvex-visualisation/Measuring/MeasuringToolBase.h"
#include "talvex-visualisation/tests/gl/GLTestSupport.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Testing;
using CorvaneNerith::GUI::Testing::sendPointerAt;
namespace Options = FanDisplayOptions;

namespace {

constexpr int Width = 600;
constexpr int Height = 450;

struct LabelCase
{
    const char* name;
    Options::MeasurementMode mode;
    std::uint8_t imageValue;
    QColor textColour;
};

// Where the text of a label lies on the widget (pixels, y down): centred across its anchor, and above it for the line
// or centred up and down for the areas.
QRect textArea(const LabelCase& c, const QString& text, const QPoint& start, const QPoint& end)
{
    const QFontMetricsF metrics(QFont("Verdana", 14));
    const int width = static_cast<int>(metrics.horizontalAdvance(text));
    const int height = static_cast<int>(metrics.height());
    const QPoint anchor = c.mode == Options::StraightLine ? end
        : c.mode == Options::RectangleArea                ? (start + end) / 2
                                                          : start;
    const int top = c.mode == Options::StraightLine ? anchor.y() - height : anchor.y() - height / 2;
    return {anchor.x() - width / 2, top, width, height};
}

} // namespace

// White text on white echoes (and black text on black water) reads only when something sets it off: around and
// between the letters the pixels differ from the picture, the letters themselves keep the text's colour.
TEST(MeasurementLabelsGL, LabelsStandOutOfTheBrightestAndTheDarkestPicture)
{
    const DataProcessing::Units::Distance::Metres metres;
    const DataProcessing::Units::Area::SquareMetres squareMetres;
    const std::vector<LabelCase> cases = {
        {"line, white on white", Options::StraightLine, 255, QColor(255, 255, 255)},
        {"rectangle, white on white", Options::RectangleArea, 255, QColor(255, 255, 255)},
        {"circle, white on white", Options::CircleAreaFromCentre, 255, QColor(255, 255, 255)},
        {"line, black on black", Options::StraightLine, 0, QColor(0, 0, 0)},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        FanDisplay display;
        display.setDistanceUnit(&metres);
        display.setAreaUnit(&squareMetres);
        for (const auto feature : {Options::RangeLabels, Options::RangeArcs, Options::SectorLines}) {
            display.setOverlayFeature(feature, false);
        }
        display.setPalette(Options::Grey);
        display.setTextColour(c.textColour);
        display.setMeasurementMode(c.mode);
        ASSERT_TRUE(showAndWait(display, Width, Height));
        display.newImageReceived(makeUniformImage(64, 50, c.imageValue));
        display.grabFramebuffer();

        // Up the centre line, well inside the fan.
        const QPoint start(Width / 2, Height * 2 / 3);
        const QPoint end(Width / 2 + 60, Height / 3);
        sendPointerAt(display, QEvent::MouseButtonPress, start);
        sendPointerAt(display, QEvent::MouseMove, end, Qt::NoButton);
        sendPointerAt(display, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(display.getMeasuringTool().getState(), MeasuringToolBase::Finished);
        const QImage picture = display.grabFramebuffer().convertToFormat(QImage::Format_RGB32);

        const bool line = c.mode == Options::StraightLine;
        const std::string text = Measuring::makeMeasurementLabel(
            line ? "Distance: " : "Area: ", display.getMeasuringTool().getMeasurement(),
            line ? static_cast<const DataProcessing::Units::AbstractUnit*>(&metres) : &squareMetres);
        const QRect area = textArea(c, QString::fromStdString(text), start, end).intersected(picture.rect());
        ASSERT_FALSE(area.isEmpty());
        ASSERT_TRUE(
            near(picture.pixelColor(start + QPoint(0, 40)), QColor(c.imageValue, c.imageValue, c.imageValue), 3))
            << "the picture the label stands on";
        int textPixels = 0;
        int otherPixels = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const int distance = std::abs(picture.pixelColor(x, y).lightness() - c.textColour.lightness());
                (distance <= 16 ? textPixels : otherPixels) += 1;
            }
        }
        const int all = area.width() * area.height();
        EXPECT_GT(otherPixels, all / 2) << "the text's surroundings stand out of the picture";
        EXPECT_GT(textPixels, all / 20) << "the letters keep their colour";
    }
}
