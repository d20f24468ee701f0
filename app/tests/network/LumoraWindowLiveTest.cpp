// The main window with a live sonar: connected, it shows the sonar's fan under the sonar's title; closed, it lets
// the sonar go only when it is connected.
#include "app/tests/WindowTestSupport.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "gui/testing/ImageProbe.h"

#include <QImage>
#include <QSignalSpy>
#include <algorithm>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::Talvex::Visualisation::FanDisplay;

namespace {

using LumoraWindowLiveTest = LiveSonarTest;

TEST_F(LumoraWindowLiveTest, AConnectedSonarShowsItsFanUnderItsTitle)
{
    Testing::seedSettings({{"GeneralSettings/autoConnect", true}});
    ASSERT_TRUE(resizeWindow(window, 1200, 800));
    FanDisplay& fan = fanDisplay(window);
    QSignalSpy frameRates(&fan, &FanDisplay::frameRateChanged);
    const auto sonar = startSonar(makeIdentity(30401));

    ASSERT_TRUE(waitUntil([&] { return window.windowTitle() == "Talvex R38w [30401]"; }));
    EXPECT_EQ(window.getMode(), Live);
    EXPECT_EQ(currentPage(window), 0);
    EXPECT_TRUE(fan.isVisible());
    // Images keep arriving: a second wall-clock second with images reports a rate above 0.
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(frameRates.begin(), frameRates.end(), [](const auto& rate) { return rate[0].toInt() > 0; });
    }));

    const QImage picture = fan.grabFramebuffer();
    const QColor background = fan.getCurrentDisplaySettings().clearColour;
    const QRect drawn = CorvaneNerith::GUI::Testing::boundsOf(
        picture, [&](const QColor& pixel) { return !CorvaneNerith::GUI::Testing::isColour(pixel, background, 4); });
    EXPECT_GT(drawn.width(), picture.width() / 4) << "no fan drawn";
    EXPECT_GT(drawn.height(), picture.height() / 4) << "no fan drawn";
}

// Closing disconnects a connected sonar, at once; a window that has gone home (its sonar announced gone) asks the
// controller for nothing when it closes.
TEST_F(LumoraWindowLiveTest, ClosingDisconnectsOnlyWhileConnected)
{
    const struct
    {
        const char* name;
        bool sentHomeFirst;
    } cases[] = {
        {"live", false},
        {"home", true},
    };
    std::uint32_t serialNumber = 30402;
    for (const auto& closing : cases) {
        SCOPED_TRACE(closing.name);
        const auto sonar = startSonar(makeIdentity(serialNumber++));
        connectTo(*sonar);
        ASSERT_EQ(window.getMode(), Live);
        if (closing.sentHomeFirst) {
            Q_EMIT controller.disconnectedFromSonar();
            ASSERT_EQ(window.getMode(), Home);
        }
        log.clear();

        window.close();

        EXPECT_EQ(log.count("disconnectedFromSonar"), closing.sentHomeFirst ? 0 : 1);
        EXPECT_EQ(window.getMode(), Home);
        if (closing.sentHomeFirst) {
            // Still connected: images keep coming.
            const int images = log.count("newImage");
            EXPECT_TRUE(waitUntil([&] { return log.count("newImage") > images + 2; }));
            controller.disconnectFromSonar();
        }
        window.show();
    }
}

} // namespace
