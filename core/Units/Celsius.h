#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Temperature {

// Kelvin to degrees Celsius. The factor holds the offset 273.15, which is added or subtracted instead of scaled.
class CN_CORE_EXPORT Celsius : public AbstractUnit
{
public:
    Celsius();
    ~Celsius() override;
    Celsius(const Celsius& other) = default;
    Celsius& operator=(const Celsius& other) = default;
    Celsius(Celsius&& other) noexcept = default;
    Celsius& operator=(Celsius&& other) noexcept = default;

    double fromSI(double value) const override;
    double toSI(double value) const override;
};

} // namespace CorvaneNerith::DataProcessing::Units::Temperature
