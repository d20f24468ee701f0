/*
 * Feeds one frame counter a timeline of image times in milliseconds and asks for the rate after
 * each step. The steps share that counter, so their expected rates hold only in this order.
 */
#include "talvex-visualisation/Geometry/FrameCounter.h"

#include <gtest/gtest.h>
#include <vector>

using CorvaneNerith::Talvex::Visualisation::Geometry::FrameCounter;

TEST(FrameCounter, CountsTheImagesDrawnDuringTheSecondBeforeTheMomentAsked)
{
    const std::int64_t t0 = 5'000'000;
    std::vector<std::int64_t> fifteen;
    for (int i = 0; i < 15; ++i) {
        // The times run from t0 + 460 to t0 + 1300, so at t0 + 1300 the fifteen and the image at
        // t0 + 400 make 16. At t0 + 2300 the last one is exactly 1000 ms old and no longer counts.
        fifteen.push_back(t0 + 460 + 60 * i);
    }
    struct Step
    {
        const char* what;
        std::vector<std::int64_t> drawnAt;
        std::int64_t askedAt;
        int rate;
    };
    const std::vector<Step> steps = {
        {"nothing drawn yet", {}, t0, 0},
        {"the first image", {t0}, t0, 1},
        {"a second one in the same second", {t0 + 400}, t0 + 400, 2},
        {"asked later, both still inside", {}, t0 + 999, 2},
        {"the first is a second old", {}, t0 + 1000, 1},
        {"fifteen more, 60 ms apart", fifteen, t0 + 1300, 16},
        {"a second without images", {}, t0 + 2300, 0},
    };

    FrameCounter counter;
    for (const Step& step : steps) {
        for (const std::int64_t ms : step.drawnAt) {
            counter.countDrawnImage(ms);
        }
        EXPECT_EQ(counter.getRate(step.askedAt), step.rate) << step.what;
    }
}
