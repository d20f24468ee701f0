// The zoom view against the fan display it magnifies, both drawn: a feature's size read back from the pixels of each.
#include "gui/testing/ImageProbe.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "talvex-visualisation/tests/gl/GLTestSupport.h"

#include <gtest/gtest.h>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Testing;
using CorvaneNerith::GUI::Testing::boundsOf;
namespace Options = FanDisplayOptions;

namespace {

const QColor OutlineGreen(0, 128, 0);

// Range lines 12 and 13 of 50 bright, the rest black: a band across the fan from 0.24 to 0.28 of the range, around
// the quarter of the range at which the zoom view looks by default.
TalvexImage makeBandImage()
{
    return makeImage(
        64, 50, [](int, int line) -> std::uint8_t { return line == 12 || line == 13 ? 255 : 0; }, 90.0);
}

// How many pixels of the column are bright: the band's width where it crosses the column.
int brightPixelsInColumn(const QImage& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        count += image.pixelColor(x, y).red() > 128 ? 1 : 0;
    }
    return count;
}

QImage grab(FanDisplay& display)
{
    return display.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

QImage grab(ZoomDisplay& zoom)
{
    return zoom.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A metre in the zoom view is as many times the pixels of a metre on the fan display as the level says, whatever the
// two widgets' sizes, and the green outline on the fan display is the zoom view's own size divided by the level.
TEST(ZoomViewGL, MagnifiesTheFanDisplaysPixelsByTheLevelAndOutlinesWhatItShows)
{
    struct Case
    {
        QSize fan;
        QSize zoom;
        int zoomIns;
        float level;
    };
    const std::vector<Case> cases = {
        {{800, 600}, {350, 350}, 0, 4.0f},
        {{400, 300}, {200, 200}, 0, 4.0f},
        {{800, 600}, {350, 350}, 9, 10.0f},
        {{640, 600}, {300, 200}, 2, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fan.width() << "x" << c.fan.height() << " zoom " << c.zoom.width() << "x"
                                        << c.zoom.height() << " level " << c.level);
        FanDisplay display;
        for (const auto feature : {Options::RangeLabels, Options::RangeArcs, Options::SectorLines}) {
            display.setOverlayFeature(feature, false);
        }
        display.setPalette(Options::Grey);
        ZoomDisplay& zoom = *display.getZoomDisplay();
        ASSERT_TRUE(showAndWait(display, c.fan.width(), c.fan.height()));
        ASSERT_TRUE(showAndWait(zoom, c.zoom.width(), c.zoom.height()));
        display.newImageReceived(makeBandImage());
        grab(display);
        for (int i = 0; i < c.zoomIns; ++i) {
            zoom.zoomIn();
        }
        const QImage fanPicture = grab(display);
        const QImage zoomPicture = grab(zoom);

        // The fan stands upright and centred: its centre line is the middle column of both views.
        const int onFan = brightPixelsInColumn(fanPicture, c.fan.width() / 2);
        const int onZoom = brightPixelsInColumn(zoomPicture, c.zoom.width() / 2);
        ASSERT_GT(onFan, 5);
        EXPECT_NEAR(onZoom, c.level * onFan, 1.5 * c.level + 1.0) << onFan << " pixels on the fan display";

        const QRect outline = boundsOf(fanPicture, [](const QColor& colour) { return near(colour, OutlineGreen, 10); });
        ASSERT_FALSE(outline.isEmpty());
        EXPECT_NEAR(outline.width(), c.zoom.width() / c.level, 2.0);
        EXPECT_NEAR(outline.height(), c.zoom.height() / c.level, 2.0);
        zoom.hide();
    }
}
