/*
 * A distance unit with no state or methods beyond those of AbstractUnit.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Distance {

class CN_CORE_EXPORT Yards : public AbstractUnit
{
public:
    Yards();
    ~Yards() override;
    Yards(const Yards& other) = default;
    Yards& operator=(const Yards& other) = default;
    // Declared by hand because the destructor's declaration suppresses the implicit move.
    Yards(Yards&& other) noexcept = default;
    Yards& operator=(Yards&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Distance
