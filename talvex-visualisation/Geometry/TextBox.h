#pragma once

#include <QPointF>
#include <QSizeF>
#include <array>
#include <cstdint>

// Where a text drawn by the OpenGL painter lies: its line box about its anchor, placed as the painter's alignment bits
// place it (2 ends at the anchor, 4 centred across it, none starts there; 16 centred up and down, 8 hangs below it,
// none stands on it) and turned with the text.
namespace CorvaneNerith::Talvex::Visualisation::Geometry {

// The four corners of a box of that size (pixels) about its anchor, in pixels with x to the right and y up, turned by
// the angle (degrees, counter-clockwise).
std::array<QPointF, 4> getTextBoxCorners(const QSizeF& size, std::uint8_t alignment, float angle);

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
