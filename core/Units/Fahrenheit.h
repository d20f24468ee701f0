#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Temperature {

// Kelvin to degrees Fahrenheit, with fixed constants; the stored factor is not used.
class CN_CORE_EXPORT Fahrenheit : public AbstractUnit
{
public:
    Fahrenheit();
    ~Fahrenheit() override;
    Fahrenheit(const Fahrenheit& other) = default;
    Fahrenheit& operator=(const Fahrenheit& other) = default;
    Fahrenheit(Fahrenheit&& other) noexcept = default;
    Fahrenheit& operator=(Fahrenheit&& other) noexcept = default;

    double fromSI(double value) const override;
    double toSI(double value) const override;
};

} // namespace CorvaneNerith::DataProcessing::Units::Temperature
