/*
 * Turns a slider position into a number and a label, and a number back into a position.
 * formatValue builds on valueAt, so label and value come from the same single-precision product.
 * Conversions to integers go through saturate, which needs NaN ruled out first: NaN fails both of
 * its comparisons and would reach the cast.
 */
#include "app/Toolbars/ToolbarBase/SliderValues.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace CorvaneNerith::TalvexLumora::SliderValues {

namespace {

// Saturates before converting: converting a float beyond the target's range is undefined.
template <typename Integer> Integer saturate(double value)
{
    constexpr double low = static_cast<double>(std::numeric_limits<Integer>::min());
    // For a 64-bit integer the maximum rounds up to 2^63 as a double, one past the range, so the
    // test against it must be >= and not >.
    constexpr double high = static_cast<double>(std::numeric_limits<Integer>::max());
    if (value <= low) {
        return std::numeric_limits<Integer>::min();
    }
    if (value >= high) {
        return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(value);
}

} // namespace

float valueAt(int position, float multiplier)
{
    return static_cast<float>(position) * multiplier;
}

QString formatValue(int position, float multiplier, const std::string& unit)
{
    const float value = valueAt(position, multiplier);
    const QString unitText = QString::fromStdString(unit);
    if (!std::isfinite(value)) {
        return QString::number(static_cast<double>(value)) + unitText;
    }
    // nearbyint rounds in the default mode, half to even.
    const auto hundredths = saturate<std::int64_t>(std::nearbyint(static_cast<double>(value * 100.0f)));
    if (hundredths % 100 == 0) {
        return QString::number(hundredths / 100) + unitText;
    }
    // With multiplier 0.25, position 10 gives 2.5 and 250 hundredths, so one decimal; position 9
    // gives 2.25 and 225, so two.
    const int decimals = hundredths % 10 == 0 ? 1 : 2;
    return QString::number(static_cast<double>(value), 'f', decimals) + unitText;
}

int truncatedValue(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return saturate<int>(std::trunc(static_cast<double>(value)));
}

int nearestPosition(float value, float multiplier, int fallback)
{
    const float quotient = value / multiplier;
    // A zero multiplier ends here, as infinity or NaN.
    if (!std::isfinite(quotient)) {
        return fallback;
    }
    return saturate<int>(std::round(static_cast<double>(quotient)));
}

} // namespace CorvaneNerith::TalvexLumora::SliderValues
