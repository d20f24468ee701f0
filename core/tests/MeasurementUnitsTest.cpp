/*
 * Checks the measurement units against a single table of factors and symbols, then looks at the
 * cases the table cannot express. Compile-time assertions come first and fix which types may be
 * copied, moved or converted. The table-driven tests build each unit through a factory and call it
 * through the AbstractUnit interface; scaling units are compared with one multiplication or
 * division, while temperatures with an offset have a test of their own. The last tests check that
 * copied, assigned and moved units still convert and label correctly. Most comparisons are exact,
 * so even a changed rounding makes them fail.
 */
#include "core/Units/AbstractUnit.h"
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

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace Units = CorvaneNerith::DataProcessing::Units;
using Units::AbstractUnit;

// A unit must not be sliced into a plain AbstractUnit (that copy would convert Celsius as a scale), nor be usable
// through its private interface base; the concrete units themselves copy and move freely.
static_assert(!std::is_copy_constructible_v<AbstractUnit>);
static_assert(!std::is_move_constructible_v<AbstractUnit>);
static_assert(!std::is_copy_assignable_v<AbstractUnit>);
static_assert(!std::is_move_assignable_v<AbstractUnit>);
// The conversion is refused because the interface is an inaccessible base, so a Metres pointer
// cannot be handed to code that expects the bare interface.
static_assert(!std::is_convertible_v<Units::Distance::Metres*, Units::UnitInterface*>);
static_assert(std::is_copy_constructible_v<Units::Temperature::Celsius>);
static_assert(std::is_copy_assignable_v<Units::Temperature::Celsius>);
// Moves that cannot throw let standard containers such as std::vector move units when they grow
// instead of copying them.
static_assert(std::is_nothrow_move_constructible_v<Units::Temperature::Celsius>);
static_assert(std::is_nothrow_move_assignable_v<Units::Area::SquareFeet>);

namespace {

// One row of expectations for one unit, read by both table-driven tests.
struct UnitCase
{
    const char* name;
    // A factory instead of a finished unit, because AbstractUnit itself cannot be copied and each
    // test should start with a fresh object.
    std::function<std::unique_ptr<AbstractUnit>()> make;
    double factor; // 0 for the two temperature units with their own conversions
    std::string symbol;
    std::string asciiSymbol;
};

// Wraps the construction of one unit type in a common signature. The unique_ptr to Unit converts
// to a unique_ptr to AbstractUnit on return, so the object is later deleted through the base,
// which therefore needs a virtual destructor.
template <typename Unit> std::function<std::unique_ptr<AbstractUnit>()> maker()
{
    return [] { return std::make_unique<Unit>(); };
}

const std::string degree = "\xC2\xB0";

// The factor says how many of the unit make one SI unit, for example 3.6 km/h for 1 m/s. Symbols
// are spelled as UTF-8 bytes, so they do not depend on the source encoding. The degree sign stands
// in a literal of its own before C and F, since both letters are hex digits and would otherwise be
// read as part of the escape.
const UnitCase unitTable[] = {
    {"SquareFeet", maker<Units::Area::SquareFeet>(), 10.7639, "ft\xC2\xB2", "sq. ft"},
    {"SquareMetres", maker<Units::Area::SquareMetres>(), 1, "m\xC2\xB2", "m^2"},
    {"SquareYards", maker<Units::Area::SquareYards>(), 1.19599, "yd\xC2\xB2", "sq. yd"},
    {"Feet", maker<Units::Distance::Feet>(), 3.28084, "ft", "ft"},
    {"Metres", maker<Units::Distance::Metres>(), 1, "m", "m"},
    {"Yards", maker<Units::Distance::Yards>(), 1.09361, "yd", "yd"},
    {"Bar", maker<Units::Pressure::Bar>(), 0.00001, "bar", "bar"},
    {"Pascal", maker<Units::Pressure::Pascal>(), 1, "Pa", "Pa"},
    {"PoundsPerSquareInch", maker<Units::Pressure::PoundsPerSquareInch>(), 0.000145038, "lbf/in\xC2\xB2", "psi"},
    {"FeetPerSecond", maker<Units::Speed::FeetPerSecond>(), 3.28084, "fps", "fps"},
    {"KilometresPerHour", maker<Units::Speed::KilometresPerHour>(), 3.6, "km/h", "km/h"},
    {"MetresPerSecond", maker<Units::Speed::MetresPerSecond>(), 1, "m/s", "m/s"},
    {"MilesPerHour", maker<Units::Speed::MilesPerHour>(), 2.23694, "mph", "mph"},
    {"YardsPerSecond", maker<Units::Speed::YardsPerSecond>(), 1.09361, "yd/s", "yd/s"},
    {"Celsius", maker<Units::Temperature::Celsius>(), 0,
        "\xC2\xB0"
        "C",
        "degC"},
    {"Fahrenheit", maker<Units::Temperature::Fahrenheit>(), 0,
        "\xC2\xB0"
        "F",
        "degF"},
    {"Kelvin", maker<Units::Temperature::Kelvin>(), 1, "K", "K"},
};

TEST(MeasurementUnits, SymbolsAreExactUtf8AndAsciiBytes)
{
    for (const auto& unitCase : unitTable) {
        SCOPED_TRACE(unitCase.name);
        const auto unit = unitCase.make();
        EXPECT_EQ(unit->getSymbol(), unitCase.symbol);
        EXPECT_EQ(unit->getAsciiSymbol(), unitCase.asciiSymbol);
        for (char c : unit->getAsciiSymbol()) {
            // Every byte of a multi-byte UTF-8 character has its top bit set, so this mask catches
            // a stray superscript two (C2 B2) or degree sign (C2 B0).
            EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "non-ASCII byte in the ASCII symbol";
        }
    }
    EXPECT_EQ(Units::Area::SquareMetres().getSymbol(), std::string("\x6D\xC2\xB2"));
    // Sizes count bytes, not characters: f, t and the two bytes of the superscript make 4, and the
    // two-byte degree sign plus C makes 3.
    EXPECT_EQ(Units::Area::SquareFeet().getSymbol().size(), 4u);
    EXPECT_EQ(Units::Temperature::Celsius().getSymbol().size(), 3u);
}

TEST(MeasurementUnits, ScalingUnitsMultiplyFromSiAndDivideToSi)
{
    const double values[] = {0.0, 1.0, 12.5, -3.75, 1234.5678};
    for (const auto& unitCase : unitTable) {
        // Celsius and Fahrenheit have no single factor, and dividing by their 0 would give no
        // usable expectation. Kelvin has factor 1 and stays in.
        if (unitCase.factor == 0) {
            continue;
        }
        SCOPED_TRACE(unitCase.name);
        const auto unit = unitCase.make();
        for (double value : values) {
            // Compared bit for bit: fromSI must be one multiplication and toSI one division by the
            // same factor. Multiplying by a rounded reciprocal could differ in the last digit.
            EXPECT_EQ(unit->fromSI(value), value * unitCase.factor);
            EXPECT_EQ(unit->toSI(value), value / unitCase.factor);
        }
    }
}

TEST(MeasurementUnits, DocumentedConversions)
{
    const Units::Distance::Metres metres;
    EXPECT_EQ(metres.fromSI(12.5), 12.5);
    EXPECT_EQ(metres.toSI(12.5), 12.5);

    const Units::Distance::Feet feet;
    EXPECT_EQ(feet.fromSI(1.0), 3.28084);
    EXPECT_EQ(feet.toSI(3.28084), 1.0);

    // A division, not a multiplication by 1e5: one bar is not exactly one hundred thousand pascal.
    const Units::Pressure::Bar bar;
    EXPECT_EQ(bar.toSI(1.0), 99999.99999999999);
    EXPECT_NE(bar.toSI(1.0), 100000.0);
    EXPECT_EQ(bar.fromSI(100000.0), 1.0);
}

TEST(MeasurementUnits, TemperatureUnitsUseOffsets)
{
    const Units::Temperature::Celsius celsius;
    // The calls go through the base reference, as from code that holds an arbitrary unit, so the
    // offset must be applied there too and not just on the concrete type.
    const AbstractUnit& celsiusAsBase = celsius;
    EXPECT_EQ(celsiusAsBase.fromSI(273.15), 0.0);
    EXPECT_EQ(celsiusAsBase.toSI(0.0), 273.15);
    EXPECT_EQ(celsiusAsBase.toSI(20.0), 20.0 + 273.15);
    EXPECT_EQ(celsiusAsBase.fromSI(0.0), -273.15);

    const Units::Temperature::Fahrenheit fahrenheit;
    const AbstractUnit& fahrenheitAsBase = fahrenheit;
    // This direction allows a few units in the last place, because subtracting 273.15, scaling and
    // adding 32 each may round.
    EXPECT_DOUBLE_EQ(fahrenheitAsBase.fromSI(373.15), 212.0);
    EXPECT_DOUBLE_EQ(fahrenheitAsBase.fromSI(273.15), 32.0);
    EXPECT_EQ(fahrenheitAsBase.toSI(32.0), 273.15);
    EXPECT_DOUBLE_EQ(fahrenheitAsBase.toSI(212.0), 373.15);
    // The expected value repeats the order of operations: -40 - 32 is -72, times 5/9 is about -40,
    // plus 273.15 is about 233.15 K.
    EXPECT_EQ(fahrenheitAsBase.toSI(-40.0), (-40.0 - 32.0) * 0.5555555555555556 + 273.15);

    const Units::Temperature::Kelvin kelvin;
    EXPECT_EQ(kelvin.fromSI(300.0), 300.0);
}

TEST(MeasurementUnits, CopiesConvertAndLabelLikeTheirSource)
{
    const Units::Temperature::Celsius celsius;
    Units::Temperature::Celsius copy(celsius);
    EXPECT_EQ(copy.toSI(0.0), 273.15);
    EXPECT_EQ(copy.getSymbol(), celsius.getSymbol());
    EXPECT_EQ(copy.getAsciiSymbol(), "degC");

    Units::Area::SquareFeet squareFeet;
    Units::Area::SquareFeet other;
    other = squareFeet;
    EXPECT_EQ(other.fromSI(2.0), 2.0 * 10.7639);
    EXPECT_EQ(other.getAsciiSymbol(), "sq. ft");
    auto& alias = other;
    other = alias; // self-assignment keeps the unit intact
    EXPECT_EQ(other.getSymbol(), "ft\xC2\xB2");
}

TEST(MeasurementUnits, MovedUnitKeepsConversionAndSourceCanBeDestroyedOrReassigned)
{
    // Held by pointer so that the moved-from object can be destroyed at a chosen moment, while the
    // units moved out of it still exist.
    auto source = std::make_unique<Units::Pressure::PoundsPerSquareInch>();
    Units::Pressure::PoundsPerSquareInch target(std::move(*source));
    EXPECT_EQ(target.fromSI(1000.0), 1000.0 * 0.000145038);
    EXPECT_EQ(target.getAsciiSymbol(), "psi");

    *source = Units::Pressure::PoundsPerSquareInch();
    // Assigning a new unit to a moved-from one must make it fully usable again, including as the
    // source of another move.
    EXPECT_EQ(source->getSymbol(), "lbf/in\xC2\xB2");
    Units::Pressure::PoundsPerSquareInch moveAssigned;
    moveAssigned = std::move(*source);
    EXPECT_EQ(moveAssigned.toSI(0.000145038), 1.0);
    source.reset();
}

} // namespace
