// The zoom view against the fan display it magnifies, both drawn: a feature's size and every display setting read back
// from the pixels of each.
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/ImageProbe.h"
#include "gui/testing/LastPainted.h"
#include "gui/testing/PointerEvents.h"
#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/Geometry/ViewTransform.h"
#include "talvex-visualisation/Geometry/ZoomMaths.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "talvex-visualisation/tests/gl/GLTestSupport.h"

#include <QEvent>
#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Testing;
using CorvaneNerith::GUI::Testing::boundsOf;
using CorvaneNerith::GUI::Testing::lastPainted;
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

// A sawtooth across the beams, 0 to 255 over every 16 beams, the same on every range line: each palette and knee
// shows in it, the mirror turns its teeth round, the de-speckle softens their edges and the clamp flattens their ends.
TalvexImage makeToothImage()
{
    return makeImage(
        64, 50, [](int beam, int) { return static_cast<std::uint8_t>(beam % 16 * 17); }, 90.0);
}

int countDifferentPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            count += near(a.pixelColor(x, y), b.pixelColor(x, y), 8) ? 0 : 1;
        }
    }
    return count;
}

// The zoom view's pixels, on a grid over its middle (where the fan display draws no outline), that differ from the
// fan display's picture at the same fan point. The zoom view is taken at the fan display's rotation, as it must
// always be. A zoom pixel's centre lies within half a fan display pixel of the nearest one, so its colour lies
// between those of the 3 × 3 fan display pixels around that one: a channel outside their range, widened by a small
// tolerance, is a mismatch.
std::vector<std::string> findMismatches(
    FanDisplay& display, const QImage& fanPicture, ZoomDisplay& zoom, const QImage& zoomPicture)
{
    constexpr int Tolerance = 6;
    const QMatrix4x4 zoomProjection
        = Geometry::makeProjection(display.getCurrentRotation(), zoom.getCurrentScale(), zoom.getCurrentTranslation());
    const QMatrix4x4 zoomToFan = display.getCurrentProjection() * zoomProjection.inverted();
    const double ratio = zoom.devicePixelRatioF();
    std::vector<std::string> mismatches;
    for (int i = 1; i < 10; ++i) {
        for (int j = 1; j < 10; ++j) {
            const QPoint zoomPixel(zoomPicture.width() * (15 + 7 * i) / 100, zoomPicture.height() * (15 + 7 * j) / 100);
            const QPointF view
                = Geometry::pixelsToView((QPointF(zoomPixel) + QPointF(0.5, 0.5)) / ratio, zoom.width(), zoom.height());
            const QPointF onFan = zoomToFan.map(view);
            const QPoint fanPixel(qRound((onFan.x() + 1.0) / 2.0 * fanPicture.width() - 0.5),
                qRound((1.0 - onFan.y()) / 2.0 * fanPicture.height() - 0.5));
            std::array<int, 3> low {255, 255, 255};
            std::array<int, 3> high {0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QColor c = fanPicture.pixelColor(fanPixel + QPoint(dx, dy));
                    const std::array<int, 3> channels {c.red(), c.green(), c.blue()};
                    for (std::size_t k = 0; k < 3; ++k) {
                        low[k] = std::min(low[k], channels[k]);
                        high[k] = std::max(high[k], channels[k]);
                    }
                }
            }
            const QColor z = zoomPicture.pixelColor(zoomPixel);
            const std::array<int, 3> channels {z.red(), z.green(), z.blue()};
            bool inRange = true;
            for (std::size_t k = 0; k < 3; ++k) {
                inRange = inRange && channels[k] >= low[k] - Tolerance && channels[k] <= high[k] + Tolerance;
            }
            if (!inRange) {
                mismatches.push_back("zoom (" + std::to_string(zoomPixel.x()) + ", " + std::to_string(zoomPixel.y())
                    + ") " + z.name().toStdString() + " against fan display (" + std::to_string(fanPixel.x()) + ", "
                    + std::to_string(fanPixel.y()) + ") " + fanPicture.pixelColor(fanPixel).name().toStdString());
            }
        }
    }
    return mismatches;
}

QImage grab(FanDisplay& display)
{
    return display.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

QImage grab(ZoomDisplay& zoom)
{
    return zoom.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

// Numbers the window's repaint passes (each one composes the whole window) and notes in which pass the fan display and
// its zoom view last painted.
class PaintPasses : public QObject
{
public:
    PaintPasses(QWidget& window, QWidget& fan, QWidget& zoom)
        : window(&window)
        , fan(&fan)
        , zoom(&zoom)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintPasses() override { QCoreApplication::instance()->removeEventFilter(this); }

    int pass = 0;
    int fanPass = -1;
    int zoomPass = -1;

    void forget() { fanPass = zoomPass = -1; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && watched == window) {
            ++pass;
        } else if (event->type() == QEvent::Paint && watched == fan) {
            fanPass = pass;
        } else if (event->type() == QEvent::Paint && watched == zoom) {
            zoomPass = pass;
        }
        return false;
    }

private:
    QWidget* window;
    QWidget* fan;
    QWidget* zoom;
};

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

// Whatever changes the fan's picture repaints the zoom view over it in the same pass as the fan display: a pass of its
// own would compose the whole window once more for every ping.
TEST(ZoomViewGL, IsRepaintedInTheSamePassAsTheFanDisplayItLiesOn)
{
    FanDisplay display;
    ZoomDisplay& zoom = *display.getZoomDisplay();
    zoom.setParent(&display);
    zoom.setGeometry(420, 260, 160, 120);
    zoom.show();
    ASSERT_TRUE(showAndWait(display, 600, 400));
    PaintPasses passes(display, display, zoom);
    display.update();
    zoom.update();

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"new image", [&] { display.newImageReceived(makeBandImage()); }},
        {"another image", [&] { display.newImageReceived(makeUniformImage(64, 50, 200)); }},
        {"palette", [&] { display.setPalette(Options::Fire); }},
        {"mirror", [&] { display.horizontalFlip(); }},
        {"de-speckle", [&] { display.setDespeckleLevel(5); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(
            CorvaneNerith::GUI::Testing::waitUntil([&] { return passes.fanPass >= 0 && passes.zoomPass >= 0; }));
        QCoreApplication::processEvents();
        passes.forget();
        change();
        ASSERT_TRUE(
            CorvaneNerith::GUI::Testing::waitUntil([&] { return passes.fanPass >= 0 && passes.zoomPass >= 0; }));
        EXPECT_EQ(passes.zoomPass, passes.fanPass);
    }

    // A turn of the display turns the zoom view's picture as well.
    passes.forget();
    display.setRotation(90);
    EXPECT_TRUE(CorvaneNerith::GUI::Testing::waitUntil([&] { return passes.zoomPass >= 0; }));
}

// The zoom view shows the outlined area at once when the level, the outline's place or the reset changes it while no
// image comes (playback paused, a sonar that stopped answering): it is drawn in the same pass as the fan display with
// its outline, not left as it was until the next image.
TEST(ZoomViewGL, ShowsTheOutlinedAreaAtOnceWithoutANewImage)
{
    FanDisplay display;
    for (const auto feature : {Options::RangeLabels, Options::RangeArcs, Options::SectorLines}) {
        display.setOverlayFeature(feature, false);
    }
    ZoomDisplay& zoom = *display.getZoomDisplay();
    zoom.setParent(&display);
    zoom.setGeometry(470, 350, 320, 240);
    zoom.show();
    ASSERT_TRUE(showAndWait(display, 800, 600));
    display.newImageReceived(makeBandImage());
    PaintPasses passes(display, display, zoom);
    const auto bothPainted = [&] { return passes.fanPass >= 0 && passes.zoomPass >= 0; };
    ASSERT_TRUE(CorvaneNerith::GUI::Testing::waitUntil(bothPainted));

    // Pressed on the outline's top edge, halfway along, and dragged 20 pixels to the right, as the operator does.
    const auto dragOutline = [&] {
        const std::array<float, 8> corners = Geometry::getZoomOutline(zoom.getCurrentProjection());
        const QPointF view
            = display.getCurrentProjection().map(QPointF((corners[0] + corners[2]) / 2, (corners[1] + corners[3]) / 2));
        const QPoint onEdge(
            qRound((view.x() + 1) / 2 * display.width()), qRound((1 - view.y()) / 2 * display.height()));
        using CorvaneNerith::GUI::Testing::sendPointerAt;
        sendPointerAt(display, QEvent::MouseButtonPress, onEdge);
        sendPointerAt(display, QEvent::MouseMove, onEdge + QPoint(20, 0), Qt::NoButton);
        sendPointerAt(display, QEvent::MouseButtonRelease, onEdge + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"zoomed in", [&] { zoom.zoomIn(); }},
        {"zoomed in again", [&] { zoom.zoomIn(); }},
        {"zoomed out", [&] { zoom.zoomOut(); }},
        {"outline dragged", dragOutline},
        {"panned", [&] { zoom.pan(-0.05f, 0.02f, false); }},
        {"reset", [&] { zoom.reset(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        QCoreApplication::processEvents();
        const QMatrix4x4 before = zoom.getCurrentProjection();
        passes.forget();
        change();
        ASSERT_NE(zoom.getCurrentProjection(), before) << "the change shows no other area";
        ASSERT_TRUE(CorvaneNerith::GUI::Testing::waitUntil(bothPainted))
            << "fan display painted: " << (passes.fanPass >= 0) << ", zoom view painted: " << (passes.zoomPass >= 0);
        EXPECT_EQ(passes.zoomPass, passes.fanPass);
    }
}

// The zoom view draws the fan display's picture, magnified: every display setting the operator changes on the fan
// display shows in the zoom view in the same repaint, without a new image, whether the zoom view lies on the fan
// display (as the application places it) or in a window of its own. The clamp alone acts on the images that follow.
// Each case has displays of their own, whose zoom view is read back only once, after the change: on Mesa a read in the
// zoom view's context brings what it draws up to date, and so would hide a stale setting from the cases after it.
TEST(ZoomViewGL, ShowsEveryDisplaySettingOfTheFanDisplayAtOnce)
{
    using Change = std::function<void(FanDisplay&)>;
    const auto images = [](FanDisplay& display, int count) {
        for (int i = 0; i < count; ++i) {
            display.newImageReceived(makeToothImage());
        }
    };
    const auto palette
        = [](Options::Palette chosen) { return [chosen](FanDisplay& display) { display.setPalette(chosen); }; };
    const Change nothing = [](FanDisplay&) {};
    struct Case
    {
        const char* name;
        Change before;
        Change change;
    };
    const std::vector<Case> cases = {
        {"palette", nothing, palette(Options::Grey)},
        {"another palette", palette(Options::Grey), palette(Options::Amber)},
        {"palette image to ramp", palette(Options::Blue), palette(Options::Fire)},
        {"ramp to palette image", palette(Options::Aqua), palette(Options::RedYellow)},
        {"fire modifier", palette(Options::Fire), [](FanDisplay& display) { display.setPaletteModifier(30); }},
        {"aqua modifier", palette(Options::Aqua), [](FanDisplay& display) { display.setPaletteModifier(220); }},
        {"de-speckle", nothing, [](FanDisplay& display) { display.setDespeckleLevel(15); }},
        {"de-speckle off", [](FanDisplay& display) { display.setDespeckleLevel(9); },
            [](FanDisplay& display) { display.setDespeckleLevel(0); }},
        {"clamp, then images", nothing,
            [&](FanDisplay& display) {
                display.setClampLevel(0.075f);
                images(display, 15);
            }},
        {"mirror", nothing, [](FanDisplay& display) { display.horizontalFlip(); }},
        {"rotation", nothing, [](FanDisplay& display) { display.setRotation(90); }},
        {"vertical flip", nothing, [](FanDisplay& display) { display.verticalFlip(); }},
    };
    for (const bool onTheFanDisplay : {true, false}) {
        SCOPED_TRACE(onTheFanDisplay ? "zoom view on the fan display" : "zoom view in a window of its own");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FanDisplay display;
            for (const auto feature : {Options::RangeLabels, Options::RangeArcs, Options::SectorLines}) {
                display.setOverlayFeature(feature, false);
            }
            c.before(display);
            ZoomDisplay& zoom = *display.getZoomDisplay();
            if (onTheFanDisplay) {
                zoom.setParent(&display);
                zoom.setGeometry(470, 350, 320, 240);
                zoom.show();
                ASSERT_TRUE(showAndWait(display, 800, 600));
            } else {
                ASSERT_TRUE(showAndWait(display, 800, 600));
                ASSERT_TRUE(showAndWait(zoom, 320, 240));
            }
            PaintPasses passes(display, display, zoom);
            const auto bothPainted = [&] { return passes.fanPass >= 0 && passes.zoomPass >= 0; };
            images(display, 2);
            ASSERT_TRUE(CorvaneNerith::GUI::Testing::waitUntil(bothPainted));
            QCoreApplication::processEvents();
            const QImage fanBefore = lastPainted(display);

            passes.forget();
            c.change(display);
            ASSERT_TRUE(CorvaneNerith::GUI::Testing::waitUntil(bothPainted))
                << "fan display painted: " << (passes.fanPass >= 0)
                << ", zoom view painted: " << (passes.zoomPass >= 0);
            // A repaint that the fan display's paint asked of a zoom view in another window.
            QCoreApplication::processEvents();
            const QImage fanPicture = lastPainted(display);
            ASSERT_GT(countDifferentPixels(fanBefore, fanPicture), 1000) << "the setting does not change the picture";
            const std::vector<std::string> mismatches = findMismatches(display, fanPicture, zoom, lastPainted(zoom));
            EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of 81 points, first: " << mismatches.front();
        }
    }
}
