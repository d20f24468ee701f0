#include "talvex-visualisation/Geometry/FrameCounter.h"

#include <gtest/gtest.h>

using CorvaneNerith::Talvex::Visualisation::Geometry::FrameCounter;

TEST(FrameCounter, AnnouncesTheCountOfTheLastSecondWithImagesWhenTheNextOneBegins)
{
    struct Step
    {
        std::int64_t ms;
        std::optional<int> announced;
    };
    const std::int64_t t0 = 1'700'000'000'000; // a whole second since the epoch
    std::vector<Step> steps = {{t0 + 50, 0}}; // the first image ever announces 0
    // Ten a second for three seconds: each new second announces the ten of the one before.
    for (int second = 0; second < 3; ++second) {
        for (int i = 0; i < 10; ++i) {
            const std::int64_t ms = t0 + 1000 * (second + 1) + 100 * i + 50;
            steps.push_back({ms, i == 0 ? std::optional<int>(second == 0 ? 1 : 10) : std::nullopt});
        }
    }
    // Two seconds without images announce nothing; then the count of the last second that had images.
    steps.push_back({t0 + 6500, 10});
    steps.push_back({t0 + 6600, std::nullopt});
    steps.push_back({t0 + 7000, 2});

    FrameCounter counter;
    for (const Step& step : steps) {
        EXPECT_EQ(counter.countImage(step.ms), step.announced) << step.ms - t0;
    }
}
