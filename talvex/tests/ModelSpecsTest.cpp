/*
 * Compares the model table with a second copy of it, expectedRows, field by field. Lookups go
 * through getModelSpec by single number, while one test opens the table itself and searches it by
 * whole number list. The first expected row doubles as the answer for a number that no row lists,
 * so it has to stay at the front. A change to the table needs the same change here.
 */
#include "talvex/ModelSpecs.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace CorvaneNerith::Talvex;

namespace {

struct Row
{
    std::string name;
    // Any one of these numbers must lead to the row, and together, in this order, they are the key
    // under which the table stores it.
    std::vector<std::uint16_t> numbers;
    bool dual;
    std::uint16_t primaryKHz;
    float primaryMin, primaryMax;
    std::uint16_t secondaryKHz;
    float secondaryMin, secondaryMax;
};

const std::vector<Row> expectedRows = {
    {"Unknown", {0}, false, 0, 1.0f, 30.0f, 0, 0.0f, 0.0f},
    {"R14e", {1041, 1436, 1229}, false, 375, 1.0f, 200.0f, 375, 1.0f, 200.0f},
    {"RX14e", {1433, 2295, 1217}, false, 375, 1.0f, 200.0f, 375, 1.0f, 200.0f},
    {"RH14e", {2418}, false, 375, 1.0f, 200.0f, 375, 1.0f, 200.0f},
    {"P26w", {4713}, true, 550, 1.0f, 100.0f, 820, 0.3f, 30.0f},
    {"R38w", {1032, 1134, 1135}, true, 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f},
    {"RX38w", {1434, 2296, 1244}, true, 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f},
    {"RH38w", {2419}, true, 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f},
    {"RV38k", {4433}, true, 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f},
    {"RQ38w", {4912}, true, 750, 1.0f, 120.0f, 1200, 0.3f, 40.0f},
    {"R52w", {1042, 1437, 1228}, true, 1200, 1.0f, 40.0f, 2100, 0.3f, 10.0f},
    {"RX52w", {1435, 2297, 1219}, true, 1200, 1.0f, 40.0f, 2100, 0.3f, 10.0f},
    {"RH52w", {2420}, true, 1200, 1.0f, 40.0f, 2100, 0.3f, 10.0f},
    {"R76w", {2203, 2466, 2924}, true, 1200, 1.0f, 30.0f, 3000, 0.3f, 5.0f},
    {"RX76w", {2656, 2659, 2658}, true, 1200, 1.0f, 30.0f, 3000, 0.3f, 5.0f},
    {"RH76w", {2599}, true, 1200, 1.0f, 30.0f, 3000, 0.3f, 5.0f},
};

// The floats are compared exactly, without a tolerance, so even a limit that is off by one
// rounding step fails.
void expectRow(const ModelSpec& spec, const Row& row)
{
    EXPECT_EQ(spec.name, row.name);
    EXPECT_EQ(spec.dualFrequency, row.dual);
    EXPECT_EQ(spec.primaryFrequency, row.primaryKHz);
    EXPECT_EQ(spec.primaryMinRange, row.primaryMin);
    EXPECT_EQ(spec.primaryMaxRange, row.primaryMax);
    EXPECT_EQ(spec.secondaryFrequency, row.secondaryKHz);
    EXPECT_EQ(spec.secondaryMinRange, row.secondaryMin);
    EXPECT_EQ(spec.secondaryMaxRange, row.secondaryMax);
}

TEST(ModelSpecs, EveryListedNumberGivesItsRow)
{
    for (const auto& row : expectedRows) {
        for (std::uint16_t number : row.numbers) {
            SCOPED_TRACE(row.name + " " + std::to_string(number));
            expectRow(ModelSpecs::getModelSpec(ModelNumber {number}), row);
        }
    }
}

TEST(ModelSpecs, TableHoldsExactlyTheRowsWithDisjointNumbers)
{
    // Equal sizes matter together with the searches below: 16 expected keys that share no number,
    // each found in a table of 16, leave no room for an extra row.
    ASSERT_EQ(ModelSpecs::models.size(), expectedRows.size());
    std::set<ModelNumber> seen;
    for (const auto& row : expectedRows) {
        std::vector<ModelNumber> key;
        for (std::uint16_t number : row.numbers) {
            key.push_back(ModelNumber {number});
            EXPECT_TRUE(seen.insert(ModelNumber {number}).second) << number << " listed twice";
        }
        const auto found = ModelSpecs::models.find(key);
        // Stops the test here, because found->second below must not be read through the end
        // iterator.
        ASSERT_NE(found, ModelSpecs::models.end()) << row.name;
        SCOPED_TRACE(row.name);
        expectRow(found->second, row);
    }
    EXPECT_EQ(ModelSpecs::models.begin()->second.name, "Unknown");
}

TEST(ModelSpecs, UnlistedNumbersGiveTheUnknownRow)
{
    // 1040 and 4714 lie right beside the listed 1041 and 4713, and 0xFFFF is the number a default
    // DeviceInfo carries.
    for (std::uint16_t number : {0, 1, 1040, 2000, 4714, 0xFFFF}) {
        SCOPED_TRACE(number);
        expectRow(ModelSpecs::getModelSpec(ModelNumber {number}), expectedRows.front());
    }
}

TEST(ModelSpecs, RangesAreTheNearestFloats)
{
    const ModelSpec spec = ModelSpecs::getModelSpec(ModelNumber {1032});
    // A double range clamped to this limit becomes the float value, not 0.3 exactly.
    EXPECT_EQ(static_cast<double>(spec.secondaryMinRange), static_cast<double>(0.3f));
    // 0.3f widened to double is about 0.300000012, so the limit lies slightly above 0.3 and the
    // two must differ.
    EXPECT_NE(static_cast<double>(spec.secondaryMinRange), 0.3);
}

TEST(ModelSpecs, ReturnedRowIsACopy)
{
    ModelSpec spec = ModelSpecs::getModelSpec(ModelNumber {4713});
    spec.name = "changed";
    spec.primaryMaxRange = 1.0f;
    const ModelSpec again = ModelSpecs::getModelSpec(ModelNumber {4713});
    EXPECT_EQ(again.name, "P26w");
    EXPECT_EQ(again.primaryMaxRange, 100.0f);
    EXPECT_EQ(again.primaryFrequency, 550);
    EXPECT_EQ(again.secondaryFrequency, 820);
}

} // namespace
