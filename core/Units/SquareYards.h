/*
 * An area unit whose constructor needs no arguments, as its values are fixed in the source file.
 */
#pragma once

#include "core/CoreExport.h"
#include "core/Units/AbstractUnit.h"

namespace CorvaneNerith::DataProcessing::Units::Area {

class CN_CORE_EXPORT SquareYards : public AbstractUnit
{
public:
    SquareYards();
    ~SquareYards() override;
    SquareYards(const SquareYards& other) = default;
    SquareYards& operator=(const SquareYards& other) = default;
    // The destructor's declaration would otherwise make moves fall back to copies.
    SquareYards(SquareYards&& other) noexcept = default;
    SquareYards& operator=(SquareYards&& other) noexcept = default;
};

} // namespace CorvaneNerith::DataProcessing::Units::Area
