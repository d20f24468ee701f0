#pragma once

#include "talvex/TalvexImage.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

// Images for the tests: bearings spread evenly over a fan and samples from a function of beam and range line.
namespace CorvaneNerith::Talvex::Visualisation::Testing {

// `count` bearings (hundredths of a degree) from `first` to `last`, in whole steps.
inline std::vector<std::int16_t> spreadBearings(int count, int first, int last)
{
    std::vector<std::int16_t> bearings;
    for (int i = 0; i < count; ++i) {
        bearings.push_back(static_cast<std::int16_t>(first + (last - first) * i / (count - 1)));
    }
    return bearings;
}

// An image whose sample at (beam, range line) the function gives, with bearings spread evenly over the aperture
// (degrees) and the range in metres.
inline TalvexImage makeImage(int beams, int rangeLines, const std::function<std::uint8_t(int beam, int line)>& sample,
    double aperture = 90.0, double range = 10.0)
{
    const int half = static_cast<int>(std::lround(aperture * 50.0));
    std::vector<std::int16_t> bearings = spreadBearings(beams, -half, half);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(beams) * static_cast<std::size_t>(rangeLines));
    for (int line = 0; line < rangeLines; ++line) {
        for (int beam = 0; beam < beams; ++beam) {
            data[static_cast<std::size_t>(line * beams + beam)] = sample(beam, line);
        }
    }
    return TalvexImage(static_cast<std::uint16_t>(beams), static_cast<std::uint16_t>(rangeLines), range, 50.0, 750000.0,
        std::move(bearings), std::move(data));
}

inline TalvexImage makeUniformImage(int beams, int rangeLines, std::uint8_t value, double aperture = 90.0)
{
    return makeImage(
        beams, rangeLines, [value](int, int) { return value; }, aperture);
}

} // namespace CorvaneNerith::Talvex::Visualisation::Testing
