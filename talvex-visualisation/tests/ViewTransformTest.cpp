/*
 * Checks the way from fan space to the widget and back. A fit scales and centres the bounds of the
 * turned fan, a projection built from it maps fan points into view coordinates from -1 to 1, and
 * the cursor readout undoes that to give bearing and distance. Most tests send known points one
 * way and compare the result with plain trigonometry.
 */
#include "talvex-visualisation/Geometry/ViewTransform.h"

#include "talvex-visualisation/Geometry/FanGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Talvex::Visualisation::Geometry;

namespace {

constexpr double Pi = 3.14159265358979;

// The fan-space point at a bearing (degrees, positive to the right) and a fraction of the range.
QPointF fanPoint(double bearing, double radius)
{
    // Bearings count from straight up and clockwise, mathematical angles from the right and
    // anticlockwise, hence 90 - bearing: 0 gives the point (0, radius), and 90 gives (radius, 0).
    const double a = (90.0 - bearing) * Pi / 180.0;
    return {radius * std::cos(a), radius * std::sin(a)};
}

} // namespace

TEST(ViewTransform, PixelsBecomeViewCoordinatesWithYUp)
{
    EXPECT_EQ(pixelsToView({0, 0}, 400, 300), QPointF(-1, 1));
    EXPECT_EQ(pixelsToView({400, 300}, 400, 300), QPointF(1, -1));
    EXPECT_EQ(pixelsToView({200, 150}, 400, 300), QPointF(0, 0));
    // 100 of 400 pixels is 2 × 0.25 - 1 = -0.5 across; 75 of 300 is 1 - 2 × 0.25 = 0.5 up, as
    // pixel rows count downwards.
    EXPECT_EQ(pixelsToView({100, 75}, 400, 300), QPointF(-0.5, 0.5));
    EXPECT_EQ(pixelsToView({10, 10}, 0, 300), QPointF(0, 0)) << "a widget without area has only a centre";
}

TEST(ViewTransform, FitCentresTheFanAndFillsNineTenthsOfItsLargerRelativeExtent)
{
    struct Case
    {
        float rotation;
        int width;
        int height;
    };
    // The shapes make either direction the limiting one. Unturned, the fan is about 1.81 wide and
    // 1 high, so 800 × 600 is filled across, but 1600 × 400 up and down.
    for (const Case& c : {Case {0, 800, 600}, Case {0, 1600, 400}, Case {90, 800, 600}, Case {190, 300, 900},
             Case {300, 1920, 1080}, Case {45, 500, 500}}) {
        SCOPED_TRACE(testing::Message() << c.rotation << "° " << c.width << "×" << c.height);
        const QRectF bounds = getFanBounds(FanShape {130.0f, 25}, c.rotation);
        const auto fit = fitFanIntoView(bounds, c.width, c.height);
        ASSERT_TRUE(fit);
        // A fan unit is as many pixels across as up.
        EXPECT_NEAR(fit->scale.x * c.width, fit->scale.y * c.height, 1e-3);
        EXPECT_EQ(fit->scale.z, 1.0f);
        // The bounds are of the turned fan already: only scale and translation place them.
        const QMatrix4x4 place = makeProjection(0, fit->scale, fit->translation);
        const QPointF corner1 = place.map(QPointF(bounds.left(), bounds.top()));
        const QPointF corner2 = place.map(QPointF(bounds.right(), bounds.top() + bounds.height()));
        // Opposite corners that add up to zero have their middle at the view's centre.
        EXPECT_NEAR(corner1.x() + corner2.x(), 0.0, 1e-5) << "centred across";
        EXPECT_NEAR(corner1.y() + corner2.y(), 0.0, 1e-5) << "centred up and down";
        const double across = std::abs(corner2.x() - corner1.x());
        const double up = std::abs(corner2.y() - corner1.y());
        // The view is 2 units wide and high, so nine tenths of it is 1.8.
        EXPECT_NEAR(std::max(across, up), 1.8, 1e-5);
        EXPECT_LE(std::min(across, up), 1.8 + 1e-5);
    }
}

TEST(ViewTransform, NoFitForAWidgetWithoutArea)
{
    const QRectF bounds = getFanBounds(FanShape {}, 0);
    EXPECT_FALSE(fitFanIntoView(bounds, 0, 300));
    EXPECT_FALSE(fitFanIntoView(bounds, 300, 0));
    EXPECT_FALSE(fitFanIntoView(bounds, -5, 300));
}

TEST(ViewTransform, CursorReadoutGivesBearingFromTheCentreLineAndDistancesInMetres)
{
    struct Case
    {
        float rotation;
        int width;
        int height;
        double bearing;
        double radius;
    };
    const double range = 20.0;
    // Rotations on both sides of half a turn, with bearings of both signs, make sure that the
    // angle is brought back to the centre line without being a full turn off.
    for (const Case& c : {Case {0, 800, 600, 0, 0.5}, Case {190, 800, 600, 0, 0.7}, Case {0, 800, 600, 45, 0.5},
             Case {0, 1600, 400, -30, 0.8}, Case {90, 800, 600, 60, 0.25}, Case {270, 600, 800, -64, 0.9},
             Case {350, 800, 600, 10, 0.3}, Case {181, 800, 600, -20, 0.6}}) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " bearing " << c.bearing);
        const auto fit = fitFanIntoView(getFanBounds(FanShape {130.0f, 25}, c.rotation), c.width, c.height);
        ASSERT_TRUE(fit);
        // The point goes forward through the projection here, and the readout gets the same fit
        // and rotation to go back; other values would not return the original bearing.
        const QPointF p = makeProjection(c.rotation, fit->scale, fit->translation).map(fanPoint(c.bearing, c.radius));
        const CursorReadout readout = getCursorReadout(p, fit->scale, fit->translation, c.rotation, range);
        const double r = c.radius * range;
        EXPECT_NEAR(readout.r, r, 1e-3);
        EXPECT_NEAR(readout.theta, c.bearing, 1e-3);
        // Distances are along the fan's own axes, whatever the rotation: bearing -30 at 0.8 of 20
        // m is r = 16, x = -8 and y = 13.86.
        EXPECT_NEAR(readout.x, r * std::sin(c.bearing * Pi / 180.0), 1e-3);
        EXPECT_NEAR(readout.y, r * std::cos(c.bearing * Pi / 180.0), 1e-3);
    }
}

TEST(ViewTransform, CursorReadoutOfAViewWithoutScaleOrRotationIsHarmless)
{
    // A scale of 0 cannot be divided out, so the readout has to give zero rather than an infinite
    // distance.
    const CursorReadout none = getCursorReadout({0.5, 0.5}, {0, 0, 0}, {0, 0, 0}, 0, 10.0);
    EXPECT_EQ(none.r, 0.0f);
    const CursorReadout odd = getCursorReadout({0.5, 0.5}, {1, 1, 1}, {0, 0, 0}, INFINITY, 10.0);
    EXPECT_TRUE(std::isnan(odd.theta)) << "a rotation that is not finite gives no bearing, and returns";
}
