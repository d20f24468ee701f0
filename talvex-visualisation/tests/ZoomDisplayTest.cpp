// The zoom view's transforms and the outline drag: all maths, so the widgets are built but never shown.
#include "talvex-visualisation/ZoomDisplay.h"

#include "talvex-visualisation/FanDisplay.h"
#include "talvex-visualisation/FanGeometryEngine.h"
#include "talvex-visualisation/Geometry/FanGeometry.h"
#include "talvex-visualisation/Geometry/ViewTransform.h"
#include "talvex-visualisation/Geometry/ZoomMaths.h"
#include "talvex-visualisation/ZoomDisplayOutline.h"
#include "talvex-visualisation/ZoomableFanDisplay.h"

#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Talvex::Visualisation;
using namespace CorvaneNerith::Talvex::Visualisation::Geometry;

namespace {

// The projection maps fan space to view coordinates running from -1 to 1, so undoing it for the
// origin gives the fan point in the middle of the zoom view.
QPointF centreInFanSpace(ZoomDisplay& zoom)
{
    return zoom.getCurrentProjection().inverted().map(QPointF(0, 0));
}

// The tolerance is absolute and applies to each component alone, so it suits values near 1, as
// scales and pans are here.
void expectNear(const Vec3<float>& actual, const Vec3<float>& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// No test in the fixture shows a widget, so scales come out as the plain zoom levels rather than
// being fitted to a picture.
class ZoomDisplayTest : public ::testing::Test
{
protected:
    FanDisplay display;
    // Bound while the fixture is built, so it has to stay declared after the display it comes
    // from.
    ZoomDisplay& zoom = *display.getZoomDisplay();
};

} // namespace

// At 0 degrees and 4× the default pan is 0, -1: the fan point 0, 0.25 scales to 0, 1 and the pan
// brings it to the centre. The other angles show that the pan turns with the picture.
TEST(ZoomMaths, DefaultPanPutsAQuarterOfTheRangeAlongTheCentreLineAtTheCentre)
{
    for (const float rotation : {0.0f, 90.0f, 135.0f, 190.0f, 300.0f}) {
        const Vec3<float> t = getDefaultZoomTranslation(rotation, {4, 4, 1});
        const QPointF centre = makeProjection(rotation, {4, 4, 1}, t).inverted().map(QPointF(0, 0));
        EXPECT_NEAR(centre.x(), 0.0, 1e-5) << rotation;
        EXPECT_NEAR(centre.y(), 0.25, 1e-5) << rotation;
    }
}

// The zoom levels magnify the fan display's picture: the outline of the zoom view's area on the fan display is the zoom
// view's own size divided by the level, and a fan unit spans the level times as many pixels, whatever the widgets'
// sizes and the rotation; the default pan still looks a quarter of the range up the centre line.
TEST(ZoomMaths, LevelsMagnifyTheFanDisplaysPixelsWhateverTheSizes)
{
    // Sizes are in pixels and angles in degrees. Fan and zoom widgets have independent sizes,
    // because the level has to hold between their pixels and not between their view coordinates.
    struct Case
    {
        QSize fan;
        QSize zoom;
        float level;
        float rotation;
        float aperture;
    };
    const std::vector<Case> cases = {
        {{1600, 960}, {350, 350}, 4.0f, 0.0f, 130.0f}, // a full-HD window
        {{3500, 2000}, {350, 350}, 4.0f, 0.0f, 130.0f}, // a 4K window at 100 dpi
        {{1100, 620}, {350, 350}, 10.0f, 0.0f, 130.0f}, // 1280 x 720
        {{1600, 960}, {350, 350}, 6.5f, 45.0f, 130.0f},
        {{800, 600}, {200, 300}, 4.5f, 270.0f, 60.0f}, // neither widget square
        {{400, 300}, {350, 350}, 8.0f, 190.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fan.width() << "x" << c.fan.height() << " level " << c.level << " at "
                                        << c.rotation);
        // The second value is the angle at which the fan begins, chosen to centre it on 90
        // degrees: an aperture of 130 begins at 25, and 25 + 65 = 90.
        const QRectF bounds
            = getFanBounds(FanShape {c.aperture, static_cast<std::int16_t>((180 - c.aperture) / 2)}, c.rotation);
        const std::optional<ViewFit> fit = fitFanIntoView(bounds, c.fan.width(), c.fan.height());
        // The fit is optional and is dereferenced below, so the test has to stop here when there
        // is none.
        ASSERT_TRUE(fit);
        const QMatrix4x4 fanProjection = makeProjection(c.rotation, fit->scale, fit->translation);
        // For the outline to span zoom width / level pixels, the x scale must be level × fan scale
        // × fan width / zoom width, and y likewise with the heights. The fit and both sizes
        // therefore all go in.
        const Vec3<float> zoomScale = getZoomScale(c.level, fit->scale, c.fan, c.zoom);
        const Vec3<float> pan = getDefaultZoomTranslation(c.rotation, zoomScale);
        const QMatrix4x4 zoomProjection = makeProjection(c.rotation, zoomScale, pan);

        // Only differences between results are used, so the offset to the widget's corner is left
        // out and y still grows upwards.
        auto fanPixels = [&](const QPointF& fanPoint) {
            const QPointF view = fanProjection.map(fanPoint);
            return QPointF(view.x() * c.fan.width() / 2.0, view.y() * c.fan.height() / 2.0);
        };
        // The outline is four x, y pairs in fan space. Pairs 0 and 2 are opposite corners, enough
        // to measure both sides: a 350-pixel view at 4× must span 87.5 fan display pixels.
        const std::array<float, 8> corners = getZoomOutline(zoomProjection);
        const QPointF topLeft = fanPixels({corners[0], corners[1]});
        const QPointF bottomRight = fanPixels({corners[4], corners[5]});
        EXPECT_NEAR(bottomRight.x() - topLeft.x(), c.zoom.width() / c.level, 1e-2);
        EXPECT_NEAR(topLeft.y() - bottomRight.y(), c.zoom.height() / c.level, 1e-2);

        // A tenth of the range along the centre line, in pixels of each widget.
        const QPointF step(0.0, 0.1);
        // Subtracting the mapped origin removes the translation and leaves only the length and
        // direction of the step.
        const QPointF onFan = fanPixels(step) - fanPixels({0, 0});
        const QPointF z0 = zoomProjection.map(QPointF(0, 0));
        const QPointF z1 = zoomProjection.map(step);
        const QPointF onZoom((z1.x() - z0.x()) * c.zoom.width() / 2.0, (z1.y() - z0.y()) * c.zoom.height() / 2.0);
        // Lengths are compared rather than x or y, since under a rotation the step along the
        // centre line spreads over both axes.
        EXPECT_NEAR(std::hypot(onZoom.x(), onZoom.y()), c.level * std::hypot(onFan.x(), onFan.y()), 1e-2);

        const QPointF centre = zoomProjection.inverted().map(QPointF(0, 0));
        EXPECT_NEAR(centre.x(), 0.0, 1e-5);
        EXPECT_NEAR(centre.y(), 0.25, 1e-5);
    }
    // Nothing to measure against: the level itself.
    for (const auto& [fanScale, fanSize, zoomSize] : std::vector<std::tuple<Vec3<float>, QSize, QSize>> {
             {{1, 1, 1}, {0, 0}, {350, 350}}, {{1, 1, 1}, {400, 300}, {0, 350}}, {{0, 0, 0}, {400, 300}, {350, 350}},
             {{NAN, 1, 1}, {400, 300}, {350, 350}}}) {
        // Each row spoils one input. In the NaN row only x is unusable, yet y must come back as 5
        // too, so a single bad component drops the whole calculation.
        expectNear(getZoomScale(5.0f, fanScale, fanSize, zoomSize), {5, 5, 1});
    }
}

// Turning an existing pan has to agree with computing the default pan afresh for the new angle.
// The sums also leave the range 0 to 360: 0 - 45 is negative and 200 + 170 is 370.
TEST(ZoomMaths, TurningThePanFollowsTheRotation)
{
    for (const float from : {0.0f, 30.0f, 200.0f}) {
        for (const float by : {90.0f, -45.0f, 170.0f}) {
            // The direction is read at two decimals, so a turn lands within half a hundredth of the exact place.
            expectNear(turnTranslation(getDefaultZoomTranslation(from, {4, 4, 1}), by),
                getDefaultZoomTranslation(from + by, {4, 4, 1}), 5e-3f);
        }
    }
    // The direction is read from the components at two decimals, the length from the exact ones.
    const Vec3<float> turned = turnTranslation({0.004f, 2.0f, 0.0f}, 90.0f);
    // Read at two decimals, 0.004 becomes 0, so the direction is straight up and a quarter turn
    // points it exactly left. An exact turn would leave y at 0.004, far outside this tolerance.
    EXPECT_NEAR(turned.x, -std::hypot(0.004f, 2.0f), 1e-5);
    EXPECT_NEAR(turned.y, 0.0f, 1e-5);
}

// The pan is applied after the scale, so it must grow with it. Going from 4× to 6.5× multiplies it
// by 1.625: 0.3, -0.7 becomes 0.4875, -1.1375, and both centre the same fan point.
TEST(ZoomMaths, ChangingTheScaleKeepsTheCentrePoint)
{
    const Vec3<float> scale {4, 4, 1};
    const Vec3<float> translation {0.3f, -0.7f, 0};
    for (const float rotation : {0.0f, 37.0f, 250.0f}) {
        const Vec3<float> newScale {6.5f, 6.5f, 1};
        const Vec3<float> moved = translationKeepingCentre(rotation, scale, translation, newScale);
        const QPointF before = makeProjection(rotation, scale, translation).inverted().map(QPointF(0, 0));
        const QPointF after = makeProjection(rotation, newScale, moved).inverted().map(QPointF(0, 0));
        EXPECT_NEAR(before.x(), after.x(), 1e-5) << rotation;
        EXPECT_NEAR(before.y(), after.y(), 1e-5) << rotation;
    }
}

TEST(ZoomMaths, GrabBandLiesOnEitherSideOfTheOutline)
{
    // Zoom view at 4× showing fan x from -0.25 to 0.25 and y from 0 to 0.5; the fan display maps fan space as is.
    const QMatrix4x4 zoomProjection = makeProjection(0, {4, 4, 1}, {0, -1, 0});
    // A default-constructed matrix is the identity, which lets the points below be read as fan
    // space and view coordinates alike.
    const QMatrix4x4 fanProjection;
    struct Case
    {
        QPointF point;
        bool onBand;
    };
    // The points bracket the band's edge: 0.01 to either side of the line still grabs, 0.02 does
    // not. The middle of the area must stay free, because the band is a frame and not a filled
    // rectangle.
    for (const Case& c : {Case {{0.25, 0.25}, true}, Case {{0.26, 0.25}, true}, Case {{0.24, 0.25}, true},
             Case {{0.27, 0.25}, false}, Case {{0.23, 0.25}, false}, Case {{0.0, 0.25}, false}, Case {{0.0, 0.0}, true},
             Case {{0.0, 0.505}, true}, Case {{-0.3, 0.25}, false}}) {
        EXPECT_EQ(pointIsOnOutlineBand(c.point, zoomProjection, fanProjection), c.onBand)
            << c.point.x() << ", " << c.point.y();
    }
    // Turned together, the area still shows as an upright rectangle in the fan display.
    const QMatrix4x4 turnedZoom = makeProjection(90, {4, 4, 1}, getDefaultZoomTranslation(90, {4, 4, 1}));
    const QMatrix4x4 turnedFan = makeProjection(90, {1, 1, 1}, {0, 0, 0});
    // The centre is taken through fan space into the fan display's view. At 4× the area is 2 / 4 =
    // 0.5 wide there, so its edges lie 0.25 away along the view's own axes.
    const QPointF centre = turnedFan.map(turnedZoom.inverted().map(QPointF(0, 0)));
    EXPECT_FALSE(pointIsOnOutlineBand(centre, turnedZoom, turnedFan));
    EXPECT_TRUE(pointIsOnOutlineBand(centre + QPointF(0.25, 0), turnedZoom, turnedFan));
    EXPECT_TRUE(pointIsOnOutlineBand(centre + QPointF(0, -0.25), turnedZoom, turnedFan));
}

// The step is subtracted, so it is negative when the zoom grows: from 1 to 2 it is -0.1 and the
// first tick gives 1.1.
TEST(ZoomMaths, AnimatedZoomStepsATenthAndStopsExactlyAtTheTarget)
{
    float zoom = 1.0f;
    std::vector<float> seen;
    // The tick limit ends the loop even if the target is never met exactly.
    for (int tick = 0; tick < 20 && zoom != 2.0f; ++tick) {
        zoom = stepZoom(zoom, 2.0f, (1.0f - 2.0f) / 10.0f);
        seen.push_back(zoom);
    }
    // Adding 0.1 as a float can end just short of 2 after ten ticks, and then an eleventh, cut off
    // at the target, finishes the way.
    ASSERT_GE(seen.size(), 10u);
    ASSERT_LE(seen.size(), 11u);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_NEAR(seen[i], 1.1f + 0.1f * static_cast<float>(i), 1e-5) << i;
    }
    EXPECT_EQ(seen.back(), 2.0f);
    EXPECT_EQ(stepZoom(3.0f, 1.0f, 0.5f), 2.5f);
    // 1.2 - 0.5 = 0.7 would pass the target, so the result is held at 1.
    EXPECT_EQ(stepZoom(1.2f, 1.0f, 0.5f), 1.0f);
    EXPECT_EQ(stepZoom(1.2f, 1.7f, 0.0f), 1.7f) << "no step cannot move and must not stall";
}

// The zoom view knows its fan display without being its Qt child, which leaves it free to be
// placed under another widget.
TEST_F(ZoomDisplayTest, StartsAtFourTimesLookingUpTheCentreLine)
{
    expectNear(zoom.getCurrentScale(), {4, 4, 1});
    expectNear(zoom.getCurrentTranslation(), {0, -1, 0});
    EXPECT_EQ(zoom.getZoomLevelIndex(), 0);
    EXPECT_EQ(zoom.parent(), nullptr);
    EXPECT_EQ(&zoom.getParentDisplay(), &display);
}

// There are ten levels, indexed 0 to 9, in halves up to 7 and in whole steps from there to 10. The
// repeated 10 in the list is one more zoom in at the top, which must change nothing.
TEST_F(ZoomDisplayTest, ZoomStaysBetweenFourAndTenTimesAndKeepsTheCentre)
{
    // Moves the centre off the default pan first, so that a zoom which merely restored the default
    // pan would be noticed.
    zoom.pan(0.2f, 0.1f, false);
    const QPointF centre = centreInFanSpace(zoom);
    zoom.zoomOut();
    EXPECT_EQ(zoom.getZoomLevelIndex(), 0) << "4× is the least";
    const std::vector<float> levels = {4.5f, 5.0f, 5.5f, 6.0f, 6.5f, 7.0f, 8.0f, 9.0f, 10.0f, 10.0f};
    for (const float level : levels) {
        zoom.zoomIn();
        EXPECT_FLOAT_EQ(zoom.getCurrentScale().x, level);
        EXPECT_FLOAT_EQ(zoom.getCurrentScale().y, level);
        EXPECT_NEAR(centreInFanSpace(zoom).x(), centre.x(), 1e-5);
        EXPECT_NEAR(centreInFanSpace(zoom).y(), centre.y(), 1e-5);
    }
    EXPECT_EQ(zoom.getZoomLevelIndex(), 9);
    zoom.zoomOut();
    EXPECT_FLOAT_EQ(zoom.getCurrentScale().x, 9.0f);
}

// The rotation is not part of what is reset: the pan returns to the default for 120 degrees, not
// for 0.
TEST_F(ZoomDisplayTest, ResetRestoresFourTimesAndTheDefaultPanForTheRotation)
{
    zoom.setRotation(120.0f);
    zoom.zoomIn();
    zoom.zoomIn();
    zoom.pan(0.5f, -0.2f, false);
    zoom.reset();
    EXPECT_EQ(zoom.getZoomLevelIndex(), 0);
    expectNear(zoom.getCurrentScale(), {4, 4, 1});
    expectNear(zoom.getCurrentTranslation(), getDefaultZoomTranslation(120.0f, {4, 4, 1}));
}

TEST_F(ZoomDisplayTest, RotationTurnsThePanAboutTheCentre)
{
    // With true the values replace the pan instead of adding to it; otherwise the pan before the
    // turn would be 0.6, -1.8. A quarter turn takes x, y to -y, x, hence 0.8, 0.6.
    zoom.pan(0.6f, -0.8f, true);
    zoom.setRotation(90.0f);
    EXPECT_FLOAT_EQ(zoom.getCurrentRotation(), 90.0f);
    expectNear(zoom.getCurrentTranslation(), {0.8f, 0.6f, 0});
    // The rotation is an absolute angle, so setting the same one again must not turn the pan a
    // second time.
    zoom.setRotation(90.0f);
    expectNear(zoom.getCurrentTranslation(), {0.8f, 0.6f, 0});
}

TEST_F(ZoomDisplayTest, DraggingTheOutlineMovesItExactlyWithTheMouse)
{
    // The fan display as it might be fitted and turned; a 20-pixel move on an 800-pixel-wide view.
    const float rotation = 35.0f;
    // Different scales in x and y reveal a drag that mixes up the axes or uses one scale for both.
    const Vec3<float> fanScale {0.6f, 0.8f, 1};
    const Vec3<float> fanTranslation {0.1f, -0.5f, 0};
    const QMatrix4x4 fanProjection = makeProjection(rotation, fanScale, fanTranslation);
    // The zoom view needs the fan display's rotation, or its area would not appear upright there.
    zoom.setRotation(rotation);
    zoom.zoomIn();

    auto outlineInView = [&] {
        const std::array<float, 8> corners = getZoomOutline(zoom.getCurrentProjection());
        std::vector<QPointF> points;
        for (std::size_t i = 0; i < 4; ++i) {
            points.push_back(fanProjection.map(QPointF(corners[2 * i], corners[2 * i + 1])));
        }
        return points;
    };
    const std::vector<QPointF> before = outlineInView();
    const QPointF press = (before[0] + before[1]) * 0.5; // on the top edge
    ASSERT_TRUE(ZoomDisplayOutline(&zoom).pointIsWithinBounds(press, fanProjection));

    ZoomDisplayOutline outline(&zoom);
    // The view is 2 units across, so 20 of 800 pixels are 0.05, and -12 of 600 are -0.04.
    const QPointF move(2.0 * 20 / 800, 2.0 * -12 / 600);
    // Drag positions have the fan display's scale divided out but keep its rotation and
    // translation. The translation cancels, as only the movement since the press counts: 0.05 /
    // 0.6 is about 0.083.
    auto toDrag = [&](const QPointF& p) { return QPointF(p.x() / fanScale.x, p.y() / fanScale.y); };
    outline.beginDrag(toDrag(press));
    // Two updates show that the steps add up to the whole move and that no part is counted twice.
    outline.updateDrag(toDrag(press + move * 0.5));
    outline.updateDrag(toDrag(press + move));
    outline.endDrag();
    EXPECT_FALSE(outline.isBeingDragged());

    const std::vector<QPointF> after = outlineInView();
    // All four corners must move alike, so the drag can change neither the size nor the shape of
    // the area.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[i].x() - before[i].x(), move.x(), 1e-5) << i;
        EXPECT_NEAR(after[i].y() - before[i].y(), move.y(), 1e-5) << i;
    }
}

// The outline does not own its zoom view and has to notice its deletion. A second zoom view is
// made for this, so that the fixture's own one stays alive.
TEST_F(ZoomDisplayTest, OutlineOfAZoomViewThatHasGoneIsNeverTouched)
{
    FanGeometryEngine engine;
    auto* gone = new ZoomDisplay(engine, display);
    ZoomDisplayOutline outline(gone);
    delete gone;
    EXPECT_FALSE(outline.pointIsWithinBounds({0, 0}, QMatrix4x4()));
    outline.beginDrag({0, 0});
    EXPECT_FALSE(outline.isBeingDragged());
}

// Both the requested level and the current zoom must stay at 2, with and without animation. NaN
// needs its own attention because it compares false with everything, so a test for values at or
// below zero does not catch it.
TEST(ZoomableFanDisplay, ZoomsThatAreNotPositiveAreIgnored)
{
    ZoomableFanDisplay display;
    display.setZoomLevel(2.0f, false);
    for (const float bad : {0.0f, -1.0f, NAN, INFINITY}) {
        display.setZoomLevel(bad, false);
        display.setZoomLevel(bad, true);
        EXPECT_EQ(display.getZoomLevel(), 2.0f) << bad;
        EXPECT_EQ(display.getCurrentZoom(), 2.0f) << bad;
    }
}
