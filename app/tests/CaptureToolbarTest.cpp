// The capture toolbar on a stand-in for the sidebar: which buttons each mode and recording state offers, what its
// buttons and keys request, and the bookmark it asks for while recording.
#include "app/Toolbars/Capture/CaptureToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SignalLog.h"
#include "app/tests/PlaybackTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::PlaybackTesting;

namespace {

const QStringList buttonNames = {"recordLogButton", "stopRecordingButton", "addBookmarkButton", "captureImageButton"};

// The toolbar in a shown window of its own, set up as at start-up with the default keys.
struct ToolbarOnHost
{
    ToolbarOnHost()
    {
        seedDefaultShortcuts();
        host.resize(200, 400);
        toolbar = new CaptureToolbar(&host);
        host.show();
        Q_EMIT LumoraApplication::instance()->uiConstructed();
        toolbar->loadShortcuts();
        // No window manager runs under the test display to make the window active.
        QApplication::setActiveWindow(&host);
        log = std::make_unique<Testing::SignalLog>(*toolbar);
    }

    QAbstractButton& button(const QString& name) const { return *toolbar->findChild<QAbstractButton*>(name); }
    QStringList offered() const
    {
        QStringList shown;
        for (const QString& name : buttonNames) {
            if (!button(name).isHidden()) {
                shown << name;
            }
        }
        return shown;
    }
    void press(Qt::Key key) { QTest::keyClick(&host, key); }

    QWidget host;
    CaptureToolbar* toolbar = nullptr;
    std::unique_ptr<Testing::SignalLog> log;
};

class CaptureToolbarTest : public ::testing::Test, protected ToolbarOnHost
{
};

// The recording state follows the controller's loggingStarted, and leaves as soon as stop is pressed; the keys act
// like the buttons they stand for, and only while the toolbar is shown.
TEST(CaptureToolbarTableTest, ButtonsAndKeysByModeAndRecordingState)
{
    using T = ToolbarOnHost;
    const struct
    {
        const char* name;
        std::function<void(T&)> act;
        QStringList requests;
        QStringList offered;
    } cases[] = {
        {"constructed", [](T&) {}, {}, {"recordLogButton", "captureImageButton"}},
        {"live: record clicked but not started",
            [](T& t) {
                t.toolbar->setDisplayMode(CaptureToolbar::Live);
                t.button("recordLogButton").click();
            },
            {"startLogging"}, {"recordLogButton", "captureImageButton"}},
        {"live: key starts, recording, key stops",
            [](T& t) {
                t.toolbar->setDisplayMode(CaptureToolbar::Live);
                t.press(Qt::Key_L);
                t.toolbar->loggingStarted();
                EXPECT_EQ(
                    t.offered(), (QStringList {"stopRecordingButton", "addBookmarkButton", "captureImageButton"}));
                t.press(Qt::Key_L);
            },
            {"startLogging", "stopLogging"}, {"recordLogButton", "captureImageButton"}},
        {"live: still key",
            [](T& t) {
                t.toolbar->setDisplayMode(CaptureToolbar::Live);
                t.press(Qt::Key_C);
            },
            {"stillCapture"}, {"recordLogButton", "captureImageButton"}},
        {"live again while recording: ready",
            [](T& t) {
                t.toolbar->loggingStarted();
                t.toolbar->setDisplayMode(CaptureToolbar::Live);
            },
            {}, {"recordLogButton", "captureImageButton"}},
        {"playback: recording key does nothing, still key captures",
            [](T& t) {
                t.toolbar->setDisplayMode(CaptureToolbar::Playback);
                t.press(Qt::Key_L);
                t.press(Qt::Key_C);
            },
            {"stillCapture"}, {"captureImageButton"}},
        {"home (hidden): no key does anything",
            [](T& t) {
                t.toolbar->setDisplayMode(CaptureToolbar::Live);
                t.toolbar->hide();
                t.press(Qt::Key_L);
                t.press(Qt::Key_C);
            },
            {}, {"recordLogButton", "captureImageButton"}},
        {"bookmark button asks for the entry",
            [](T& t) {
                t.toolbar->loggingStarted();
                t.button("addBookmarkButton").click();
            },
            {"currentEntryIdRequested"}, {"stopRecordingButton", "addBookmarkButton", "captureImageButton"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ToolbarOnHost fresh;
            c.act(fresh);
            EXPECT_EQ(fresh.log->getNames(), c.requests);
            EXPECT_EQ(fresh.offered(), c.offered);
            EXPECT_TRUE(fresh.button("stopRecordingButton").isChecked()) << "stop always looks checked";
        }
        Testing::quitApplication();
    }
}

TEST_F(CaptureToolbarTest, ButtonsAreTheRecordingIconsWithTheirTips)
{
    EXPECT_EQ(button("recordLogButton").toolTip(), "Start recording log file");
    EXPECT_EQ(button("stopRecordingButton").toolTip(), "Stop recording log file");
    EXPECT_EQ(button("addBookmarkButton").toolTip(), "Add bookmark to log file");
    EXPECT_EQ(button("captureImageButton").toolTip(), "Capture a still image");
    EXPECT_FALSE(button("recordLogButton").isCheckable());
    EXPECT_TRUE(button("stopRecordingButton").isCheckable());
}

// A key stored in a form that does not read leaves its action without a key; the other keeps working.
TEST_F(CaptureToolbarTest, AStoredKeyThatDoesNotReadLeavesItsActionWithout)
{
    Testing::seedSettings({{"CaptureToolbar/startStopLoggingShortcut", "Ctrl+Banana"}});
    toolbar->loadShortcuts();
    toolbar->setDisplayMode(CaptureToolbar::Live);
    press(Qt::Key_L);
    press(Qt::Key_C);
    EXPECT_EQ(log->getNames(), QStringList {"stillCapture"});
}

// While recording, the bookmark's texts are asked for; a cancelled dialog requests nothing.
TEST_F(CaptureToolbarTest, ABookmarkWhileRecordingTakesTheGivenEntry)
{
    QSignalSpy requested(toolbar, &CaptureToolbar::newBookmarkRequested);
    BookmarkDialogAnswer cancelled("A", "", false);
    toolbar->setCurrentEntryId(42);
    ASSERT_TRUE(cancelled.isAnswered());
    EXPECT_EQ(cancelled.shownHeading, "New Bookmark");
    EXPECT_EQ(requested.count(), 0);

    BookmarkDialogAnswer accepted("A", "", true);
    toolbar->setCurrentEntryId(42);
    ASSERT_TRUE(accepted.isAnswered());
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].value<int32_t>(), 42);
    EXPECT_EQ(requested[0][1].value<std::string>(), "A");
    EXPECT_EQ(requested[0][2].value<std::string>(), "");
}

} // namespace
