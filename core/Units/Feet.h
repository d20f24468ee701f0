/*
 * Declares a distance unit whose constructor supplies the factor and symbols; the inherited
 * conversions do the scaling.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Distance {

class CN_CORE_EXPORT Feet : public AbstractUnit
{
public:
    Feet();
    ~Feet() override;
    // Copies duplicate the symbols through the base's protected operations.
    Feet(const Feet& other) = default;
    Feet& operator=(const Feet& other) = default;
    Feet(Feet&& other) noexcept = default;
    Feet& operator=(Feet&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Distance
