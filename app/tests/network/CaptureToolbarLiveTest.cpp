// The capture toolbar in the real window with a simulated sonar: recording started and stopped from its buttons and
// its key, and bookmarks told as added only when the recording stored them.
#include "app/testing/SonarLogFiles.h"
#include "app/tests/PlaybackTestSupport.h"
#include "app/tests/WindowTestSupport.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/SqliteLogFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <functional>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::TalvexLumora::PlaybackTesting::BookmarkDialogAnswer;
using CorvaneNerith::TalvexLumora::WindowTesting::part;

namespace {

const QString bookmarkAdded = "Bookmark added!";

// Connected to a sonar that sends only the pings the test asks for.
class CaptureToolbarLiveTest : public LiveSonarTest
{
protected:
    void SetUp() override
    {
        controller.setLogLocation(folder.getPath().string());
        sonar = startSonar(makeIdentity(4321));
        connectTo(*sonar);
        sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
        ASSERT_TRUE(waitUntil([&] { return button("recordLogButton").isVisible(); }));
    }

    QAbstractButton& button(const char* name) { return part<QAbstractButton>(window, name); }

    void sendPings(std::uint32_t first, std::uint32_t count)
    {
        for (std::uint32_t number = first; number < first + count; ++number) {
            ASSERT_TRUE(sonar->send(sonar->makePingResult(number, 1, 2.5)));
        }
    }

    // Answers the bookmark dialog that the bookmark button opens.
    void addBookmark(const QString& title, bool save)
    {
        BookmarkDialogAnswer answer(title, QString(), save);
        button("addBookmarkButton").click();
        ASSERT_TRUE(answer.isAnswered());
        EXPECT_EQ(answer.shownHeading, "New Bookmark");
    }

    CorvaneNerith::Testing::TemporaryFolder folder;
    std::unique_ptr<SimulatedSonar> sonar;
};

TEST_F(CaptureToolbarLiveTest, ABookmarkIsToldAddedOnlyOnceTheRecordingStoredIt)
{
    button("recordLogButton").click();
    ASSERT_TRUE(waitUntil([&] { return button("addBookmarkButton").isVisible(); }));
    EXPECT_TRUE(button("stopRecordingButton").isVisible());
    EXPECT_TRUE(button("recordLogButton").isHidden());

    // Nothing recorded yet: the controller says why, the window adds nothing.
    addBookmark("too early", true);
    EXPECT_TRUE(waitForToast("The bookmark was not added: Nothing has been recorded yet."));
    EXPECT_FALSE(Testing::isToastShown(window, bookmarkAdded));

    sendPings(0, 2);
    ASSERT_TRUE(waitUntil([&] { return controller.getLastEntryID() >= 2; }));
    addBookmark("cancelled", false);
    EXPECT_FALSE(Testing::isToastShown(window, bookmarkAdded));
    addBookmark("A", true);
    EXPECT_TRUE(Testing::isToastShown(window, bookmarkAdded));

    // The recording key stops, and the toolbar is ready for the next recording at once.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_L);
    EXPECT_TRUE(button("recordLogButton").isVisible());
    EXPECT_TRUE(button("stopRecordingButton").isHidden());
    EXPECT_TRUE(button("stopRecordingButton").isChecked());
    EXPECT_TRUE(waitForToast("Log file saved!"));

    const CorvaneNerith::Logging::SqliteLogFile file {
        std::filesystem::path(Testing::findOnlyLogFile(folder.getPath().string()))};
    const auto bookmarks = file.getBookmarks();
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].entryId, 2);
    EXPECT_EQ(bookmarks[0].title, "A");
    EXPECT_EQ(bookmarks[0].comment, "");
}

// Answers the bookmark dialog only after more pings have been recorded, as when the operator takes time to type.
class SlowBookmarkAnswer : public BookmarkDialogAnswer
{
public:
    SlowBookmarkAnswer(QString title, std::function<void()> whileTyping)
        : BookmarkDialogAnswer(std::move(title), QString(), true)
        , whileTyping(std::move(whileTyping))
    {
    }

protected:
    bool answer(QWidget& modal) override
    {
        whileTyping();
        return BookmarkDialogAnswer::answer(modal);
    }

private:
    std::function<void()> whileTyping;
};

// The bookmark marks the ping that was the last recorded one when the button was pressed, not the one of the moment
// Save is pressed.
TEST_F(CaptureToolbarLiveTest, ABookmarkMarksThePingOfTheButtonPressNotOfSave)
{
    button("recordLogButton").click();
    ASSERT_TRUE(waitUntil([&] { return button("addBookmarkButton").isVisible(); }));
    sendPings(0, 3);
    ASSERT_TRUE(waitUntil([&] { return controller.getLastEntryID() >= 3; }));

    SlowBookmarkAnswer answer("Wreck", [&] {
        sendPings(3, 4);
        EXPECT_TRUE(waitUntil([&] { return controller.getLastEntryID() >= 7; }));
    });
    button("addBookmarkButton").click();
    ASSERT_TRUE(answer.isAnswered());
    EXPECT_TRUE(Testing::isToastShown(window, bookmarkAdded));
    button("stopRecordingButton").click();
    EXPECT_TRUE(waitForToast("Log file saved!"));

    const CorvaneNerith::Logging::SqliteLogFile file {
        std::filesystem::path(Testing::findOnlyLogFile(folder.getPath().string()))};
    const auto bookmarks = file.getBookmarks();
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].entryId, 3);
    EXPECT_EQ(bookmarks[0].title, "Wreck");
}

// The recording key starts a recording too; a disconnection puts the toolbar away, and the next connection offers
// recording again.
TEST_F(CaptureToolbarLiveTest, TheKeyStartsARecordingAndTheNextConnectionStartsReady)
{
    QSignalSpy started(&controller, &MainController::loggingStarted);
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_L);
    ASSERT_EQ(started.size(), 1);
    ASSERT_TRUE(waitUntil([&] { return button("stopRecordingButton").isVisible(); }));

    controller.disconnectFromSonar();
    EXPECT_FALSE(part(window, "captureToolbar").isVisible());
    connectTo(*sonar);
    ASSERT_TRUE(waitUntil([&] { return part(window, "captureToolbar").isVisible(); }));
    EXPECT_TRUE(button("recordLogButton").isVisible());
    EXPECT_TRUE(button("stopRecordingButton").isHidden());
    EXPECT_TRUE(button("addBookmarkButton").isHidden());
}

} // namespace
