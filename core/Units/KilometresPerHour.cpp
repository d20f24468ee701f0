/*
 * Defines kilometres per hour by the factor from metres per second: 10 becomes 36.
 */
#include "core/Units/KilometresPerHour.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

KilometresPerHour::KilometresPerHour()
    : AbstractUnit(3.6, "km/h", "km/h")
{
}

KilometresPerHour::~KilometresPerHour() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Speed
