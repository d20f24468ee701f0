#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

// Megabits per second that a sonar sends. Each message adds its size to a running count, on whatever thread it
// arrives, without a lock and without asking anything of the reading thread; the reading thread reads the rate once
// a second: the megabits that arrived since the reading before, per second of the clock. A reading that finds
// traffic gives its rate; the first reading after it that finds none gives 0, so that a sonar that falls silent
// shows 0 a second later instead of its last rate; further readings without traffic give nothing, and so do those
// before the first traffic (no rate has been shown yet).
//
// Threads: count on any thread; restart and read on one reading thread (the GUI thread).
class DataRateMeter
{
public:
    // Milliseconds of a clock that never goes back.
    using Clock = std::function<std::int64_t()>;

    // By the system's steady clock.
    DataRateMeter();
    explicit DataRateMeter(Clock clock);

    // One message of that many bytes arrived.
    void count(std::size_t messageBytes) noexcept;
    // From now on: what arrived before does not count, as if nothing had come yet.
    void restart();
    // The rate since the last reading or restart; see above. Nothing when no time has passed.
    std::optional<float> read();

private:
    Clock clock;
    std::atomic<std::uint64_t> receivedBytes {0};
    // The reading thread's own.
    std::uint64_t bytesAtLastReading = 0;
    std::int64_t lastReadingMs = 0;
    bool silenceTold = true;
};

} // namespace CorvaneNerith::TalvexLumora
