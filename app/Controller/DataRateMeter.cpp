#include "app/Controller/DataRateMeter.h"

#include <chrono>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

std::int64_t wallClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

DataRateMeter::DataRateMeter()
    : DataRateMeter(wallClockSeconds)
{
}

DataRateMeter::DataRateMeter(Clock clock)
    : clock(std::move(clock))
{
}

std::optional<float> DataRateMeter::add(std::size_t messageBytes)
{
    std::optional<float> finished;
    const std::int64_t now = clock();
    if (now != second) {
        finished = megabits;
        second = now;
        megabits = 0.0f;
    }
    megabits += static_cast<float>(messageBytes) / 1000000.0f * 8.0f;
    return finished;
}

} // namespace CorvaneNerith::TalvexLumora
