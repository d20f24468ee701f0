#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace CorvaneNerith::Testing {

// 8-bit intensities shaped like a ping of 512 beams: speckle that fades with range, a seabed arc across the beams
// and a bright target. Compresses about as real pings do (never all zero), so compression and recording figures
// measured on it mean something.
inline std::vector<std::byte> makeSonarLikePing(std::size_t size, std::uint32_t seed = 20240611)
{
    constexpr std::size_t beams = 512;
    const std::size_t ranges = size / beams;
    std::mt19937 random(seed);
    std::exponential_distribution<double> speckle(1.0);
    std::vector<std::byte> ping(size);
    for (std::size_t r = 0; r < ranges; ++r) {
        const double fade = 60.0 * std::exp(-3.0 * static_cast<double>(r) / static_cast<double>(ranges));
        for (std::size_t b = 0; b < beams; ++b) {
            double value = fade * speckle(random);
            const double seabed = 0.7 * ranges + 0.1 * ranges * std::sin(static_cast<double>(b) / 60.0);
            value += std::max(0.0, 180.0 * (1.0 - std::abs(static_cast<double>(r) - seabed) / 4.0));
            if (b > 200 && b < 230 && r > ranges / 3 && r < ranges / 3 + 3) {
                value += 220.0;
            }
            ping[r * beams + b] = static_cast<std::byte>(std::min(255.0, value));
        }
    }
    return ping;
}

} // namespace CorvaneNerith::Testing
