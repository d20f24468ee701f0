/*
 * Decides from an image's counts whether the fan can show it, and averages neighbouring range
 * lines when there are more than a texture can hold. checkImage never sees the samples; its
 * AcceptDownsampled answer marks the images that downsampleRangeLines is for.
 */
#include "talvex-visualisation/Geometry/ImageIntake.h"

#include <algorithm>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

ImageCheck checkImage(std::uint16_t beams, std::uint16_t rangeLines, std::size_t bearingCount, std::size_t sampleCount,
    int maxTextureSize)
{
    // The product is formed in size_t because two 16-bit counts could overflow int.
    if (beams < 2 || rangeLines == 0 || bearingCount < beams
        || sampleCount < static_cast<std::size_t>(beams) * static_cast<std::size_t>(rangeLines)) {
        return ImageCheck::Reject;
    }
    // Beams are tested before range lines, so an image too large both ways is rejected: averaging
    // reduces the lines but not the beams.
    if (maxTextureSize > 0 && beams > maxTextureSize) {
        return ImageCheck::Reject;
    }
    if (maxTextureSize > 0 && rangeLines > maxTextureSize) {
        return ImageCheck::AcceptDownsampled;
    }
    return ImageCheck::Accept;
}

std::vector<std::uint8_t> downsampleRangeLines(
    const std::uint8_t* samples, std::size_t beams, std::size_t rangeLines, std::size_t maxLines)
{
    std::vector<std::uint8_t> result(beams * maxLines);
    std::vector<std::uint32_t> sums(beams);
    for (std::size_t line = 0; line < maxLines; ++line) {
        // Each group starts where the previous one ended, so no line is skipped or counted twice:
        // 10 lines into 4 gives groups of 2, 3, 2 and 3. With maxLines below rangeLines no group
        // is empty, which keeps count above zero.
        const std::size_t first = line * rangeLines / maxLines;
        const std::size_t end = (line + 1) * rangeLines / maxLines;
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::size_t source = first; source < end; ++source) {
            const std::uint8_t* row = samples + source * beams;
            for (std::size_t beam = 0; beam < beams; ++beam) {
                sums[beam] += row[beam];
            }
        }
        const auto count = static_cast<std::uint32_t>(end - first);
        std::uint8_t* out = result.data() + line * beams;
        for (std::size_t beam = 0; beam < beams; ++beam) {
            // Half the count is added so that the division rounds: a sum of 7 over 2 lines gives
            // 4, not 3.
            out[beam] = static_cast<std::uint8_t>((sums[beam] + count / 2) / count);
        }
    }
    return result;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
