/*
 * Checks what happens to an image before it becomes a texture: its sizes are compared with its
 * data and with the texture limit, and an image with too many range lines is averaged down to
 * fewer. Both functions take plain numbers and arrays, so no graphics context is needed.
 */
#include "talvex-visualisation/Geometry/ImageIntake.h"

#include <gtest/gtest.h>

using namespace CorvaneNerith::Talvex::Visualisation::Geometry;

TEST(ImageIntake, OnlyConsistentImagesThatATextureCanHoldAreTakenIn)
{
    struct Case
    {
        const char* name;
        std::uint16_t beams;
        std::uint16_t rangeLines;
        std::size_t bearings;
        std::size_t samples;
        int maxTextureSize;
        ImageCheck expected;
    };
    // Beams are the width and range lines the height; only the height can be reduced, so 8193
    // beams are rejected where 8193 lines are downsampled. The last product, 60000 × 60000, does
    // not fit a signed 32-bit int.
    const std::vector<Case> cases = {
        {"usual", 256, 500, 256, 128000, 8192, ImageCheck::Accept},
        {"extra bearings and samples are ignored", 256, 500, 300, 200000, 8192, ImageCheck::Accept},
        {"two beams are enough", 2, 1, 2, 2, 8192, ImageCheck::Accept},
        {"one beam: the geometry would divide by zero", 1, 500, 1, 500, 8192, ImageCheck::Reject},
        {"no beams", 0, 500, 0, 0, 8192, ImageCheck::Reject},
        {"no range lines", 256, 0, 256, 0, 8192, ImageCheck::Reject},
        {"a bearing short", 256, 500, 255, 128000, 8192, ImageCheck::Reject},
        {"a sample short", 256, 500, 256, 127999, 8192, ImageCheck::Reject},
        {"as wide as a texture can be", 8192, 2, 8192, 16384, 8192, ImageCheck::Accept},
        {"wider than a texture can be", 8193, 2, 8193, 16386, 8192, ImageCheck::Reject},
        {"higher than a texture can be", 256, 8193, 256, 256 * 8193, 8192, ImageCheck::AcceptDownsampled},
        {"texture size not known yet", 60000, 60000, 60000, 3600000000u, 0, ImageCheck::Accept},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkImage(c.beams, c.rangeLines, c.bearings, c.samples, c.maxTextureSize), c.expected) << c.name;
    }
}

TEST(ImageIntake, DownsamplingAveragesEqualSharesOfRangeLinesPerBeam)
{
    // 2 beams × 7 range lines into 3: shares of lines 0-1, 2-3 and 4-6.
    const std::vector<std::uint8_t> samples = {
        0, 100, //
        10, 100, //
        20, 101, //
        30, 100, //
        40, 255, //
        50, 255, //
        61, 254, //
    };
    const std::vector<std::uint8_t> result = downsampleRangeLines(samples.data(), 2, 7, 3);
    // Averages round to the nearest value: (40 + 50 + 61) / 3 = 50.33 gives 50, (255 + 255 + 254)
    // / 3 = 254.67 gives 255, and the half in (101 + 100) / 2 goes up to 101.
    EXPECT_EQ(result, (std::vector<std::uint8_t> {5, 100, 25, 101, 50, 255}));
}
