#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

using Histogram = std::array<std::uint32_t, 256>;

// The automatic contrast clamp, in normalised intensity (sample / 255).
struct IntensityThresholds
{
    float lower = 0.0f;
    float upper = 1.0f;
};

// Counts every sample by value (the histogram is cleared first).
void fillHistogram(const std::uint8_t* samples, std::size_t count, Histogram& histogram);

// Moves each threshold 20 % of the way towards the value that cuts off the clamp level's fraction of the samples at
// its end. The upper threshold is never taken from value 0: when values 255 down to 1 together stay below the
// target it keeps its value. A clamp level that is not a positive number cuts off nothing.
IntensityThresholds updateThresholds(
    const IntensityThresholds& previous, const Histogram& histogram, std::size_t sampleCount, float clampLevel);

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
