/*
 * Checks the conversion between ranges in metres and slider positions in tenths of a metre, and
 * the limits and automatic frequency derived from a model's specification. The conversion tests
 * cover a sweep of ordinary ranges and the values that have no position or exceed int. The model
 * test looks up each row's specification by number and puts the same questions to it.
 */
#include "app/Toolbars/SonarControl/RangeRules.h"

#include "talvex/ModelSpecs.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::Talvex;

namespace {

ModelSpec model(std::uint16_t number)
{
    return ModelSpecs::getModelSpec(static_cast<ModelNumber>(number));
}

// A range the sonar reports, as a double or as a widened float, gives its own position, and that position gives
// the same double back, so that echoing a reported range changes nothing.
TEST(RangeRulesTest, EveryTenthOfAMetreFrom03To200mRoundTrips)
{
    for (int tenths = 3; tenths <= 2000; ++tenths) {
        const double metres = tenths / 10.0;
        EXPECT_EQ(RangeRules::toPosition(metres), tenths) << metres;
        // Widening exposes the float's error: 0.7f becomes about 0.69999999, which truncation
        // would turn into position 6 instead of 7.
        EXPECT_EQ(RangeRules::toPosition(static_cast<float>(metres)), tenths) << metres;
        // The comparison is exact on purpose: 3 / 10.0 gives the double 0.3, whereas 3 * 0.1 gives
        // 0.30000000000000004 and would fail.
        EXPECT_EQ(RangeRules::toMetres(tenths), metres);
    }
}

TEST(RangeRulesTest, RangesWithoutAPositionAreRefusedAndHugeOnesSaturate)
{
    EXPECT_FALSE(RangeRules::toPosition(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(RangeRules::toPosition(std::numeric_limits<double>::infinity()));
    // Converting a double outside the range of int is undefined behaviour, so the value has to be
    // limited before the cast.
    EXPECT_EQ(RangeRules::toPosition(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(RangeRules::toPosition(-1e300), std::numeric_limits<int>::min());
}

// One row of expectations. The limits are positions in tenths of a metre, but lastSecondaryRange
// is in metres: 40.0 is the same range as the upper secondary limit of 400.
struct ModelLimits
{
    const char* name;
    std::uint16_t number;
    RangeRules::Limits primary;
    RangeRules::Limits secondary;
    RangeRules::Limits automatic;
    double lastSecondaryRange;
};

TEST(RangeRulesTest, LimitsAndAutomaticFrequencyOfEachKindOfModel)
{
    const std::vector<ModelLimits> models {
        {"R38w", 1032, {10, 1200}, {3, 400}, {3, 1200}, 40.0},
        {"P26w", 4713, {10, 1000}, {3, 300}, {3, 1000}, 30.0},
        // Single-frequency models repeat their primary values as secondary ones.
        {"R14e", 1041, {10, 2000}, {10, 2000}, {10, 2000}, 200.0},
    };
    for (const ModelLimits& row : models) {
        const ModelSpec spec = model(row.number);
        ASSERT_EQ(spec.name, row.name);
        EXPECT_EQ(RangeRules::limitsFor(spec, Frequency::Primary), row.primary) << row.name;
        EXPECT_EQ(RangeRules::limitsFor(spec, Frequency::Secondary), row.secondary) << row.name;
        // A raw frequency value of 9 must also get the secondary limits, for R38w {3, 400} and not
        // {10, 1200}.
        EXPECT_EQ(RangeRules::limitsFor(spec, static_cast<Frequency>(9)), row.secondary) << row.name;
        // For the two-frequency rows the automatic span joins the secondary minimum to the primary
        // maximum: {10, 1200} and {3, 400} give {3, 1200}.
        EXPECT_EQ(RangeRules::automaticLimits(spec), row.automatic) << row.name;
        EXPECT_EQ(RangeRules::automaticFrequency(spec, row.lastSecondaryRange), Frequency::Secondary) << row.name;
        // The switch point belongs to the secondary frequency: R38w still answers Secondary at
        // 40.0 m and Primary from 40.1 m.
        EXPECT_EQ(RangeRules::automaticFrequency(spec, row.lastSecondaryRange + 0.1), Frequency::Primary) << row.name;
    }
}

} // namespace
