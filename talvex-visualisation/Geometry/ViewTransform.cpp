#include "talvex-visualisation/Geometry/ViewTransform.h"

#include "maths/GeometryFunctions.h"
#include "talvex-visualisation/Geometry/FanGeometry.h"

#include <cmath>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

namespace Maths = CorvaneNerith::Maths::Geometry;

QMatrix4x4 makeProjection(float rotation, const Vec3<float>& scale, const Vec3<float>& translation)
{
    QMatrix4x4 rotationMatrix;
    rotationMatrix.rotate(rotation, 0.0f, 0.0f, 1.0f);
    QMatrix4x4 scaleMatrix;
    scaleMatrix.scale(scale.x, scale.y, scale.z);
    QMatrix4x4 translationMatrix;
    translationMatrix.translate(translation.x, translation.y, translation.z);
    return translationMatrix * scaleMatrix * rotationMatrix;
}

QPointF pixelsToView(const QPointF& pixel, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    return {2.0 * pixel.x() / width - 1.0, 1.0 - 2.0 * pixel.y() / height};
}

std::optional<ViewFit> fitFanIntoView(const QRectF& bounds, int width, int height)
{
    if (width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const float bw = std::abs(static_cast<float>(bounds.width()));
    const float bh = std::abs(static_cast<float>(bounds.height()));
    if (!(bw > 0.0f) && !(bh > 0.0f)) {
        return std::nullopt;
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    ViewFit fit;
    // A fan of no height (or no width) is relatively as wide (or as tall) as can be.
    const bool viewRelativelyWider = bh > 0.0f && (bw <= 0.0f || aspect / (bw / bh) > 1.0f);
    if (viewRelativelyWider) {
        fit.scale = {1.8f / bh / aspect, 1.8f / bh, 1.0f};
    } else {
        fit.scale = {1.8f / bw, aspect * 1.8f / bw, 1.0f};
    }
    const auto left = static_cast<float>(bounds.left());
    const auto top = static_cast<float>(bounds.top());
    const auto boundsHeight = static_cast<float>(bounds.height());
    fit.translation = {-(left + bw / 2.0f) * fit.scale.x, -(top + boundsHeight + bh / 2.0f) * fit.scale.y, 0.0f};
    return fit;
}

CursorReadout getCursorReadout(
    const QPointF& p, const Vec3<float>& scale, const Vec3<float>& translation, float rotation, double range)
{
    CursorReadout readout;
    if (scale.x == 0.0f || scale.y == 0.0f) {
        return readout;
    }
    const float k = scale.y / scale.x;
    const auto px = static_cast<float>(p.x());
    const auto py = static_cast<float>(p.y());
    const float d = static_cast<float>(Maths::distanceBetween({k * px, py}, {k * translation.x, translation.y}));
    readout.r = static_cast<float>(range) / scale.y * d;

    constexpr float Pi = 3.14159265f;
    float phi = std::atan2(py - translation.y, k * px - k * translation.x);
    if (translation.y > py) {
        phi += 2.0f * Pi;
    }
    const float rotationFromUp = rotation > 180.0f ? rotation - 360.0f : rotation;
    // Into (-π, π]; a remainder, not a loop, so that a rotation that is not finite cannot hang the display.
    float theta = std::remainder((rotationFromUp + 90.0f) * DegreesToRadians - phi, 2.0f * Pi);
    if (theta <= -Pi) {
        theta += 2.0f * Pi;
    }
    readout.theta = theta * 57.29578f;
    readout.x = static_cast<float>(Maths::sineRuleForSide(theta, readout.r, Pi / 2.0f));
    readout.y = static_cast<float>(Maths::pythagorasForShortSide(readout.x, readout.r));
    return readout;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
