#pragma once

#include "gui/Vec3.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QSize>
#include <array>

// The zoom view's maths: a magnified view of the same fan whose rotation follows the fan display's, whose scale is
// the magnification of the fan display's picture and whose translation is the pan. Fan display and zoom view share
// the rotation, so the zoom view's area appears in the fan display as an axis-aligned rectangle.
namespace CorvaneNerith::Talvex::Visualisation::Geometry {

// Magnifications by zoom level, 4× to 10×.
constexpr std::array<float, 10> ZoomLevels = {4.0f, 4.5f, 5.0f, 5.5f, 6.0f, 6.5f, 7.0f, 8.0f, 9.0f, 10.0f};

// The zoom view's scale for a magnification: a fan unit spans `level` times as many pixels in the zoom view as in
// the fan display (whose scale and size are given), whatever the sizes of the two widgets. The zoom view's area
// thus shows in the fan display as a rectangle of its own size divided by the level. While either widget has no
// area or the fan display no scale, there is nothing to measure against and the scale is (level, level, 1).
Vec3<float> getZoomScale(float level, const Vec3<float>& fanScale, const QSize& fanSize, const QSize& zoomSize);

// The translation that puts the point a quarter of the range out along the fan's centre line at the centre of a view
// with that scale, for a rotation in degrees: (sin r, -cos r, 0) at scale 4.
Vec3<float> getDefaultZoomTranslation(float rotation, const Vec3<float>& scale);

// The translation turned about the view centre by the angle (degrees); its direction is taken from the components
// rounded to two decimals, its length from the unrounded ones.
Vec3<float> turnTranslation(const Vec3<float>& translation, float degrees);

// The translation that keeps the fan point now at the view centre there when the scale changes to newScale.
Vec3<float> translationKeepingCentre(
    float rotation, const Vec3<float>& scale, const Vec3<float>& translation, const Vec3<float>& newScale);

// The zoom view's corners (-1, 1), (1, 1), (1, -1), (-1, -1) in fan space: x, y pairs in that order.
std::array<float, 8> getZoomOutline(const QMatrix4x4& zoomProjection);

// Whether the fan display's view point lies on the grab band: inside the zoom view's area grown by 5 % of its
// half-size and outside the area shrunk by as much.
bool pointIsOnOutlineBand(const QPointF& point, const QMatrix4x4& zoomProjection, const QMatrix4x4& fanProjection);

// The point as the zoom view's translation and scale place it, without the rotation: what the outline drag
// compares between two mouse positions.
QPointF placeWithoutRotation(const QPointF& point, const Vec3<float>& scale, const Vec3<float>& translation);

// One animation tick from current towards target: the step subtracted, never passing the target.
float stepZoom(float current, float target, float step);

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
