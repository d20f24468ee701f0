/*
 * Plane geometry on doubles, in stateless functions that do not call one another. Arguments are
 * not checked, so a triangle that cannot exist can come back as NaN or infinity instead of an
 * error.
 */
#include "maths/GeometryFunctions.h"

#include <cmath>

namespace CorvaneNerith::Maths::Geometry {

namespace {
constexpr double pi = 3.141592653589793;
} // namespace

double areaOfCirle(double radius)
{
    return radius * radius * pi;
}

double distanceBetween(Point a, Point b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

double positiveAngleRelativeToXAxis(Point p)
{
    // Exact comparisons with zero: the axes get exact angles, and negative zero counts as zero.
    if (p.x == 0.0 && p.y == 0.0) {
        return 0.0;
    }
    if (p.x == 0.0) {
        return p.y > 0.0 ? pi / 2.0 : 3.0 * pi / 2.0;
    }
    if (p.y == 0.0) {
        return p.x > 0.0 ? 0.0 : pi;
    }
    // The ratio loses the quadrant, since atan only returns angles between -π/2 and π/2. For (-1,
    // -1) it gives π/4, and adding π makes 5π/4; for (1, -1) it gives -π/4, and adding 2π makes
    // 7π/4.
    const double angle = std::atan(p.y / p.x);
    if (p.x > 0.0) {
        return p.y > 0.0 ? angle : angle + 2.0 * pi;
    }
    return angle + pi;
}

double degreesToRadians(double degrees)
{
    return degrees * pi / 180.0;
}

double radiansToDegrees(double radians)
{
    return radians * 180.0 / pi;
}

double sineRuleForSide(double angleOppositeWantedSide, double knownSide, double angleOppositeKnownSide)
{
    return std::sin(angleOppositeWantedSide) * knownSide / std::sin(angleOppositeKnownSide);
}

double pythagorasForShortSide(double shortSide, double hypotenuse)
{
    return std::sqrt(hypotenuse * hypotenuse - shortSide * shortSide);
}

} // namespace CorvaneNerith::Maths::Geometry
