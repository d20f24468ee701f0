/*
 * Defines kelvin with factor 1, so both conversions return the value unchanged.
 */
#include "core/Units/Kelvin.h"

namespace CorvaneNerith::DataProcessing::Units::Temperature {

Kelvin::Kelvin()
    : AbstractUnit(1, "K", "K")
{
}

Kelvin::~Kelvin() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Temperature
