#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The de-speckle filter: a Gaussian of kernel size K (taps -half..half, half = (K - 1) / 2) with weights
// E^(-(x² + y²) / (2σ²)) normalised by their sum. Its weights are a product of two one-dimensional kernels and its
// offsets are whole texels, so filtering the samples once per image with two one-dimensional passes gives what the
// same sum over linearly filtered texels per fragment gives, except within half a texel of the image's edges.
namespace CorvaneNerith::Talvex::Visualisation::Geometry {

// The shader's constant for e, kept so that both ways of filtering weigh alike.
constexpr float GaussianE = 2.71828f;
constexpr float DespeckleSpread = 5.0f;
// Taps further out than this weigh less than 1e-8 of the centre at the spread of 5: they cannot change an 8-bit
// result, but an unbounded kernel would stall the display.
constexpr int MaximumDespeckleKernelSize = 63;

// The kernel size that filtering uses: 0 (no filter) for sizes below 2, at most the maximum.
int getEffectiveKernelSize(int kernelSize);

// The one-dimensional weights for offsets -half..half, not normalised.
std::vector<float> makeGaussianWeights(int kernelSize, float spread);

// Filters width × height samples (rows of `width`) into `out` (resized), rounding to the nearest value; indices
// beyond an edge take the edge sample. `scratch` is reused between calls to avoid allocating per image.
void despeckle(const std::uint8_t* samples, std::size_t width, std::size_t height, int kernelSize, float spread,
    std::vector<std::uint8_t>& out, std::vector<float>& scratch);

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
