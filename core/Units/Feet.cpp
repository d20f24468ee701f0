/*
 * Defines feet by their factor from metres: 10 m displays as 32.8084 ft.
 */
#include "core/Units/Feet.h"

namespace CorvaneNerith::DataProcessing::Units::Distance {

Feet::Feet()
    : AbstractUnit(3.28084, "ft", "ft")
{
}

Feet::~Feet() = default;

} // namespace CorvaneNerith::DataProcessing::Units::Distance
