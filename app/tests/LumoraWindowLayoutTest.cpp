// How the window arranges itself as it is resized: logo sizes, the display-control toolbar moving into the overflow
// sidebar and back, the settings button and pop-out, the recording-time overlay, and the resize announcement.
#include "app/Controller/MainController.h"
#include "app/Window/LumoraWindow.h"
#include "app/testing/AppTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"
#include "gui/testing/EventLoopWait.h"

#include <QLabel>
#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::WindowTesting;
using CorvaneNerith::GUI::Testing::waitUntil;
using CorvaneNerith::GUI::Widgets::Buttons::PopOutWidgetButton;
using CorvaneNerith::GUI::Widgets::Containers::BasicPopOutWidget;

namespace {

class LumoraWindowLayoutTest : public ::testing::Test
{
protected:
    LumoraWindowLayoutTest()
        : window(program.getWindow())
        , controller(program.getController())
    {
    }

    // The heights the layouts keep for the sidebar and the toolbar.
    int sidebarHint() const { return part(window, "sidebar").minimumSizeHint().height(); }
    int toolbarHint() const
    {
        const QWidget& toolbar = part(window, "displayControlsToolbar");
        return std::max(toolbar.minimumHeight(), toolbar.minimumSizeHint().height());
    }

    Testing::RunningProgram program;
    LumoraWindow& window;
    MainController& controller;
};

TEST_F(LumoraWindowLayoutTest, LogosAreLargeOnlyFromFifteenHundredByEightHundredAndSixty)
{
    const struct
    {
        int width;
        int height;
        int productLogo;
        int makerLogo;
    } cases[] = {
        {1500, 860, 175, 100},
        {1499, 860, 100, 57},
        {1500, 859, 100, 57},
        {1920, 1080, 175, 100},
        {960, 540, 100, 57},
    };
    for (const auto& size : cases) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        ASSERT_TRUE(resizeWindow(window, size.width, size.height));
        EXPECT_EQ(part(window, "lumoraLogo").height(), size.productLogo);
        EXPECT_EQ(part(window, "corvaneLogo").height(), size.makerLogo);
    }
}

// The toolbar leaves when the window is shorter than the whole sidebar, and comes back only when the window is
// taller than the rest of the sidebar and the toolbar together.
TEST_F(LumoraWindowLayoutTest, DisplayControlsOverflowBelowTheSidebarAndReturnAboveBothHints)
{
    // The display-control toolbar keeps the height its seven buttons need.
    setToolbarHeights(window, {100, 200, 100, 0, 100});
    ASSERT_TRUE(resizeWindow(window, 1200, 1000));
    Q_EMIT controller.connectedToSonar();
    ASSERT_FALSE(isOverflowed(window));

    settleLayouts();
    const int whole = sidebarHint();
    ASSERT_GT(whole - 1, window.minimumHeight());
    ASSERT_TRUE(resizeWindow(window, 1200, whole));
    EXPECT_FALSE(isOverflowed(window));
    EXPECT_FALSE(part(window, "overflowSidebar").isVisible());

    ASSERT_TRUE(resizeWindow(window, 1200, whole - 1));
    EXPECT_TRUE(isOverflowed(window));
    EXPECT_TRUE(part(window, "overflowSidebar").isVisible());
    EXPECT_EQ(part(window, "overflowSidebar").layout()->indexOf(&part(window, "displayControlsToolbar")), 0);
    EXPECT_TRUE(part(window, "displayControlsToolbar").isVisible());

    settleLayouts();
    const int both = sidebarHint() + toolbarHint();
    ASSERT_LT(both, whole) << "the rest of the sidebar keeps the spacing the toolbar took";
    ASSERT_TRUE(resizeWindow(window, 1200, both));
    EXPECT_TRUE(isOverflowed(window));

    ASSERT_TRUE(resizeWindow(window, 1200, both + 1));
    EXPECT_FALSE(isOverflowed(window));
    EXPECT_FALSE(part(window, "overflowSidebar").isVisible());
    EXPECT_EQ(part(window, "sidebar").layout()->indexOf(&part(window, "displayControlsToolbar")), 3);
}

// Without a sonar or a file the overflow sidebar stays hidden even when the toolbar has moved into it; connecting
// shows it, and going home hides it again.
TEST_F(LumoraWindowLayoutTest, TheOverflowSidebarShowsOnlyWhileSomethingIsOpen)
{
    setToolbarHeights(window, {700, 100, 100, 100, 100});
    ASSERT_TRUE(resizeWindow(window, 1200, 600));
    ASSERT_TRUE(isOverflowed(window));
    EXPECT_FALSE(part(window, "overflowSidebar").isVisible());

    Q_EMIT controller.connectedToSonar();
    EXPECT_TRUE(part(window, "overflowSidebar").isVisible());
    EXPECT_TRUE(part(window, "displayControlsToolbar").isVisible());

    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_FALSE(part(window, "overflowSidebar").isVisible());
    EXPECT_TRUE(isOverflowed(window));
}

// At its minimum size, with a sidebar taller than the window, the window still lays out its sidebars and pages side
// by side and the sidebar's parts one below the other.
TEST_F(LumoraWindowLayoutTest, AWindowAtItsMinimumSizeArrangesWithoutOverlap)
{
    setToolbarHeights(window, {100, 150, 100, 200, 100});
    Q_EMIT controller.connectedToSonar();
    ASSERT_TRUE(resizeWindow(window, 960, 540));
    settleLayouts();

    ASSERT_TRUE(isOverflowed(window));
    std::vector<QRect> columns;
    for (const char* name : {"sidebar", "mainDisplayArea", "overflowSidebar"}) {
        ASSERT_TRUE(part(window, name).isVisible()) << name;
        columns.push_back(part(window, name).geometry());
    }
    EXPECT_LE(columns[0].right(), columns[1].left());
    EXPECT_LE(columns[1].right(), columns[2].left());
    EXPECT_LE(columns[2].right(), window.width() - 1);

    std::vector<QRect> stacked;
    for (const char* name : {"mainToolbar", "sonarControlToolbar", "captureToolbar", "settingsButton"}) {
        stacked.push_back(part(window, name).geometry());
    }
    for (std::size_t i = 1; i < stacked.size(); ++i) {
        EXPECT_LT(stacked[i - 1].bottom(), stacked[i].top()) << i;
    }
    EXPECT_LE(stacked.back().bottom(), part(window, "sidebar").height() - 1);
    const QRect toolbar = part(window, "displayControlsToolbar").geometry();
    EXPECT_LE(toolbar.bottom(), part(window, "overflowSidebar").height() - 1);
}

// Every resize closes an open settings pop-out, keeps the settings button square, re-centres a visible
// recording-time overlay at the bottom of the sonar page and announces the old and the new size.
TEST_F(LumoraWindowLayoutTest, AResizeClosesTheSettingsAndAnnouncesTheSizes)
{
    Q_EMIT controller.connectedToSonar();
    ASSERT_TRUE(resizeWindow(window, 1200, 800));
    auto& button = part<PopOutWidgetButton>(window, "settingsButton");
    auto& settings = part<BasicPopOutWidget>(window, "SettingsControls");
    button.click();
    ASSERT_TRUE(waitUntil([&] { return settings.getState() == BasicPopOutWidget::Shown; }));
    QWidget& overlay = part(window, "RecordingTimeDisplay");
    overlay.show();
    QSignalSpy resized(&window, &LumoraWindow::windowResized);

    ASSERT_TRUE(resizeWindow(window, 1100, 700));

    EXPECT_FALSE(button.isChecked());
    EXPECT_TRUE(waitUntil([&] { return settings.getState() == BasicPopOutWidget::Hidden; }));
    EXPECT_EQ(button.height(), button.width());
    const QWidget& page = part(window, "sonarDisplay");
    EXPECT_EQ(overlay.pos(), QPoint(page.width() / 2 - overlay.width() / 2, page.height() - overlay.height() - 8));
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.at(0).at(0).toSize(), QSize(1200, 800));
    EXPECT_EQ(resized.at(0).at(1).toSize(), QSize(1100, 700));
}

// Recording shows the elapsed time at the bottom right of the sonar page, from zero, until it stops; the controller
// announces both from its recording thread.
TEST_F(LumoraWindowLayoutTest, TheRecordingTimeShowsAtTheBottomRightWhileRecording)
{
    Q_EMIT controller.connectedToSonar();
    ASSERT_TRUE(resizeWindow(window, 1200, 800));
    QWidget& overlay = part(window, "RecordingTimeDisplay");
    const QWidget& page = part(window, "sonarDisplay");
    ASSERT_FALSE(overlay.isVisible());

    std::thread([&] { Q_EMIT controller.loggingStarted(); }).join();
    ASSERT_TRUE(waitUntil([&] { return overlay.isVisible(); }));
    EXPECT_EQ(overlay.geometry().bottomRight(), QPoint(page.width() - 9, page.height() - 9));
    EXPECT_EQ(part<QLabel>(overlay, "recordingTime").text(), "00:00:00");

    std::thread([&] { Q_EMIT controller.loggingStopped(); }).join();
    EXPECT_TRUE(waitUntil([&] { return !overlay.isVisible(); }));
}

} // namespace
