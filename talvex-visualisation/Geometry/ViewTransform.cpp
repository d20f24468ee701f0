/*
 * Fits the fan into the widget and translates cursor positions back into ranges and bearings.
 * fitFanIntoView works from the bounds of the already turned fan; fitTextsIntoView then takes that
 * fit and shrinks it if labels would stick out. getCursorReadout undoes the same scale,
 * translation and rotation by hand, so it must be given the values the view is drawn with.
 */
#include "talvex-visualisation/Geometry/ViewTransform.h"

#include "maths/GeometryFunctions.h"
#include "talvex-visualisation/Geometry/FanGeometry.h"
#include "talvex-visualisation/Geometry/TextBox.h"

#include <algorithm>
#include <array>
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
    // The rightmost factor acts first: the fan turns while its units are still square. Turning
    // after the unequal scale would distort it on a widget that is not square.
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
    // Written as negated comparisons so that NaN counts as no extent.
    if (!(bw > 0.0f) && !(bh > 0.0f)) {
        return std::nullopt;
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    ViewFit fit;
    // A fan of no height (or no width) is relatively as wide (or as tall) as can be.
    const bool viewRelativelyWider = bh > 0.0f && (bw <= 0.0f || aspect / (bw / bh) > 1.0f);
    if (viewRelativelyWider) {
        // Dividing by the aspect keeps fan units square in pixels. For 800 by 400 and bounds of
        // 1.813 by 1, the aspect ratio test gives 2 / 1.813 > 1, so the scale is 0.9 by 1.8: 360
        // pixels per unit both ways.
        fit.scale = {1.8f / bh / aspect, 1.8f / bh, 1.0f};
    } else {
        fit.scale = {1.8f / bw, aspect * 1.8f / bw, 1.0f};
    }
    const auto left = static_cast<float>(bounds.left());
    const auto top = static_cast<float>(bounds.top());
    const auto boundsHeight = static_cast<float>(bounds.height());
    // The bounds' height is negative, so top + height is the lowest y and half of bh above it is
    // the centre. The translation acts after the scale and is therefore multiplied by it.
    fit.translation = {-(left + bw / 2.0f) * fit.scale.x, -(top + boundsHeight + bh / 2.0f) * fit.scale.y, 0.0f};
    return fit;
}

ViewFit fitTextsIntoView(
    const ViewFit& fit, float rotation, const std::vector<AnchoredText>& texts, int width, int height, float margin)
{
    if (width <= 0 || height <= 0 || texts.empty()) {
        return fit;
    }
    constexpr double SmallestShare = 0.5;
    const QMatrix4x4 projection = makeProjection(rotation, fit.scale, fit.translation);
    const std::array<double, 2> halves = {width / 2.0 - margin, height / 2.0 - margin};
    // Shrinking by k about the centre moves an anchor from a to k·a (pixels from the centre) while the text keeps its
    // size: each corner a + o must stay within ±half on both axes.
    double share = 1.0;
    for (const AnchoredText& text : texts) {
        const QPointF view = projection.map(text.anchor);
        const std::array<double, 2> anchor = {view.x() * width / 2.0, view.y() * height / 2.0};
        for (const QPointF& corner : getTextBoxCorners(text.size, text.alignment, text.angle + rotation)) {
            const std::array<double, 2> offset = {corner.x(), corner.y()};
            for (std::size_t axis = 0; axis < 2; ++axis) {
                for (const double side : {1.0, -1.0}) {
                    const double towards = side * anchor[axis];
                    if (towards > 0.0) {
                        // Solves k·a + o = half for k: an anchor at 280 with a corner 30 further
                        // out and a half of 290 gives 260 / 280 = 0.93. The side away from the
                        // anchor is skipped, since shrinking cannot help there, and so is an
                        // anchor on the centre line, which would divide by zero.
                        share = std::min(share, (halves[axis] - side * offset[axis]) / towards);
                    }
                }
            }
        }
    }
    share = std::max(share, SmallestShare);
    if (share >= 1.0) {
        return fit;
    }
    const auto k = static_cast<float>(share);
    // Scale and translation shrink by the same factor, so each mapped point moves straight towards
    // the view's centre.
    return {{fit.scale.x * k, fit.scale.y * k, fit.scale.z},
        {fit.translation.x * k, fit.translation.y * k, fit.translation.z}};
}

CursorReadout getCursorReadout(
    const QPointF& p, const Vec3<float>& scale, const Vec3<float>& translation, float rotation, double range)
{
    CursorReadout readout;
    if (scale.x == 0.0f || scale.y == 0.0f) {
        return readout;
    }
    // Brings x into the same view units as y, so that distances and angles can be measured on a
    // widget that is not square. Dividing by scale.y then gives fan units, and the range turns
    // these into metres.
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
    // The local theta is still in radians here, and y needs the x computed just before it.
    readout.x = static_cast<float>(Maths::sineRuleForSide(theta, readout.r, Pi / 2.0f));
    readout.y = static_cast<float>(Maths::pythagorasForShortSide(readout.x, readout.r));
    return readout;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
