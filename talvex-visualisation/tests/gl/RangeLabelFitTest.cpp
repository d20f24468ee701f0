// The range labels drawn by the fan display, at the sizes the main window gives it and at every rotation: each shows
// whole inside the view.
#include "core/Units/Metres.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/Geometry/FanGeometry.h"
#include "talvex-visualisation/Geometry/RangeLabels.h"
#include "talvex-visualisation/tests/gl/GLTestSupport.h"

#include <QFontMetricsF>
#include <QTransform>
#include <gtest/gtest.h>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Testing;
namespace Options = FanDisplayOptions;

namespace {

bool isLabelInk(const QColor& colour)
{
    return colour.red() > 150 && colour.green() < 100 && colour.blue() < 100;
}

// Label ink in the outermost ring of pixels: a label that runs off the view is cut there.
int inkOnTheEdge(const QImage& image)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        count += isLabelInk(image.pixelColor(x, 0)) ? 1 : 0;
        count += isLabelInk(image.pixelColor(x, image.height() - 1)) ? 1 : 0;
    }
    for (int y = 1; y + 1 < image.height(); ++y) {
        count += isLabelInk(image.pixelColor(0, y)) ? 1 : 0;
        count += isLabelInk(image.pixelColor(image.width() - 1, y)) ? 1 : 0;
    }
    return count;
}

// The label's line box on the widget (pixels, y down): its text's width in the label font, centred up and down on
// the anchor, starting (alignment 16) or ending (18) there, turned counter-clockwise with the label and the view.
QRectF labelBoxOnWidget(const RangeLabelParams& label, FanDisplay& display, float rotation)
{
    const QFontMetricsF metrics(QFont("Verdana", 14));
    const double width = metrics.horizontalAdvance(QString::fromStdString(label.text));
    const double height = metrics.height();
    const QPointF view = display.getCurrentProjection().map(QPointF(label.x, label.y));
    const QPointF anchor((view.x() + 1.0) / 2.0 * display.width(), (1.0 - view.y()) / 2.0 * display.height());
    const bool endsAtAnchor = (label.alignment & 2) != 0;
    const QRectF box(endsAtAnchor ? -width : 0.0, -height / 2.0, width, height);
    return QTransform().translate(anchor.x(), anchor.y()).rotate(-(label.rotation + rotation)).mapRect(box);
}

} // namespace

// The fan display's sizes in windows of 1920 × 1080 and 1280 × 720 beside the sidebar, and the same windows at twice
// the scale (half as many interface pixels); the ranges give the shortest and the longest texts.
TEST(RangeLabelsGL, EveryLabelShowsWholeAtEveryRotationAndSize)
{
    const DataProcessing::Units::Distance::Metres metres;
    const std::vector<QSize> sizes = {{1850, 1080}, {1210, 720}, {925, 540}, {605, 360}};
    const int beams = 64;
    for (const QSize& size : sizes) {
        FanDisplay display;
        display.setDistanceUnit(&metres);
        display.setTextColour(QColor(255, 0, 0));
        display.setOverlayFeature(Options::RangeArcs, false);
        display.setOverlayFeature(Options::SectorLines, false);
        ASSERT_TRUE(showAndWait(display, size.width(), size.height()));
        for (const double range : {14.0, 120.0}) {
            const TalvexImage image = makeImage(
                beams, 20, [](int, int) { return 0; }, 130.0, range);
            display.newImageReceived(image);
            const Geometry::FanShape shape = Geometry::getFanShape(image.getBearings());
            for (int rotation = 0; rotation < 360; rotation += 15) {
                SCOPED_TRACE(testing::Message()
                    << size.width() << "x" << size.height() << ", " << range << " m at " << rotation << " degrees");
                display.setRotation(rotation);
                const QImage picture = display.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
                const auto labels = Geometry::makeRangeLabels(shape, range, &metres, static_cast<float>(rotation));
                ASSERT_EQ(labels.size(), 10u);
                for (const RangeLabelParams& label : labels) {
                    const QRectF box = labelBoxOnWidget(label, display, static_cast<float>(rotation));
                    EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(box))
                        << "\"" << label.text << "\" at " << box.left() << ", " << box.top() << " to " << box.right()
                        << ", " << box.bottom();
                }
                EXPECT_EQ(inkOnTheEdge(picture), 0);
            }
        }
    }
}
