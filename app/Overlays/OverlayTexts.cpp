/*
 * Builds the strings the overlays show from raw sonar and log-file values. The numeric formatters
 * other than gain convert or scale first, then pass the result through fixed and withUnit: fixed
 * turns a non-finite value into the placeholder, and withUnit then leaves the unit off. A new
 * formatter built on that pair treats broken readings the same way. No function keeps state
 * between calls.
 */
#include "app/Overlays/OverlayTexts.h"

#include "core/Units/AbstractUnit.h"

#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

namespace CorvaneNerith::TalvexLumora::OverlayTexts {

namespace {

const QString missing = QStringLiteral("-");

QString symbolOf(const AbstractUnit& unit)
{
    return QString::fromStdString(unit.getSymbol());
}

// The number and its unit; a missing number stands alone.
QString withUnit(const QString& number, const QString& unit)
{
    // Comparing text is enough: fixed returns a bare "-" for a non-finite value and at least one
    // digit for any other.
    return number == missing ? missing : number + unit;
}

constexpr double kilo = 1000.0;
constexpr double mega = 1000000.0;
constexpr std::int64_t msPerSecond = 1000;
constexpr std::int64_t secondsPerDay = 24 * 60 * 60;
// 0001-01-01 00:00:00 and 9999-12-31 23:59:59.999 UTC.
constexpr std::int64_t firstDisplayableMs = -62135596800000;
constexpr std::int64_t lastDisplayableMs = 253402300799999;

} // namespace

QString fixed(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return missing;
    }
    QString text = QString::number(value, 'f', decimals);
    // "-0.00" says nothing that "0.00" does not.
    if (text.startsWith(QLatin1Char('-')) && text.midRef(1).toDouble() == 0.0) {
        // The test reads the rounded text, not the value: -0.004 with 2 decimals becomes "-0.00"
        // and loses its sign, while -0.006 becomes "-0.01" and keeps it.
        text.remove(0, 1);
    }
    return text;
}

QString dataRate(double megabitsPerSecond)
{
    return QLatin1Char('(') + withUnit(fixed(megabitsPerSecond, 2), QStringLiteral("Mb/s")) + QLatin1Char(')');
}

QString distance(double metres, const AbstractUnit& unit)
{
    return withUnit(fixed(unit.fromSI(metres), 2), symbolOf(unit));
}

QString depth(double metres, const AbstractUnit& unit)
{
    return withUnit(fixed(unit.fromSI(metres), 1), symbolOf(unit));
}

QString bearing(double degrees)
{
    return withUnit(fixed(degrees, 2), QStringLiteral("°"));
}

QString gain(double percent)
{
    // Tests for a finite value itself because it bypasses fixed, whose set number of decimals
    // would turn 12.5 into "12.50" or the like.
    return std::isfinite(percent) ? QString::number(percent, 'g', 6) + QLatin1Char('%') : missing;
}

QString frequency(double hertz)
{
    if (hertz > mega) {
        return withUnit(fixed(hertz / mega, 1), QStringLiteral("MHz"));
    }
    // NaN also lands here, since its comparison above is false, and fixed then turns it into the
    // placeholder.
    return withUnit(fixed(hertz / kilo, 1), QStringLiteral("kHz"));
}

QString pressure(double pascal, const AbstractUnit& unit)
{
    const double inUnit = unit.fromSI(pascal);
    // The limit applies after conversion, so the same pressure may get the "k" in one unit and not
    // in another: 101300 Pa is 101.30 kPa but 1.01 bar.
    if (inUnit > kilo) {
        return withUnit(fixed(inUnit / kilo, 2), QStringLiteral(" k") + symbolOf(unit));
    }
    return withUnit(fixed(inUnit, 2), QLatin1Char(' ') + symbolOf(unit));
}

QString temperature(double kelvin, const AbstractUnit& unit)
{
    return withUnit(fixed(unit.fromSI(kelvin), 2), QLatin1Char(' ') + symbolOf(unit));
}

QTimeZone timeZoneOrUtc(const std::string& id)
{
    QTimeZone zone(QByteArray::fromStdString(id));
    return zone.isValid() ? zone : QTimeZone::utc();
}

QString logDateTime(std::int64_t msSinceEpoch, const QTimeZone& zone)
{
    // Far outside these years the zone arithmetic overflows and shows nonsense; a log file's time stamp there is
    // broken anyway.
    if (msSinceEpoch < firstDisplayableMs || msSinceEpoch > lastDisplayableMs) {
        return missing;
    }
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, zone);
    // An invalid instant becomes an empty text, so the next line handles both failures with one
    // test.
    const QString text = instant.isValid() ? instant.toString(QStringLiteral("ddd d MMMM yyyy hh:mm:ss t")) : QString();
    return text.isEmpty() ? missing : text;
}

QString recordingTime(std::int64_t elapsedMs)
{
    // Adding half a second before the integer division rounds to nearest: 1499 ms gives 1, 1500 ms
    // gives 2. Negative times count as 0, as addSecs would otherwise step back past midnight.
    const std::int64_t seconds = elapsedMs <= 0 ? 0 : (elapsedMs + msPerSecond / 2) / msPerSecond;
    // The remainder is taken before the cast, so it fits an int: 90000 s leaves 3600 and reads
    // 01:00:00.
    return QTime(0, 0).addSecs(static_cast<int>(seconds % secondsPerDay)).toString(QStringLiteral("hh:mm:ss"));
}

std::optional<QString> temperatureStatus(Talvex::TemperatureStatus status)
{
    switch (status) {
    case Talvex::TemperatureStatus::Good:
        return QStringLiteral("Good");
    case Talvex::TemperatureStatus::OverheatWarning:
        return QStringLiteral("Overheat Warning");
    case Talvex::TemperatureStatus::Overheated:
        return QStringLiteral("Overheated");
    }
    return std::nullopt;
}

QString pauseReason(Talvex::SsblPauseReason reason)
{
    switch (reason) {
    case Talvex::SsblPauseReason::MagneticSwitch:
        return QStringLiteral("Mag switch");
    case Talvex::SsblPauseReason::Brownout:
        return QStringLiteral("Brownout");
    default:
        return QStringLiteral("Unknown");
    }
}

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString fromDevice(const std::string& text)
{
    // fromLatin1 takes an int length, so a longer text is cut at the largest int instead of
    // wrapping to a negative length.
    const std::size_t size = std::min<std::size_t>(text.size(), std::numeric_limits<int>::max());
    return QString::fromLatin1(text.data(), static_cast<int>(size));
}

} // namespace CorvaneNerith::TalvexLumora::OverlayTexts
