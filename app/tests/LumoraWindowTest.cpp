#include "app/Window/LumoraWindow.h"

#include "app/Controller/MainController.h"
#include "app/testing/AppTestSupport.h"
#include "gui/testing/EventLoopWait.h"

#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;

namespace {

TEST(LumoraWindowTest, TheFormGivesTheWindowItsNameSizesAndNoTitle)
{
    LumoraWindow window;
    EXPECT_EQ(window.objectName(), "LumoraWindow");
    EXPECT_EQ(window.size(), QSize(1020, 667));
    EXPECT_EQ(window.minimumSize(), QSize(960, 540));
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_TRUE(window.property("class").toString().isEmpty());
}

// The window follows the controller's news: the sonar's name in the title, a toast for a failed connection, and
// back to an empty title without toasts when the sonar goes.
TEST(LumoraWindowTest, TitleAndToastsFollowTheController)
{
    Testing::RunningProgram program;
    LumoraWindow& window = program.getWindow();
    MainController& controller = program.getController();

    Q_EMIT controller.sonarDetails(1234, "R38w", "10.0.0.2", "255.0.0.0");
    EXPECT_EQ(window.windowTitle(), "Talvex R38w [1234]");

    Q_EMIT controller.connectionFailed();
    EXPECT_TRUE(Testing::isToastShown(window, "Failed to connect."));

    Q_EMIT controller.disconnectedFromSonar();
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return Testing::getShownToastTexts(window).isEmpty(); }));
}

} // namespace
