#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

// Megabits received per wall-clock second. Each message adds its size to the sum of the current second; the first
// message of a later second hands back the sum of the earlier one (seconds without traffic give nothing), so one
// value comes per second with traffic, a message late. The very first message hands back 0.
//
// Used on one thread at a time (the connected sonar's channel thread).
class DataRateMeter
{
public:
    // Whole seconds since the Unix epoch.
    using Clock = std::function<std::int64_t()>;

    // By the system's wall clock.
    DataRateMeter();
    explicit DataRateMeter(Clock clock);

    // Counts one message; the sum of the second that has just ended, when this message began a new one.
    std::optional<float> add(std::size_t messageBytes);

private:
    Clock clock;
    std::int64_t second = 0;
    float megabits = 0.0f;
};

} // namespace CorvaneNerith::TalvexLumora
