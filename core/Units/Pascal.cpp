/*
 * The pascal is the SI unit of pressure, hence factor 1.
 */
#include "core/Units/Pascal.h"

namespace CorvaneNerith::DataProcessing::Units::Pressure {

Pascal::Pascal()
    : AbstractUnit(1, "Pa", "Pa")
{
}

Pascal::~Pascal() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Pressure
