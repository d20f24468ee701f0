#pragma once

#include "talvex-visualisation/Geometry/FanGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNerith::DataProcessing::Units {
class AbstractUnit;
}

namespace CorvaneNerith::Talvex::Visualisation {

// One range label: ASCII text anchored in fan space (mapped by the widget's projection), its rotation in fan space
// and the painter's alignment bits (16: centred vertically, starting at the anchor; 18: centred vertically, ending
// at it).
struct RangeLabelParams
{
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    int rotation = 0;
    std::uint8_t alignment = 0;
    bool screenSpace = false;
};

namespace Geometry {

// Ten labels, two per range arc (right-hand edge first), written along the arc where it meets the fan's edges,
// outside the fan, and turned half a turn whenever the display rotation (degrees) would put one upside down. The
// values are fifths of the range in metres, shown in the unit; without a unit there is nothing to write and the
// list is empty.
std::vector<RangeLabelParams> makeRangeLabels(
    const FanShape& shape, double range, const DataProcessing::Units::AbstractUnit* unit, float rotation);

} // namespace Geometry

} // namespace CorvaneNerith::Talvex::Visualisation
