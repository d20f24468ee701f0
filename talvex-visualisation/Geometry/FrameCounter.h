#pragma once

#include <cstdint>
#include <deque>

namespace CorvaneNerith::Talvex::Visualisation::Geometry {

// Counts the images a display drew during the last second. The clock is the caller's (milliseconds, never going
// back), so that the counting can be shown without waiting.
class FrameCounter
{
public:
    // An image was drawn at that time.
    void countDrawnImage(std::int64_t ms);
    // The images drawn during the second that ends at that time: later than ms - 1000 and not after ms. Older ones
    // are forgotten, so at most a second's worth of drawings is kept.
    int getRate(std::int64_t ms);

private:
    void forgetBefore(std::int64_t ms);

    std::deque<std::int64_t> drawn;
};

} // namespace CorvaneNerith::Talvex::Visualisation::Geometry
