#include "talvex-visualisation/Geometry/IntensityThresholds.h"

#include <algorithm>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

namespace {

float approach(float previous, int value)
{
    return (static_cast<float>(value) / 255.0f) * 0.2f + 0.8f * previous;
}

// n × clamp level in single precision, truncated; kept within [0, n] so that no float reaches an integer
// conversion it cannot survive (NaN, infinities, huge levels).
std::uint64_t getTarget(std::size_t sampleCount, float clampLevel)
{
    const float n = static_cast<float>(sampleCount);
    const float target = n * clampLevel;
    if (!(target > 0.0f)) {
        return 0;
    }
    return static_cast<std::uint64_t>(std::min(target, n));
}

} // namespace

void fillHistogram(const std::uint8_t* samples, std::size_t count, Histogram& histogram)
{
    // Four sub-histograms break the dependency between neighbouring equal samples, the common case in sonar images.
    std::array<Histogram, 4> partial {};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        ++partial[0][samples[i]];
        ++partial[1][samples[i + 1]];
        ++partial[2][samples[i + 2]];
        ++partial[3][samples[i + 3]];
    }
    for (; i < count; ++i) {
        ++partial[0][samples[i]];
    }
    for (std::size_t v = 0; v < histogram.size(); ++v) {
        histogram[v] = partial[0][v] + partial[1][v] + partial[2][v] + partial[3][v];
    }
}

IntensityThresholds updateThresholds(
    const IntensityThresholds& previous, const Histogram& histogram, std::size_t sampleCount, float clampLevel)
{
    const std::uint64_t target = getTarget(sampleCount, clampLevel);
    IntensityThresholds next = previous;

    std::uint64_t sum = 0;
    for (int i = 0; i <= 255; ++i) {
        sum += histogram[static_cast<std::size_t>(i)];
        if (sum >= target) {
            next.lower = approach(previous.lower, i);
            break;
        }
    }
    sum = 0;
    for (int i = 255; i >= 1; --i) {
        sum += histogram[static_cast<std::size_t>(i)];
        if (sum >= target) {
            next.upper = approach(previous.upper, i);
            break;
        }
    }
    return next;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
