/*
 * One metre per second is 2.23694 miles per hour, hence the factor.
 */
#include "core/Units/MilesPerHour.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

MilesPerHour::MilesPerHour()
    : AbstractUnit(2.23694, "mph", "mph")
{
}

MilesPerHour::~MilesPerHour() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Speed
