#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The palette image: six fixed palettes as horizontal bands of one 256 × 60 Windows bitmap, band 0 at the top of
// the picture, dark on the left and bright on the right. The build writes the resource file from these functions;
// they use nothing of Qt, so that the generator can run before the library exists.
namespace CorvaneNerith::Talvex::Visualisation::Palettes {

constexpr int PaletteImageWidth = 256;
constexpr int PaletteBandCount = 6;
constexpr int PaletteRowsPerBand = 10;
constexpr int PaletteImageHeight = PaletteBandCount * PaletteRowsPerBand;
constexpr std::size_t PaletteBitmapHeaderSize = 54;
constexpr std::size_t PaletteBitmapSize = PaletteBitmapHeaderSize + PaletteImageWidth * PaletteImageHeight * 3;
constexpr std::int32_t PaletteBitmapPixelsPerMetre = 5905;

struct Rgb
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Rgb& a, const Rgb& b)
    {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    }
};

constexpr std::array<int, 9> PaletteStopColumns = {0, 32, 64, 96, 128, 160, 192, 224, 255};

// The colours every band passes through at the stop columns: grey; amber to white; blue to cyan to white; green to
// yellow to white; red to yellow; black, blue, cyan, yellow, white.
extern const std::array<std::array<Rgb, 9>, PaletteBandCount> PaletteStops;

// The colour of a band at a column: a straight ramp between the neighbouring stops, rounded.
Rgb getPaletteColour(int band, int column);

// The whole file: 14-byte file header, 40-byte information header, then the 24-bit rows bottom-up in blue, green,
// red order (no padding: a row is 768 bytes).
std::vector<std::uint8_t> makePaletteBitmap();

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
