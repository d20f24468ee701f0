#include "core/Timer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace CorvaneNerith::Chrono {

namespace {
// The timer whose thread this is, so that a timer recognises calls from its own callback without reading its thread
// handle, which the owner's thread writes.
thread_local const void* currentTimer = nullptr;
} // namespace

class Timer::TimerPrivate
{
public:
    TimerPrivate(std::int32_t intervalMs, const std::function<void()>& callback, bool singleShot)
        : interval(intervalMs)
        , callback(callback)
        , singleShot(singleShot)
    {
    }

    ~TimerPrivate()
    {
        stop();
        joinThread();
    }

    TimerPrivate(const TimerPrivate&) = delete;
    TimerPrivate& operator=(const TimerPrivate&) = delete;

    void start()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (running || calledFromTimerThread()) {
                return;
            }
        }
        // The previous run may still be finishing a callback that stopped it. It must be gone before running is set
        // again: a repeating run would carry on, and a single-shot run would clear the flag of the new one.
        joinThread();
        {
            std::lock_guard<std::mutex> lock(mutex);
            running = true;
        }
        thread = std::thread(singleShot ? &TimerPrivate::runSingleShot : &TimerPrivate::runRepeating, this);
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            running = false;
        }
        condition.notify_all();
        if (!calledFromTimerThread()) {
            joinThread();
        }
    }

    bool isRunning() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return running;
    }

    std::thread thread;
    std::condition_variable condition;
    mutable std::mutex mutex;
    std::chrono::milliseconds interval;
    std::function<void()> callback;
    bool running = false;
    bool singleShot;

private:
    bool calledFromTimerThread() const { return currentTimer == this; }

    void joinThread()
    {
        if (thread.joinable()) {
            thread.join();
        }
    }

    // Waits one interval and calls the callback unless the timer was stopped meanwhile.
    void runPeriod()
    {
        std::unique_lock<std::mutex> lock(mutex);
        const auto deadline = std::chrono::steady_clock::now() + interval;
        if (condition.wait_until(lock, deadline, [this] { return !running; }) || !callback) {
            return;
        }
        // A copy, so that the callback may be replaced while it runs.
        const std::function<void()> call = callback;
        lock.unlock();
        call();
    }

    void runSingleShot()
    {
        currentTimer = this;
        runPeriod();
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
    }

    void runRepeating()
    {
        currentTimer = this;
        for (;;) {
            runPeriod();
            std::lock_guard<std::mutex> lock(mutex);
            if (!running) {
                return;
            }
        }
    }
};

Timer::Timer(std::int32_t intervalMs, const std::function<void()>& callback, bool singleShot)
    : d(std::make_unique<TimerPrivate>(intervalMs, callback, singleShot))
{
}

Timer::~Timer() = default;

Timer::Timer(Timer&& other) noexcept = default;

Timer& Timer::operator=(Timer&& other) noexcept
{
    if (this != &other) {
        d.reset();
        d = std::move(other.d);
    }
    return *this;
}

void Timer::start()
{
    d->start();
}

void Timer::stop()
{
    d->stop();
}

bool Timer::isRunning() const
{
    return d->isRunning();
}

void Timer::setSingleShot(bool singleShot)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->running) {
        d->singleShot = singleShot;
    }
}

void Timer::setInterval(std::int32_t intervalMs)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->running) {
        d->interval = std::chrono::milliseconds(intervalMs);
    }
}

bool Timer::isSingleShot() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->singleShot;
}

std::int32_t Timer::getInterval() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return static_cast<std::int32_t>(d->interval.count());
}

void Timer::setCallback(const std::function<void()>& callback)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->callback = callback;
}

} // namespace CorvaneNerith::Chrono
