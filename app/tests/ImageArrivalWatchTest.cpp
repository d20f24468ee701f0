// The notice that a connected sonar sends no images: shown on the main window once the limit has passed without an
// image while the silence has no known reason, taken down by the next image, and never shown for a sonar that is
// lost, paused or overheated.
#include "app/Controller/ImageArrivalWatch.h"

#include "app/testing/AppTestSupport.h"
#include "gui/testing/EventLoopWait.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::Talvex::TemperatureStatus;

namespace {

using namespace std::chrono_literals;

constexpr auto limit = 100ms;

class ImageArrivalWatchTest : public ::testing::Test
{
protected:
    // Shown on the main window. A notice taken down fades out for a moment: whether it is up is the watch's.
    bool waitForNotice()
    {
        return waitUntil([&] {
            return watch.isNoticeShown()
                && Testing::isToastShown(program.getWindow(), ImageArrivalWatch::getNoticeText());
        });
    }
    // Waits well past the limit (on the watch's own timer) and tells whether the notice came meanwhile.
    bool noticeComesWithin(std::chrono::milliseconds wait)
    {
        QTimer passed;
        passed.setSingleShot(true);
        passed.start(wait);
        return waitUntil([&] { return watch.isNoticeShown() || !passed.isActive(); }) && watch.isNoticeShown();
    }

    Testing::RunningProgram program;
    ImageArrivalWatch watch {limit};
};

TEST_F(ImageArrivalWatchTest, ASilentSonarIsToldUntilTheNextImage)
{
    watch.sonarConnected();
    ASSERT_TRUE(waitForNotice());
    watch.imageShown();
    EXPECT_FALSE(watch.isNoticeShown());
    // Silent again after the image: told again.
    EXPECT_TRUE(waitForNotice());
    watch.sonarDisconnected();
    EXPECT_FALSE(watch.isNoticeShown());
    EXPECT_FALSE(noticeComesWithin(5 * limit)) << "not after the sonar is disconnected";
}

// Each known reason takes the notice down and keeps it away until the reason has gone.
TEST_F(ImageArrivalWatchTest, SilenceForAKnownReasonIsNotTold)
{
    const struct
    {
        const char* reason;
        std::function<void(ImageArrivalWatch&)> begin;
        std::function<void(ImageArrivalWatch&)> end;
    } cases[] = {
        {"lost", [](ImageArrivalWatch& w) { w.sonarLost(); }, [](ImageArrivalWatch& w) { w.sonarReconnected(); }},
        {"paused", [](ImageArrivalWatch& w) { w.pauseReported(true); }, [](ImageArrivalWatch& w) { w.imageShown(); }},
        {"overheated", [](ImageArrivalWatch& w) { w.temperatureStatusChanged(TemperatureStatus::Overheated); },
            [](ImageArrivalWatch& w) { w.temperatureStatusChanged(TemperatureStatus::Good); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        watch.sonarConnected();
        ASSERT_TRUE(waitForNotice());
        c.begin(watch);
        EXPECT_FALSE(watch.isNoticeShown());
        EXPECT_FALSE(noticeComesWithin(5 * limit));
        c.end(watch);
        EXPECT_TRUE(waitForNotice()) << "silent again once the reason has gone";
        watch.sonarDisconnected();
    }
}

} // namespace
