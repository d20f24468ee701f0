/*
 * Works out a data rate from a byte total that only grows: each reading subtracts the total and
 * time of the one before and makes its own the new baseline. The atomic total is all that the
 * counting threads and the reading thread share.
 */
#include "app/Controller/DataRateMeter.h"

#include <chrono>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

DataRateMeter::DataRateMeter()
    : DataRateMeter(steadyMilliseconds)
{
}

DataRateMeter::DataRateMeter(Clock clock)
    : clock(std::move(clock))
    , lastReadingMs(this->clock())
{
}

void DataRateMeter::count(std::size_t messageBytes) noexcept
{
    receivedBytes.fetch_add(messageBytes, std::memory_order_relaxed);
}

void DataRateMeter::restart()
{
    bytesAtLastReading = receivedBytes.load(std::memory_order_relaxed);
    lastReadingMs = clock();
    silenceTold = true;
}

std::optional<float> DataRateMeter::read()
{
    const std::int64_t now = clock();
    // Leaving the baseline alone here keeps the bytes for the next reading and avoids dividing by
    // zero.
    if (now <= lastReadingMs) {
        return std::nullopt;
    }
    const std::uint64_t total = receivedBytes.load(std::memory_order_relaxed);
    const std::uint64_t bytes = total - bytesAtLastReading;
    const double seconds = static_cast<double>(now - lastReadingMs) / 1000.0;
    bytesAtLastReading = total;
    lastReadingMs = now;
    if (bytes == 0) {
        if (silenceTold) {
            return std::nullopt;
        }
        silenceTold = true;
        return 0.0f;
    }
    silenceTold = false;
    // For example, 2500000 bytes in 500 ms are 2.5 megabytes, so 20 megabits, in 0.5 s: 40.
    return static_cast<float>(static_cast<double>(bytes) / 1000000.0 * 8.0 / seconds);
}

} // namespace CorvaneNerith::TalvexLumora
