/*
 * Checks the despeckling filter against a slow reference that weighs the whole square of taps in
 * double precision. Both get the same repeatable noise, and the results must agree at every pixel,
 * edges included, to within rounding. Two further tests hold the limits of the kernel size: small
 * or negative sizes copy the samples through, and huge ones are cut to a maximum.
 */
#include "talvex-visualisation/Geometry/Despeckle.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace CorvaneNerith::Talvex::Visualisation::Geometry;

namespace {

std::vector<std::uint8_t> speckle(std::size_t width, std::size_t height)
{
    // The fixed seed and the plain remainder give the same noise on every platform, which a
    // standard distribution would not guarantee.
    std::mt19937 random(7);
    std::vector<std::uint8_t> samples(width * height);
    for (auto& s : samples) {
        s = static_cast<std::uint8_t>(random() % 256);
    }
    return samples;
}

// The filter written as the shader states it: every tap of the K × K square weighed with the two-dimensional
// Gaussian, divided by the sum of the weights; taps beyond an edge take the edge sample.
double directFilter(const std::vector<std::uint8_t>& samples, int width, int height, int x, int y, int kernelSize)
{
    // An even size loses a tap: 8 gives half = 3, so seven taps a side, the same as 7.
    const int half = (kernelSize - 1) / 2;
    const double twoPi = 6.28319;
    const double e = GaussianE;
    const double variance = DespeckleSpread * DespeckleSpread;
    double sum = 0.0;
    double weights = 0.0;
    for (int dx = -half; dx <= half; ++dx) {
        for (int dy = -half; dy <= half; ++dy) {
            // The leading factor cancels in the division by the sum of weights, so the rounded
            // twoPi does not affect the result.
            const double g = (1.0 / std::sqrt(twoPi * variance)) * std::pow(e, -(dx * dx + dy * dy) / (2.0 * variance));
            const int sx = std::clamp(x + dx, 0, width - 1);
            const int sy = std::clamp(y + dy, 0, height - 1);
            sum += g * samples[static_cast<std::size_t>(sy * width + sx)];
            weights += g;
        }
    }
    return sum / weights;
}

} // namespace

TEST(Despeckle, TwoOneDimensionalPassesEqualTheSquareKernelEverywhere)
{
    const int width = 37; // odd, so that no row happens to be aligned
    const int height = 23;
    const std::vector<std::uint8_t> samples = speckle(width, height);
    std::vector<std::uint8_t> filtered;
    // Both buffers are reused from one kernel size to the next, so leftovers of an earlier call
    // must not reach the result.
    std::vector<float> scratch;
    for (const int kernelSize : {3, 8, 15, 21}) {
        despeckle(samples.data(), width, height, kernelSize, DespeckleSpread, filtered, scratch);
        ASSERT_EQ(filtered.size(), samples.size());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double expected = directFilter(samples, width, height, x, y, kernelSize);
                // Rounding to a whole sample may move a value by up to 0.5; the extra 1e-3 leaves
                // room for float arithmetic.
                ASSERT_NEAR(filtered[static_cast<std::size_t>(y * width + x)], expected, 0.5 + 1e-3)
                    << "kernel " << kernelSize << " at " << x << ", " << y;
            }
        }
    }
}

TEST(Despeckle, SmallKernelsLeaveTheSamplesAsTheyAre)
{
    const std::vector<std::uint8_t> samples = speckle(9, 4);
    std::vector<std::uint8_t> filtered;
    std::vector<float> scratch;
    // Size 2 has half = (2 - 1) / 2 = 0, the centre tap alone.
    for (const int kernelSize : {-5, 0, 1, 2}) {
        despeckle(samples.data(), 9, 4, kernelSize, DespeckleSpread, filtered, scratch);
        EXPECT_EQ(filtered, samples) << kernelSize;
    }
}

TEST(Despeckle, KernelIsBoundedSoThatAHugeLevelCannotStallTheDisplay)
{
    EXPECT_EQ(getEffectiveKernelSize(15), 15);
    EXPECT_EQ(getEffectiveKernelSize(1'000'000), MaximumDespeckleKernelSize);
    // Taps beyond the bound weigh nothing an 8-bit sample could show.
    const std::vector<float> weights = makeGaussianWeights(MaximumDespeckleKernelSize + 2, DespeckleSpread);
    // The first weight belongs to the outermost tap, just past the bound; it is taken relative to
    // the centre and scaled by 255, the largest sample.
    EXPECT_LT(weights.front() / weights[weights.size() / 2] * 255.0f, 1e-5f);
}
