/*
 * Builds an image's contents once, in a constructor, and from then on only reads them through `d`.
 * The getters follow that pointer without a null check, so they must not be called on a moved-from
 * image.
 */
#include "talvex/TalvexImage.h"

#include <utility>

namespace CorvaneNerith::Talvex {

// An aggregate filled by position: swapping two of the doubles here would still compile but mix up
// their values.
class TalvexImage::TalvexImagePrivate
{
public:
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    double range = 0.0;
    double gain = 0.0;
    double frequency = 0.0;
    std::vector<std::int16_t> bearings;
    std::vector<std::uint8_t> data;
};

// Allocates an empty body, so the getters work here too and give zeros and empty vectors.
TalvexImage::TalvexImage()
    : d(std::make_shared<const TalvexImagePrivate>())
{
}

// Vectors passed as rvalues are moved through, without copying samples.
TalvexImage::TalvexImage(std::uint16_t width, std::uint16_t height, double range, double gain, double frequency,
    std::vector<std::int16_t> bearings, std::vector<std::uint8_t> data)
    : d(std::make_shared<const TalvexImagePrivate>(
        TalvexImagePrivate {width, height, range, gain, frequency, std::move(bearings), std::move(data)}))
{
}

TalvexImage::TalvexImage(const TalvexImage& other) = default;
TalvexImage& TalvexImage::operator=(const TalvexImage& other) = default;
TalvexImage::TalvexImage(TalvexImage&& other) noexcept = default;
TalvexImage& TalvexImage::operator=(TalvexImage&& other) noexcept = default;
TalvexImage::~TalvexImage() = default;

std::uint16_t TalvexImage::getWidth() const
{
    return d->width;
}

std::uint16_t TalvexImage::getHeight() const
{
    return d->height;
}

double TalvexImage::getRange() const
{
    return d->range;
}

double TalvexImage::getGain() const
{
    return d->gain;
}

double TalvexImage::getFrequency() const
{
    return d->frequency;
}

const std::vector<std::int16_t>& TalvexImage::getBearings() const
{
    return d->bearings;
}

// The reference lasts only while some image still shares this body.
const std::vector<std::uint8_t>& TalvexImage::getData() const
{
    return d->data;
}

} // namespace CorvaneNerith::Talvex
