/*
 * Sets up the SI unit of speed, so the factor is 1.
 */
#include "core/Units/MetresPerSecond.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

MetresPerSecond::MetresPerSecond()
    : AbstractUnit(1, "m/s", "m/s")
{
}

MetresPerSecond::~MetresPerSecond() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Speed
