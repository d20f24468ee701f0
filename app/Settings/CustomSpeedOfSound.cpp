/*
 * Converts the speed of sound between typed text in a display unit and metres per second. Reading
 * parses, converts and only then checks the range, so the limits are the same whatever the unit;
 * formatting goes the other way, and the refusal message states those limits in the unit.
 */
#include "app/Settings/CustomSpeedOfSound.h"

#include <QLocale>
#include <cmath>

namespace CorvaneNerith::TalvexLumora::CustomSpeedOfSound {

namespace {

QString tenthsText(double tenths)
{
    // The 'g' format drops trailing zeros: 14810 tenths become "1481" and 48589 become "4858.9".
    return QString::number(tenths / 10.0, 'g', 12);
}

} // namespace

bool isAllowed(double metresPerSecond)
{
    return std::isfinite(metresPerSecond) && metresPerSecond >= minimumMetresPerSecond
        && metresPerSecond <= maximumMetresPerSecond;
}

std::optional<double> read(const QString& text, const DataProcessing::Units::AbstractUnit& unit)
{
    bool readable = false;
    const double typed = QLocale::c().toDouble(text.trimmed(), &readable);
    // Qt also parses words such as "inf" and "nan" as numbers, hence the separate finite test.
    if (!readable || !std::isfinite(typed)) {
        return std::nullopt;
    }
    const double metresPerSecond = unit.toSI(typed);
    if (!isAllowed(metresPerSecond)) {
        return std::nullopt;
    }
    return metresPerSecond;
}

QString format(double metresPerSecond, const DataProcessing::Units::AbstractUnit& unit)
{
    return tenthsText(std::round(unit.fromSI(metresPerSecond) * 10.0));
}

QString describeAllowedRange(const DataProcessing::Units::AbstractUnit& unit)
{
    // A hair of slack keeps exact conversions (1300 m/s is 4680 km/h) from rounding to the next tenth.
    constexpr double slack = 1e-6;
    // In feet per second 1300 m/s is about 42650.9 tenths, raised to 42651 and shown as 4265.1;
    // 4265.0 would convert to less than the minimum and be refused.
    const double lowest = std::ceil(unit.fromSI(minimumMetresPerSecond) * 10.0 - slack);
    const double highest = std::floor(unit.fromSI(maximumMetresPerSecond) * 10.0 + slack);
    return QStringLiteral("The speed of sound must be between %1 and %2 %3.")
        .arg(tenthsText(lowest), tenthsText(highest), QString::fromStdString(unit.getSymbol()));
}

} // namespace CorvaneNerith::TalvexLumora::CustomSpeedOfSound
