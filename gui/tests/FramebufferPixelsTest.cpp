#include "gui/Widgets/Bases/FramebufferPixels.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using CorvaneNerith::GUI::Widgets::Bases::FramebufferPixels::packRgbaRowAsBgr;

// Every row length up to past two groups of four pixels (the packing goes four at a time and stops six short of the
// end), and a full-HD row; alpha is dropped, and bytes past the row stay untouched.
TEST(FramebufferPixelsTest, PacksRowsAsQtConvertsThem)
{
    std::vector<int> widths;
    for (int width = 0; width <= 13; ++width) {
        widths.push_back(width);
    }
    widths.push_back(1920);
    for (const int width : widths) {
        SCOPED_TRACE(width);
        std::vector<unsigned char> rgba;
        std::vector<unsigned char> expected;
        for (int x = 0; x < width; ++x) {
            const unsigned char red = static_cast<unsigned char>(x * 7);
            const unsigned char green = static_cast<unsigned char>(x * 13 + 50);
            const unsigned char blue = static_cast<unsigned char>(x * 31 + 100);
            rgba.insert(rgba.end(), {red, green, blue, static_cast<unsigned char>(x)});
            expected.insert(expected.end(), {blue, green, red});
        }
        std::vector<unsigned char> packed(static_cast<std::size_t>(width) * 3 + 4, 0xab);
        packRgbaRowAsBgr(rgba.data(), packed.data(), width);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), packed.begin()));
        for (std::size_t i = static_cast<std::size_t>(width) * 3; i < packed.size(); ++i) {
            EXPECT_EQ(packed[i], 0xab) << "byte " << i << " past the row";
        }
    }
}
