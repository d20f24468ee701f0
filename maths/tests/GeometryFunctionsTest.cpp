/*
 * Checks the geometry functions against known angles and triangles, then pins what they return for
 * triangles that cannot exist. Several comparisons are exact to the last bit, so even reordering a
 * formula's operations may fail them.
 */
#include "maths/GeometryFunctions.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace CorvaneNerith::Maths::Geometry;

namespace {
constexpr double pi = 3.141592653589793;
} // namespace

TEST(GeometryFunctionsTest, AngleFromThePositiveXAxis)
{
    struct Case
    {
        Point p;
        double angle;
    };
    const Case cases[] = {
        {{0, 0}, 0.0},
        {{-0.0, -0.0}, 0.0},
        {{1, 1}, pi / 4},
        {{-1, 1}, 3 * pi / 4},
        {{-1, -1}, 5 * pi / 4},
        {{1, -1}, 7 * pi / 4},
        {{0, 2}, 1.5707963267948966},
        {{0, -2}, 4.71238898038469},
        {{-0.0, -2}, 4.71238898038469},
        {{3, 0}, 0.0},
        {{3, -0.0}, 0.0},
        {{-3, 0}, pi},
        {{std::sqrt(3.0), 1}, pi / 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p.x << ", " << c.p.y << ")");
        const double angle = positiveAngleRelativeToXAxis(c.p);
        // Near 7π/4 neighbouring doubles are about 8.9e-16 apart, so this tolerance allows roughly
        // one step of rounding.
        EXPECT_NEAR(angle, c.angle, 1e-15);
        EXPECT_GE(angle, 0.0);
        EXPECT_LT(angle, 2 * pi);
    }
}

TEST(GeometryFunctionsTest, ExactResultsOfTheFormulas)
{
    EXPECT_DOUBLE_EQ(distanceBetween({0, 0}, {3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(distanceBetween({-1, -1}, {2, 3}), 5.0);
    EXPECT_EQ(pythagorasForShortSide(3, 5), 4.0);
    // The double sin(pi / 6) falls just below 0.5, which puts the quotient one step above 2.
    EXPECT_EQ(sineRuleForSide(pi / 2, 1, pi / 6), 2.0000000000000004);
    EXPECT_EQ(areaOfCirle(2), 12.566370614359172);
    EXPECT_EQ(degreesToRadians(180), pi);
    EXPECT_EQ(radiansToDegrees(pi), 180.0);
    EXPECT_EQ(degreesToRadians(90), 1.5707963267948966);
}

TEST(GeometryFunctionsTest, ImpossibleTrianglesGiveFloatingPointResults)
{
    // The root is taken of 25 - 36 = -11, hence NaN; below, 1 is divided by sin(0) = 0, hence
    // infinity.
    EXPECT_TRUE(std::isnan(pythagorasForShortSide(6, 5)));
    EXPECT_TRUE(std::isinf(sineRuleForSide(pi / 2, 1, 0)));
}
