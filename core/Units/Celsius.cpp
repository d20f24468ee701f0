/*
 * Converts by shifting with the stored offset: 300 K gives 26.85 degrees.
 */
#include "core/Units/Celsius.h"

namespace CorvaneNerith::DataProcessing::Units::Temperature {

// Octal escapes end after three digits, so the C stays a separate letter.
Celsius::Celsius()
    : AbstractUnit(273.15, "\302\260C", "degC")
{
}

Celsius::~Celsius() = default;

double Celsius::fromSI(double value) const
{
    return value - getFactor();
}

double Celsius::toSI(double value) const
{
    return value + getFactor();
}

} // namespace CorvaneNerith::DataProcessing::Units::Temperature
