// The playback toolbar on a stand-in for the sidebar, with its pop-outs on a stand-in for the fan display: what its
// buttons, keys and pop-outs request, how it pauses playback for a scrub or a new bookmark, the end of the log, the
// news it passes on, and the pop-outs' stored state.
#include "app/Toolbars/Playback/PlaybackToolbar.h"

#include "app/Application/LumoraApplication.h"
#include "app/Toolbars/Playback/BookmarkControls.h"
#include "app/Toolbars/Playback/PlaybackSpeedControl.h"
#include "app/Toolbars/Playback/ScrubControl.h"
#include "app/Toolbars/Playback/ScrubSlider.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/SignalLog.h"
#include "app/tests/PlaybackTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/testing/EventLoopWait.h"
#include "gui/testing/PointerEvents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::PlaybackTesting;
using GUI::Testing::waitUntil;
using GUI::Widgets::Buttons::PopOutWidgetButton;
using GUI::Widgets::Containers::BasicPopOutWidget;

namespace {

// The toolbar in a shown window of its own beside an area standing in for the fan display, set up as at start-up
// with the default keys, its pop-outs built and moved onto the area as the window's set-up does.
struct ToolbarOnHost
{
    ToolbarOnHost()
    {
        seedDefaultShortcuts();
        host.resize(1300, 800);
        area = new QWidget(&host);
        area->setGeometry(100, 0, 1200, 800);
        toolbar = new PlaybackToolbar(&host);
        toolbar->setGeometry(0, 0, 56, 343);
        host.show();
        Q_EMIT LumoraApplication::instance()->uiConstructed();
        toolbar->buildPanels();
        for (BasicPopOutWidget* popOut :
            {popOut("scrubButton"), popOut("playbackSpeedButton"), popOut("bookmarksButton")}) {
            popOut->setParent(area);
        }
        toolbar->loadShortcuts();
        // No window manager runs under the test display to make the window active.
        QApplication::setActiveWindow(&host);
        log = std::make_unique<Testing::SignalLog>(*toolbar);
    }

    PopOutWidgetButton& button(const char* name) const
    {
        return *toolbar->findChild<PopOutWidgetButton*>(QString::fromLatin1(name));
    }
    QAbstractButton& plainButton(const char* name) const
    {
        return *toolbar->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    BasicPopOutWidget* popOut(const char* buttonName) const { return button(buttonName).getPopOutWidget(); }
    ScrubControl& scrub() const { return *qobject_cast<ScrubControl*>(popOut("scrubButton")); }
    PlaybackSpeedControl& speed() const { return *qobject_cast<PlaybackSpeedControl*>(popOut("playbackSpeedButton")); }
    BookmarkControls& bookmarks() const { return *qobject_cast<BookmarkControls*>(popOut("bookmarksButton")); }
    ScrubSlider& slider() const { return *scrub().findChild<ScrubSlider*>(QStringLiteral("scrubSlider")); }

    // Opens a pop-out through its button and waits until it has faded in.
    void open(const char* buttonName) const
    {
        button(buttonName).setChecked(true);
        EXPECT_TRUE(waitUntil([&] { return popOut(buttonName)->getState() == BasicPopOutWidget::Shown; }));
    }

    // A log of that many frames is open and playback runs; the log of requests starts afterwards.
    void openLogAndPlay(int frames, bool playing)
    {
        Q_EMIT toolbar->logEntriesCounted(frames);
        Q_EMIT toolbar->logPlayTimeReceived(frames * 100);
        if (playing) {
            plainButton("playButton").click();
        }
        log->clear();
    }

    // Presses the scrub slider's handle, drags it a little to the right and lets go.
    void dragScrubSlider() const
    {
        open("scrubButton");
        ScrubSlider& s = slider();
        const QPoint handle = sliderHandleCentre(s);
        GUI::Testing::sendPointerAt(s, QEvent::MouseButtonPress, handle);
        GUI::Testing::sendPointerAt(s, QEvent::MouseMove, handle + QPoint(30, 0));
        GUI::Testing::sendPointerAt(s, QEvent::MouseMove, handle + QPoint(60, 0));
        GUI::Testing::sendPointerAt(
            s, QEvent::MouseButtonRelease, handle + QPoint(60, 0), Qt::LeftButton, Qt::NoButton);
    }

    void press(Qt::Key key) { QTest::keyClick(&host, key); }

    // The requests in order (not the news passed in), a run of frame requests (a drag) counted as one.
    std::string requests() const
    {
        static const QStringList news = {"logEntriesCounted", "logPlayTimeReceived", "newBookmarkList", "framePlayed",
            "displaySettingsReceived", "newImageReceived"};
        QStringList names;
        for (const QString& name : log->getNames()) {
            if (!news.contains(name) && !(name == "entryRequested" && !names.isEmpty() && names.last() == name)) {
                names << name;
            }
        }
        return names.join(", ").toStdString();
    }

    QWidget host;
    QWidget* area = nullptr;
    PlaybackToolbar* toolbar = nullptr;
    std::unique_ptr<Testing::SignalLog> log;
};

// What each of the operator's actions requests, from a paused or a running playback, and whether playback runs
// afterwards. A scrub and a new bookmark pause running playback and resume it; nothing else resumes it.
TEST(PlaybackToolbarTableTest, RequestsAndPlayStateByAction)
{
    using T = ToolbarOnHost;
    const struct
    {
        const char* name;
        bool playing;
        std::function<void(T&)> act;
        QStringList requests;
        bool playingAfter;
    } cases[] = {
        {"play, then pause", false,
            [](T& t) {
                t.plainButton("playButton").click();
                t.plainButton("pauseButton").click();
            },
            {"beginPlayback", "stopPlayback"}, false},
        {"play/pause key twice", false,
            [](T& t) {
                t.press(Qt::Key_Space);
                EXPECT_TRUE(t.toolbar->isPlaying());
                t.press(Qt::Key_Space);
            },
            {"beginPlayback", "stopPlayback"}, false},
        {"scrub while playing", true, [](T& t) { t.dragScrubSlider(); },
            {"stopPlayback", "entryRequested", "beginPlayback"}, true},
        {"scrub while paused", false, [](T& t) { t.dragScrubSlider(); }, {"entryRequested"}, false},
        {"new bookmark saved while playing", true,
            [](T& t) {
                BookmarkDialogAnswer answer("here", "", true);
                t.bookmarks().findChild<QAbstractButton*>("addButton")->click();
                EXPECT_TRUE(answer.isAnswered());
            },
            {"stopPlayback", "newBookmarkRequested", "beginPlayback"}, true},
        {"new bookmark cancelled while playing", true,
            [](T& t) {
                BookmarkDialogAnswer answer("here", "", false);
                t.bookmarks().findChild<QAbstractButton*>("addButton")->click();
                EXPECT_TRUE(answer.isAnswered());
            },
            {"stopPlayback", "beginPlayback"}, true},
        {"new bookmark while paused", false,
            [](T& t) {
                BookmarkDialogAnswer answer("here", "", true);
                t.bookmarks().findChild<QAbstractButton*>("addButton")->click();
            },
            {"newBookmarkRequested"}, false},
        {"bookmark edited while playing", true,
            [](T& t) {
                Q_EMIT t.toolbar->newBookmarkList({makeBookmark(12, 2)});
                t.bookmarks().findChild<QListWidget*>()->setCurrentRow(0);
                BookmarkDialogAnswer answer("renamed", "", true);
                t.bookmarks().findChild<QAbstractButton*>("editButton")->click();
                EXPECT_TRUE(answer.isAnswered());
            },
            {"entryRequested", "updateBookmarkRequested"}, true},
        {"bookmark deleted", false,
            [](T& t) {
                Q_EMIT t.toolbar->newBookmarkList({makeBookmark(12, 2)});
                t.bookmarks().findChild<QListWidget*>()->setCurrentRow(0);
                t.bookmarks().findChild<QAbstractButton*>("deleteButton")->click();
            },
            {"entryRequested", "removeBookmarkRequested"}, false},
        {"last frame while playing", true, [](T& t) { Q_EMIT t.toolbar->framePlayed(10, 110); },
            {"stopPlayback", "entryRequested"}, false},
        {"last frame while playing with loop", true,
            [](T& t) {
                t.press(Qt::Key_R);
                Q_EMIT t.toolbar->framePlayed(10, 110);
            },
            {"setLoopPlayback"}, true},
        {"last frame while paused", false, [](T& t) { Q_EMIT t.toolbar->framePlayed(10, 110); }, {}, false},
        {"speed keys", false,
            [](T& t) {
                t.press(Qt::Key_W);
                t.press(Qt::Key_S);
            },
            {"speedRequested", "speedRequested"}, false},
        {"export while playing", true,
            [](T& t) { QMetaObject::invokeMethod(t.toolbar, "forwardExportToLog", Q_ARG(int, 2), Q_ARG(int, 5)); },
            {"stopPlayback", "exportToLog"}, false},
        {"older-format export while paused", false,
            [](T& t) {
                QMetaObject::invokeMethod(t.toolbar, "forwardExportToLegacyLog", Q_ARG(int, 2), Q_ARG(int, 5));
            },
            {"exportToLegacyLog"}, false},
        {"closed while playing", true, [](T& t) { t.toolbar->hideAll(); }, {}, false},
        {"play/pause look reset", true, [](T& t) { t.toolbar->resetPlayPauseButton(); }, {}, false},
        {"keys while hidden", false,
            [](T& t) {
                t.toolbar->hide();
                for (const Qt::Key key : {Qt::Key_Space, Qt::Key_R, Qt::Key_W, Qt::Key_S}) {
                    t.press(key);
                }
            },
            {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ToolbarOnHost fresh;
            fresh.openLogAndPlay(11, c.playing);
            c.act(fresh);
            EXPECT_EQ(fresh.requests(), c.requests.join(", ").toStdString());
            EXPECT_EQ(fresh.toolbar->isPlaying(), c.playingAfter);
            // Exactly one of play and pause is offered, and pause always looks checked.
            EXPECT_NE(fresh.plainButton("playButton").isHidden(), fresh.plainButton("pauseButton").isHidden());
            EXPECT_TRUE(fresh.plainButton("pauseButton").isChecked());
        }
        Testing::quitApplication();
    }
}

// The controller's news enter through the toolbar's own signals, also when emitted on another thread as the player's
// are, and reach the pop-outs: the frame count and play time the scrub control, the bookmarks both the scrub control
// and the panel, and each played frame the scrub control, then the panel.
TEST(PlaybackToolbarTest, NewsReachThePopOutsFromAnyThread)
{
    for (const bool fromAnotherThread : {false, true}) {
        SCOPED_TRACE(fromAnotherThread ? "from another thread" : "on the GUI thread");
        {
            ToolbarOnHost t;
            QSignalSpy passed(t.toolbar, &PlaybackToolbar::bookmarkPassed);
            const auto announce = [&t] {
                Q_EMIT t.toolbar->logEntriesCounted(101);
                Q_EMIT t.toolbar->logPlayTimeReceived(10000);
                Q_EMIT t.toolbar->newBookmarkList({makeBookmark(150, 50, "half", "way")});
                Q_EMIT t.toolbar->framePlayed(50, 150);
            };
            if (fromAnotherThread) {
                std::thread(announce).join();
                ASSERT_TRUE(waitUntil([&] { return passed.count() == 1; }));
            } else {
                announce();
            }
            EXPECT_EQ(t.slider().maximum(), 100);
            EXPECT_EQ(t.slider().value(), 50);
            EXPECT_EQ(t.scrub().findChild<QLabel*>("timeLabel")->text(), "00:00:05");
            EXPECT_EQ(t.slider().getBookmarkFrames(), std::vector<int> {50});
            EXPECT_EQ(t.bookmarks().getCurrentEntryId(), 150);
            ASSERT_EQ(passed.count(), 1);
            EXPECT_EQ(passed[0][0].value<std::string>(), "half");
            EXPECT_EQ(passed[0][1].value<std::string>(), "way");
        }
        Testing::quitApplication();
    }
}

// A closed log leaves nothing behind for the next: no bookmark of it is reported on the next log's frames, no mark
// stays on the slider, and a bookmark before the first frame goes to entry 0.
TEST(PlaybackToolbarTest, ClosingForgetsTheLogsBookmarks)
{
    ToolbarOnHost t;
    t.openLogAndPlay(11, true);
    Q_EMIT t.toolbar->newBookmarkList({makeBookmark(11, 1, "old", "")});
    Q_EMIT t.toolbar->framePlayed(3, 13);
    t.bookmarks().findChild<QListWidget*>()->setCurrentRow(0);

    t.toolbar->saveAndClose();
    EXPECT_TRUE(t.toolbar->isHidden());
    EXPECT_TRUE(t.slider().getBookmarkFrames().empty());
    EXPECT_EQ(t.slider().getSelectedBookmark(), -1);
    EXPECT_EQ(t.bookmarks().getCurrentEntryId(), 0);

    QSignalSpy passed(t.toolbar, &PlaybackToolbar::bookmarkPassed);
    t.toolbar->loadAndShow(Playback);
    Q_EMIT t.toolbar->framePlayed(1, 11);
    EXPECT_EQ(passed.count(), 0);
}

// Without a stored state every pop-out is docked and closed; a stored state comes back whole. Each opened log plays
// at the speed the control shows.
TEST(PlaybackToolbarTest, PopOutStateIsStoredAndRestoredAndTheSpeedSentOnLoading)
{
    ToolbarOnHost t;
    QSignalSpy speeds(t.toolbar, &PlaybackToolbar::speedRequested);
    t.toolbar->loadAndShow(Playback);
    for (const char* name : {"scrubButton", "playbackSpeedButton", "bookmarksButton"}) {
        EXPECT_TRUE(t.popOut(name)->isDocked()) << name;
        EXPECT_FALSE(t.button(name).isChecked()) << name;
    }
    ASSERT_EQ(speeds.count(), 1);
    EXPECT_EQ(speeds[0][0].toFloat(), 1.0F);

    t.open("scrubButton");
    t.popOut("scrubButton")->undock();
    t.popOut("scrubButton")->move(120, 80);
    t.open("bookmarksButton");
    t.speed().stepUpSpeed();
    t.speed().stepUpSpeed();
    t.toolbar->saveAndClose();
    EXPECT_TRUE(waitUntil([&] { return t.popOut("scrubButton")->isHidden(); }));
    EXPECT_EQ(Testing::readSetting("PlaybackToolbar/scrubControlDocked").toBool(), false);

    speeds.clear();
    t.toolbar->loadAndShow(Playback);
    ASSERT_TRUE(waitUntil([&] { return t.popOut("scrubButton")->getState() == BasicPopOutWidget::Shown; }));
    EXPECT_FALSE(t.popOut("scrubButton")->isDocked());
    EXPECT_EQ(t.popOut("scrubButton")->pos(), QPoint(120, 80));
    EXPECT_TRUE(t.button("scrubButton").isChecked());
    EXPECT_TRUE(t.popOut("playbackSpeedButton")->isDocked());
    EXPECT_FALSE(t.button("playbackSpeedButton").isChecked());
    EXPECT_TRUE(t.popOut("bookmarksButton")->isDocked());
    EXPECT_TRUE(t.button("bookmarksButton").isChecked());
    ASSERT_EQ(speeds.count(), 1);
    EXPECT_EQ(speeds[0][0].toFloat(), 4.0F);
}

// The pop-outs live on the fan display, which Qt may destroy before the toolbar: each goes exactly once, whichever
// goes first.
TEST(PlaybackToolbarTest, PopOutsAreDestroyedOnceWhicheverParentGoesFirst)
{
    for (const bool areaFirst : {true, false}) {
        SCOPED_TRACE(areaFirst ? "fan display first" : "toolbar first");
        {
            ToolbarOnHost t;
            QSignalSpy scrubGone(&t.scrub(), &QObject::destroyed);
            QSignalSpy panelGone(&t.bookmarks(), &QObject::destroyed);
            if (areaFirst) {
                delete t.area;
                EXPECT_EQ(scrubGone.count(), 1);
                // The buttons no longer reach the pop-outs that went.
                t.button("scrubButton").setChecked(true);
                t.toolbar->saveAndClose();
                delete t.toolbar;
            } else {
                delete t.toolbar;
                EXPECT_EQ(scrubGone.count(), 1);
                EXPECT_TRUE(t.area->children().isEmpty());
            }
            EXPECT_EQ(scrubGone.count(), 1);
            EXPECT_EQ(panelGone.count(), 1);
        }
        Testing::quitApplication();
    }
}

} // namespace
