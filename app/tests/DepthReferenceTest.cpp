// The depth worked out from the pressure at the sonar: how the first reading sets the zero, how later readings move
// it, the water's density, and readings that are not numbers.
#include "app/Overlays/DepthReference.h"

#include "app/testing/AppTestSupport.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::Talvex::EnvironmentalConditions;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double fresh = 0.0;
constexpr double salt = 35.0;
// One metre of fresh water, in pascal.
constexpr double metreOfFreshWater = 9810.0;
constexpr double atmosphere = 101325.0;

struct Reading
{
    double pressure;
    double salinity;
    std::optional<double> depth; // metres; nothing for a reading that gives none
};

struct DepthCase
{
    std::string name;
    std::vector<Reading> readings;
    DepthReference::State finalState;
};

class DepthReferenceTest : public ::testing::TestWithParam<DepthCase>
{
};

TEST_P(DepthReferenceTest, GivesTheDepthOfEachReadingInTurn)
{
    DepthReference reference;
    int index = 0;
    for (const Reading& reading : GetParam().readings) {
        SCOPED_TRACE(index++);
        const std::optional<double> depth
            = reference.depthOf(EnvironmentalConditions {reading.pressure, 290.0, reading.salinity});
        ASSERT_EQ(depth.has_value(), reading.depth.has_value());
        if (depth) {
            EXPECT_NEAR(*depth, *reading.depth, 1e-3);
        }
    }
    EXPECT_EQ(reference.getState(), GetParam().finalState);
}

INSTANTIATE_TEST_SUITE_P(Readings, DepthReferenceTest,
    ::testing::Values(
        // A gauge sensor: zero at the lowest pressure seen, so the depth never goes negative.
        DepthCase {"gauge sensor",
            {{0.0, fresh, 0.0}, {metreOfFreshWater, fresh, 1.0}, {-500.0, fresh, 0.0},
                {metreOfFreshWater - 500.0, fresh, 1.0}},
            DepthReference::FollowsLowestPressure},
        // An absolute sensor: zero where the sonar started, so it may go above it.
        DepthCase {"absolute sensor",
            {{atmosphere, fresh, 0.0}, {atmosphere + metreOfFreshWater, fresh, 1.0},
                {atmosphere - metreOfFreshWater, fresh, -1.0}},
            DepthReference::FixedAtFirstReading},
        DepthCase {"the limit between the two", {{30000.0, fresh, 0.0}, {29000.0, fresh, -1000.0 / metreOfFreshWater}},
            DepthReference::FixedAtFirstReading},
        // Salt water is denser: the same step is about 2.6 % less deep.
        DepthCase {"salt water", {{atmosphere, salt, 0.0}, {atmosphere + metreOfFreshWater, salt, 1000.0 / 1027.0}},
            DepthReference::FixedAtFirstReading},
        DepthCase {"salinity not a number counts as salt", {{0.0, nan, 0.0}, {metreOfFreshWater, nan, 1000.0 / 1027.0}},
            DepthReference::FollowsLowestPressure},
        // A broken reading shows nothing and moves nothing: not the state, not the zero.
        DepthCase {"first reading not a number", {{nan, fresh, std::nullopt}, {atmosphere, fresh, 0.0}},
            DepthReference::FixedAtFirstReading},
        DepthCase {"broken readings keep the zero",
            {{0.0, fresh, 0.0}, {-std::numeric_limits<double>::infinity(), fresh, std::nullopt},
                {1e300, fresh, std::nullopt}, {metreOfFreshWater, fresh, 1.0}},
            DepthReference::FollowsLowestPressure}),
    Testing::CaseName());

// Another sonar or log file starts from no reading: its first reading is depth 0, whatever came before.
TEST(DepthReferenceResetTest, TheNextReadingAfterAResetIsTheNewZero)
{
    DepthReference reference;
    reference.depthOf({atmosphere, 290.0, fresh});
    ASSERT_NEAR(*reference.depthOf({atmosphere + 5 * metreOfFreshWater, 290.0, fresh}), 5.0, 1e-3);

    reference.reset();

    EXPECT_EQ(reference.getState(), DepthReference::NoReading);
    EXPECT_DOUBLE_EQ(*reference.depthOf({1000.0, 290.0, fresh}), 0.0);
    EXPECT_EQ(reference.getState(), DepthReference::FollowsLowestPressure);
}

} // namespace
