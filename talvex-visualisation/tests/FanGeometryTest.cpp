/*
 * Checks the pure geometry behind the fan display, which needs no OpenGL context. Bearings give
 * the fan's shape, an aperture and a whole-degree start angle, and from that shape come the sector
 * lines, range arcs, bounds and outline polygon; the textured mesh is built from the bearings
 * themselves. The fan has its apex at the origin and a radius of 1, with y pointing up. Bearings
 * are hundredths of a degree from straight up, while shape angles are degrees counted
 * anticlockwise from +x.
 */
#include "talvex-visualisation/Geometry/FanGeometry.h"

#include "talvex-visualisation/tests/TestImages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace CorvaneNerith::Talvex::Visualisation::Geometry;
using CorvaneNerith::Talvex::Visualisation::Testing::spreadBearings;

namespace {

float cosDeg(float degrees)
{
    return std::cos(degrees * DegreesToRadians);
}

float sinDeg(float degrees)
{
    return std::sin(degrees * DegreesToRadians);
}

} // namespace

TEST(FanGeometry, ShapeComesFromTheFirstAndLastBearingWithAWholeDegreeStartAngle)
{
    struct Case
    {
        std::vector<std::int16_t> bearings;
        float aperture;
        int startAngle;
    };
    // The aperture is the last bearing minus the first: in the fourth case -100 - (-2000) = 1900,
    // so 19 degrees, and the start angle (180 - 19) / 2 = 80.5 is cut to 80. No bearings at all
    // give the default fan.
    const std::vector<Case> cases = {
        {spreadBearings(256, -6500, 6500), 130.0f, 25},
        {{-3285, 0, 3285}, 65.7f, 57}, // the aperture is truncated before halving
        {{-4500, 4500}, 90.0f, 45},
        {{-2000, 2000, -100}, 19.0f, 80}, // only the ends count, whatever lies between
        {{}, 130.0f, 25},
    };
    for (const Case& c : cases) {
        const FanShape shape = getFanShape(c.bearings);
        EXPECT_FLOAT_EQ(shape.aperture, c.aperture) << c.bearings.size();
        EXPECT_EQ(shape.startAngle, c.startAngle) << c.bearings.size();
    }
}

TEST(FanGeometry, MeshIsOneTrianglePerGapWithRangeOutwardsAndBeamZeroOnTheLeft)
{
    const std::vector<std::int16_t> bearings = {-4500, 0, 4500};
    const std::vector<float> mesh = makeFanMesh(bearings, 3, false);
    // Twelve floats per beam, three vertices of x, y, u and v, although three beams leave just two
    // gaps to fill.
    ASSERT_EQ(mesh.size(), 36u);
    // The sine and cosine of 45 degrees: bearing -4500 points up and to the left, at (-r, r).
    const float r = std::sqrt(0.5f);
    // x, y, u, v of the two triangles' vertices: apex, beam i, beam i + 1.
    const std::vector<float> expected = {
        0, 0, 0.0f, 0, -r, r, 0.0f, 1, 0, 1, 0.5f, 1, // beam 0 (left) to beam 1 (straight up)
        0, 0, 0.5f, 0, 0, 1, 0.5f, 1, r, r, 1.0f, 1, // beam 1 to beam 2 (right)
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(mesh[i], expected[i], 1e-6) << i;
    }
    // Three identical vertices make a triangle without area, so the unused entry draws nothing.
    for (std::size_t i = 24; i < 36; ++i) {
        EXPECT_EQ(mesh[i], 0.0f) << "the last beam's floats stay zero: " << i;
    }
}

TEST(FanGeometry, FlippingReversesTheTextureAcrossTheBeamsOnly)
{
    const std::vector<std::int16_t> bearings = spreadBearings(7, -6000, 6000);
    const std::vector<float> plain = makeFanMesh(bearings, 7, false);
    const std::vector<float> flipped = makeFanMesh(bearings, 7, true);
    ASSERT_EQ(plain.size(), flipped.size());
    for (std::size_t i = 0; i + 12 <= 6 * 12; ++i) {
        // Vertices are x, y, u, v, so u sits at indices 2, 6, 10 and so on. At index 6, beam 0's
        // outer vertex, u goes from 0 to 1 while its position stays the same.
        const bool isU = i % 4 == 2;
        EXPECT_FLOAT_EQ(flipped[i], isU ? 1.0f - plain[i] : plain[i]) << i;
    }
}

TEST(FanGeometry, TooFewBeamsOrBearingsGiveAnEmptyMesh)
{
    // The last case has four beams but three bearings: no partial mesh is built, and the size
    // still follows the beam count, 48 floats, all zero.
    for (const auto& [beams, bearings] :
        std::vector<std::pair<std::size_t, std::vector<std::int16_t>>> {{0, {}}, {1, {100}}, {4, {1, 2, 3}}}) {
        const std::vector<float> mesh = makeFanMesh(bearings, beams, false);
        EXPECT_EQ(mesh.size(), 12 * beams);
        for (const float value : mesh) {
            EXPECT_EQ(value, 0.0f);
        }
    }
}

TEST(FanGeometry, SectorLinesRunFromTheApexAlongBothEdgesAndTheQuarters)
{
    const FanShape shape {130.0f, 25};
    const std::array<float, 20> lines = makeSectorLines(shape);
    for (int k = 0; k < 5; ++k) {
        // The quarters of 130 degrees are 32.5 apart: 25, 57.5, 90, 122.5 and 155. The first line
        // is therefore the right-hand edge, while beam 0 lies on the left.
        const float angle = 25.0f + static_cast<float>(k) * 32.5f;
        EXPECT_EQ(lines[4 * k], 0.0f);
        EXPECT_EQ(lines[4 * k + 1], 0.0f);
        EXPECT_NEAR(lines[4 * k + 2], cosDeg(angle), 1e-6);
        EXPECT_NEAR(lines[4 * k + 3], sinDeg(angle), 1e-6);
    }
}

TEST(FanGeometry, ArcsAreFifthsOfTheRangeSpreadEvenlyAcrossTheAperture)
{
    const FanShape shape {90.0f, 45};
    const auto arcs = makeRangeArcs(shape, 10);
    for (int k = 1; k <= 5; ++k) {
        const std::vector<float>& arc = arcs[static_cast<std::size_t>(k - 1)];
        ASSERT_EQ(arc.size(), 20u);
        // Arcs are stored from the inside out: index 0 has a radius of 0.2 and index 4 lies on the
        // rim.
        const float radius = static_cast<float>(k) / 5.0f;
        EXPECT_NEAR(arc[0], radius * cosDeg(45.0f), 1e-6);
        EXPECT_NEAR(arc[1], radius * sinDeg(45.0f), 1e-6);
        // Floats 18 and 19 are the tenth and last point, at the far edge: 45 + 90 = 135 degrees.
        EXPECT_NEAR(arc[18], radius * cosDeg(135.0f), 1e-6);
        EXPECT_NEAR(arc[19], radius * sinDeg(135.0f), 1e-6);
        for (std::size_t j = 0; j < 10; ++j) {
            EXPECT_NEAR(std::hypot(arc[2 * j], arc[2 * j + 1]), radius, 1e-6);
        }
    }
}

TEST(FanGeometry, BoundsHoldTheRotatedFanWithANegativeHeight)
{
    struct Case
    {
        float rotation;
        float left;
        float top;
        float right;
        float bottom;
    };
    // The fan spans 25 to 155 degrees before rotation, so this cosine is its half width when
    // upright. Rotation adds to both angles: 300 gives 325 to 455, which passes +x at 360 and +y
    // at 450, so right and top both reach 1.
    const float c25 = cosDeg(25.0f);
    const std::vector<Case> cases = {
        {0.0f, -c25, 1.0f, c25, 0.0f}, // upright: the top of the unit circle is inside
        {90.0f, -1.0f, c25, 0.0f, -c25}, // pointing left
        {180.0f, -c25, 0.0f, c25, -1.0f}, // pointing down
        {270.0f, 0.0f, c25, 1.0f, -c25}, // pointing right
        {300.0f, cosDeg(455.0f), 1.0f, 1.0f, sinDeg(325.0f)}, // across 0 degrees: +x and +y inside
        {65.0f, -1.0f, 1.0f, 0.0f, sinDeg(220.0f)}, // one edge on an axis
    };
    for (const Case& c : cases) {
        const QRectF bounds = getFanBounds(FanShape {130.0f, 25}, c.rotation);
        EXPECT_NEAR(bounds.left(), c.left, 1e-5) << c.rotation;
        EXPECT_NEAR(bounds.top(), c.top, 1e-5) << c.rotation;
        EXPECT_NEAR(bounds.width(), c.right - c.left, 1e-5) << c.rotation;
        // Top is the larger y here, so the height comes out negative: 0 - 1 = -1 for the upright
        // fan.
        EXPECT_NEAR(bounds.height(), c.bottom - c.top, 1e-5) << c.rotation;
    }
}

TEST(FanGeometry, PolygonHoldsWhatLiesInsideTheMappedFan)
{
    const FanShape shape {90.0f, 45};
    QMatrix4x4 projection;
    // Qt applies the call made last to a point first, so the fan is halved and then moved down:
    // the apex lands at (0, -0.5) and the top of the arc at (0, 0).
    projection.translate(0.0f, -0.5f);
    projection.scale(0.5f, 0.5f);
    const QPolygonF polygon = makeFanPolygon(shape, 64, projection);
    // The 64 points of the arc and the apex.
    ASSERT_EQ(polygon.size(), 65);
    struct Case
    {
        QPointF point;
        bool inside;
    };
    // Measured from the apex, (0.2, -0.45) lies at (0.2, 0.05), about 14 degrees and so below the
    // 45 degree edge; (-0.34, -0.15) lies at about 134 degrees and a radius of 0.488, just inside
    // both the other edge and the arc.
    for (const Case& c : std::vector<Case> {{{0.0, -0.25}, true}, {{0.0, -0.01}, true}, {{0.0, 0.01}, false},
             {{0.2, -0.2}, true}, {{0.2, -0.45}, false}, {{0.0, -0.55}, false}, {{-0.34, -0.15}, true}}) {
        EXPECT_EQ(polygon.containsPoint(c.point, Qt::OddEvenFill), c.inside) << c.point.x() << ", " << c.point.y();
    }
}
