/*
 * Draws the fan display and its zoom view into real framebuffers and checks the resulting pixels,
 * signals and measuring state. The fixture shows a fresh 400 by 300 display; a test then hands it
 * a synthetic image, changes settings and grabs the framebuffer, which paints with the state of
 * that moment. Expected places go from bearing and range through the display's own projection to
 * widget pixels, so the fan has to be painted, and thereby fitted, before they are computed. Mouse
 * tests send pointer events to the same pixels. Others destroy display and zoom view in either
 * order to check who owns what.
 */
#include "talvex-visualisation/FanDisplay.h"

#include "core/Units/Metres.h"
#include "core/Units/SquareMetres.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/ImageProbe.h"
#include "gui/testing/PointerEvents.h"
#include "gui/testing/SoftwareRenderer.h"
#include "talvex-visualisation/Geometry/ZoomMaths.h"
#include "talvex-visualisation/Measuring/MeasuringToolBase.h"
#include "talvex-visualisation/Palettes/PaletteImage.h"
#include "talvex-visualisation/ZoomDisplay.h"
#include "talvex-visualisation/ZoomableFanDisplay.h"
#include "talvex-visualisation/tests/gl/GLTestSupport.h"

#include <QPointer>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Talvex;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Testing;
using CorvaneNerith::GUI::Testing::boundsOf;
using CorvaneNerith::GUI::Testing::sendPointerAt;
using CorvaneNerith::GUI::Testing::waitUntil;
namespace Options = FanDisplayOptions;

namespace {

// The pixel helpers below use these constants and not the widget's real size, so a test that
// resizes the display has to restore it before using them.
constexpr int Width = 400;
constexpr int Height = 300;
const QColor Background(76, 76, 76);
const QColor OverlayGrey(128, 128, 128);
const QColor OutlineGreen(0, 128, 0);

// The area is clipped to the image first. The bounds of a QRect are inclusive, hence the <= in
// both loops, and an area wholly outside gives an empty rectangle and a count of 0.
int countPixels(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& matches)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            count += matches(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// A null area, the default, stands for the whole image.
int countColour(const QImage& image, const QColor& colour, int tolerance = 0, QRect area = QRect())
{
    return countPixels(
        image, area.isNull() ? image.rect() : area, [&](const QColor& c) { return near(c, colour, tolerance); });
}

// Leaves room for smoothed edges while rejecting greys and the outline's green. It finds the
// measuring lines, and the labels where a test has made the text red.
bool isRed(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

// Each test starts with a display that is visible, has both units and has been painted once, but
// holds no image yet.
class FanDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        display = std::make_unique<FanDisplay>();
        display->setDistanceUnit(&metres);
        display->setAreaUnit(&squareMetres);
        // A failed assertion here makes GoogleTest skip the test body, so no test runs against a
        // display without a window.
        ASSERT_TRUE(showAndWait(*display, Width, Height));
        render();
    }

    // Grabbing repaints first, so no wait for a paint event is needed. The conversion drops alpha,
    // which QColor's == would otherwise compare as well.
    QImage render() { return display->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    QImage show(const TalvexImage& image)
    {
        // Receiving an image only stores it for the next paint, so the render that follows is what
        // puts it on the screen.
        display->newImageReceived(image);
        return render();
    }

    // Arcs, sector lines and labels would otherwise cover some of the pixels a test samples or
    // counts.
    void overlaysOff()
    {
        for (const auto feature : {Options::RangeLabels, Options::RangeArcs, Options::SectorLines}) {
            display->setOverlayFeature(feature, false);
        }
    }

    // The widget pixel of a fan-space point, and of a point at a bearing (degrees) and a fraction of the range.
    QPoint pixelOf(const QPointF& fan) const
    {
        // View coordinates run from -1 to 1 with y upwards, widget pixels from the top left with y
        // downwards. The view's origin thus becomes pixel 200, 150.
        const QPointF view = display->getCurrentProjection().map(fan);
        return {static_cast<int>(std::floor((view.x() + 1.0) / 2.0 * Width)),
            static_cast<int>(std::floor((1.0 - view.y()) / 2.0 * Height))};
    }
    QPoint pixelAt(double bearing, double radius) const
    {
        // Bearings run clockwise from the centre line, which is fan space's y axis, while cos and
        // sin count anticlockwise from x. Bearing 30 at 0.5 becomes 60 degrees and the point 0.25,
        // 0.433.
        const double a = (90.0 - bearing) * M_PI / 180.0;
        return pixelOf({radius * std::cos(a), radius * std::sin(a)});
    }

    // The zoom view given a parent of its own and shown in it, as the application's zoom overlay does.
    std::unique_ptr<QWidget> showZoomInAHolder()
    {
        ZoomDisplay* zoom = display->getZoomDisplay();
        auto holder = std::make_unique<QWidget>();
        // From here the holder owns the zoom view. Qt hides a widget when its parent changes, so
        // it has to be shown again.
        zoom->setParent(holder.get());
        zoom->resize(200, 200);
        zoom->show();
        // A child becomes visible only together with its parent, so the holder is shown and the
        // zoom view waited for. On failure the holder is destroyed on return and takes the zoom
        // view with it.
        if (!showAndWait(*holder, 200, 200) || !waitUntil([zoom] { return zoom->isVisible(); })) {
            return nullptr;
        }
        return holder;
    }

    // Multiplying before dividing makes the last move land exactly on the end point. Moves name no
    // button as their cause, and the release reports none still held.
    void drag(const QPoint& from, const QPoint& to, int steps = 4)
    {
        sendPointerAt(*display, QEvent::MouseButtonPress, from);
        for (int i = 1; i <= steps; ++i) {
            sendPointerAt(*display, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton);
        }
        sendPointerAt(*display, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // The display gets pointers to these units, so they are declared before it and are therefore
    // destroyed after it.
    const DataProcessing::Units::Distance::Metres metres;
    const DataProcessing::Units::Area::SquareMetres squareMetres;
    std::unique_ptr<FanDisplay> display;
};

} // namespace

TEST_F(FanDisplayTest, FanWhereTheImageIsAndTheBackgroundElsewhere)
{
    overlaysOff();
    display->setPalette(Options::Grey);
    const QImage picture = show(makeUniformImage(64, 50, 200));
    const Palettes::Rgb grey = Palettes::getPaletteColour(0, 200);
    for (const double bearing : {-40.0, 0.0, 30.0}) {
        EXPECT_TRUE(near(picture.pixelColor(pixelAt(bearing, 0.5)), QColor(grey.red, grey.green, grey.blue), 4))
            << bearing;
    }
    // The points are two widget corners, a bearing beyond the fan's side and a radius just past
    // its range. Nothing is drawn there, so the background is compared without tolerance.
    for (const QPoint& outside :
        {QPoint(2, 2), QPoint(Width - 3, Height - 3), pixelAt(70.0, 0.5), pixelAt(0.0, 1.04)}) {
        EXPECT_EQ(picture.pixelColor(outside), Background) << outside.x() << ", " << outside.y();
    }
}

TEST_F(FanDisplayTest, TheFanIsFittedIntoTheViewAtEveryRotation)
{
    overlaysOff();
    show(makeUniformImage(64, 50, 255));
    for (const int rotation : {0, 90, 190, 270}) {
        display->setRotation(rotation);
        const QImage picture = render();
        // The image's full value differs from the background, so whatever is not background is the
        // fan.
        const QRect fan = boundsOf(picture, [](const QColor& c) { return c != Background; });
        ASSERT_FALSE(fan.isEmpty()) << rotation;
        // 5 % of the view stays free on each side of the fan's larger relative extent; the fan is centred.
        const bool fillsAcross = fan.width() >= 0.88 * Width;
        // A 5 % margin on both sides leaves 90 %, or 360 by 270 pixels; 0.88 allows a few pixels
        // less. Which side limits the fit depends on the rotation, so one of the two is enough.
        const bool fillsUp = fan.height() >= 0.88 * Height;
        EXPECT_TRUE(fillsAcross || fillsUp) << rotation;
        EXPECT_NEAR(fan.center().x(), Width / 2, 3) << rotation;
        EXPECT_NEAR(fan.center().y(), Height / 2, 3) << rotation;
    }
}

TEST_F(FanDisplayTest, OverlaysShowAndHideOneByOne)
{
    display->setPalette(Options::Grey);
    // Red text keeps the labels apart from arcs and lines, which share one grey.
    display->setTextColour(QColor(255, 0, 0));
    show(makeUniformImage(64, 50, 0));
    struct Case
    {
        const char* name;
        bool labels;
        bool arcs;
        bool lines;
    };
    for (const Case& c :
        {Case {"all", true, true, true}, Case {"none", false, false, false}, Case {"labels", true, false, false},
            Case {"arcs", false, true, false}, Case {"lines", false, false, true}}) {
        SCOPED_TRACE(c.name);
        display->setOverlayFeature(Options::RangeLabels, c.labels);
        display->setOverlayFeature(Options::RangeArcs, c.arcs);
        display->setOverlayFeature(Options::SectorLines, c.lines);
        const QImage picture = render();
        const int labelPixels = countPixels(picture, picture.rect(), isRed);
        EXPECT_EQ(labelPixels > 50, c.labels) << labelPixels;
        // The centre line is a sector line; a point on the middle arc off the sector lines is an arc.
        const QRect onCentreLine(pixelAt(0.0, 0.5) - QPoint(2, 2), QSize(5, 5));
        // Windows of 5 by 5 pixels allow for a line that falls a pixel or two beside the computed
        // place. Bearing 10 keeps clear of the sector lines, so grey found here can only be the
        // arc.
        const QRect onArc(pixelAt(10.0, 0.6) - QPoint(2, 2), QSize(5, 5));
        EXPECT_EQ(countColour(picture, OverlayGrey, 2, onCentreLine) > 0, c.lines) << "centre line";
        EXPECT_EQ(countColour(picture, OverlayGrey, 2, onArc) > 0, c.arcs) << "arc";
    }
    // The last case left the arcs off and the lines on, so the toggle must turn the arcs on.
    display->toggleOverlayFeature(Options::RangeArcs);
    EXPECT_TRUE(display->overlayFeatureIsEnabled(Options::RangeArcs));
    // A value that names no feature must leave the three real ones as they were.
    display->setOverlayFeature(static_cast<Options::OverlayFeature>(7), false); // only repaints
    EXPECT_TRUE(display->overlayFeatureIsEnabled(Options::RangeArcs));
    EXPECT_TRUE(display->overlayFeatureIsEnabled(Options::SectorLines));
}

TEST_F(FanDisplayTest, LabelsWaitForTheDistanceUnit)
{
    // A second display without units is needed, since the fixture has already given them to its
    // own.
    FanDisplay bare;
    bare.setTextColour(QColor(255, 0, 0));
    ASSERT_TRUE(showAndWait(bare, Width, Height));
    bare.newImageReceived(makeUniformImage(64, 50, 0));
    const QImage picture = bare.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(countPixels(picture, picture.rect(), isRed), 0);
    EXPECT_GT(countColour(picture, OverlayGrey, 2), 100) << "arcs and lines need no unit";
}

TEST_F(FanDisplayTest, BrandingStampsBothLogosIntoTheTopCorners)
{
    overlaysOff();
    show(makeUniformImage(64, 50, 0));
    const QColor magenta(255, 0, 255);
    const QColor cyan(0, 255, 255);
    const QColor yellow(255, 255, 0);
    // Colours that occur nowhere else in the picture let each logo be found by colour alone.
    display->setBrandingColours(magenta, cyan, yellow);
    // The strips are 50 pixels high and split the width in half, so a logo that is too tall or on
    // the wrong side shows up in another region's count.
    const QRect topLeft(0, 0, Width / 2, Height / 6);
    const QRect topRight(Width / 2, 0, Width / 2, Height / 6);
    const QRect below(0, Height / 6, Width, Height - Height / 6);

    EXPECT_EQ(countColour(render(), yellow, 40), 0) << "no logos unless asked for";
    display->setBranding(true);
    const QImage picture = render();
    EXPECT_GT(countColour(picture, magenta, 40, topLeft), 10);
    EXPECT_GT(countColour(picture, cyan, 40, topLeft), 10);
    EXPECT_GT(countColour(picture, yellow, 40, topRight), 10);
    EXPECT_EQ(countColour(picture, yellow, 40, topLeft), 0);
    EXPECT_EQ(countColour(picture, magenta, 40, topRight), 0);
    for (const QColor& colour : {magenta, cyan, yellow}) {
        EXPECT_EQ(countColour(picture, colour, 40, below), 0);
    }
    // The maker logo starts 2.5 % of the width in; the product logo ends as far from the right.
    const QRect yellowBounds = boundsOf(picture, [&](const QColor& c) { return near(c, yellow, 40); });
    // For a width of 400 the right edge may reach 390 and for a height of 300 the top is at 7; one
    // pixel of rounding is allowed on each.
    EXPECT_LE(yellowBounds.right(), static_cast<int>(Width * 0.975) + 1);
    EXPECT_GE(yellowBounds.top(), static_cast<int>(Height * 0.025) - 1);
}

TEST_F(FanDisplayTest, ZoomViewMagnifiesTheFanAndIsOutlinedWhileVisible)
{
    overlaysOff();
    display->setPalette(Options::Grey);
    display->setClearColour(QColor(100, 100, 100));
    show(makeUniformImage(64, 50, 255));
    ZoomDisplay* zoom = display->getZoomDisplay();
    ASSERT_NE(zoom, nullptr);
    // The zoom view exists from the start, but its outline is drawn only while it is visible.
    EXPECT_EQ(countColour(render(), OutlineGreen, 10), 0);

    ASSERT_TRUE(showAndWait(*zoom, 200, 200));
    // The outline of such a square is about 200 pixels long, so asking for more than 150 leaves
    // room for blended edges.
    const QImage outlined = render();
    // A 200-pixel view at 4× outlines a 50-pixel square.
    EXPECT_GT(countColour(outlined, OutlineGreen, 10), 150);
    // The zoom view looks up the centre line a quarter of the range out, at 4× the fan display's pixels: a square of
    // a fifth of the range, all inside the fan.
    const QImage magnified = zoom->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // Two points close to opposite corners, besides the middle, show that the fan fills the whole
    // zoom view.
    for (const QPoint& point : {QPoint(100, 100), QPoint(2, 2), QPoint(197, 197)}) {
        EXPECT_TRUE(near(magnified.pixelColor(point), QColor(254, 254, 254), 3)) << point.x() << ", " << point.y();
    }

    zoom->hide();
    EXPECT_EQ(countColour(render(), OutlineGreen, 10), 0);
}

// The settings go in as one record, the picture shows that they take effect, and the record read
// back must agree, except for the scale, which belongs to the fit.
TEST_F(FanDisplayTest, SettingsRecordRoundTripsAndSelectsTheRampBentAtItsModifier)
{
    overlaysOff();
    Options::DisplaySettings settings;
    settings.palette = Options::Fire;
    settings.paletteModifier = 200;
    settings.horizontallyFlipped = true;
    settings.clearColour = QColor(10, 20, 30);
    settings.textColour = QColor(200, 100, 0);
    settings.rangeLabels = false;
    settings.rangeArcs = false;
    settings.sectorLines = false;
    // This scale and translation do not fit the fan, so the check at the end can tell whether the
    // paint replaced them.
    settings.scale = {1, 1, 1};
    settings.translation = {0, 0, 0};
    settings.rotation = 45.0f;
    display->configureFromSettings(settings);
    // The sampled point is on the centre line, so the mirroring does not move it, and the
    // projection used to find it already includes the 45 degrees.
    const QImage picture = show(makeUniformImage(64, 50, 100));
    // Knee 200: 100 × 255 / 200 red.
    EXPECT_TRUE(near(picture.pixelColor(pixelAt(0.0, 0.5)), QColor(127, 0, 0), 3));
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(10, 20, 30));

    const Options::DisplaySettings back = display->getCurrentDisplaySettings();
    EXPECT_EQ(back.palette, Options::Fire);
    EXPECT_EQ(back.paletteModifier, 200);
    EXPECT_TRUE(back.horizontallyFlipped);
    EXPECT_EQ(back.clearColour, settings.clearColour);
    EXPECT_EQ(back.textColour, settings.textColour);
    EXPECT_FALSE(back.rangeLabels || back.rangeArcs || back.sectorLines);
    EXPECT_FLOAT_EQ(back.rotation, 45.0f);
    EXPECT_NE(back.scale.x, 1.0f) << "the next paint fitted the fan again";
}

// A half turn takes x, y to -x, -y, and mirroring x then gives x, -y, which is upside down. The
// flip therefore needs no state of its own beyond rotation and mirroring.
TEST_F(FanDisplayTest, VerticalFlipTurnsHalfARoundAndMirrors)
{
    display->verticalFlip();
    const Options::DisplaySettings settings = display->getCurrentDisplaySettings();
    EXPECT_FLOAT_EQ(settings.rotation, 180.0f);
    EXPECT_TRUE(settings.horizontallyFlipped);
}

TEST_F(FanDisplayTest, ADragMeasuresAndAClickOutsideTheFanClearsIt)
{
    overlaysOff();
    display->setPalette(Options::Grey);
    show(makeUniformImage(64, 50, 0));
    const MeasuringToolBase& tool = display->getMeasuringTool();

    // The drag covers 0.8 of the range, and with a range of 10 m that is 8 m.
    drag(pixelAt(0.0, 0.1), pixelAt(0.0, 0.9));
    EXPECT_EQ(tool.getState(), MeasuringToolBase::Finished);
    EXPECT_NEAR(tool.getMeasurement(), 8.0f, 0.1f);
    EXPECT_GT(countPixels(render(), QRect(0, 0, Width, Height), isRed), 100) << "a red line and its label";

    // A longer range: the same line on the screen measures more.
    display->newImageReceived(makeImage(
        64, 50, [](int, int) { return 0; }, 90.0, 20.0));
    // The end points stay where they are on the screen while the range doubles, so 0.8 × 20 = 16
    // without another drag.
    EXPECT_NEAR(tool.getMeasurement(), 16.0f, 0.2f);

    // A click outside the fan removes the finished line, and with it every red pixel.
    QTest::mouseClick(display.get(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(tool.getState(), MeasuringToolBase::Idle);
    EXPECT_EQ(countPixels(render(), QRect(0, 0, Width, Height), isRed), 0);
}

TEST_F(FanDisplayTest, APlainClickInsideLeavesNothingAndAPressStartsANewMeasurement)
{
    overlaysOff();
    show(makeUniformImage(64, 50, 0));
    const MeasuringToolBase& tool = display->getMeasuringTool();
    // A press and release at one spot span no distance, so the tool must return to idle and not
    // finish with 0.
    QTest::mouseClick(display.get(), Qt::LeftButton, {}, pixelAt(0.0, 0.5));
    EXPECT_EQ(tool.getState(), MeasuringToolBase::Idle);

    drag(pixelAt(-20.0, 0.3), pixelAt(20.0, 0.6));
    ASSERT_EQ(tool.getState(), MeasuringToolBase::Finished);
    // A press inside the fan discards the finished measurement and begins again from 0 before the
    // mouse has moved. No release follows, so the tool stays in its measuring state.
    sendPointerAt(*display, QEvent::MouseButtonPress, pixelAt(0.0, 0.5));
    EXPECT_EQ(tool.getState(), MeasuringToolBase::Measuring);
    EXPECT_EQ(tool.getMeasurement(), 0.0f);
    EXPECT_EQ(display->cursor().shape(), Qt::CrossCursor);
}

TEST_F(FanDisplayTest, ResizingOrChangingTheToolRemovesAMeasurement)
{
    overlaysOff();
    show(makeUniformImage(64, 50, 0));
    drag(pixelAt(-20.0, 0.3), pixelAt(20.0, 0.6));
    ASSERT_EQ(display->getMeasuringTool().getState(), MeasuringToolBase::Finished);
    // A change of size alone clears the measurement, without waiting for a paint.
    display->resize(Width + 20, Height);
    EXPECT_EQ(display->getMeasuringTool().getState(), MeasuringToolBase::Idle);
    display->resize(Width, Height);
    // The size is back at the helpers' constants, and this paint fits the fan to it again before
    // pixelAt is used below.
    render();

    struct Case
    {
        Options::MeasurementMode mode;
        const char* label;
    };
    // The list ends with the straight line, so a finished line is there for the check after the
    // loop.
    for (const Case& c : {Case {Options::RectangleArea, "rectangle"}, Case {Options::CircleAreaFromCentre, "circle"},
             Case {Options::StraightLine, "line"}}) {
        display->setMeasurementMode(c.mode);
        EXPECT_EQ(display->getMeasurementMode(), c.mode);
        // From the second pass on, the measurement of the pass before was still present, so idle
        // here shows that changing the mode removed it.
        EXPECT_EQ(display->getMeasuringTool().getState(), MeasuringToolBase::Idle) << c.label;
        drag(pixelAt(0.0, 0.4), pixelAt(10.0, 0.6));
        EXPECT_GT(display->getMeasuringTool().getMeasurement(), 0.0f) << c.label;
        EXPECT_GT(countPixels(render(), QRect(0, 0, Width, Height), isRed), 50) << c.label;
    }
    // Another value is only stored: the line stays, with its measurement.
    const float kept = display->getMeasuringTool().getMeasurement();
    // No mode has this value, so the tool in use and its result must stay untouched.
    display->setMeasurementMode(static_cast<Options::MeasurementMode>(9));
    EXPECT_EQ(display->getMeasuringTool().getMeasurement(), kept);
}

TEST_F(FanDisplayTest, AreasNeedTheAreaUnitToBeShown)
{
    overlaysOff();
    show(makeUniformImage(64, 50, 0));
    // Takes back the unit given by the fixture. Measuring goes on without it, and only the drawing
    // depends on it.
    display->setAreaUnit(nullptr);
    display->setMeasurementMode(Options::RectangleArea);
    drag(pixelAt(0.0, 0.4), pixelAt(10.0, 0.6));
    EXPECT_GT(display->getMeasuringTool().getMeasurement(), 0.0f);
    EXPECT_EQ(countPixels(render(), QRect(0, 0, Width, Height), isRed), 0);
    // The area already measured appears as soon as the unit is set, without another drag.
    display->setAreaUnit(&squareMetres);
    EXPECT_GT(countPixels(render(), QRect(0, 0, Width, Height), isRed), 50);
}

TEST_F(FanDisplayTest, CursorOverTheFanIsReadOut)
{
    show(makeUniformImage(64, 50, 0)); // range 10 m
    display->setMouseTracking(true); // as the owner does while the position is shown
    QSignalSpy positions(display.get(), &FanDisplay::newMousePosition);
    // The signal reports positions in the fan only, so a move over the background must stay
    // silent.
    sendPointerAt(*display, QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(positions.count(), 0) << "outside the fan";
    // Half of 10 m at bearing 30 gives r = 5, x = 5 × sin 30 = 2.5 and y = 5 × cos 30, about 4.33.
    // The tolerances allow for rounding to a whole pixel.
    sendPointerAt(*display, QEvent::MouseMove, pixelAt(30.0, 0.5), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(positions.count(), 1);
    const QList<QVariant> read = positions.takeFirst();
    EXPECT_NEAR(read[2].toDouble(), 5.0, 0.1); // r
    EXPECT_NEAR(read[3].toDouble(), 30.0, 1.0); // theta, clockwise from the centre line
    EXPECT_NEAR(read[0].toDouble(), 2.5, 0.1); // x
    EXPECT_NEAR(read[1].toDouble(), 5.0 * std::cos(M_PI / 6), 0.1); // y
}

// The frame rate is the number of images drawn during the last second by the display's clock: told at once for the
// first image (0: none drawn yet), then once a second. Images that arrive between two paints are drawn, and counted,
// once; an image that cannot be shown is not counted; a second without images tells 0, not the last count.
TEST_F(FanDisplayTest, FrameRateCountsTheImagesDrawnDuringTheLastSecond)
{
    std::int64_t now = 1'000'000;
    // The clock reads the local variable by reference, so raising it moves the display's time
    // without real waiting.
    display->setFrameRateClock([&now] { return now; });
    QSignalSpy rates(display.get(), &FanDisplay::frameRateChanged);
    // -1 means that nothing has been told yet, which 0 could not express, as it is a real rate.
    const auto lastRate = [&rates] { return rates.isEmpty() ? -1 : rates.last().first().toInt(); };

    // Fifteen images in 0.9 s, each drawn.
    for (int i = 0; i < 15; ++i) {
        show(makeUniformImage(8, 8, static_cast<std::uint8_t>(i)));
        now += 60;
    }
    ASSERT_FALSE(rates.isEmpty());
    EXPECT_EQ(rates.first().first().toInt(), 0) << "the first image";
    // Three that arrive together are drawn once; one that does not hold together is not drawn at all.
    for (int i = 0; i < 3; ++i) {
        // No paint happens between these calls, so each image replaces the one before and the
        // render below draws only the last.
        display->newImageReceived(makeUniformImage(8, 8, 200));
    }
    render();
    show(TalvexImage());
    // Fifteen images and the last of the three make 16. Signals come in real time, so the value is
    // waited for even though the clock stands still.
    EXPECT_TRUE(waitUntil([&] { return lastRate() == 16; })) << lastRate();

    // Those of the first 0.6 s drop out of the last second.
    now += 600;
    EXPECT_TRUE(waitUntil([&] { return lastRate() == 7; })) << lastRate();

    // Nothing drawn for a second: 0, not the last count.
    now += 1000;
    EXPECT_TRUE(waitUntil([&] { return lastRate() == 0; })) << lastRate();

    show(makeUniformImage(8, 8, 1));
    EXPECT_TRUE(waitUntil([&] { return lastRate() == 1; })) << lastRate();
}

TEST_F(FanDisplayTest, PressOnTheOutlineDragsTheZoomAreaWithTheMouse)
{
    overlaysOff();
    show(makeUniformImage(64, 50, 0));
    ZoomDisplay* zoom = display->getZoomDisplay();
    ASSERT_TRUE(showAndWait(*zoom, 200, 200));
    render();
    // The corner is computed anew on each call, because the drag changes the zoom view's
    // projection.
    auto outlineCorner = [&] {
        const std::array<float, 8> corners = Geometry::getZoomOutline(zoom->getCurrentProjection());
        return display->getCurrentProjection().map(QPointF(corners[0], corners[1]));
    };
    // Unlike pixelOf, this keeps fractions, so that the movement can be compared to a hundredth of
    // a pixel.
    auto toPixels
        = [](const QPointF& view) { return QPointF((view.x() + 1) / 2 * Width, (1 - view.y()) / 2 * Height); };
    const QPointF before = toPixels(outlineCorner());
    // On the top edge, halfway along; a well-inside press would measure instead.
    const std::array<float, 8> corners = Geometry::getZoomOutline(zoom->getCurrentProjection());
    // The first two corners bound the top edge, so their mean is its middle. One pixel further
    // down is still within the band that can be grabbed.
    const QPoint onEdge = pixelOf(QPointF((corners[0] + corners[2]) / 2, (corners[1] + corners[3]) / 2)) + QPoint(0, 1);

    sendPointerAt(*display, QEvent::MouseButtonPress, onEdge);
    EXPECT_EQ(display->cursor().shape(), Qt::ClosedHandCursor);
    // Both moves are measured from the press, so the area must end 20 pixels to the right, not 30.
    sendPointerAt(*display, QEvent::MouseMove, onEdge + QPoint(10, 0), Qt::NoButton);
    sendPointerAt(*display, QEvent::MouseMove, onEdge + QPoint(20, 0), Qt::NoButton);
    sendPointerAt(*display, QEvent::MouseButtonRelease, onEdge + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(display->getMeasuringTool().getState(), MeasuringToolBase::Idle)
        << "a drag of the outline measures nothing";

    const QPointF after = toPixels(outlineCorner());
    EXPECT_NEAR(after.x() - before.x(), 20.0, 0.01);
    EXPECT_NEAR(after.y() - before.y(), 0.0, 0.01);
    // The window is centred 20 pixels right of the press, so the green line must have arrived
    // under the mouse.
    EXPECT_GT(countColour(render(), OutlineGreen, 10, QRect(onEdge + QPoint(18, -3), QSize(5, 7))), 0);

    // Well inside the outline, a press in the fan starts a measurement.
    const QPointF centre
        = display->getCurrentProjection().map(zoom->getCurrentProjection().inverted().map(QPointF(0, 0)));
    // The centre is about 25 pixels from each edge of the 50-pixel square, well clear of the band.
    sendPointerAt(*display, QEvent::MouseButtonPress, toPixels(centre).toPoint());
    EXPECT_EQ(display->getMeasuringTool().getState(), MeasuringToolBase::Measuring);
    zoom->hide();
}

TEST_F(FanDisplayTest, ZoomViewThatItsParentDestroyedIsNeverTouched)
{
    overlaysOff();
    show(makeUniformImage(64, 50, 0));
    // A QPointer turns null when its object is deleted, so the test can see the deletion without
    // touching the widget.
    QPointer<ZoomDisplay> zoom = display->getZoomDisplay();
    std::unique_ptr<QWidget> holder = showZoomInAHolder();
    ASSERT_TRUE(holder);
    EXPECT_GT(countColour(render(), OutlineGreen, 10), 0);

    // Destroying the holder deletes the zoom view as its child while the display still exists.
    holder.reset();
    ASSERT_TRUE(zoom.isNull());
    EXPECT_EQ(display->getZoomDisplay(), nullptr);
    EXPECT_EQ(countColour(render(), OutlineGreen, 10), 0);
    // The press runs through the check for the outline, which must cope with the zoom view being
    // gone.
    sendPointerAt(*display, QEvent::MouseButtonPress, pixelAt(0.0, 0.3));
    sendPointerAt(*display, QEvent::MouseButtonRelease, pixelAt(0.0, 0.3), Qt::LeftButton, Qt::NoButton);
    // The zoom view has already been deleted by its parent, so the display must not delete it
    // again.
    display.reset();
}

TEST_F(FanDisplayTest, ZoomViewThatOutlivesTheDisplayDrawsOnlyItsBackground)
{
    show(makeUniformImage(64, 50, 255));
    display->setClearColour(QColor(60, 90, 120));
    QPointer<ZoomDisplay> zoom = display->getZoomDisplay();
    std::unique_ptr<QWidget> holder = showZoomInAHolder();
    ASSERT_TRUE(holder);
    if (CorvaneNerith::GUI::Testing::isMesaSoftwareRenderer(*display)) {
        GTEST_SKIP() << CorvaneNerith::GUI::Testing::softwareRendererTeardownFault;
    }

    // The reverse order: the display goes first, and the zoom view lives on because the holder
    // owns it.
    display.reset();
    ASSERT_FALSE(zoom.isNull()) << "its parent owns it";
    // Both calls would normally depend on the fan display, so they must work after it has gone.
    zoom->zoomIn();
    zoom->reset();
    const QImage picture = zoom->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // The zoom view keeps the clear colour it was given and darkens it: a factor of 120 divides by
    // 1.2, so 60, 90, 120 becomes 50, 75, 100.
    EXPECT_TRUE(near(picture.pixelColor(100, 100), QColor(60, 90, 120).darker(120), 1));
    holder.reset();
}

TEST_F(FanDisplayTest, ZoomViewWithoutAParentGoesWithTheDisplay)
{
    // Never given a parent, the zoom view is a window of its own and the display remains its
    // owner.
    QPointer<ZoomDisplay> zoom = display->getZoomDisplay();
    ASSERT_TRUE(showAndWait(*zoom, 100, 100));
    display.reset();
    EXPECT_TRUE(zoom.isNull());
}

TEST(ZoomableFanDisplayGL, AnimatedZoomEndsExactlyAtTheTargetTwiceAsLarge)
{
    // The plain display has the same size and image and so the same fit, which makes its scale the
    // reference for 1×.
    FanDisplay plain;
    ZoomableFanDisplay zoomable;
    for (FanDisplay* display : {&plain, static_cast<FanDisplay*>(&zoomable)}) {
        ASSERT_TRUE(showAndWait(*display, Width, Height));
        display->newImageReceived(makeUniformImage(32, 20, 200));
        display->grabFramebuffer();
    }
    // The requested level reads 2 at once, while the current zoom moves towards it in steps.
    zoomable.setZoomLevel(2.0f, true);
    EXPECT_EQ(zoomable.getZoomLevel(), 2.0f);
    std::vector<float> seen;
    // Each poll notes the current zoom if it has changed. Polling can miss steps, so only three
    // different values are asked for below.
    ASSERT_TRUE(waitUntil([&] {
        if (seen.empty() || seen.back() != zoomable.getCurrentZoom()) {
            seen.push_back(zoomable.getCurrentZoom());
        }
        return zoomable.getCurrentZoom() == 2.0f;
    }));
    EXPECT_GE(seen.size(), 3u) << "it passes through steps on its way";
    // The scale takes up the final zoom in a paint, so one is forced before the comparison.
    zoomable.grabFramebuffer();
    EXPECT_NEAR(zoomable.getCurrentScale().x, 2.0f * plain.getCurrentScale().x, 1e-5);
    EXPECT_NEAR(zoomable.getCurrentScale().y, 2.0f * plain.getCurrentScale().y, 1e-5);
}
