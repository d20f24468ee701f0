/*
 * Tests the video display by what ends up on screen: a test shows a frame or leaves the no-camera
 * picture, changes a setting, grabs the frame buffer and looks for coloured areas in the result.
 * Flat colours and synthetic patterns make position, size, orientation and leftover pixels
 * readable from the grab. The zoom tests at the end work without pictures: they run the event
 * loop, follow the scale that is applied at the moment and compare it with the requested target
 * and the state of the timer. Helpers for bounds, tolerant comparison and access to the timer come
 * first and are shared by the tests.
 */
#include "gui/Widgets/Displays/VideoDisplay.h"

#include "gui/Widgets/Displays/SvgLabel.h"
#include "gui/testing/ImageProbe.h"
#include "gui/tests/gl/GLTestWidget.h"

#include <QFile>
#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <set>

using namespace CorvaneNerith;
using namespace CorvaneNerith::GUI::Testing;
using CorvaneNerith::GUI::Widgets::Displays::VideoDisplay;

namespace {

// qRgb sets alpha to 255, which is also what pixels of an RGB32 image report, so these values can
// be compared directly with grabbed ones.
const QRgb Red = qRgb(255, 0, 0);
const QRgb Green = qRgb(0, 255, 0);
const QRgb Blue = qRgb(0, 0, 255);
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

QImage grab(VideoDisplay& display)
{
    // RGB32 has no alpha of its own, so whatever alpha the frame buffer holds cannot make two
    // equal colours differ.
    return display.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

QRect boundsOf(const QImage& image, QRgb colour)
{
    // The qualified name is needed: inside this namespace the two-argument function hides the one
    // that takes a predicate.
    return GUI::Testing::boundsOf(image, [colour](const QColor& pixel) { return pixel.rgb() == colour; });
}

// Black with a white block over the middle quarter of each side.
QImage makeCentreBlock(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Black);
    // For 640 x 480 the block covers x 240 to 399 and y 180 to 299. Stretched to 800 x 400, that
    // becomes 200 x 100 pixels starting at (300, 150).
    for (int y = height * 3 / 8; y < height * 5 / 8; ++y) {
        for (int x = width * 3 / 8; x < width * 5 / 8; ++x) {
            image.setPixel(x, y, White);
        }
    }
    return image;
}

::testing::AssertionResult sameRect(const QRect& actual, const QRect& expected, int tolerance)
{
    // Compares the four edges one by one rather than position and size, so an error in the size
    // cannot hide behind a matching corner. QRect's right and bottom are inclusive: 533 pixels
    // from 134 end at 666.
    const bool close = std::abs(actual.left() - expected.left()) <= tolerance
        && std::abs(actual.top() - expected.top()) <= tolerance
        && std::abs(actual.right() - expected.right()) <= tolerance
        && std::abs(actual.bottom() - expected.bottom()) <= tolerance;
    if (close) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.left() << ", " << actual.top() << ")-(" << actual.right()
                                         << ", " << actual.bottom() << ") instead of (" << expected.left() << ", "
                                         << expected.top() << ")-(" << expected.right() << ", " << expected.bottom()
                                         << ")";
}

// The share of pixels of a that have a pixel of the same colour within one pixel in b.
double matchingShare(const QImage& a, const QImage& b)
{
    // The measure is one-sided: it looks for the pixels of a in b, not the reverse, so the order
    // of the arguments matters. The neighbourhood forgives a shift by one pixel, as happens when
    // edges are rounded differently.
    int matched = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    // Neighbours outside b are skipped, so the images may differ in size. The
                    // pixels of a that lie beyond b's edge by more than one then count as
                    // unmatched.
                    found = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == a.pixel(x, y);
                }
            }
            matched += found ? 1 : 0;
        }
    }
    // Converted before multiplying, which avoids integer division. An empty image a gives 0 / 0, a
    // NaN, and that fails a "greater than" expectation instead of passing it.
    return static_cast<double>(matched) / (static_cast<double>(a.width()) * a.height());
}

int countColours(const QImage& image, const QRect& area)
{
    // The area has to lie inside the image. Both its ends are included, as QRect counts them.
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

QTimer* zoomTimerOf(VideoDisplay& display)
{
    // Finds the timer by type alone, so the tests depend on the zoom timer being the QTimer that
    // this search meets first among the display's children.
    return display.findChild<QTimer*>();
}

// The zoom applied at this moment, which lags behind during an animation, whereas getDigitalZoom
// reports the target as soon as it is requested.
float shownZoom(const VideoDisplay& display)
{
    return display.getCurrentScale().x;
}

} // namespace

// --- Frames ---------------------------------------------------------------------------------------------------------

TEST(VideoDisplay, FrameIsFittedOrStretchedAndTurnedUpsideDown)
{
    // A dark blue that differs from the four quadrant colours, so that whatever is not background
    // belongs to the frame.
    const QRgb background = qRgb(0, 0, 96);
    struct Case
    {
        const char* name;
        QSize frame;
        QImage::Format format;
        QSize widget;
        VideoDisplay::AspectRatioMode mode;
        bool upsideDown;
        QRect drawn;
    };
    const std::vector<Case> cases = {
        // 640 x 480 scaled into 800 x 400 is 533 x 400: x from -0.66625 to 0.66625.
        {"fitted into a wider widget: bars left and right", {640, 480}, QImage::Format_RGB32, {800, 400},
            VideoDisplay::Fit, false, QRect(134, 0, 533, 400)},
        {"fitted into a taller widget: bars above and below", {1920, 1080}, QImage::Format_RGB888, {400, 400},
            VideoDisplay::Fit, false, QRect(0, 88, 400, 225)},
        {"portrait frame", {480, 640}, QImage::Format_ARGB32, {800, 400}, VideoDisplay::Fit, false,
            QRect(250, 0, 300, 400)},
        {"stretched over the whole widget", {640, 480}, QImage::Format_RGB32, {800, 400}, VideoDisplay::Stretch, false,
            QRect(0, 0, 800, 400)},
        {"an unknown mode stretches", {640, 480}, QImage::Format_RGB32, {800, 400},
            static_cast<VideoDisplay::AspectRatioMode>(7), false, QRect(0, 0, 800, 400)},
        {"fitted upside down", {640, 480}, QImage::Format_RGB32, {800, 400}, VideoDisplay::Fit, true,
            QRect(134, 0, 533, 400)},
        {"stretched upside down", {640, 480}, QImage::Format_RGB888, {800, 400}, VideoDisplay::Stretch, true,
            QRect(0, 0, 800, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new display for each case, because the widget size changes and no mode or orientation
        // should carry over.
        auto display = makeShownWidget<VideoDisplay>(c.widget.width(), c.widget.height());
        ASSERT_TRUE(display);
        display->setBackgroundColour(QColor::fromRgb(background));
        display->setAspectRatioMode(c.mode);
        display->setUpsideDown(c.upsideDown);
        display->showFrame(makeQuadrants(c.frame.width(), c.frame.height(), c.format));
        const QImage image = grab(*display);

        const QRect drawn = boundsOf(image, [&](const QColor& pixel) { return pixel.rgb() != background; });
        // Edges can fall on half pixels: a width of 533 centred in 800 runs from 133.5 to 666.5,
        // and 225 centred in 400 starts at 87.5. One pixel of tolerance allows either rounding.
        EXPECT_TRUE(sameRect(drawn, c.drawn, 1));
        // Probes the middle of the bar, for a left edge of 134 at x = 67. A case without a bar has
        // nothing to probe.
        if (c.drawn.left() > 1) {
            EXPECT_EQ(image.pixel(c.drawn.left() / 2, c.widget.height() / 2), background);
        }
        if (c.drawn.top() > 1) {
            EXPECT_EQ(image.pixel(c.widget.width() / 2, c.drawn.top() / 2), background);
        }
        // The quarter points lie in the middle of the quadrants, away from borders where scaling
        // may blend colours. For the first case they are x = 267 and 533, y = 100 and 300.
        const int left = c.drawn.left() + c.drawn.width() / 4;
        const int right = c.drawn.left() + c.drawn.width() * 3 / 4;
        const int top = c.drawn.top() + c.drawn.height() / 4;
        const int bottom = c.drawn.top() + c.drawn.height() * 3 / 4;
        const std::vector<QRgb> corners
            = {image.pixel(left, top), image.pixel(right, top), image.pixel(left, bottom), image.pixel(right, bottom)};
        // Upside down means a half turn, which reverses the reading order of the quadrants. A mere
        // vertical flip would give blue, white, red, green.
        const std::vector<QRgb> expected
            = c.upsideDown ? std::vector<QRgb> {White, Blue, Green, Red} : std::vector<QRgb> {Red, Green, Blue, White};
        EXPECT_EQ(corners, expected);
        EXPECT_EQ(display->isUpsideDown(), c.upsideDown);
    }
}

// Every frame is uploaded anew: the same image drawn into another rectangle, in a new context as well, must not come
// back where it was first drawn.
TEST(VideoDisplay, FrameFollowsTheModeInEveryContext)
{
    QWidget firstWindow;
    auto* display = new VideoDisplay(&firstWindow);
    ASSERT_TRUE(showInWindow(firstWindow, *display, {800, 400}));
    const QImage frame = makeQuadrants(640, 480, QImage::Format_RGB32);
    display->showFrame(frame);
    EXPECT_TRUE(sameRect(litBounds(grab(*display)), QRect(134, 0, 533, 400), 1));
    // Only the mode changes here, without another showFrame: the display has to draw the frame it
    // already holds into the new rectangle.
    display->setAspectRatioMode(VideoDisplay::Stretch);
    EXPECT_TRUE(sameRect(litBounds(grab(*display)), QRect(0, 0, 800, 400), 1));

    QWidget secondWindow;
    // The frame is not shown again after the move either, so both the picture and the stretched
    // mode have to survive the change of context.
    ASSERT_TRUE(showInWindow(secondWindow, *display, {800, 400}));
    EXPECT_TRUE(sameRect(litBounds(grab(*display)), QRect(0, 0, 800, 400), 1));
    display->setAspectRatioMode(VideoDisplay::Fit);
    EXPECT_TRUE(sameRect(litBounds(grab(*display)), QRect(134, 0, 533, 400), 1));
}

// An opaque frame that covers the whole view is drawn without clearing the view first: it must still replace every
// pixel, and whatever leaves part of the view uncovered must show the background there, not the previous picture.
TEST(VideoDisplay, CoveringFrameReplacesEveryPixelAndUncoveredPartsShowTheBackground)
{
    const QRgb background = qRgb(0, 0, 96);
    QImage covering(320, 180, QImage::Format_RGB32);
    for (int y = 0; y < covering.height(); ++y) {
        for (int x = 0; x < covering.width(); ++x) {
            // Blue stays between 128 and 255 and so never equals the background's 96. A leftover
            // pixel of this frame can therefore not pass for background.
            covering.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 73) % 256, 128 + (x ^ y) % 128));
        }
    }
    QImage transparent(320, 180, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    // Expected not to be drawn at all. Since the case also stretches it, the background in the
    // middle of the view cannot come from a bar.
    QImage beyondAnyTexture(20000, 12, QImage::Format_RGB32);
    beyondAnyTexture.fill(Red);
    struct Case
    {
        const char* name;
        std::function<void(VideoDisplay&)> change;
        QPoint uncovered;
    };
    // The probed points lie where the change uncovers the view. At zoom 0.5 the picture spans x 80
    // to 239 and y 45 to 134, leaving (2, 2) free; the 40 x 30 frame is fitted to 240 x 180, which
    // leaves bars 40 pixels wide.
    const std::vector<Case> cases = {
        {"zoomed out", [](VideoDisplay& display) { display.setDigitalZoom(0.5f, false); }, {2, 2}},
        {"turned", [](VideoDisplay& display) { display.rotate(30, true); }, {1, 1}},
        {"a narrower frame, fitted",
            [](VideoDisplay& display) { display.showFrame(makeQuadrants(40, 30, QImage::Format_RGB32)); }, {3, 90}},
        {"a frame with alpha", [&](VideoDisplay& display) { display.showFrame(transparent); }, {160, 90}},
        {"a frame too large to draw, stretched",
            [&](VideoDisplay& display) {
                display.setAspectRatioMode(VideoDisplay::Stretch);
                display.showFrame(beyondAnyTexture);
            },
            {160, 90}},
        {"no camera", [](VideoDisplay& display) { display.showNoCamera(); }, {2, 2}},
    };
    // One display serves all cases on purpose, so that the picture of the previous step is there
    // to shine through if the view is not cleared.
    auto display = makeShownWidget<VideoDisplay>(320, 180);
    ASSERT_TRUE(display);
    display->setBackgroundColour(QColor::fromRgb(background));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes whatever the previous case changed. With mode, zoom and rotation back at their
        // plain values, the frame of the widget's own size is drawn one to one.
        display->setAspectRatioMode(VideoDisplay::Fit);
        display->setDigitalZoom(1.0f, false);
        display->rotate(0, true);
        display->showFrame(covering);
        // Exact equality proves that nothing of the previous case is left, and that the probed
        // point holds a frame pixel before the change.
        ASSERT_EQ(grab(*display), covering);
        c.change(*display);
        EXPECT_EQ(grab(*display).pixel(c.uncovered), background);
    }
}

// --- Crosshair ------------------------------------------------------------------------------------------------------

TEST(VideoDisplay, CrosshairArmsAreEquallyLongOnScreen)
{
    struct Case
    {
        const char* name;
        VideoDisplay::CrosshairStyle style;
        // Arm lengths in pixels from the centre of an 800 x 400 widget; negative: no crosshair.
        int vertical;
        int horizontal;
    };
    // Relative to half the height and half the width, small is 0.1 by 0.05 and large 0.5 by 0.25.
    // The two factors differ because the widget is twice as wide as high, and only then are the
    // arms equal in pixels.
    const std::vector<Case> cases = {
        {"none", VideoDisplay::None, -1, -1},
        {"small", VideoDisplay::Small, 20, 20},
        {"medium", VideoDisplay::Medium, 50, 50},
        {"large", VideoDisplay::Large, 100, 100},
        {"full", VideoDisplay::Full, 200, 400},
        {"an unknown style is full", static_cast<VideoDisplay::CrosshairStyle>(9), 200, 400},
    };
    auto display = makeShownWidget<VideoDisplay>(800, 400);
    ASSERT_TRUE(display);
    // Black and with the widget's 2:1 proportions, so the crosshair is the only green on screen.
    QImage frame(320, 160, QImage::Format_RGB32);
    frame.fill(Black);
    display->showFrame(frame);
    display->setCrosshairColour(Qt::green);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        display->setCrosshairStyle(c.style);
        // The unknown style is reported back unchanged, although it is drawn like the full one.
        EXPECT_EQ(display->getCrosshairStyle(), c.style);
        const QRect crosshair = boundsOf(grab(*display), Green);
        if (c.vertical < 0) {
            EXPECT_TRUE(crosshair.isEmpty());
            continue;
        }
        // The centre lies between pixels 399 and 400, hence the uneven limits: small covers x 380
        // to 419 and y 180 to 219.
        EXPECT_TRUE(sameRect(crosshair,
            QRect(QPoint(400 - c.horizontal, 200 - c.vertical), QPoint(399 + c.horizontal, 199 + c.vertical)), 1));
    }
}

TEST(VideoDisplay, ZoomAndTurnMoveThePictureButNotTheCrosshair)
{
    struct Case
    {
        const char* name;
        float zoom;
        bool upsideDown;
        QRect block;
    };
    // The block covers the middle quarter of a stretched frame: 200 x 100 pixels of an 800 x 400 widget.
    const std::vector<Case> cases = {
        {"unzoomed", 1.0f, false, QRect(300, 150, 200, 100)},
        {"zoom 2 doubles it about the centre", 2.0f, false, QRect(200, 100, 400, 200)},
        {"zoom 2 upside down", 2.0f, true, QRect(200, 100, 400, 200)},
        {"zoom 0.5", 0.5f, false, QRect(350, 175, 100, 50)},
    };
    auto display = makeShownWidget<VideoDisplay>(800, 400);
    ASSERT_TRUE(display);
    display->setAspectRatioMode(VideoDisplay::Stretch);
    display->setCrosshairStyle(VideoDisplay::Large);
    display->setCrosshairColour(Qt::red);
    display->showFrame(makeCentreBlock(640, 480));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zoom and orientation are both set in every round, as the display is shared and would
        // otherwise keep the values of the case before.
        display->setDigitalZoom(c.zoom, false);
        display->setUpsideDown(c.upsideDown);
        // The block is centred, so a half turn leaves its rectangle as it was. The upside-down
        // case shows that turning neither loses the zoom nor moves the crosshair.
        const QImage image = grab(*display);
        // The crosshair is drawn over the block: find the block by its corners' colour as well.
        const QRect block = boundsOf(image, White);
        EXPECT_TRUE(sameRect(block, c.block, 1));
        // The large crosshair measures 200 x 200 pixels at every zoom. At zoom 0.5 it reaches
        // beyond the block, at zoom 2 it lies within it.
        EXPECT_TRUE(sameRect(boundsOf(image, Red), QRect(QPoint(300, 100), QPoint(499, 299)), 1));
    }
}

TEST(VideoDisplay, CrosshairColourIsUsedFromTheNextFrame)
{
    auto display = makeShownWidget<VideoDisplay>(400, 200);
    ASSERT_TRUE(display);
    QImage frame(40, 20, QImage::Format_RGB32);
    frame.fill(Black);
    display->setCrosshairStyle(VideoDisplay::Full);
    display->showFrame(frame);
    EXPECT_EQ(display->getCroshairColour(), QColor(Qt::white));
    EXPECT_FALSE(boundsOf(grab(*display), White).isEmpty());

    display->setCrosshairColour(QColor(Qt::blue));
    EXPECT_EQ(display->getCroshairColour(), QColor(Qt::blue));
    // The getter reports the new colour at once, but the picture is checked only after another
    // frame has been shown.
    display->showFrame(frame);
    const QImage image = grab(*display);
    EXPECT_TRUE(boundsOf(image, White).isEmpty());
    // The full crosshair touches all four sides, so its bounds are the whole widget.
    EXPECT_TRUE(sameRect(boundsOf(image, Blue), QRect(0, 0, 400, 200), 1));
}

// --- No-camera picture ----------------------------------------------------------------------------------------------

TEST(VideoDisplay, NoCameraPictureIsACentredSquareAThirdOfTheWidth)
{
    struct Case
    {
        QSize widget;
        int side;
    };
    // The picture is drawn 0.333 of the width wide: 99.9 and 199.8 pixels.
    const std::vector<Case> cases = {{{300, 300}, 100}, {{600, 300}, 200}, {{300, 600}, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.widget.width()) + " x " + std::to_string(c.widget.height()));
        auto display = makeShownWidget<VideoDisplay>(c.widget.width(), c.widget.height());
        ASSERT_TRUE(display);
        // No frame has been shown, so this is what a new display draws by itself.
        const QImage image = grab(*display);
        const QRect picture = litBounds(image);
        const QPoint centre(c.widget.width() / 2, c.widget.height() / 2);
        EXPECT_TRUE(sameRect(picture, QRect(centre - QPoint(c.side / 2, c.side / 2), QSize(c.side, c.side)), 1));
        // The camera icon is drawn on the label's background.
        EXPECT_GE(countColours(image, picture.adjusted(2, 2, -2, -2)), 2);
    }
}

TEST(VideoDisplay, NoCameraPictureStandsInUntilAFrameComes)
{
    auto display = makeShownWidget<VideoDisplay>(300, 300);
    ASSERT_TRUE(display);
    QImage red(64, 48, QImage::Format_RGB32);
    red.fill(Red);
    const QRect pictureRect(100, 100, 100, 100);
    // A 64 x 48 frame fitted into 300 x 300 is 300 x 225, starting at 37.5, which is rounded to 38
    // here.
    const QRect frameRect(0, 38, 300, 225);
    struct Step
    {
        const char* name;
        std::function<void()> action;
        bool frameShown;
    };
    // The steps build on each other and have to run in this order: a null frame leaves the
    // no-camera picture in place, and after the camera has gone the same frame must appear again.
    const std::vector<Step> steps = {
        {"new display", [] {}, false},
        {"null frame", [&] { display->showFrame(QImage()); }, false},
        {"first frame", [&] { display->showFrame(red); }, true},
        {"camera gone", [&] { display->showNoCamera(); }, false},
        {"next frame", [&] { display->showFrame(red); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action();
        const QImage image = grab(*display);
        if (step.frameShown) {
            EXPECT_TRUE(sameRect(litBounds(image), frameRect, 1));
            EXPECT_EQ(image.pixel(150, 150), Red);
        } else {
            EXPECT_TRUE(sameRect(litBounds(image), pictureRect, 1));
            // The bounds alone would not reveal red inside the picture's square, so the absence of
            // the frame's colour is checked too.
            EXPECT_TRUE(boundsOf(image, Red).isEmpty());
        }
    }
}

TEST(VideoDisplay, NoCameraPictureIsRenderedAnewForANewSize)
{
    QWidget window;
    window.resize(600, 300);
    // Made first for a child's default width of 100 pixels, then for 150, then for 600.
    auto* display = new VideoDisplay(&window);
    display->setGeometry(0, 0, 150, 150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The result is dropped; the grab is there to have the picture drawn at the small width, about
    // 50 pixels, before the display grows.
    grab(*display);
    display->setGeometry(0, 0, 600, 300);
    const QImage image = grab(*display);
    ASSERT_EQ(image.size(), QSize(600, 300));

    GUI::Widgets::Displays::SvgLabel label {QFile {QStringLiteral(":/corvane-icons/Hardware/CameraNone.svg")}};
    // The picture is 0.333 x 600 = 199.8 pixels wide, and the reference label is given the whole
    // pixels of that.
    label.resize(199, 199);
    const QImage expected = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Drawn nearly one to one; a picture made for a smaller width would be a blocky magnification.
    EXPECT_GT(matchingShare(expected, image.copy(litBounds(image))), 0.99);
}

TEST(VideoDisplay, UpsideDownTurnsTheNoCameraPicture)
{
    auto display = makeShownWidget<VideoDisplay>(300, 300);
    ASSERT_TRUE(display);
    const QImage upright = grab(*display);
    display->setUpsideDown(true);
    EXPECT_TRUE(display->isUpsideDown());
    const QImage turned = grab(*display);
    // The picture has to change visibly first. If it looked the same after a half turn, the
    // comparison with the mirrored image would prove nothing.
    EXPECT_NE(turned, upright);
    // Mirroring in both directions is a half turn. The match is approximate because the turned
    // picture may be sampled slightly differently, whereas turning back must restore the pixels
    // exactly.
    EXPECT_GT(matchingShare(turned, upright.mirrored(true, true)), 0.99);
    display->setUpsideDown(false);
    EXPECT_FALSE(display->isUpsideDown());
    EXPECT_EQ(grab(*display), upright);
}

// --- Digital zoom ---------------------------------------------------------------------------------------------------

// The zoom tests need no picture: a hidden display spends no time painting, so every tick of the animation is seen.
TEST(VideoDisplay, AnimatedZoomMovesATenthPerTickAndStopsExactlyOnTarget)
{
    VideoDisplay display;
    ASSERT_EQ(shownZoom(display), 1.0f);
    std::vector<float> seen;
    display.setDigitalZoom(3.0f, true);
    EXPECT_EQ(display.getDigitalZoom(), 3.0f);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The condition is polled while the event loop runs, often several times between
            // ticks, so a value is stored only when it differs from the last one.
            if (seen.empty() || seen.back() != shownZoom(display)) {
                seen.push_back(shownZoom(display));
            }
            return shownZoom(display) == 3.0f;
        },
        5000));
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // The way from 1 to 3 in ten ticks makes steps of 0.2. A poll may miss a tick, for example
        // from 1.2 to 1.6, so the difference has to be a whole number of steps rather than exactly
        // one.
        const float steps = (seen[i] - seen[i - 1]) / 0.2f;
        EXPECT_GT(seen[i], seen[i - 1]);
        EXPECT_LE(seen[i], 3.0f);
        EXPECT_NEAR(steps, std::round(steps), 1e-3) << "from " << seen[i - 1] << " to " << seen[i];
    }
    // The scale has reached the target by now, so a timer still running would go on ticking for
    // nothing.
    EXPECT_FALSE(zoomTimerOf(display)->isActive());
    EXPECT_EQ(display.getCurrentScale(), (Vec3<float> {3.0f, 3.0f, 1.0f}));

    display.setDigitalZoom(1.0f, false);
    EXPECT_EQ(shownZoom(display), 1.0f);
    EXPECT_EQ(display.getDigitalZoom(), 1.0f);
    EXPECT_FALSE(zoomTimerOf(display)->isActive());
}

TEST(VideoDisplay, ZoomSettlesOnItsTargetWhateverInterruptsIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float start;
        // Where the first animation (from the start) is interrupted, and the second request.
        float firstTarget;
        float interruptAbove;
        float zoom;
        bool animate;
        float settled;
    };
    // Steps of 0.2 make 1.4 the first value above 1.3 and 1.2 the first above 1.1. In the case
    // with the tiny step the limit 0 is passed at once, and adding about 1.2e-8 to 1.0f rounds
    // back to 1.0f, yet the zoom still has to arrive.
    const std::vector<Case> cases = {
        {"a direct zoom stops the animation", 1.0f, 3.0f, 1.1f, 1.5f, false, 1.5f},
        // The new step, a tenth of 3 - 2, would point away from 2 as seen from 1.4.
        {"turned back towards a nearer target", 1.0f, 3.0f, 1.3f, 2.0f, true, 2.0f},
        {"same target again: a zero step", 1.0f, 3.0f, 1.1f, 3.0f, true, 3.0f},
        {"reversed mid-way", 1.0f, 3.0f, 1.3f, 0.5f, true, 0.5f},
        // Settled, then a target closer than a float's resolution over ten steps.
        {"a step too small to move the zoom", 1.0f, 1.0f, 0.0f, 1.0000001f, true, 1.0000001f},
        {"not a number is ignored", 1.0f, 3.0f, 1.1f, nan, true, 3.0f},
        {"infinity is ignored", 1.0f, 3.0f, 1.1f, std::numeric_limits<float>::infinity(), false, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoDisplay display;
        display.setDigitalZoom(c.start, false);
        display.setDigitalZoom(c.firstTarget, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownZoom(display) > c.interruptAbove; }, 5000));
        const float interruptedAt = shownZoom(display);
        // Where start and first target are equal there is no animation to interrupt, so this check
        // would fail without need.
        if (c.firstTarget != c.start) {
            ASSERT_LT(interruptedAt, c.firstTarget) << "the first animation ended before it could be interrupted";
        }

        display.setDigitalZoom(c.zoom, c.animate);
        // An animated request needs time, and a direct request for infinity is ignored while the
        // first animation goes on. Neither can be expected to have settled here.
        if (!c.animate && std::isfinite(c.zoom)) {
            EXPECT_EQ(shownZoom(display), c.settled);
            EXPECT_FALSE(zoomTimerOf(display)->isActive());
        }
        const float low = std::min(interruptedAt, c.settled);
        const float high = std::max(interruptedAt, c.settled);
        float previous = interruptedAt;
        bool monotonic = true;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const float now = shownZoom(display);
                // Remembers any violation between two polls: the zoom may neither leave the span
                // between the interruption and the goal nor move away from the goal, which rules
                // out overshooting and swinging back.
                monotonic = monotonic && now >= low && now <= high
                    && (c.settled >= interruptedAt ? now >= previous : now <= previous);
                previous = now;
                // The timer is part of the condition, because a zoom that merely passes through
                // the target while still animating has not settled.
                return now == c.settled && !zoomTimerOf(display)->isActive();
            },
            3000))
            << "zoom " << shownZoom(display);
        EXPECT_TRUE(monotonic);
        // After a NaN or infinite request this must still be the first target, 3, so the bad value
        // must not have been stored either.
        EXPECT_EQ(display.getDigitalZoom(), c.settled);
    }
}
