#pragma once

#include "core/CoreExport.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace CorvaneNerith::Chrono {

// Calls a callback after an interval, once per start (single-shot) or again and again, on a thread of its own and
// without an event loop. Repeated calls are spaced by the interval plus the callback's own time (fixed delay, not
// fixed rate). The callback runs without the timer's lock; it may stop its own timer, but must not start, change or
// destroy it.
class CN_CORE_EXPORT Timer
{
public:
    Timer(std::int32_t intervalMs, const std::function<void()>& callback, bool singleShot);
    ~Timer();

    Timer(Timer&& other) noexcept;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Does nothing while running.
    void start();
    // A call in progress runs to its end and none follows; returns once the timer thread has ended, except when
    // called from the callback itself.
    void stop();
    bool isRunning() const;

    // Ignored while running; they apply from the next start.
    void setSingleShot(bool singleShot);
    void setInterval(std::int32_t intervalMs);
    bool isSingleShot() const;
    std::int32_t getInterval() const;

    // Takes effect from the next call, also while running.
    void setCallback(const std::function<void()>& callback);

private:
    class TimerPrivate;
    std::unique_ptr<TimerPrivate> d;
};

} // namespace CorvaneNerith::Chrono
