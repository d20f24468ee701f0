// What code below the window gets of the main window: nothing while there is none, and from the window the
// application knows (or the window a widget lies in) its parts and its resize news.
#include "app/Application/MainWindowAccess.h"

#include "app/Application/LumoraApplication.h"
#include "app/Window/LumoraWindow.h"
#include "core/testing/TemporaryFolder.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace CorvaneNerith::TalvexLumora;

namespace {

TEST(MainWindowAccessTest, WithoutAMainWindowEveryAnswerIsEmpty)
{
    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-window-access"};
    const std::string still = folder.pathOf("still.png");
    // A widget that lies in no main window.
    QWidget loose;

    EXPECT_EQ(MainWindowAccess::getWindow(), nullptr);
    EXPECT_EQ(MainWindowAccess::getMainAreaWidget(), nullptr);
    EXPECT_EQ(MainWindowAccess::getHomeWidget(), nullptr);
    EXPECT_EQ(MainWindowAccess::getResizeNews(), nullptr);
    EXPECT_EQ(MainWindowAccess::getResizeNewsOf(&loose), nullptr);
    EXPECT_EQ(MainWindowAccess::getResizeNewsOf(nullptr), nullptr);
    // Without a window the capture reports failure and leaves no file behind at the path.
    EXPECT_FALSE(MainWindowAccess::stillCapture(still));
    EXPECT_FALSE(std::filesystem::exists(still));
    // An application object before its window is set.
    LumoraApplication::instance();
    EXPECT_EQ(MainWindowAccess::getWindow(), nullptr);
    EXPECT_EQ(MainWindowAccess::getMainAreaWidget(), nullptr);
}

TEST(MainWindowAccessTest, ResizesReachEachReceiverOnceInTheOrderTheyConnectedUntilTheWindowGoes)
{
    LumoraApplication* application = LumoraApplication::instance();
    application->setUpApplication(qobject_cast<QApplication*>(QCoreApplication::instance()));
    // Held by a pointer so that the test can destroy the window halfway and look at what remains.
    auto window = std::make_unique<LumoraWindow>();
    application->setMainWindow(window.get());
    // Never given to the application, so it can only be found through a widget that lies in it.
    LumoraWindow other;

    EXPECT_EQ(MainWindowAccess::getWindow(), window.get());
    EXPECT_EQ(MainWindowAccess::getMainAreaWidget(), window->getMainAreaWidget());
    EXPECT_EQ(MainWindowAccess::getHomeWidget(), window->getHomeWidget());
    // A QPointer becomes null when its object is destroyed, which the end of the test uses to see
    // that the news went with the window.
    QPointer<MainWindowAccess> news = MainWindowAccess::getResizeNews();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(MainWindowAccess::getResizeNews(), news) << "one news per window";
    EXPECT_EQ(MainWindowAccess::getResizeNewsOf(window->getMainAreaWidget()), news);
    MainWindowAccess* otherNews = MainWindowAccess::getResizeNewsOf(other.getHomeWidget());
    ASSERT_NE(otherNews, nullptr) << "a window the application does not know";
    EXPECT_NE(otherNews, news);

    QStringList heard;
    QObject first;
    QObject second;
    // The receiver objects tie each connection to their own lifetime. They are declared after the
    // list the lambdas write to, so the connections are gone before that list is.
    QObject::connect(news, &MainWindowAccess::windowResized, &first,
        [&](QSize from, QSize to) { heard << QStringLiteral("first %1 %2").arg(from.width()).arg(to.width()); });
    QObject::connect(news, &MainWindowAccess::windowResized, &second,
        [&](QSize, QSize to) { heard << QStringLiteral("second %1").arg(to.width()); });
    // The same receiver listens to both windows' news, so an entry from the wrong window would
    // show up in the comparisons below.
    QObject::connect(otherNews, &MainWindowAccess::windowResized, &first, [&] { heard << QStringLiteral("other"); });

    // The signal is emitted by hand, without resizing anything. Comparing the whole list checks
    // order and count at once: the change from 1600 to 1000 gives "first 1600 1000", then "second
    // 1000", and nothing from the other window.
    Q_EMIT window->windowResized(QSize(1600, 1000), QSize(1000, 700));
    EXPECT_EQ(heard, QStringList({"first 1600 1000", "second 1000"}));
    heard.clear();
    // The old size is invalid here, as QSize() is -1 x -1, and the news is still passed on.
    Q_EMIT other.windowResized(QSize(), QSize(800, 600));
    EXPECT_EQ(heard, QStringList("other"));

    window.reset();
    EXPECT_EQ(news, nullptr) << "the news ends with its window";
    // The other window is still alive at this point, but it does not take the place of the one the
    // application knew.
    EXPECT_EQ(MainWindowAccess::getWindow(), nullptr);
    EXPECT_EQ(MainWindowAccess::getResizeNews(), nullptr);
}

} // namespace
