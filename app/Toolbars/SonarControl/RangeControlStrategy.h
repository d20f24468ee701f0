#pragma once

#include "app/Toolbars/ToolbarBase/BasicSliderPopOut.h"

#include <map>

namespace CorvaneNerith::TalvexLumora {

// The step action of the range panel, whose positions are tenths of a metre. The step grows with the range, from
// half a metre at short ranges to 20 m at the longest, and every step lands on a multiple of the step size of the
// band the start lies in: 25 up gives 30, 98 up 105, 99 up 110, 210 down 150. Positions beyond the table (which no
// model's limits reach) step by its last step. All arithmetic is in single precision.
class RangeControlStrategy
{
public:
    int operator()(int position, BasicSliderPopOut::StepDirection direction) const;

    // Upper bound of a band (inclusive) → its step. The first bound is the largest float below 99, so that 99 itself
    // already steps by whole metres.
    static const std::map<float, float> Thresholds;
};

} // namespace CorvaneNerith::TalvexLumora
