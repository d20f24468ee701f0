/*
 * An area unit that adds no state to AbstractUnit, so its copies and moves concern the base alone.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Area {

class CN_CORE_EXPORT SquareFeet : public AbstractUnit
{
public:
    SquareFeet();
    ~SquareFeet() override;
    SquareFeet(const SquareFeet& other) = default;
    SquareFeet& operator=(const SquareFeet& other) = default;
    // Needed because a declared destructor suppresses the implicit move.
    SquareFeet(SquareFeet&& other) noexcept = default;
    SquareFeet& operator=(SquareFeet&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Area
