#pragma once

#include "core/Units/AbstractUnit.h"

#include <memory>

// The display units the operator chooses between, by the index the settings panel sends (the order of the
// application object's unit enumerations). An index outside a quantity's list gives no unit.
namespace CorvaneNerith::TalvexLumora::UnitChoices {

using DataProcessing::Units::AbstractUnit;

// 0 metres, 1 yards, 2 feet.
std::unique_ptr<AbstractUnit> makeDistanceUnit(int choice);
// 0 square metres, 1 square yards, 2 square feet.
std::unique_ptr<AbstractUnit> makeAreaUnit(int choice);
// 0 metres, 1 yards, 2 feet per second, 3 miles, 4 kilometres per hour.
std::unique_ptr<AbstractUnit> makeSpeedUnit(int choice);
// 0 kelvin, 1 degrees Celsius, 2 degrees Fahrenheit.
std::unique_ptr<AbstractUnit> makeTemperatureUnit(int choice);
// 0 pascal, 1 bar, 2 pounds per square inch.
std::unique_ptr<AbstractUnit> makePressureUnit(int choice);

} // namespace CorvaneNerith::TalvexLumora::UnitChoices
