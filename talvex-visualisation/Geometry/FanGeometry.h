#pragma once

#include <QMatrix4x4>
#include <QPolygonF>
#include <QRectF>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The fan's geometry in fan space: the apex (the sonar) at the origin, one unit per image range, bearing 0 along +y
// and positive bearings to the right (+x). Pure functions, no OpenGL: the engine fills its buffers from them.
namespace CorvaneNerith::Talvex::Visualisation::Geometry {

// The geometry is built in single precision with this factor, so that every view of a fan agrees to the last bit.
constexpr float DegreesToRadians = 0.017453292f;

// The even spread that the overlays follow: the aperture from the first to the last bearing and the direction,
// in whole degrees counter-clockwise from +x, of the fan's right-hand edge.
struct FanShape
{
    float aperture = 130.0f;
    std::int16_t startAngle = 25;
};

// From the first and last of the bearings (hundredths of a degree); an empty list gives the default shape.
FanShape getFanShape(const std::vector<std::int16_t>& bearings);

// The triangle mesh: for beams 0 to beamCount - 2 one triangle (apex, beam i, beam i + 1), each vertex x, y, u, v;
// 12 floats per beam, the last 12 left zero. u runs from 0 on beam 0 to 1 on the last beam (reversed when
// flipped); v from 0 at the apex to 1 on the outer arc. Needs a bearing per beam; fewer than two beams give zeros.
std::vector<float> makeFanMesh(const std::vector<std::int16_t>& bearings, std::size_t beamCount, bool flipped);

// Five segments from the apex to the unit circle: both edges and the quarters of the aperture between them.
std::array<float, 20> makeSectorLines(const FanShape& shape);

// Arcs at 1/5 to 5/5 of the range, one point per beam spread evenly across the aperture.
std::array<std::vector<float>, 5> makeRangeArcs(const FanShape& shape, std::size_t beamCount);

// The bounding box of the fan turned by the display rotation (degrees): left, top = largest y, a positive width and
// a negative height (y grows upwards in fan space).
QRectF getFanBounds(const FanShape& shape, float rotation);

// The outline used for hit tests: the apex and one point per beam on the unit circle, each mapped by the matrix.
QPolygonF makeFanPolygon(const FanShape& shape, std::size_t beamCount, const QMatrix4x4& projection);

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
