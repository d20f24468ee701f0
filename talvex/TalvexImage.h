#pragma once

#include "talvex/TalvexExport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace CorvaneNerith::Talvex {

// One sonar image: `width` beams by `height` range lines of 8-bit samples, one bearing per beam in hundredths of a
// degree (beam 0 first), with the range, gain and frequency it was taken at. The image stores what it is given; the
// parsers guarantee at least width x height samples.
//
// A value: a copy reads exactly as the original and nothing done to one can change the other. Nothing can change an
// image's contents once it is made (only assigning a whole other image does), so copies share one body instead of
// copying the samples: a ping's megabytes are not copied again for every queued receiver on its way to the screen.
// Copies may be read and destroyed on different threads at the same time.
class CN_TALVEX_EXPORT TalvexImage
{
public:
    TalvexImage();
    TalvexImage(std::uint16_t width, std::uint16_t height, double range, double gain, double frequency,
        std::vector<std::int16_t> bearings, std::vector<std::uint8_t> data);
    TalvexImage(const TalvexImage& other);
    TalvexImage& operator=(const TalvexImage& other);
    // A moved-from image may only be destroyed or assigned to.
    TalvexImage(TalvexImage&& other) noexcept;
    TalvexImage& operator=(TalvexImage&& other) noexcept;
    ~TalvexImage();

    std::uint16_t getWidth() const; // beams
    std::uint16_t getHeight() const; // range lines
    double getRange() const; // metres
    double getGain() const; // percent, as the ping result echoes it
    double getFrequency() const; // hertz
    const std::vector<std::int16_t>& getBearings() const;
    const std::vector<std::uint8_t>& getData() const;

private:
    class TalvexImagePrivate;
    // Shared, never written after construction; null only in a moved-from image.
    std::shared_ptr<const TalvexImagePrivate> d;
};

} // namespace CorvaneNerith::Talvex
