/*
 * Smooths 8-bit samples with a separable Gaussian: the requested size is first brought into the
 * usable range, then turned into one-dimensional weights that serve both passes. The first pass
 * filters across each row into a float buffer, and the second combines whole rows of that buffer
 * and rounds to bytes. The second pass reads up to half a kernel of rows ahead, so the first must
 * have finished the whole image before it starts.
 */
#include "talvex-visualisation/Geometry/Despeckle.h"

#include <algorithm>
#include <cmath>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

int getEffectiveKernelSize(int kernelSize)
{
    if (kernelSize < 2) {
        return 0;
    }
    return std::min(kernelSize, MaximumDespeckleKernelSize);
}

std::vector<float> makeGaussianWeights(int kernelSize, float spread)
{
    // Integer division makes an even size act like the odd one below it: 4 gives half = 1 and
    // three taps, as 3 does. Size 2 gives a single tap, which leaves the samples unchanged.
    const int half = (kernelSize - 1) / 2;
    std::vector<float> weights;
    if (half < 0) {
        return weights;
    }
    weights.reserve(static_cast<std::size_t>(2 * half + 1));
    for (int x = -half; x <= half; ++x) {
        // The spread must not be zero, as the centre tap would then divide 0 by 0.
        weights.push_back(std::pow(GaussianE, -static_cast<float>(x * x) / (2.0f * spread * spread)));
    }
    return weights;
}

void despeckle(const std::uint8_t* samples, std::size_t width, std::size_t height, int kernelSize, float spread,
    std::vector<std::uint8_t>& out, std::vector<float>& scratch)
{
    out.resize(width * height);
    const int size = getEffectiveKernelSize(kernelSize);
    if (size == 0 || width == 0 || height == 0) {
        std::copy(samples, samples + width * height, out.begin());
        return;
    }
    std::vector<float> weights = makeGaussianWeights(size, spread);
    const auto half = static_cast<std::ptrdiff_t>(weights.size() / 2);
    float weightSum = 0.0f;
    for (const float w : weights) {
        weightSum += w;
    }
    // The product kernel's sum is the square of the one-dimensional sum; normalising each pass by it divides the
    // result by the two-dimensional sum.
    for (float& w : weights) {
        w /= weightSum;
    }

    // Across the beams: each row is padded with copies of its edge samples, so the inner loop needs no clamping.
    const std::size_t padded = width + 2 * static_cast<std::size_t>(half);
    // One buffer holds the float image followed by a single padded row, so both pointers are taken
    // only after the resize, which may move the storage.
    scratch.resize(width * height + padded);
    float* across = scratch.data();
    float* row = scratch.data() + width * height;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = samples + y * width;
        for (std::ptrdiff_t x = 0; x < static_cast<std::ptrdiff_t>(padded); ++x) {
            const std::ptrdiff_t source
                = std::clamp<std::ptrdiff_t>(x - half, 0, static_cast<std::ptrdiff_t>(width) - 1);
            // With width 4 and half 2, the padded row holds samples 0, 0, 0, 1, 2, 3, 3, 3.
            row[x] = in[source];
        }
        float* target = across + y * width;
        std::fill(target, target + width, 0.0f);
        for (std::size_t t = 0; t < weights.size(); ++t) {
            const float w = weights[t];
            // Entry x + t of the padded row is sample x + t - half, so tap t = half lands on the
            // sample itself.
            const float* shifted = row + t;
            for (std::size_t x = 0; x < width; ++x) {
                target[x] += w * shifted[x];
            }
        }
    }

    // Along the range lines, a whole row at a time; rows beyond an edge repeat the edge row.
    std::vector<float> line(width);
    for (std::size_t y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        for (std::ptrdiff_t t = -half; t <= half; ++t) {
            const std::ptrdiff_t source = std::clamp<std::ptrdiff_t>(
                static_cast<std::ptrdiff_t>(y) + t, 0, static_cast<std::ptrdiff_t>(height) - 1);
            const float w = weights[static_cast<std::size_t>(t + half)];
            const float* in = across + static_cast<std::size_t>(source) * width;
            for (std::size_t x = 0; x < width; ++x) {
                line[x] += w * in[x];
            }
        }
        std::uint8_t* target = out.data() + y * width;
        for (std::size_t x = 0; x < width; ++x) {
            // The cast truncates, so adding 0.5 first rounds to nearest: 99.6 becomes 100.1 and is
            // stored as 100. The clamp keeps a full 255, now 255.5, within a byte.
            target[x] = static_cast<std::uint8_t>(std::clamp(line[x] + 0.5f, 0.0f, 255.0f));
        }
    }
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
