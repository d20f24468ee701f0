#pragma once

#include <QString>
#include <string>

// How a slider panel turns its integer position into the value it shows and back. The value is the position times
// the panel's multiplier in single precision, so that a panel can show a position in any unit.
namespace CorvaneNerith::TalvexLumora::SliderValues {

// The value a position stands for, in single precision.
float valueAt(int position, float multiplier);

// The value as the panel writes it, followed directly by the unit: a whole hundredth count without a decimal point
// ("2m"), else one decimal when the hundredths are a multiple of ten ("2.5m", "8.2ft"), else two ("10.83ft"). The
// hundredths round half to even.
QString formatValue(int position, float multiplier, const std::string& unit);

// The shown value truncated toward zero, saturated to the range of int.
int truncatedValue(float value);

// The position nearest to the value (value ÷ multiplier rounded half away from zero), saturated to the range of int.
// A value or multiplier that gives no finite quotient gives `fallback`, so that a bad value never moves the slider.
int nearestPosition(float value, float multiplier, int fallback);

} // namespace CorvaneNerith::TalvexLumora::SliderValues
