/*
 * Declares the SI temperature unit itself, which lets kelvin be used through the same interface as
 * the converted units.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Temperature {

// Needs no conversion overrides, unlike units with an offset.
class CN_CORE_EXPORT Kelvin : public AbstractUnit
{
public:
    Kelvin();
    ~Kelvin() override;
    Kelvin(const Kelvin& other) = default;
    Kelvin& operator=(const Kelvin& other) = default;
    Kelvin(Kelvin&& other) noexcept = default;
    Kelvin& operator=(Kelvin&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Temperature
