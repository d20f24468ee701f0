/*
 * Reads the wall clock and formats times as text in a chosen zone. The C library keeps one zone
 * for the whole process, so getDateTimeString holds a mutex while a scoped object swaps TZ,
 * converts and formats, then lets the destructor put TZ back.
 */
#include "core/ChronoFunctions.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <mutex>
#include <optional>
#include <sstream>

namespace CorvaneNerith::Chrono {

namespace {

std::mutex timeZoneMutex;

// Selects a time zone through TZ for its lifetime and restores the previous value (or its absence) afterwards.
class TemporaryTimeZone
{
public:
    explicit TemporaryTimeZone(const std::string& timeZone)
    {
        // With no zone given, active stays false and the destructor leaves TZ alone too.
        if (timeZone.empty()) {
            return;
        }
        active = true;
        if (const char* current = std::getenv("TZ")) {
            // Copied, because the setenv below may invalidate the pointer that getenv returned.
            previous = current;
        }
        ::setenv("TZ", timeZone.c_str(), 1);
        ::tzset();
    }

    ~TemporaryTimeZone()
    {
        if (!active) {
            return;
        }
        if (previous) {
            ::setenv("TZ", previous->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    TemporaryTimeZone(const TemporaryTimeZone&) = delete;
    TemporaryTimeZone& operator=(const TemporaryTimeZone&) = delete;

private:
    bool active = false;
    std::optional<std::string> previous;
};

} // namespace

std::int64_t msSinceUnixEpoch()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Integer division drops the remainder: 1999999 ns gives 1 ms.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count() / 1000000;
}

std::string getDateTimeString(const std::string& format, std::int64_t secondsSinceEpoch, const std::string& timeZone)
{
    static_assert(sizeof(std::time_t) >= sizeof(std::int64_t), "every second count is a time_t");
    if (format.empty()) {
        return {};
    }
    const std::time_t time = secondsSinceEpoch;

    const std::lock_guard<std::mutex> lock(timeZoneMutex);
    // Declared after the lock, so TZ is restored before the mutex is released.
    const TemporaryTimeZone zone(timeZone);
    std::tm localTime {};
    if (::localtime_r(&time, &localTime) == nullptr) {
        return {};
    }
    std::ostringstream text;
    // Formatted while the zone is still selected, since conversions such as %Z can depend on it.
    text << std::put_time(&localTime, format.c_str());
    return text.str();
}

} // namespace CorvaneNerith::Chrono
