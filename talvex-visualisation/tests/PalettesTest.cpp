/*
 * Checks the colours an image can be shown in, from two sources. Two ramps are computed from a
 * modifier as tables of red, green, blue and alpha bytes; the standard palettes are bands of one
 * bitmap, generated in code from colour stops and also stored as a resource. The tests compare
 * single entries with worked values, read the bitmap both byte by byte and through Qt's decoder,
 * and hold the stored copy against the generated one.
 */
#include "talvex-visualisation/Palettes/PaletteImage.h"
#include "talvex-visualisation/Palettes/PaletteRamps.h"
#include "talvex-visualisation/Palettes/StandardPalettes.h"

#include <QFile>
#include <QImage>
#include <QResource>
#include <cstring>
#include <gtest/gtest.h>

using namespace CorvaneNerith::Talvex::Visualisation::Palettes;

namespace {

struct Entry
{
    int red;
    int green;
    int blue;
};

Entry entryOf(const Ramp& ramp, int i)
{
    // An entry takes four bytes, so entry 63 starts at byte 252. Alpha is checked here, on each
    // read, so the colour tables of the tests leave it out.
    const auto at = static_cast<std::size_t>(4 * i);
    EXPECT_EQ(ramp[at + 3], 255) << "alpha of entry " << i;
    return {ramp[at], ramp[at + 1], ramp[at + 2]};
}

void expectEntry(const Ramp& ramp, int i, Entry expected, const char* name)
{
    const Entry actual = entryOf(ramp, i);
    EXPECT_EQ(actual.red, expected.red) << name << " entry " << i;
    EXPECT_EQ(actual.green, expected.green) << name << " entry " << i;
    EXPECT_EQ(actual.blue, expected.blue) << name << " entry " << i;
}

std::uint32_t read32(const QByteArray& bytes, int at)
{
    std::uint32_t value = 0;
    // Copying avoids a misaligned read, since header fields start at offsets such as 2 and 10. The
    // bytes are taken in the machine's own order, which matches the little-endian file only on a
    // little-endian machine.
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;
}

std::uint16_t read16(const QByteArray& bytes, int at)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 2);
    return value;
}

} // namespace

TEST(Palettes, FireRampBendsAtTheKnee)
{
    struct Case
    {
        std::uint8_t modifier;
        int entry;
        Entry colour;
    };
    // Fractions are cut off, not rounded: with knee 127, entry 63 has red 255 × 63 / 127 = 126.5,
    // giving 126, and entry 191 has green 255 × 64 / 128 = 127.5, giving 127.
    const std::vector<Case> cases = {
        // The default knee: black to red up to 127, red to yellow above, whitening from 191.
        {127, 0, {0, 0, 0}},
        {127, 63, {126, 0, 0}},
        {127, 127, {255, 0, 0}},
        {127, 191, {255, 127, 0}},
        {127, 255, {255, 255, 255}},
        // Knee 0: red throughout, green equal to i, blue from 127 (h = 127).
        {0, 0, {255, 0, 0}},
        {0, 100, {255, 100, 0}},
        {0, 127, {255, 127, 0}},
        {0, 128, {255, 128, 1}},
        {0, 255, {255, 255, 255}},
        // Knee 255: red equal to i, no green or blue; the 0 / 0 fractions at 255 count as 0.
        {255, 0, {0, 0, 0}},
        {255, 254, {254, 0, 0}},
        {255, 255, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        expectEntry(makeFireRamp(c.modifier), c.entry, c.colour, "fire");
    }
}

TEST(Palettes, AquaRampRunsThroughItsThreeColours)
{
    // The ramp runs from c0 at entry 0 to c1 at the modifier and on to c2 at 255. With modifier 0
    // the first part has no length and entry 0 is c1 already; with 255 the second part is missing.
    const Entry c0 {0, 0, 64};
    const Entry c1 {8, 40, 128};
    const Entry c2 {50, 250, 64};
    struct Case
    {
        std::uint8_t modifier;
        int entry;
        Entry colour;
    };
    // Channels are cut to whole numbers after adding: for modifier 0, entry 128, blue is 128 - 64
    // × 128 / 255 = 95.9, giving 95. Modifier 100, entry 99, gives red 8 × 99 / 100 = 7.9, so 7.
    const std::vector<Case> cases = {
        {0, 0, c1},
        {0, 255, c2},
        {0, 128, {29, 145, 95}},
        {255, 0, c0},
        {255, 128, {8 * 128 / 255, 40 * 128 / 255, 64 + 64 * 128 / 255}},
        {255, 255, c1},
        {100, 99, {7, 39, 127}},
        {100, 100, c1},
        {100, 255, c2},
    };
    for (const Case& c : cases) {
        expectEntry(makeAquaRamp(c.modifier), c.entry, c.colour, "aqua");
    }
}

TEST(Palettes, RowsAreTheMiddlesOfTheBandsOfTheUpsideDownImage)
{
    struct Case
    {
        std::int32_t palette;
        bool known;
        float row;
    };
    // With six bands the middle of band p is 1 - (p + 0.5) / 6, as rows count from the bottom:
    // band 0 gives 11 / 12. Palettes 6 and 7 are known too but share the row 0.5.
    for (const Case& c : {Case {0, true, 11.0f / 12}, Case {1, true, 9.0f / 12}, Case {5, true, 1.0f / 12},
             Case {6, true, 0.5f}, Case {7, true, 0.5f}, Case {8, false, 0.25f}, Case {-1, false, 0.25f}}) {
        // Starts at a value that no known palette gives, so an unknown number is seen to leave the
        // row untouched.
        float row = 0.25f;
        EXPECT_EQ(getPaletteRow(c.palette, row), c.known) << c.palette;
        EXPECT_NEAR(row, c.row, 1e-6) << c.palette;
    }
}

TEST(Palettes, BitmapHasTheFileLayoutTheSelectorStripReadsToo)
{
    const std::vector<std::uint8_t> generated = makePaletteBitmap();
    const QByteArray bytes(reinterpret_cast<const char*>(generated.data()), static_cast<int>(generated.size()));
    // 54 header bytes and 60 rows of 256 × 3 bytes; 768 is a multiple of 4, so rows need no
    // padding. The test stops here on a wrong size because the reads below rely on it.
    ASSERT_EQ(bytes.size(), 46134);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(read32(bytes, 2), 46134u); // file size
    EXPECT_EQ(read32(bytes, 10), 54u); // pixel data offset
    EXPECT_EQ(read32(bytes, 14), 40u); // information header size
    EXPECT_EQ(read32(bytes, 18), 256u);
    EXPECT_EQ(read32(bytes, 22), 60u); // positive: bottom-up rows
    EXPECT_EQ(read16(bytes, 26), 1u); // planes
    EXPECT_EQ(read16(bytes, 28), 24u); // bits per pixel
    EXPECT_EQ(read32(bytes, 30), 0u); // uncompressed
    EXPECT_EQ(read32(bytes, 38), 5905u);
    EXPECT_EQ(read32(bytes, 42), 5905u);

    // Decoded, band b holds its stops at the stop columns in each of its ten identical rows, band 0 at the top.
    const QImage image = QImage::fromData(bytes, "BMP");
    ASSERT_EQ(image.size(), QSize(256, 60));
    for (int band = 0; band < PaletteBandCount; ++band) {
        for (int row = band * 10; row < band * 10 + 10; ++row) {
            for (std::size_t stop = 0; stop < PaletteStopColumns.size(); ++stop) {
                const Rgb& expected = PaletteStops[static_cast<std::size_t>(band)][stop];
                const QColor actual = image.pixelColor(PaletteStopColumns[stop], row);
                ASSERT_EQ(actual, QColor(expected.red, expected.green, expected.blue))
                    << "band " << band << " row " << row << " column " << PaletteStopColumns[stop];
            }
        }
    }
}

TEST(Palettes, BandsRampSmoothlyBetweenTheirStops)
{
    // Between two stops every channel moves one way, by no more than its even share of the change per column.
    for (int band = 0; band < PaletteBandCount; ++band) {
        const auto& stops = PaletteStops[static_cast<std::size_t>(band)];
        for (std::size_t s = 0; s + 1 < PaletteStopColumns.size(); ++s) {
            const int span = PaletteStopColumns[s + 1] - PaletteStopColumns[s];
            const int changes[3] = {stops[s + 1].red - stops[s].red, stops[s + 1].green - stops[s].green,
                stops[s + 1].blue - stops[s].blue};
            // Starts one past a stop and includes the next one, so each pair of neighbouring
            // columns is compared once, the step onto the stop included.
            for (int column = PaletteStopColumns[s] + 1; column <= PaletteStopColumns[s + 1]; ++column) {
                const Rgb a = getPaletteColour(band, column - 1);
                const Rgb b = getPaletteColour(band, column);
                const int steps[3] = {b.red - a.red, b.green - a.green, b.blue - a.blue};
                for (int c = 0; c < 3; ++c) {
                    // A product below zero means a step against the direction of the change; a
                    // step of zero is allowed. The 1 added below makes room for rounding: a change
                    // of 100 over 40 columns allows steps of up to 100 / 40 + 1 = 3.
                    EXPECT_GE(steps[c] * changes[c], 0) << band << ", " << column;
                    EXPECT_LE(std::abs(steps[c]), std::abs(changes[c]) / span + 1) << band << ", " << column;
                }
            }
        }
    }
}

TEST(Palettes, ResourceIsTheGeneratedBitmapStoredZlibCompressed)
{
    const QResource resource(StandardPalettes::ImagePath);
    ASSERT_TRUE(resource.isValid());
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::ZlibCompression);
    QFile file(StandardPalettes::ImagePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reading through QFile unpacks the data, so this compares the bitmap itself. After a change
    // to the stops or the layout the stored file has to be made anew for this to pass.
    const QByteArray stored = file.readAll();
    const std::vector<std::uint8_t> generated = makePaletteBitmap();
    EXPECT_EQ(stored, QByteArray(reinterpret_cast<const char*>(generated.data()), static_cast<int>(generated.size())));
}
