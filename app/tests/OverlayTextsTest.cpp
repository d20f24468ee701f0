// The overlay displays' texts, made from the values as sonars and log files give them.
#include "app/Overlays/OverlayTexts.h"

#include "app/Application/UnitChoices.h"
#include "app/testing/AppTestSupport.h"

#include <QTimeZone>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::Talvex::SsblPauseReason;
using CorvaneNerith::Talvex::TemperatureStatus;

namespace {

// Stand for readings that have no usable value; the formatters turn them into a dash instead of
// printing "nan" or "inf".
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct TextCase
{
    std::string name;
    // Called inside the test body, not while the cases are being registered, so the formatting
    // runs as part of the test that checks it.
    std::function<QString()> make;
    QString expected;
};

class OverlayTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(OverlayTextTest, ReadsAsTheOperatorExpects)
{
    // Both sides become UTF-8 std::string, which GoogleTest prints as readable text when they
    // differ; signs such as ° survive the conversion.
    EXPECT_EQ(GetParam().make().toStdString(), GetParam().expected.toStdString());
}

// Units as the settings panel chooses them.
const auto metres = UnitChoices::makeDistanceUnit(LumoraApplication::Metres);
// The units live at namespace scope, so the lambdas of the cases can use them without a capture
// and they still exist when the tests run.
const auto feet = UnitChoices::makeDistanceUnit(LumoraApplication::Feet);
const auto pascal = UnitChoices::makePressureUnit(LumoraApplication::Pascal);
const auto bar = UnitChoices::makePressureUnit(LumoraApplication::Bar);
const auto kelvin = UnitChoices::makeTemperatureUnit(LumoraApplication::Kelvin);
const auto celsius = UnitChoices::makeTemperatureUnit(LumoraApplication::Celsius);

using namespace OverlayTexts;

// Two decimals, rounded to the nearest: 12.3456 becomes 12.35. A value that is not finite keeps
// the brackets and loses the unit, giving "(-)".
INSTANTIATE_TEST_SUITE_P(DataRate, OverlayTextTest,
    ::testing::Values(TextCase {"zero", [] { return dataRate(0.0); }, "(0.00Mb/s)"},
        TextCase {"half", [] { return dataRate(0.5); }, "(0.50Mb/s)"},
        TextCase {"nearest hundredth", [] { return dataRate(12.3456); }, "(12.35Mb/s)"},
        TextCase {"not a number", [] { return dataRate(nan); }, "(-)"},
        TextCase {"infinite", [] { return dataRate(infinity); }, "(-)"}),
    Testing::CaseName());

// Distances arrive in metres and are converted before rounding: 2.5 m / 0.3048 is 8.202, shown as
// 8.20ft, and a depth of 1 m is 3.28, shown as 3.3ft. A small negative value that rounds to zero
// must lose its sign, so -0.001 gives 0.00m and a depth of -0.04 gives 0.0m. A bearing takes no
// unit argument, so the chosen distance unit cannot affect it.
INSTANTIATE_TEST_SUITE_P(Distance, OverlayTextTest,
    ::testing::Values(TextCase {"range in metres", [] { return distance(2.5, *metres); }, "2.50m"},
        TextCase {"range in feet", [] { return distance(2.5, *feet); }, "8.20ft"},
        TextCase {"across to the left", [] { return distance(-1.5, *metres); }, "-1.50m"},
        TextCase {"rounds to zero without a sign", [] { return distance(-0.001, *metres); }, "0.00m"},
        TextCase {"not a number", [] { return distance(nan, *metres); }, "-"},
        TextCase {"bearing never converted", [] { return bearing(-12.346); }, "-12.35°"},
        TextCase {"bearing not a number", [] { return bearing(-infinity); }, "-"},
        TextCase {"depth one decimal", [] { return depth(1.0, *metres); }, "1.0m"},
        TextCase {"depth in feet", [] { return depth(1.0, *feet); }, "3.3ft"},
        TextCase {"depth just above the surface", [] { return depth(-0.04, *metres); }, "0.0m"}),
    Testing::CaseName());

// Gain drops trailing zeros and keeps at most six significant digits, so 50.0 reads 50% and
// 33.3333333 reads 33.3333%. Frequency changes to MHz strictly above 1000000 Hz, decided on the
// value before rounding: exactly 1000000 stays 1000.0kHz, while 1000001 already reads 1.0MHz.
INSTANTIATE_TEST_SUITE_P(GainAndFrequency, OverlayTextTest,
    ::testing::Values(TextCase {"whole gain", [] { return gain(50.0); }, "50%"},
        TextCase {"fractional gain", [] { return gain(12.5); }, "12.5%"},
        TextCase {"six significant digits", [] { return gain(33.3333333); }, "33.3333%"},
        TextCase {"gain not a number", [] { return gain(nan); }, "-"},
        TextCase {"above a megahertz", [] { return frequency(1200000.0); }, "1.2MHz"},
        TextCase {"exactly a megahertz", [] { return frequency(1000000.0); }, "1000.0kHz"},
        TextCase {"just above a megahertz", [] { return frequency(1000001.0); }, "1.0MHz"},
        TextCase {"kilohertz", [] { return frequency(750000.0); }, "750.0kHz"},
        TextCase {"frequency not a number", [] { return frequency(nan); }, "-"}),
    Testing::CaseName());

// Pressure arrives in pascal and temperature in kelvin: 101300 Pa is 1.013 bar, shown as 1.01, and
// 308.15 K less 273.15 is 35.00 °C. The pascal unit changes to kPa strictly above 1000, again
// before rounding, so 1000.01 reads 1.00 kPa while 1000 keeps Pa.
INSTANTIATE_TEST_SUITE_P(PressureAndTemperature, OverlayTextTest,
    ::testing::Values(TextCase {"bar", [] { return pressure(101300.0, *bar); }, "1.01 bar"},
        TextCase {"kilopascal", [] { return pressure(101300.0, *pascal); }, "101.30 kPa"},
        TextCase {"exactly a thousand", [] { return pressure(1000.0, *pascal); }, "1000.00 Pa"},
        TextCase {"just above a thousand", [] { return pressure(1000.01, *pascal); }, "1.00 kPa"},
        TextCase {"pressure not a number", [] { return pressure(nan, *bar); }, "-"},
        TextCase {"pressure infinite", [] { return pressure(infinity, *pascal); }, "-"},
        TextCase {"celsius", [] { return temperature(308.15, *celsius); }, "35.00 °C"},
        TextCase {"kelvin", [] { return temperature(308.15, *kelvin); }, "308.15 K"},
        TextCase {"temperature not a number", [] { return temperature(nan, *celsius); }, "-"}),
    Testing::CaseName());

// Log times are milliseconds since 1970 in UTC, shown in the given zone; an unknown or empty zone
// name falls back to UTC. The year 9999 case is the last millisecond before year 10000 and still
// shows second 59, so milliseconds are cut off, not rounded. The extremes of the 64-bit range fall
// outside the years that can be shown and give a dash. Recording time does round, to the nearest
// second, so a tick at 999 ms and one at 1400 ms both read one second. It also wraps at each whole
// day: 90061000 is 86400000 + 3661000 and reads 01:01:01. In the last case 400 is a 64-bit value
// because 400 * 86400000 overflows a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Times, OverlayTextTest,
    ::testing::Values(TextCase {"epoch in UTC", [] { return logDateTime(0, timeZoneOrUtc("UTC")); },
                          "Thu 1 January 1970 00:00:00 UTC"},
        // 2021-07-01 12:00:00 UTC, when London keeps summer time.
        TextCase {"summer in London", [] { return logDateTime(1625140800000, timeZoneOrUtc("Europe/London")); },
            "Thu 1 July 2021 13:00:00 BST"},
        TextCase {"unknown zone", [] { return logDateTime(0, timeZoneOrUtc("Mars/Olympus_Mons")); },
            "Thu 1 January 1970 00:00:00 UTC"},
        TextCase {"empty zone", [] { return logDateTime(0, timeZoneOrUtc("")); }, "Thu 1 January 1970 00:00:00 UTC"},
        TextCase {"last second of year 9999", [] { return logDateTime(253402300799999, QTimeZone::utc()); },
            "Fri 31 December 9999 23:59:59 UTC"},
        TextCase {"instant after year 9999",
            [] { return logDateTime(std::numeric_limits<std::int64_t>::max(), timeZoneOrUtc("Europe/London")); }, "-"},
        TextCase {"instant before year 1",
            [] { return logDateTime(std::numeric_limits<std::int64_t>::min(), timeZoneOrUtc("Europe/London")); }, "-"},
        TextCase {"recording just started", [] { return recordingTime(0); }, "00:00:00"},
        TextCase {"first step a little early", [] { return recordingTime(999); }, "00:00:01"},
        TextCase {"first step a little late", [] { return recordingTime(1400); }, "00:00:01"},
        TextCase {"hours minutes seconds", [] { return recordingTime(3661000); }, "01:01:01"},
        TextCase {"last second of a day", [] { return recordingTime(86399000); }, "23:59:59"},
        TextCase {"a whole day", [] { return recordingTime(86400000); }, "00:00:00"},
        TextCase {"a day and more", [] { return recordingTime(90061000); }, "01:01:01"},
        TextCase {"many days", [] { return recordingTime(std::int64_t {400} * 86400000 + 5000); }, "00:00:05"}),
    Testing::CaseName());

// The result of temperatureStatus is an optional and is dereferenced without a check, so a status
// that has no name must not be listed here; the test below covers those. A pause reason always
// needs a text in these cases, so None and an unnamed number both read "Unknown". Device text is
// taken one byte to one character: byte E9 becomes U+00E9, and "<b>" stays as plain characters.
// The space after \xE9 also ends the hex escape, which would otherwise take in a following hex
// digit.
INSTANTIATE_TEST_SUITE_P(Status, OverlayTextTest,
    ::testing::Values(TextCase {"good", [] { return *temperatureStatus(TemperatureStatus::Good); }, "Good"},
        TextCase {"warning", [] { return *temperatureStatus(TemperatureStatus::OverheatWarning); }, "Overheat Warning"},
        TextCase {"overheated", [] { return *temperatureStatus(TemperatureStatus::Overheated); }, "Overheated"},
        TextCase {"mag switch", [] { return pauseReason(SsblPauseReason::MagneticSwitch); }, "Mag switch"},
        TextCase {"brownout", [] { return pauseReason(SsblPauseReason::Brownout); }, "Brownout"},
        TextCase {"unnamed reason", [] { return pauseReason(static_cast<SsblPauseReason>(3)); }, "Unknown"},
        TextCase {"no reason", [] { return pauseReason(SsblPauseReason::None); }, "Unknown"},
        TextCase {"fitted", [] { return yesNo(true); }, "Yes"},
        TextCase {"not fitted", [] { return yesNo(false); }, "No"},
        TextCase {"device text byte for byte", [] { return fromDevice("R38\xE9 <b>"); }, "R38\u00E9 <b>"}),
    Testing::CaseName());

// Statuses without a name leave the shown status as it is.
TEST(OverlayTextsTest, StatusesWithoutANameGiveNoText)
{
    // Unlike pauseReason, which answers "Unknown", these numbers must give an empty optional, so
    // that a caller can tell "no text" from a text. The largest 32-bit value is included along
    // with small ones.
    for (const std::uint32_t status : {2u, 4u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(temperatureStatus(static_cast<TemperatureStatus>(status)).has_value()) << status;
    }
}

} // namespace
