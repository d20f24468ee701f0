#pragma once

#include <cstdint>
#include <optional>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

// Counts images per wall-clock second. The clock is the caller's, so that the counting can be shown without waiting.
class FrameCounter
{
public:
    // Counts one image that arrived at the time given. When it falls in another second than the last image, the
    // count of that last second is returned to be announced (0 for the first image ever) and counting starts anew.
    // A second without images announces nothing.
    std::optional<int> countImage(std::int64_t msSinceEpoch);

private:
    std::int64_t lastSecond = 0;
    int count = 0;
};

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
