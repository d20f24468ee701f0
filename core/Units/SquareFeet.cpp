/*
 * One square metre is 10.7639 square feet, hence the factor.
 */
#include "core/Units/SquareFeet.h"

namespace CorvaneNerith::DataProcessing::Units::Area {

// C2 B2 is the superscript two in UTF-8; the last text stays ASCII.
SquareFeet::SquareFeet()
    : AbstractUnit(10.7639, "ft\xC2\xB2", "sq. ft")
{
}

SquareFeet::~SquareFeet() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Area
