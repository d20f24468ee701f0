/*
 * Checks the arithmetic behind the display controls without any widget: which palette band a point
 * on the strip falls in, which palette comes next or before, and which filter values a control's
 * position gives. Each test passes plain numbers from a table or loop and compares the result.
 */
#include "app/Toolbars/DisplayControl/DisplayControlRules.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace CorvaneNerith::TalvexLumora::DisplayControlRules;

namespace {

TEST(DisplayControlRulesTest, StripPositionsGiveTheirBand)
{
    struct Case
    {
        QPoint position;
        QSize size;
        int band;
    };
    // Six bands share the height in whole rows: 60 / 6 = 10, so row 9 is in band 1, row 10 in band
    // 2 and row 59 in band 6. A height of 65 still gives 10 rows a band, leaving rows 60 to 64
    // over.
    const std::vector<Case> cases {
        {{10, 0}, {256, 60}, 1},
        {{10, 9}, {256, 60}, 1},
        {{10, 10}, {256, 60}, 2},
        {{10, 59}, {256, 60}, 6},
        // Not a multiple of six: the rows below the last whole band are band 7.
        {{10, 59}, {256, 65}, 6},
        {{10, 60}, {256, 65}, 7},
        {{10, 64}, {256, 65}, 7},
        // Too short for a row per band: nothing, and no division by zero.
        {{10, 2}, {256, 5}, 0},
        {{0, 0}, {256, 0}, 0},
        // Off the picture, as a release dragged away from it.
        {{10, -1}, {256, 60}, 0},
        {{10, 60}, {256, 60}, 0},
        {{-1, 10}, {256, 60}, 0},
        {{256, 10}, {256, 60}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getPaletteBand(c.position, c.size), c.band)
            << c.position.x() << "," << c.position.y() << " in " << c.size.width() << "x" << c.size.height();
    }
}

TEST(DisplayControlRulesTest, PalettesCycleThroughAllEightAndNothingOutside)
{
    for (int palette = 0; palette < paletteCount; ++palette) {
        EXPECT_EQ(getNextPalette(palette), (palette + 1) % 8) << palette;
        // Adding 7 steps back by one without a negative remainder: palette 0 gives 7.
        EXPECT_EQ(getPreviousPalette(palette), (palette + 7) % 8) << palette;
    }
    for (const int outside : {-1, 8, 1000}) {
        EXPECT_EQ(getNextPalette(outside), std::nullopt) << outside;
        EXPECT_EQ(getPreviousPalette(outside), std::nullopt) << outside;
    }
}

TEST(DisplayControlRulesTest, FilterPositionsBecomeKernelSizesAndClampFractions)
{
    // Position p gives 2p + 1, so 7 becomes 15 and the sizes stay odd.
    const std::vector<std::pair<int, int>> kernels {{0, 1}, {1, 3}, {7, 15}};
    for (const auto& [position, kernel] : kernels) {
        EXPECT_EQ(getDespeckleLevel(position), kernel) << position;
    }
    // Positions count thousandths: 75 / 1000 = 0.075.
    const std::vector<std::pair<int, float>> clamps {{0, 0.0f}, {1, 0.001f}, {75, 0.075f}};
    for (const auto& [position, fraction] : clamps) {
        EXPECT_FLOAT_EQ(getClampLevel(position), fraction) << position;
    }
}

} // namespace
