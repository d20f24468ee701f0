/*
 * One metre is 1.09361 yards, so 100 m are 109.361 yd.
 */
#include "core/Units/Yards.h"

namespace CorvaneNerith::DataProcessing::Units::Distance {

Yards::Yards()
    : AbstractUnit(1.09361, "yd", "yd")
{
}

Yards::~Yards() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Distance
