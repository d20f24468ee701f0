/*
 * Turns a choice index into a newly made unit object that the caller owns. Each public function
 * keeps a constant table of maker functions for its quantity and passes it with the index to
 * choose(), which checks the range and calls the one maker picked. An index means a position in
 * its table, so reordering entries changes what a given choice yields.
 */
#include "app/Application/UnitChoices.h"

#include "core/Units/Bar.h"
#include "core/Units/Celsius.h"
#include "core/Units/Fahrenheit.h"
#include "core/Units/Feet.h"
#include "core/Units/FeetPerSecond.h"
#include "core/Units/Kelvin.h"
#include "core/Units/KilometresPerHour.h"
#include "core/Units/Metres.h"
#include "core/Units/MetresPerSecond.h"
#include "core/Units/MilesPerHour.h"
#include "core/Units/Pascal.h"
#include "core/Units/PoundsPerSquareInch.h"
#include "core/Units/SquareFeet.h"
#include "core/Units/SquareMetres.h"
#include "core/Units/SquareYards.h"
#include "core/Units/Yards.h"
#include "core/Units/YardsPerSecond.h"

#include <array>

namespace CorvaneNerith::TalvexLumora::UnitChoices {

namespace {

using namespace DataProcessing::Units;
using Maker = std::unique_ptr<AbstractUnit> (*)();

// Returning the base pointer gives every instance the same signature, which lets makers of
// different units share one table.
template <typename Unit> std::unique_ptr<AbstractUnit> make()
{
    return std::make_unique<Unit>();
}

template <std::size_t N> std::unique_ptr<AbstractUnit> choose(const std::array<Maker, N>& makers, int choice)
{
    // With three makers 2 is the last index accepted; 3 and -1 both give null.
    if (choice < 0 || static_cast<std::size_t>(choice) >= N) {
        return nullptr;
    }
    return makers[static_cast<std::size_t>(choice)]();
}

} // namespace

std::unique_ptr<AbstractUnit> makeDistanceUnit(int choice)
{
    static constexpr std::array<Maker, 3> makers {make<Distance::Metres>, make<Distance::Yards>, make<Distance::Feet>};
    return choose(makers, choice);
}

std::unique_ptr<AbstractUnit> makeAreaUnit(int choice)
{
    static constexpr std::array<Maker, 3> makers {
        make<Area::SquareMetres>, make<Area::SquareYards>, make<Area::SquareFeet>};
    return choose(makers, choice);
}

std::unique_ptr<AbstractUnit> makeSpeedUnit(int choice)
{
    // The limit comes from the table's own size, so choice 4 gives kilometres per hour here, while
    // the three-entry tables refuse it.
    static constexpr std::array<Maker, 5> makers {make<Speed::MetresPerSecond>, make<Speed::YardsPerSecond>,
        make<Speed::FeetPerSecond>, make<Speed::MilesPerHour>, make<Speed::KilometresPerHour>};
    return choose(makers, choice);
}

std::unique_ptr<AbstractUnit> makeTemperatureUnit(int choice)
{
    static constexpr std::array<Maker, 3> makers {
        make<Temperature::Kelvin>, make<Temperature::Celsius>, make<Temperature::Fahrenheit>};
    return choose(makers, choice);
}

std::unique_ptr<AbstractUnit> makePressureUnit(int choice)
{
    static constexpr std::array<Maker, 3> makers {
        make<Pressure::Pascal>, make<Pressure::Bar>, make<Pressure::PoundsPerSquareInch>};
    return choose(makers, choice);
}

} // namespace CorvaneNerith::TalvexLumora::UnitChoices
