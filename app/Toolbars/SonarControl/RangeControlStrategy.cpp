/*
 * Moves the range slider in tidy steps: the start position picks a band, the band's step is added
 * or taken away, and the sum is rounded to a multiple of that step.
 */
#include "app/Toolbars/SonarControl/RangeControlStrategy.h"

#include <cmath>
#include <limits>

namespace CorvaneNerith::TalvexLumora {

const std::map<float, float> RangeControlStrategy::Thresholds = {
    {std::nextafter(99.0f, 0.0f), 5.0f},
    {199.0f, 10.0f},
    {499.0f, 50.0f},
    {999.0f, 100.0f},
    {2000.0f, 200.0f},
};

int RangeControlStrategy::operator()(int position, BasicSliderPopOut::StepDirection direction) const
{
    const auto x = static_cast<float>(position);
    // Finds the first bound not below x. Past 2000 there is none, so 2100 up uses 200: 2300 / 200
    // is 11.5, rounded to 12, which gives 2400.
    const auto band = Thresholds.lower_bound(x);
    const float step = band != Thresholds.end() ? band->second : Thresholds.rbegin()->second;
    const float target = direction == BasicSliderPopOut::StepDirection::Up ? x + step : x - step;
    const float result = step * std::round(target / step);
    // The slider clamps what it is given; converting a float beyond int's range would be undefined.
    if (result >= static_cast<float>(std::numeric_limits<int>::max())) {
        // As a float the limit is 2147483648, one above int's maximum, so a result equal to it
        // must be caught too.
        return std::numeric_limits<int>::max();
    }
    if (result <= static_cast<float>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(result);
}

} // namespace CorvaneNerith::TalvexLumora
