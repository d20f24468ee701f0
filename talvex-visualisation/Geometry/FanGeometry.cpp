/*
 * Turns beam bearings into vertices, an outline and a bounding box for a fan of radius 1.
 * getFanShape reduces the bearings to an aperture and a start angle, from which the sector lines,
 * range arcs, bounds and polygon are built. makeFanMesh reads the bearings themselves, so unevenly
 * spaced beams are drawn where they point while the overlays stay evenly spread. Nothing is kept
 * between calls.
 */
#include "talvex-visualisation/Geometry/FanGeometry.h"

#include <cmath>
#include <limits>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

namespace {

constexpr std::size_t FloatsPerBeam = 12;

float toRadians(float degrees)
{
    return degrees * DegreesToRadians;
}

// Direction of point j of an even spread of `count` points across the aperture, in degrees.
float getSpreadAngle(const FanShape& shape, std::size_t j, std::size_t count)
{
    // A single point has no gap to divide by, so it sits on the start angle. An aperture of 130
    // over 131 points gives a step of 1.
    const float step = count > 1 ? shape.aperture / static_cast<float>(count - 1) : 0.0f;
    return static_cast<float>(shape.startAngle) + static_cast<float>(j) * step;
}

} // namespace

FanShape getFanShape(const std::vector<std::int16_t>& bearings)
{
    if (bearings.empty()) {
        return {};
    }
    FanShape shape;
    shape.aperture = static_cast<float>(bearings.back() - bearings.front()) / 100.0f;
    // Just the difference of the two bearings counts, so the fan is centred on +y to within the
    // whole-degree truncation: -6500 to 6500 gives an aperture of 130 and a start of (180 - 130) /
    // 2 = 25, an aperture of 131 a start of 24.
    shape.startAngle = static_cast<std::int16_t>((180 - static_cast<int>(shape.aperture)) / 2);
    return shape;
}

std::vector<float> makeFanMesh(const std::vector<std::int16_t>& bearings, std::size_t beamCount, bool flipped)
{
    std::vector<float> mesh(FloatsPerBeam * beamCount, 0.0f);
    // A refused input still returns the full-size mesh, so its length depends on beamCount alone.
    // The check also keeps lastBeam above zero and bearings[i + 1] in range.
    if (beamCount < 2 || bearings.size() < beamCount) {
        return mesh;
    }
    const float lastBeam = static_cast<float>(beamCount - 1);
    auto u = [&](std::size_t i) {
        const float along = static_cast<float>(i) / lastBeam;
        return flipped ? 1.0f - along : along;
    };
    // Bearings turn clockwise from +y, the trigonometry counter-clockwise from +x: bearing 3000
    // becomes 60 degrees, right of the centre line.
    auto angle = [&](std::size_t i) { return toRadians(90.0f - static_cast<float>(bearings[i]) / 100.0f); };
    for (std::size_t i = 0; i + 1 < beamCount; ++i) {
        float* v = &mesh[i * FloatsPerBeam];
        const float a0 = angle(i);
        const float a1 = angle(i + 1);
        v[0] = 0.0f;
        v[1] = 0.0f;
        v[2] = u(i);
        v[3] = 0.0f;
        v[4] = std::cos(a0);
        v[5] = std::sin(a0);
        v[6] = u(i);
        v[7] = 1.0f;
        v[8] = std::cos(a1);
        v[9] = std::sin(a1);
        v[10] = u(i + 1);
        v[11] = 1.0f;
    }
    return mesh;
}

std::array<float, 20> makeSectorLines(const FanShape& shape)
{
    std::array<float, 20> lines {};
    for (std::size_t k = 0; k < 5; ++k) {
        const float theta
            = toRadians(static_cast<float>(shape.startAngle) + static_cast<float>(k) * shape.aperture / 4.0f);
        // The two floats before these keep their initial zeros, which place the segment's start at
        // the apex.
        lines[4 * k + 2] = std::cos(theta);
        lines[4 * k + 3] = std::sin(theta);
    }
    return lines;
}

std::array<std::vector<float>, 5> makeRangeArcs(const FanShape& shape, std::size_t beamCount)
{
    std::array<std::vector<float>, 5> arcs;
    for (std::size_t k = 1; k <= 5; ++k) {
        std::vector<float>& arc = arcs[k - 1];
        arc.resize(2 * beamCount);
        const float radius = static_cast<float>(k) / 5.0f;
        for (std::size_t j = 0; j < beamCount; ++j) {
            const float phi = toRadians(getSpreadAngle(shape, j, beamCount));
            arc[2 * j] = std::cos(phi) * radius;
            arc[2 * j + 1] = std::sin(phi) * radius;
        }
    }
    return arcs;
}

QRectF getFanBounds(const FanShape& shape, float rotation)
{
    const float a0 = static_cast<float>(shape.startAngle) + rotation;
    const float a1 = a0 + shape.aperture;
    std::vector<QPointF> points = {
        {0.0, 0.0},
        {std::cos(toRadians(a0)), std::sin(toRadians(a0))},
        {std::cos(toRadians(a1)), std::sin(toRadians(a1))},
    };
    // The axis directions inside the fan stretch the box to the unit circle.
    for (const float direction : {0.0f, 90.0f, 180.0f, 270.0f, 360.0f, 450.0f}) {
        // Start and rotation are added without wrapping, so directions past 360 matter: a start of
        // 25 turned by 350 with an aperture of 130 spans 375 to 505 and takes in 450. The list
        // ascends, which lets the first direction beyond the fan end the loop.
        if (direction <= a0) {
            continue;
        }
        if (direction >= a1) {
            break;
        }
        points.emplace_back(std::cos(toRadians(direction)), std::sin(toRadians(direction)));
    }
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double bottom = std::numeric_limits<double>::max();
    double top = std::numeric_limits<double>::lowest();
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        bottom = std::min(bottom, p.y());
        top = std::max(top, p.y());
    }
    return QRectF(left, top, right - left, bottom - top);
}

QPolygonF makeFanPolygon(const FanShape& shape, std::size_t beamCount, const QMatrix4x4& projection)
{
    QPolygonF polygon;
    polygon.reserve(static_cast<int>(beamCount) + 1);
    polygon << projection.map(QPointF(0.0, 0.0));
    for (std::size_t j = 0; j < beamCount; ++j) {
        const float phi = toRadians(getSpreadAngle(shape, j, beamCount));
        polygon << projection.map(QPointF(std::cos(phi), std::sin(phi)));
    }
    return polygon;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
