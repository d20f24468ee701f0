/*
 * A speed unit that differs from its sibling units just in what its constructor hands to
 * AbstractUnit.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

class CN_CORE_EXPORT MilesPerHour : public AbstractUnit
{
public:
    MilesPerHour();
    ~MilesPerHour() override;
    MilesPerHour(const MilesPerHour& other) = default;
    MilesPerHour& operator=(const MilesPerHour& other) = default;
    // Without this line the declared destructor would turn moves into copies.
    MilesPerHour(MilesPerHour&& other) noexcept = default;
    MilesPerHour& operator=(MilesPerHour&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Speed
