/*
 * Checks how display thresholds follow the brightness of the images: samples are counted into a
 * histogram, a clamp level picks a target value from each end of it, and the previous thresholds
 * move part of the way there. Thresholds are fractions of 255, and the caller carries them from
 * one image to the next.
 */
#include "talvex-visualisation/Geometry/IntensityThresholds.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace CorvaneNerith::Talvex::Visualisation::Geometry;

namespace {

Histogram histogramOf(const std::vector<std::uint8_t>& samples)
{
    Histogram histogram;
    histogram.fill(12345); // filling clears what was there
    fillHistogram(samples.data(), samples.size(), histogram);
    return histogram;
}

// 1000 samples: `low` of value 10, `high` of value 200, the rest 100.
std::vector<std::uint8_t> threeValues(int low, int high)
{
    // The high samples are written last, so low + high must stay within 1000 or they would
    // overwrite the low ones.
    std::vector<std::uint8_t> samples(1000, 100);
    std::fill(samples.begin(), samples.begin() + low, 10);
    std::fill(samples.end() - high, samples.end(), 200);
    return samples;
}

} // namespace

TEST(IntensityThresholds, HistogramCountsEverySampleByValue)
{
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 1003; ++i) {
        // Multiples of 7 from 0 to 1001 give 144 samples of 255; the others are 0, 1 or 2, which
        // leaves bucket 3 empty.
        samples.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? 255 : i % 3));
    }
    const Histogram histogram = histogramOf(samples);
    std::uint64_t total = 0;
    for (const std::uint32_t count : histogram) {
        total += count;
    }
    EXPECT_EQ(total, samples.size());
    EXPECT_EQ(histogram[255], 144u);
    EXPECT_EQ(histogram[3], 0u);
}

TEST(IntensityThresholds, EachImageMovesAThresholdAFifthOfTheWayToItsTarget)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> samples;
        float clampLevel;
        IntensityThresholds previous;
        IntensityThresholds expected;
    };
    // Each result is 0.8 × previous + 0.2 × target. At 5 % of 1000 samples the 50 tens are just
    // enough, so the lower target is 10 / 255; at 6 % the 60th sample is a 100. With a level
    // beyond 1 the count takes in all samples from both ends, so the lower target (200) lies above
    // the upper one (10).
    const std::vector<Case> cases = {
        {"clamp 0 heads for 0 and 1", threeValues(50, 50), 0.0f, {0.5f, 0.5f}, {0.4f, 0.6f}},
        {"clamp 0 from the start keeps 0 and 1", threeValues(50, 50), 0.0f, {0.0f, 1.0f}, {0.0f, 1.0f}},
        {"5 % at each end reaches the outer values", threeValues(50, 50), 0.05f, {0.0f, 1.0f},
            {10.0f / 255 * 0.2f, 200.0f / 255 * 0.2f + 0.8f}},
        {"6 % at each end reaches into the middle value", threeValues(50, 50), 0.06f, {0.0f, 1.0f},
            {100.0f / 255 * 0.2f, 100.0f / 255 * 0.2f + 0.8f}},
        // Fewer samples above 0 than the target: the upper threshold stays, the lower one heads for 0.
        {"nearly all zero",
            [] {
                std::vector<std::uint8_t> s(1000, 0);
                s[3] = 250;
                return s;
            }(),
            0.01f, {0.5f, 0.7f}, {0.4f, 0.7f}},
        {"not a number cuts nothing", threeValues(50, 50), std::numeric_limits<float>::quiet_NaN(), {0.5f, 0.5f},
            {0.4f, 0.6f}},
        {"a level beyond 1 cuts everything", threeValues(50, 50), 1e30f, {0.0f, 1.0f},
            {200.0f / 255 * 0.2f, 10.0f / 255 * 0.2f + 0.8f}},
    };
    for (const Case& c : cases) {
        const IntensityThresholds next
            = updateThresholds(c.previous, histogramOf(c.samples), c.samples.size(), c.clampLevel);
        EXPECT_FLOAT_EQ(next.lower, c.expected.lower) << c.name;
        EXPECT_FLOAT_EQ(next.upper, c.expected.upper) << c.name;
    }
}

TEST(IntensityThresholds, UpperThresholdIsNeverTakenFromValueZero)
{
    const std::vector<std::uint8_t> black(500, 0);
    // With no sample above 0 the upper threshold has no target and stays at 0.9, while the lower
    // one still moves: 0.2 × 0.8 = 0.16.
    const IntensityThresholds next = updateThresholds({0.2f, 0.9f}, histogramOf(black), black.size(), 0.1f);
    EXPECT_FLOAT_EQ(next.upper, 0.9f);
    EXPECT_FLOAT_EQ(next.lower, 0.16f);
}
