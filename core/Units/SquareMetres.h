/*
 * An area unit that takes its conversions and symbols from AbstractUnit and adds nothing to them.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Area {

class CN_CORE_EXPORT SquareMetres : public AbstractUnit
{
public:
    SquareMetres();
    ~SquareMetres() override;
    SquareMetres(const SquareMetres& other) = default;
    SquareMetres& operator=(const SquareMetres& other) = default;
    // Explicit because the declared destructor suppresses the implicit move.
    SquareMetres(SquareMetres&& other) noexcept = default;
    SquareMetres& operator=(SquareMetres&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Area
