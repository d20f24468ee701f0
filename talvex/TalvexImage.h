#pragma once

#include "talvex/TalvexExport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace CorvaneNerith::Talvex {

// One sonar image: `width` beams by `height` range lines of 8-bit samples, one bearing per beam in hundredths of a
// degree (beam 0 first), with the range, gain and frequency it was taken at. A value: copies are deep and
// independent. The image stores what it is given; the parsers guarantee at least width x height samples.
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
    std::unique_ptr<TalvexImagePrivate> d;
};

} // namespace CorvaneNerith::Talvex
