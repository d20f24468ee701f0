/*
 * A speed unit that is an AbstractUnit with fixed values, so any two objects start out alike.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Speed {

class CN_CORE_EXPORT YardsPerSecond : public AbstractUnit
{
public:
    YardsPerSecond();
    ~YardsPerSecond() override;
    YardsPerSecond(const YardsPerSecond& other) = default;
    YardsPerSecond& operator=(const YardsPerSecond& other) = default;
    // With the destructor declared, moves would become copies if this were left out.
    YardsPerSecond(YardsPerSecond&& other) noexcept = default;
    YardsPerSecond& operator=(YardsPerSecond&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Speed
