#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the fan can take in: an image arrives from the network or a file, so nothing about it is trusted.
namespace CorvaneNerith::Talvex::Visualisation::Geometry {

enum class ImageCheck
{
    Accept,
    // Accept, with the range lines averaged down to the largest texture the context can hold.
    AcceptDownsampled,
    // Ignore the image: fewer than two beams (the geometry divides by beams - 1), no range lines, fewer bearings
    // than beams, fewer samples than beams × range lines, or more beams than a texture can be wide.
    Reject,
};

// maxTextureSize 0 means not yet known (no context so far): only the image's own consistency is checked then.
ImageCheck checkImage(std::uint16_t beams, std::uint16_t rangeLines, std::size_t bearingCount, std::size_t sampleCount,
    int maxTextureSize);

// The samples with their range lines averaged (rounded) into maxLines lines, each output line covering an equal share
// of the input lines. Needs beams × rangeLines samples and 0 < maxLines < rangeLines.
std::vector<std::uint8_t> downsampleRangeLines(
    const std::uint8_t* samples, std::size_t beams, std::size_t rangeLines, std::size_t maxLines);

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
