/*
 * Tests the millisecond clock and the formatting of Unix times in a given time zone. TZ belongs to
 * the whole process, so the formatting tests hold a TzGuard, which saves the variable and restores
 * it when the test ends, even after a failed assertion. The zones are UTC and POSIX texts, so the
 * results do not depend on an installed zone database.
 */
#include "core/ChronoFunctions.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

using namespace CorvaneNerith::Chrono;

namespace {

std::optional<std::string> currentTz()
{
    const char* value = std::getenv("TZ");
    // Copied into a string because a later setenv may invalidate getenv's pointer; nullopt keeps
    // an unset TZ apart from an empty one.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Puts TZ back as the test found it.
class TzGuard
{
public:
    TzGuard()
        : saved(currentTz())
    {
    }
    ~TzGuard()
    {
        if (saved) {
            ::setenv("TZ", saved->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> saved;
};

} // namespace

TEST(ChronoFunctionsTest, MsSinceUnixEpochFollowsTheSystemClock)
{
    const auto before
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    // Two readings between two of the system clock: the order holds however slowly the test runs,
    // as long as the clock is not set back.
    const std::int64_t first = msSinceUnixEpoch();
    const std::int64_t second = msSinceUnixEpoch();
    const auto after
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count();
    EXPECT_LE(before, first);
    EXPECT_LE(first, second);
    EXPECT_LE(second, after);
}

TEST(ChronoFunctionsTest, FormatsInTheGivenTimeZone)
{
    TzGuard guard;
    struct Case
    {
        std::string format;
        std::int64_t seconds;
        std::string zone;
        std::string expected;
    };
    // -86400 is midnight UTC on 31.12.1969, and XYZ+5 lies five hours behind, which gives 19:00 on
    // the 30th.
    const Case cases[] = {
        {"%Y-%m-%d %H:%M:%S", 0, "UTC", "1970-01-01 00:00:00"},
        {"%Y-%m-%d %H:%M:%S", 1700000000, "UTC", "2023-11-14 22:13:20"},
        // POSIX zone texts: the sign is west of Greenwich.
        {"%H:%M %Z", 0, "ABC-2", "02:00 ABC"},
        {"%d.%m.%Y %H:%M", -86400, "XYZ+5", "30.12.1969 19:00"},
        {"", 1700000000, "UTC", ""},
        {"literal", 0, "UTC", "literal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format + " in " + c.zone);
        EXPECT_EQ(getDateTimeString(c.format, c.seconds, c.zone), c.expected);
    }
}

TEST(ChronoFunctionsTest, RestoresTz)
{
    TzGuard guard;
    ::unsetenv("TZ");
    ::tzset();
    // The result does not matter here, only that TZ is unset again afterwards.
    getDateTimeString("%H", 0, "UTC");
    EXPECT_EQ(currentTz(), std::nullopt);

    ::setenv("TZ", "ABC-3", 1);
    ::tzset();
    EXPECT_EQ(getDateTimeString("%H", 0, "UTC"), "00");
    EXPECT_EQ(currentTz(), std::optional<std::string>("ABC-3"));
    // An empty zone uses the process's own.
    EXPECT_EQ(getDateTimeString("%H %Z", 0, ""), "03 ABC");
}

TEST(ChronoFunctionsTest, UnrepresentableTimeGivesEmpty)
{
    TzGuard guard;
    // The extreme seconds give years far beyond what tm's int year can hold. One call names a zone
    // and the other uses the process's own.
    EXPECT_EQ(getDateTimeString("%Y", std::numeric_limits<std::int64_t>::max(), "UTC"), "");
    EXPECT_EQ(getDateTimeString("%Y", std::numeric_limits<std::int64_t>::min(), ""), "");
}
