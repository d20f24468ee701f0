/*
 * A speed unit with no state beyond AbstractUnit's, so copying one copies just the base part.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

class CN_CORE_EXPORT MetresPerSecond : public AbstractUnit
{
public:
    MetresPerSecond();
    ~MetresPerSecond() override;
    MetresPerSecond(const MetresPerSecond& other) = default;
    MetresPerSecond& operator=(const MetresPerSecond& other) = default;
    // Declaring the destructor removes the implicit move, hence the explicit default.
    MetresPerSecond(MetresPerSecond&& other) noexcept = default;
    MetresPerSecond& operator=(MetresPerSecond&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Speed
