/*
 * The factor equals that for yards per metre, since the seconds cancel out.
 */
#include "core/Units/YardsPerSecond.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

YardsPerSecond::YardsPerSecond()
    : AbstractUnit(1.09361, "yd/s", "yd/s")
{
}

YardsPerSecond::~YardsPerSecond() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Speed
