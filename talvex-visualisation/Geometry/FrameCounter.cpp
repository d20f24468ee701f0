#include "talvex-visualisation/Geometry/FrameCounter.h"

#include <algorithm>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

namespace {

constexpr std::int64_t SecondMs = 1000;

} // namespace

void FrameCounter::countDrawnImage(std::int64_t ms)
{
    forgetBefore(ms);
    drawn.push_back(ms);
}

int FrameCounter::getRate(std::int64_t ms)
{
    forgetBefore(ms);
    // Drawings stamped after the moment asked about are not part of its second.
    return static_cast<int>(std::upper_bound(drawn.begin(), drawn.end(), ms) - drawn.begin());
}

void FrameCounter::forgetBefore(std::int64_t ms)
{
    while (!drawn.empty() && drawn.front() <= ms - SecondMs) {
        drawn.pop_front();
    }
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
