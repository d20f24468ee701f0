/*
 * Tests the units the user can choose for each quantity, first in the functions that make them and
 * then in the application object that holds the current one. A Quantity describes one kind of unit
 * together with the application's slot, getter and signal for it, so both tests run unchanged for
 * all five. The position of a symbol in its list is the number of the choice, and position 0 is
 * the SI unit the application starts with. The application object is shared by the whole process,
 * so a unit changed by one test stays changed for the next.
 */
#include "app/Application/UnitChoices.h"

#include "app/Application/LumoraApplication.h"
#include "app/testing/AppTestSupport.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::DataProcessing::Units::AbstractUnit;

namespace {

struct Quantity
{
    const char* name;
    std::function<std::unique_ptr<AbstractUnit>(int)> make;
    // Also sets the valid range: a list of three symbols means choices 0 to 2.
    std::vector<const char*> symbols; // by choice
    // The application object's slot, getter and change signal for the quantity.
    std::function<void(LumoraApplication&, int)> change;
    std::function<const AbstractUnit*(const LumoraApplication&)> get;
    // A pointer to the signal, so that one QSignalSpy line serves all the quantities.
    void (LumoraApplication::*changed)();
};

void PrintTo(const Quantity& quantity, std::ostream* out)
{
    *out << quantity.name;
}

class UnitChoicesTest : public ::testing::TestWithParam<Quantity>
{
};

TEST_P(UnitChoicesTest, EveryChoiceGivesItsUnitAndOthersNone)
{
    const Quantity& quantity = GetParam();
    for (std::size_t choice = 0; choice < quantity.symbols.size(); ++choice) {
        const auto unit = quantity.make(static_cast<int>(choice));
        ASSERT_NE(unit, nullptr) << "choice " << choice;
        EXPECT_EQ(unit->getSymbol(), quantity.symbols[choice]) << "choice " << choice;
    }
    // The numbers just outside the list on either side, -1 and the list's length, give no unit.
    EXPECT_EQ(quantity.make(-1), nullptr);
    EXPECT_EQ(quantity.make(static_cast<int>(quantity.symbols.size())), nullptr);
}

// The application starts with the SI unit; every change is announced, and one outside the list keeps the unit.
TEST_P(UnitChoicesTest, ApplicationReplacesTheUnitAndAlwaysAnnounces)
{
    const Quantity& quantity = GetParam();
    LumoraApplication& application = *LumoraApplication::instance();
    QSignalSpy announced(&application, quantity.changed);
    // Holds only while nothing earlier in the process has changed this quantity. Each instance
    // changes its own quantity and no other.
    EXPECT_EQ(quantity.get(application)->getSymbol(), quantity.symbols[0]);

    const int last = static_cast<int>(quantity.symbols.size()) - 1;
    quantity.change(application, last);
    EXPECT_EQ(quantity.get(application)->getSymbol(), quantity.symbols[last]);
    quantity.change(application, 1);
    EXPECT_EQ(quantity.get(application)->getSymbol(), quantity.symbols[1]);
    // 17 is beyond the longest list, which has five entries. The unit from choice 1 stays, yet the
    // signal is still sent, which makes three in all.
    quantity.change(application, 17);
    EXPECT_EQ(quantity.get(application)->getSymbol(), quantity.symbols[1]);

    EXPECT_EQ(announced.count(), 3);
}

// The lambdas cast the plain number to the quantity's enum, which lets the value outside the list
// reach the slot. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Quantities, UnitChoicesTest,
    ::testing::Values(
        Quantity {"Distance", UnitChoices::makeDistanceUnit, {"m", "yd", "ft"},
            [](LumoraApplication& a, int c) { a.changeDistanceUnit(LumoraApplication::DistanceUnits(c)); },
            [](const LumoraApplication& a) { return a.getDistanceUnit(); }, &LumoraApplication::distanceUnitChanged},
        Quantity {"Area", UnitChoices::makeAreaUnit, {"m²", "yd²", "ft²"},
            [](LumoraApplication& a, int c) { a.changeAreaUnit(LumoraApplication::AreaUnits(c)); },
            [](const LumoraApplication& a) { return a.getAreaUnit(); }, &LumoraApplication::areaUnitChanged},
        Quantity {"Speed", UnitChoices::makeSpeedUnit, {"m/s", "yd/s", "fps", "mph", "km/h"},
            [](LumoraApplication& a, int c) { a.changeSpeedUnit(LumoraApplication::SpeedUnits(c)); },
            [](const LumoraApplication& a) { return a.getSpeedUnit(); }, &LumoraApplication::speedUnitChanged},
        Quantity {"Temperature", UnitChoices::makeTemperatureUnit, {"K", "°C", "°F"},
            [](LumoraApplication& a, int c) { a.changeTemperatureUnit(LumoraApplication::TemperatureUnits(c)); },
            [](const LumoraApplication& a) { return a.getTemperatureUnit(); },
            &LumoraApplication::temperatureUnitChanged},
        Quantity {"Pressure", UnitChoices::makePressureUnit, {"Pa", "bar", "lbf/in²"},
            [](LumoraApplication& a, int c) { a.changePressureUnit(LumoraApplication::PressureUnits(c)); },
            [](const LumoraApplication& a) { return a.getPressureUnit(); }, &LumoraApplication::pressureUnitChanged}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
