/*
 * One pascal is 0.000145038 psi, so 100000 Pa correspond to about 14.5 psi.
 */
#include "core/Units/PoundsPerSquareInch.h"

namespace CorvaneNerith::DataProcessing::Units::Pressure {

// The bytes C2 B2 are UTF-8 for a superscript two.
PoundsPerSquareInch::PoundsPerSquareInch()
    : AbstractUnit(0.000145038, "lbf/in\xC2\xB2", "psi")
{
}

PoundsPerSquareInch::~PoundsPerSquareInch() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Pressure
