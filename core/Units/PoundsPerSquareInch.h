/*
 * A pressure unit that is an AbstractUnit with fixed constructor values and no state of its own.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Pressure {

class CN_CORE_EXPORT PoundsPerSquareInch : public AbstractUnit
{
public:
    PoundsPerSquareInch();
    ~PoundsPerSquareInch() override;
    PoundsPerSquareInch(const PoundsPerSquareInch& other) = default;
    PoundsPerSquareInch& operator=(const PoundsPerSquareInch& other) = default;
    // The declared destructor would otherwise leave only the copy operations, and moves would use
    // those.
    PoundsPerSquareInch(PoundsPerSquareInch&& other) noexcept = default;
    PoundsPerSquareInch& operator=(PoundsPerSquareInch&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Pressure
