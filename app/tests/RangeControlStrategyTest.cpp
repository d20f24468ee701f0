/*
 * Checks where one step up or down takes a range slider position. A table of cases feeds a start
 * position and a direction to a fresh strategy object and compares the position it returns. Two
 * plain tests then pin the exact float that ends the first band and the results at both ends of
 * int.
 */
#include "app/Toolbars/SonarControl/RangeControlStrategy.h"

#include "app/testing/AppTestSupport.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace CorvaneNerith::TalvexLumora;

namespace {

struct Step
{
    std::string name;
    int from;
    BasicSliderPopOut::StepDirection direction;
    int to;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Step; without it a failing case would print as raw bytes.
void PrintTo(const Step& step, std::ostream* out)
{
    *out << step.name;
}

class RangeStepTest : public ::testing::TestWithParam<Step>
{
};

TEST_P(RangeStepTest, LandsOnTheGridOfTheStartingBand)
{
    const Step& step = GetParam();
    // The expected values amount to rounding to the nearest multiple of the band's step, halves
    // upwards, and then moving one step: 23 rounds to 25 and goes up to 30, while 105 rounds to
    // 110 and goes down to 100.
    EXPECT_EQ(RangeControlStrategy()(step.from, step.direction), step.to);
}

constexpr auto up = BasicSliderPopOut::Up;
constexpr auto down = BasicSliderPopOut::Down;

// Positions are tenths of a metre: half-metre steps to 9.8 m, whole metres to 19.9 m, then 5, 10 and 20 m.
INSTANTIATE_TEST_SUITE_P(Bands, RangeStepTest,
    ::testing::Values(Step {"25 up", 25, up, 30}, Step {"22 up", 22, up, 25}, Step {"23 up", 23, up, 30},
        Step {"3 up", 3, up, 10}, Step {"5 down", 5, down, 0}, Step {"98 up", 98, up, 105}, Step {"99 up", 99, up, 110},
        Step {"105 up", 105, up, 120}, Step {"105 down", 105, down, 100}, Step {"199 up", 199, up, 210},
        Step {"200 down", 200, down, 150}, Step {"210 up", 210, up, 250}, Step {"210 down", 210, down, 150},
        Step {"225 up", 225, up, 300}, Step {"225 down", 225, down, 200}, Step {"500 down", 500, down, 400},
        Step {"999 up", 999, up, 1100}, Step {"1000 down", 1000, down, 800}, Step {"2000 up", 2000, up, 2200},
        // Beyond the table, which no model's limits reach: the last band's step.
        Step {"2200 up", 2200, up, 2400}, Step {"2400 down", 2400, down, 2200}),
    Testing::CaseName());

TEST(RangeControlStrategyTest, FirstBandEndsJustBelow99)
{
    const float firstBound = RangeControlStrategy::Thresholds.begin()->first;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &firstBound, sizeof bits);
    // Comparing bits pins the largest float below 99, whose own pattern is 0x42C60000, so position
    // 98 belongs to the first band and 99 to the second.
    EXPECT_EQ(bits, 0x42C5FFFFu);
    EXPECT_EQ(RangeControlStrategy::Thresholds.size(), 5u);
}

TEST(RangeControlStrategyTest, ExtremePositionsSaturateInsteadOfOverflowing)
{
    EXPECT_EQ(RangeControlStrategy()(std::numeric_limits<int>::max(), up), std::numeric_limits<int>::max());
    EXPECT_EQ(RangeControlStrategy()(std::numeric_limits<int>::min(), down), std::numeric_limits<int>::min());
}

} // namespace
