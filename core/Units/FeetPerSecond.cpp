/*
 * Defines feet per second by the factor from metres per second: 10 becomes 32.8084.
 */
#include "core/Units/FeetPerSecond.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

FeetPerSecond::FeetPerSecond()
    : AbstractUnit(3.28084, "fps", "fps")
{
}

FeetPerSecond::~FeetPerSecond() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Speed
