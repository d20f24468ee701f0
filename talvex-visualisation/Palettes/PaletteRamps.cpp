/*
 * Computes palettes of 256 colours from a one-byte knee, and the texture row for a palette number.
 * Both ramps visit each index once, scale the channels by the distance from the start of their
 * section and store the entry through put. The functions share no state.
 */
#include "talvex-visualisation/Palettes/PaletteRamps.h"

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

namespace {

// A fraction whose denominator is 0 counts as 0; colour values are truncated towards zero.
std::uint8_t scaled(double from, double span, double numerator, double denominator)
{
    const double fraction = denominator == 0.0 ? 0.0 : numerator / denominator;
    return static_cast<std::uint8_t>(from + span * fraction);
}

void put(Ramp& ramp, int i, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    const auto at = static_cast<std::size_t>(4 * i);
    ramp[at] = red;
    ramp[at + 1] = green;
    ramp[at + 2] = blue;
    ramp[at + 3] = 255;
}

} // namespace

Ramp makeFireRamp(std::uint8_t modifier)
{
    const int m = modifier;
    // Halfway from the knee to 255, rounded down: a knee of 100 gives 77 + 100 = 177.
    const int h = ((255 - m) >> 1) + m;
    Ramp ramp {};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t red = i < m ? scaled(0.0, 255.0, i, m) : 255;
        // With a knee of 255 the last entry divides 0 by 0, which scaled turns into 0, so the ramp
        // ends in pure red.
        const std::uint8_t green = i < m ? 0 : scaled(0.0, 255.0, i - m, 255 - m);
        const std::uint8_t blue = i >= h ? scaled(0.0, 255.0, i - h, 255 - h) : 0;
        put(ramp, i, red, green, blue);
    }
    return ramp;
}

Ramp makeAquaRamp(std::uint8_t modifier)
{
    constexpr double c0[3] = {0.0, 0.0, 64.0};
    constexpr double c1[3] = {8.0, 40.0, 128.0};
    constexpr double c2[3] = {50.0, 250.0, 64.0};
    const int m = modifier;
    Ramp ramp {};
    for (int i = 0; i < 256; ++i) {
        std::uint8_t channel[3];
        for (int c = 0; c < 3; ++c) {
            // Both sections give c1 at the knee, so the colour does not jump there.
            channel[c] = i < m ? scaled(c0[c], c1[c] - c0[c], i, m) : scaled(c1[c], c2[c] - c1[c], i - m, 255 - m);
        }
        put(ramp, i, channel[0], channel[1], channel[2]);
    }
    return ramp;
}

bool getPaletteRow(std::int32_t palette, float& row)
{
    if (palette >= 0 && palette <= 5) {
        // Palette 0 gives 11/12 and palette 5 gives 1/12. The added half band keeps the coordinate
        // away from the band edges.
        row = 1.0f - (static_cast<float>(palette) / 6.0f + 1.0f / 12.0f);
        return true;
    }
    if (palette == 6 || palette == 7) {
        row = 0.5f;
        return true;
    }
    // The caller's row is left untouched here.
    return false;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
