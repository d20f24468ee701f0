/*
 * The SI unit of area has factor 1; its two symbols differ because the superscript two is not
 * ASCII.
 */
#include "core/Units/SquareMetres.h"

namespace CorvaneNerith::DataProcessing::Units::Area {

SquareMetres::SquareMetres()
    : AbstractUnit(1, "m\xC2\xB2", "m^2")
{
}

SquareMetres::~SquareMetres() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Area
