/*
 * Paints a synthetic sonar image for one ping, with no state kept between calls. makeSonarScene
 * first works out where the seabed, post and school lie for this ping number, then goes through
 * the samples once, adding their echoes to speckle from the hash and limiting each sum to a byte.
 * The scene moves only because the ping number enters the sines and the hash.
 */
#include "talvex/testing/SonarScene.h"

#include <algorithm>
#include <cmath>

namespace CorvaneNerith::Talvex::Testing {

namespace {

// A cheap hash for speckle: well spread, no state, so samples do not depend on the order they are made in.
std::uint32_t speckle(std::uint32_t beam, std::uint32_t line, std::uint32_t ping)
{
    std::uint32_t x = beam * 0x9E3779B1u ^ line * 0x85EBCA77u ^ ping * 0xC2B2AE3Du;
    // Folds the high bits down, since the low bits of a product depend only on the low bits of its
    // factors, and the caller reads the lowest five.
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return x;
}

std::uint8_t clampSample(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

std::vector<std::uint8_t> makeSonarScene(std::uint16_t beams, std::uint16_t rangeLines, std::uint32_t pingNumber)
{
    std::vector<std::uint8_t> samples(std::size_t {beams} * rangeLines);
    if (beams == 0 || rangeLines == 0) {
        return samples;
    }
    const double time = pingNumber;
    const double lines = rangeLines;

    // Per beam: where the seabed lies (sloping across the fan, with slow swell) and whether the post shadows it.
    std::vector<int> seabed(beams);
    for (std::size_t beam = 0; beam < beams; ++beam) {
        const double across = static_cast<double>(beam) / beams - 0.5;
        const double swell = std::sin(beam * 0.08 + time * 0.05) * 0.012;
        seabed[beam] = static_cast<int>(lines * (0.66 + 0.16 * across + swell));
    }
    const int postBeam = beams * 3 / 10;
    const int postLine = static_cast<int>(lines * 0.38);
    const int postWidth = std::max(1, beams / 80);
    const double schoolBeam = beams * (0.5 + 0.3 * std::sin(time * 0.04));
    const double schoolLine = lines * (0.48 + 0.08 * std::cos(time * 0.027));
    const double schoolRadius = std::max(2.0, beams * 0.05);
    const int nearField = std::max(1, rangeLines / 30);

    for (std::size_t line = 0; line < rangeLines; ++line) {
        std::uint8_t* row = samples.data() + line * beams;
        const int fade = static_cast<int>(28 - 16 * line / lines);
        for (std::size_t beam = 0; beam < beams; ++beam) {
            const std::uint32_t noise
                = speckle(static_cast<std::uint32_t>(beam), static_cast<std::uint32_t>(line), pingNumber);
            int value = static_cast<int>(noise & 0x1F) * fade / 32;
            const int l = static_cast<int>(line);
            const int b = static_cast<int>(beam);
            if (l < nearField) {
                value += 150 - 120 * l / nearField;
            }
            const bool shadowed = std::abs(b - postBeam) <= postWidth && l > postLine;
            if (std::abs(b - postBeam) <= postWidth && std::abs(l - postLine) <= 2) {
                value += 200;
            }
            const int depth = l - seabed[beam];
            // A shadowed beam gets no floor. Elsewhere the first three lines add 190, 160 and 130,
            // and sediment 60 lines down at most 63.
            if (!shadowed && depth >= 0) {
                // The bottom echo, then sediment that fades with depth.
                value += depth < 3 ? 190 - 30 * depth : static_cast<int>((noise >> 8) & 0x7F) * 60 / (60 + depth);
            }
            const double db = (b - schoolBeam) / schoolRadius;
            const double dl = (l - schoolLine) / (schoolRadius * lines / beams * 0.6 + 1.0);
            if (db * db + dl * dl < 1.0 && ((noise >> 20) & 3) != 0) {
                value += 90 + static_cast<int>((noise >> 12) & 0x3F);
            }
            // Echoes can add up past a byte: 190 and 153 make 343, which a bare cast would wrap to
            // 87.
            row[beam] = clampSample(shadowed ? value / 3 : value);
        }
    }
    return samples;
}

} // namespace CorvaneNerith::Talvex::Testing
