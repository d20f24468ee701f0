/*
 * Declares a speed unit that differs from its base only in the factor and symbols set by the
 * constructor.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

class CN_CORE_EXPORT FeetPerSecond : public AbstractUnit
{
public:
    FeetPerSecond();
    ~FeetPerSecond() override;
    FeetPerSecond(const FeetPerSecond& other) = default;
    FeetPerSecond& operator=(const FeetPerSecond& other) = default;
    // A moved-from unit has lost its symbols and must be assigned to before further use.
    FeetPerSecond(FeetPerSecond&& other) noexcept = default;
    FeetPerSecond& operator=(FeetPerSecond&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Speed
