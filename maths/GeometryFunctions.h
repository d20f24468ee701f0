#pragma once

#include "maths/MathsExport.h"

namespace CorvaneNerith::Maths::Geometry {

// Angles are in radians unless a name says otherwise.

struct Point
{
    double x;
    double y;
};

CN_MATHS_EXPORT double areaOfCirle(double radius);
CN_MATHS_EXPORT double distanceBetween(Point a, Point b);
// The angle of p seen from the origin, from the positive x axis counter-clockwise, in [0, 2π).
CN_MATHS_EXPORT double positiveAngleRelativeToXAxis(Point p);
CN_MATHS_EXPORT double degreesToRadians(double degrees);
CN_MATHS_EXPORT double radiansToDegrees(double radians);
// The law of sines: the side opposite angleOppositeWantedSide, from a known side and the angle opposite it.
CN_MATHS_EXPORT double sineRuleForSide(double angleOppositeWantedSide, double knownSide, double angleOppositeKnownSide);
// The other short side of a right triangle.
CN_MATHS_EXPORT double pythagorasForShortSide(double shortSide, double hypotenuse);

} // namespace CorvaneNerith::Maths::Geometry
