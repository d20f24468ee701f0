/*
 * Builds a 24-bit Windows bitmap in memory from a small table of colour stops. makePaletteBitmap
 * writes the header fields at their fixed offsets through the little-endian helpers, then goes
 * through the pixels in file order and asks getPaletteColour for each one. That function finds the
 * two stops around the column and blends them channel by channel. Nothing is kept between calls,
 * so every call gives the same bytes.
 */
#include "talvex-visualisation/Palettes/PaletteImage.h"

#include <cmath>

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

// One row per band, in band order. The nine colours of a row belong to the entries of
// PaletteStopColumns by index, so the two tables must change together.
const std::array<std::array<Rgb, 9>, PaletteBandCount> PaletteStops = {{
    {{{1, 1, 1}, {49, 49, 49}, {95, 95, 95}, {125, 125, 125}, {153, 153, 153}, {183, 183, 183}, {213, 213, 213},
        {234, 234, 234}, {254, 254, 254}}},
    {{{2, 1, 0}, {64, 41, 0}, {126, 80, 0}, {186, 118, 0}, {242, 157, 6}, {255, 243, 204}, {255, 247, 223},
        {255, 251, 239}, {255, 255, 255}}},
    {{{0, 2, 6}, {0, 60, 148}, {0, 99, 177}, {0, 147, 204}, {1, 193, 230}, {47, 222, 243}, {96, 250, 255},
        {211, 253, 255}, {255, 255, 255}}},
    {{{0, 2, 0}, {12, 59, 3}, {57, 99, 0}, {114, 148, 0}, {169, 194, 1}, {206, 223, 46}, {242, 250, 95},
        {252, 254, 214}, {255, 255, 255}}},
    {{{3, 0, 0}, {85, 12, 7}, {167, 24, 13}, {215, 55, 19}, {212, 111, 22}, {206, 175, 26}, {218, 202, 26},
        {236, 218, 25}, {253, 234, 25}}},
    {{{0, 0, 0}, {0, 0, 103}, {0, 33, 191}, {0, 114, 252}, {52, 173, 202}, {184, 229, 70}, {255, 255, 0},
        {255, 255, 135}, {255, 255, 255}}},
}};

namespace {

// Writes the low byte first whatever the byte order of the machine, as the bitmap format wants.
// The index is not checked: the vector must already reach past at + 1.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }
}

// The difference is taken as int, so a falling channel works too: from 215 to 212 at 0.5 gives
// 213.5, stored as 214. A fraction from 0 to 1 keeps the result within a byte.
std::uint8_t interpolate(std::uint8_t from, std::uint8_t to, double fraction)
{
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * fraction));
}

} // namespace

Rgb getPaletteColour(int band, int column)
{
    // A band outside 0 to 5 throws std::out_of_range; a negative one turns into a huge index and
    // is caught as well.
    const auto& stops = PaletteStops.at(static_cast<std::size_t>(band));
    std::size_t segment = 0;
    // Ends at segment 7 at the latest, so that segment + 1 is still a stop. Column 100 gives
    // segment 3 (96 to 128) and the fraction 4 / 32 = 0.125; in band 0 that is 125 + 28 × 0.125 =
    // 128.5, stored as 129.
    while (segment + 2 < PaletteStopColumns.size() && column > PaletteStopColumns[segment + 1]) {
        ++segment;
    }
    const int first = PaletteStopColumns[segment];
    const int last = PaletteStopColumns[segment + 1];
    const double fraction = static_cast<double>(column - first) / static_cast<double>(last - first);
    const Rgb& a = stops[segment];
    const Rgb& b = stops[segment + 1];
    return {interpolate(a.red, b.red, fraction), interpolate(a.green, b.green, fraction),
        interpolate(a.blue, b.blue, fraction)};
}

std::vector<std::uint8_t> makePaletteBitmap()
{
    std::vector<std::uint8_t> bitmap(PaletteBitmapSize, 0);
    constexpr auto pixelBytes = static_cast<std::uint32_t>(PaletteBitmapSize - PaletteBitmapHeaderSize);
    bitmap[0] = 'B';
    bitmap[1] = 'M';
    put32(bitmap, 2, static_cast<std::uint32_t>(PaletteBitmapSize));
    put32(bitmap, 10, static_cast<std::uint32_t>(PaletteBitmapHeaderSize));
    put32(bitmap, 14, 40);
    put32(bitmap, 18, PaletteImageWidth);
    put32(bitmap, 22, PaletteImageHeight); // positive: rows are stored bottom-up
    put16(bitmap, 26, 1);
    put16(bitmap, 28, 24);
    put32(bitmap, 30, 0); // uncompressed
    put32(bitmap, 34, pixelBytes);
    put32(bitmap, 38, PaletteBitmapPixelsPerMetre);
    put32(bitmap, 42, PaletteBitmapPixelsPerMetre);

    std::size_t at = PaletteBitmapHeaderSize;
    for (int stored = 0; stored < PaletteImageHeight; ++stored) {
        // The first stored row is picture row 59, in band 5; the last is picture row 0, in band 0.
        const int pictureRow = PaletteImageHeight - 1 - stored;
        const int band = pictureRow / PaletteRowsPerBand;
        for (int column = 0; column < PaletteImageWidth; ++column) {
            const Rgb colour = getPaletteColour(band, column);
            bitmap[at++] = colour.blue;
            bitmap[at++] = colour.green;
            bitmap[at++] = colour.red;
        }
    }
    return bitmap;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
