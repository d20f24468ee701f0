#include "core/Units/Fahrenheit.h"

namespace CorvaneNerith::DataProcessing::Units::Temperature {

Fahrenheit::Fahrenheit()
    : AbstractUnit(0, "\302\260F", "degF")
{
}

Fahrenheit::~Fahrenheit() = default;

double Fahrenheit::fromSI(double value) const
{
    return (value - 273.15) * 1.8 + 32.0;
}

double Fahrenheit::toSI(double value) const
{
    // The double nearest to 5/9, applied as a multiplication.
    return (value - 32.0) * 0.5555555555555556 + 273.15;
}

} // namespace CorvaneNerith::DataProcessing::Units::Temperature
