/*
 * Metres are the SI base unit of length, hence factor 1.
 */
#include "core/Units/Metres.h"

namespace CorvaneNerith::DataProcessing::Units::Distance {

Metres::Metres()
    : AbstractUnit(1, "m", "m")
{
}

Metres::~Metres() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Distance
