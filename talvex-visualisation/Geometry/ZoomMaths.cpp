/*
 * Works out the scale, translation and outline of a zoom view that shows part of the fan. The
 * scale comes from the fan view's own; the translation starts from a default, is turned with the
 * display or corrected when the scale changes. Inverting the zoom projection leads from the zoom
 * view back to fan space, where the outline is given and from where the hit test goes on to the
 * fan view.
 */
#include "talvex-visualisation/Geometry/ZoomMaths.h"

#include "maths/GeometryFunctions.h"
#include "talvex-visualisation/Geometry/FanGeometry.h"
#include "talvex-visualisation/Geometry/ViewTransform.h"

#include <QRectF>
#include <cmath>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

namespace Maths = CorvaneNerith::Maths::Geometry;

Vec3<float> getZoomScale(float level, const Vec3<float>& fanScale, const QSize& fanSize, const QSize& zoomSize)
{
    if (fanSize.isEmpty() || zoomSize.isEmpty() || !std::isfinite(fanScale.x) || !std::isfinite(fanScale.y)
        || fanScale.x == 0.0f || fanScale.y == 0.0f) {
        return {level, level, 1.0f};
    }
    // A view unit is half the widget's size in pixels: equal pixels per fan unit times the level.
    return {level * fanScale.x * static_cast<float>(fanSize.width()) / static_cast<float>(zoomSize.width()),
        level * fanScale.y * static_cast<float>(fanSize.height()) / static_cast<float>(zoomSize.height()), 1.0f};
}

Vec3<float> getDefaultZoomTranslation(float rotation, const Vec3<float>& scale)
{
    const float r = rotation * DegreesToRadians;
    constexpr float QuarterRange = 0.25f;
    // This is the negated position of the point a quarter of the range up the centre line, after
    // rotation and scale, so that point lands on the view's centre.
    return {QuarterRange * scale.x * std::sin(r), -QuarterRange * scale.y * std::cos(r), 0.0f};
}

Vec3<float> turnTranslation(const Vec3<float>& translation, float degrees)
{
    // The rounding affects the angle alone; the length below comes from the unrounded translation.
    auto toTwoDecimals = [](float value) { return std::round(100.0 * value) / 100.0; };
    const double angle
        = Maths::positiveAngleRelativeToXAxis({toTwoDecimals(translation.x), toTwoDecimals(translation.y)});
    const double length = Maths::distanceBetween({translation.x, translation.y}, {0.0, 0.0});
    const double turned = degrees * DegreesToRadians + angle;
    return {static_cast<float>(length * std::cos(turned)), static_cast<float>(length * std::sin(turned)), 0.0f};
}

Vec3<float> translationKeepingCentre(
    float rotation, const Vec3<float>& scale, const Vec3<float>& translation, const Vec3<float>& newScale)
{
    bool invertible = false;
    const QMatrix4x4 inverse = makeProjection(rotation, scale, translation).inverted(&invertible);
    if (!invertible) {
        return translation;
    }
    const QPointF centre = inverse.map(QPointF(0.0, 0.0));
    const QPointF moved = makeProjection(rotation, newScale, translation).map(centre);
    // The fan point now at the centre would land on moved under the new scale, and subtracting
    // that brings it back. Unrotated, scale 2 with translation -0.5 shows 0.25 at the centre;
    // scale 4 would move it to 0.5, so the translation becomes -1.
    return {
        translation.x - static_cast<float>(moved.x()), translation.y - static_cast<float>(moved.y()), translation.z};
}

std::array<float, 8> getZoomOutline(const QMatrix4x4& zoomProjection)
{
    const QMatrix4x4 inverse = zoomProjection.inverted();
    std::array<float, 8> corners {};
    // Clockwise from the top left, so that consecutive corners are neighbours on the outline.
    const std::array<QPointF, 4> view = {{{-1.0, 1.0}, {1.0, 1.0}, {1.0, -1.0}, {-1.0, -1.0}}};
    for (std::size_t i = 0; i < view.size(); ++i) {
        const QPointF fan = inverse.map(view[i]);
        corners[2 * i] = static_cast<float>(fan.x());
        corners[2 * i + 1] = static_cast<float>(fan.y());
    }
    return corners;
}

bool pointIsOnOutlineBand(const QPointF& point, const QMatrix4x4& zoomProjection, const QMatrix4x4& fanProjection)
{
    bool invertible = false;
    const QMatrix4x4 toFanView = fanProjection * zoomProjection.inverted(&invertible);
    if (!invertible) {
        return false;
    }
    auto span = [&](double half) {
        // Two opposite corners describe the whole rectangle as long as both projections share one
        // rotation, which then cancels. normalized() makes width and height positive whichever way
        // the corners map.
        return QRectF(toFanView.map(QPointF(-half, half)), toFanView.map(QPointF(half, -half))).normalized();
    };
    // The band reaches 5 % of the half size to either side of the outline at 1.
    return span(1.05).contains(point) && !span(0.95).contains(point);
}

QPointF placeWithoutRotation(const QPointF& point, const Vec3<float>& scale, const Vec3<float>& translation)
{
    return {point.x() * scale.x + translation.x, point.y() * scale.y + translation.y};
}

float stepZoom(float current, float target, float step)
{
    // The step is subtracted, so a negative one zooms in: from 1.9 towards 2 with -0.25 the result
    // is capped at 2. A zero step, or one leading away from the target, jumps straight to it, so
    // repeated calls cannot run on without arriving.
    const float next = current - step;
    if ((step < 0.0f && next > target) || (step > 0.0f && next < target) || step == 0.0f) {
        return target;
    }
    return next;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
