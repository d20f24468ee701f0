#include "gui/Widgets/Bases/Painting/CircleGeometry.h"

#include <algorithm>
#include <cmath>

namespace CorvaneNerith::GUI::Widgets::Bases::Painting {

namespace {

constexpr float CircleAngleStep = 0.2f * 0.017453292f;
constexpr int MinimumCircleSegments = 36;
constexpr double MaximumChordDeviationPixels = 0.25;

} // namespace

const std::array<float, 2 * CirclePointCount>& getUnitCircle()
{
    static const std::array<float, 2 * CirclePointCount> table = [] {
        std::array<float, 2 * CirclePointCount> points {};
        for (int i = 0; i < CirclePointCount; ++i) {
            const float angle = static_cast<float>(i) * CircleAngleStep;
            points[static_cast<std::size_t>(2 * i)] = std::cos(angle);
            points[static_cast<std::size_t>(2 * i + 1)] = std::sin(angle);
        }
        return points;
    }();
    return table;
}

// Every how many points of the unit circle a circle of that radius on screen is drawn through. The step divides the
// point count, so the loop ends one step before its first point.
int getCircleStep(double radiusPixels)
{
    if (!std::isfinite(radiusPixels)) {
        return 1;
    }
    int segments = MinimumCircleSegments;
    if (radiusPixels > MaximumChordDeviationPixels) {
        const double halfAngle = std::acos(1.0 - MaximumChordDeviationPixels / radiusPixels);
        segments = static_cast<int>(std::min(std::ceil(M_PI / halfAngle), static_cast<double>(CirclePointCount)));
    }
    segments = std::clamp(segments, MinimumCircleSegments, CirclePointCount);
    for (int step = CirclePointCount / segments; step > 1; --step) {
        if (CirclePointCount % step == 0) {
            return step;
        }
    }
    return 1;
}

} // namespace CorvaneNerith::GUI::Widgets::Bases::Painting
