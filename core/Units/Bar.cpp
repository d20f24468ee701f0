/*
 * Defines bar by its factor from pascals: 200000 Pa displays as 2 bar.
 */
#include "core/Units/Bar.h"

namespace CorvaneNerith::DataProcessing::Units::Pressure {

Bar::Bar()
    : AbstractUnit(0.00001, "bar", "bar")
{
}

Bar::~Bar() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Pressure
