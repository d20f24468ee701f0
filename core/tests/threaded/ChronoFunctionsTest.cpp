/*
 * Calls getDateTimeString from four threads at once, each with its own time zone, and checks that
 * no result shows another thread's zone.
 */
#include "core/ChronoFunctions.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using CorvaneNerith::Chrono::getDateTimeString;

TEST(ChronoFunctionsThreadedTest, ConcurrentCallsKeepTheirZones)
{
    // Sized beforehand, with one element per thread, so the counters need no lock; they are read
    // after the joins.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            // Zones of whole hours east of Greenwich: the epoch reads as t o'clock.
            const std::string zone = "ZZZ-" + std::to_string(t);
            const std::string expected = "0" + std::to_string(t) + " ZZZ";
            for (int i = 0; i < 200; ++i) {
                if (getDateTimeString("%H %Z", 0, zone) != expected) {
                    ++wrong[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}
