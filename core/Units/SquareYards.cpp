/*
 * One square metre is 1.19599 square yards, hence the factor.
 */
#include "core/Units/SquareYards.h"

namespace CorvaneNerith::DataProcessing::Units::Area {

SquareYards::SquareYards()
    : AbstractUnit(1.19599, "yd\xC2\xB2", "sq. yd")
{
}

SquareYards::~SquareYards() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Area
