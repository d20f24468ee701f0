#pragma once

#include "talvex/TalvexTypes.h"

#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <optional>
#include <string>

namespace CorvaneNerith::DataProcessing::Units {
class AbstractUnit;
}

// The texts of the overlay displays, made from the values as they arrive (SI units, as sonars and log files give
// them). Values come from sonars and log files unchecked: one that is not a finite number reads "-" wherever a number
// would stand, so that a broken reading is seen as missing rather than as "nan" or a huge figure. Decimal points are
// always ".", whatever the locale.
namespace CorvaneNerith::TalvexLumora::OverlayTexts {

using DataProcessing::Units::AbstractUnit;

// The value with exactly that many decimals ("-" when not finite); a value that rounds to zero reads without a sign.
QString fixed(double value, int decimals);

// "(12.35Mb/s)": megabits per second to the nearest hundredth in brackets; "(-)" when not finite.
QString dataRate(double megabitsPerSecond);
// A distance in the unit with 2 decimals and the symbol right after it: "2.50m".
QString distance(double metres, const AbstractUnit& unit);
// A depth in the unit with 1 decimal: "1.0m".
QString depth(double metres, const AbstractUnit& unit);
// A bearing in degrees, never converted: "-12.35°".
QString bearing(double degrees);
// Up to 6 significant digits without trailing zeros, then "%": "50%".
QString gain(double percent);
// Above 1 MHz in megahertz, else in kilohertz, 1 decimal: "1.2MHz", "1000.0kHz".
QString frequency(double hertz);
// In the unit with 2 decimals and a blank before the symbol; above 1000 of the unit, in thousands with "k":
// "1.01 bar", "101.30 kPa".
QString pressure(double pascal, const AbstractUnit& unit);
// In the unit with 2 decimals and a blank before the symbol: "35.00 °C".
QString temperature(double kelvin, const AbstractUnit& unit);

// The zone with this IANA id ("Europe/London"); UTC for an id that the system's zone data does not know.
QTimeZone timeZoneOrUtc(const std::string& id);
// The instant (milliseconds since the Unix epoch) in the zone: "Thu 1 January 1970 00:00:00 UTC"; "-" for an instant
// outside the years 1 to 9999.
QString logDateTime(std::int64_t msSinceEpoch, const QTimeZone& zone);
// Elapsed time to the nearest second as a time of day, "hh:mm:ss", coming back to 00:00:00 every 24 hours.
QString recordingTime(std::int64_t elapsedMs);

// "Good", "Overheat Warning" or "Overheated"; nothing for any other status (2 is the library's value before the
// first report).
std::optional<QString> temperatureStatus(Talvex::TemperatureStatus status);
// "Mag switch", "Brownout", else "Unknown".
QString pauseReason(Talvex::SsblPauseReason reason);
QString yesNo(bool yes);
// A text from a sonar or a log file, byte for byte as Latin-1.
QString fromDevice(const std::string& text);

} // namespace CorvaneNerith::TalvexLumora::OverlayTexts
