#pragma once

#include <array>

// Circles are drawn from one unit circle placed by a matrix, through as few of its points as keep them round.
namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

// The unit circle, once round in 0.2-degree steps. A circle is drawn as a closed loop through every k-th point, with k
// as large as keeps each chord within a quarter pixel of the true circle: a small circle costs a few dozen segments,
// not 1800.
constexpr int CirclePointCount = 1800;

// x, y of each point, counter-clockwise from (1, 0).
const std::array<float, 2 * CirclePointCount>& getUnitCircle();
// Every how many points of the unit circle a circle of that radius on screen is drawn through. The step divides the
// point count, so the loop ends one step before its first point.
int getCircleStep(double radiusPixels);

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
