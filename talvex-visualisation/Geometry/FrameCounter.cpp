#include "talvex-visualisation/Geometry/FrameCounter.h"

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

std::optional<int> FrameCounter::countImage(std::int64_t msSinceEpoch)
{
    const std::int64_t second = msSinceEpoch / 1000;
    if (second != lastSecond) {
        const int announced = count;
        lastSecond = second;
        count = 1;
        return announced;
    }
    ++count;
    return std::nullopt;
}

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
