// The bookmark panel with its list and dialog: what it lists and in which order, what the operator's adds, edits,
// deletes, selections and hovers ask for, and which played frames report a bookmark.
#include "app/Toolbars/Playback/BookmarkControls.h"

#include "app/Toolbars/Playback/BookmarkListItem.h"
#include "app/Toolbars/Playback/BookmarkListWidget.h"
#include "app/Toolbars/ToolbarBase/BookmarkDialog.h"
#include "app/tests/PlaybackTestSupport.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "gui/testing/EventLoopWait.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::PlaybackTesting;
using GUI::Testing::waitUntil;
using Logging::Playback::PlayerBookmark;

namespace {

// The panel on a host widget, as it lives on the fan display, shown and open.
class BookmarkControlsTest : public ::testing::Test
{
protected:
    BookmarkControlsTest()
    {
        host.resize(600, 600);
        button = new GUI::Widgets::Buttons::PopOutWidgetButton(&host);
        panel = std::make_unique<BookmarkControls>(button);
        panel->setParent(&host);
        panel->move(100, 50);
        host.show();
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&host));
        list = panel->findChild<BookmarkListWidget*>(QStringLiteral("bookmarks"));
    }

    QStringList titles() const
    {
        QStringList shown;
        for (int row = 0; row < list->count(); ++row) {
            shown << list->item(row)->text();
        }
        return shown;
    }
    QWidget& editDelete() const { return *panel->findChild<QWidget*>(QStringLiteral("editDelete")); }
    QAbstractButton& button_(const char* name) const
    {
        return *panel->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // As the mouse delivers a double click: the press and release of the first click come before it.
    void doubleClick(const QPoint& at) const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    QPoint centreOf(int row) const { return list->visualItemRect(list->item(row)).center(); }

    QWidget host;
    GUI::Widgets::Buttons::PopOutWidgetButton* button = nullptr;
    std::unique_ptr<BookmarkControls> panel;
    BookmarkListWidget* list = nullptr;
};

TEST_F(BookmarkControlsTest, AnEmptyListShowsOneLineThatCannotBePickedOrHovered)
{
    QSignalSpy hovered(panel.get(), &BookmarkControls::bookmarkHovered);
    QSignalSpy selected(panel.get(), &BookmarkControls::bookmarkSelected);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), "This log file has no bookmarks...");
        EXPECT_EQ(list->item(0)->flags(), Qt::NoItemFlags);
        QTest::mouseMove(list->viewport(), centreOf(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(0));
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_TRUE(std::none_of(hovered.begin(), hovered.end(), [](const QList<QVariant>& a) { return a[0] != -1; }));
        EXPECT_TRUE(selected.isEmpty());
        panel->newBookmarkList({makeBookmark(4, 1)});
        panel->newBookmarkList({});
    }
}

// Bookmarks arrive in the file's order; the panel lists them by entry id, which is the order of their frames, with
// their texts as they are.
TEST_F(BookmarkControlsTest, BookmarksAreListedByEntryIdWithTheirData)
{
    panel->newBookmarkList({makeBookmark(30, 3, "third", "c3"), makeBookmark(10, 1, "<b>first</b>", "c1"),
        makeBookmark(20, 2, "second", "")});
    EXPECT_EQ(titles(), (QStringList {"<b>first</b>", "second", "third"}));
    const QListWidgetItem* first = list->item(0);
    EXPECT_EQ(first->data(BookmarkListItem::CommentsRole).toString(), "c1");
    EXPECT_EQ(first->data(BookmarkListItem::EntryIdRole).toInt(), 10);
    EXPECT_EQ(first->data(BookmarkListItem::FrameRole).toInt(), 1);
    EXPECT_TRUE(first->flags().testFlag(Qt::ItemIsSelectable));
}

// Bookmarks that share an entry are listed in the order received; a frame on that entry reports the last one. Entry
// ids close together and far apart are put in order in different ways.
TEST_F(BookmarkControlsTest, BookmarksOfOneEntryKeepTheirOrder)
{
    for (const std::int32_t later : {20, 2000000000}) {
        SCOPED_TRACE(later);
        panel->newBookmarkList(
            {makeBookmark(later, 2, "b", ""), makeBookmark(10, 1, "x", ""), makeBookmark(later, 2, "c", ""),
                makeBookmark(10, 1, "y", ""), makeBookmark(later, 2, "d", ""), makeBookmark(-5, 0, "first", "")});
        EXPECT_EQ(titles(), (QStringList {"first", "x", "y", "b", "c", "d"}));
        QSignalSpy passed(panel.get(), &BookmarkControls::bookmarkPassed);
        panel->handleFramePlayed(later, 2, false);
        ASSERT_EQ(passed.count(), 1);
        EXPECT_EQ(passed[0][0].value<std::string>(), "d");
    }
}

// Ten thousand bookmarks in reverse order are sorted once; every one of them is still found when its frame plays.
TEST_F(BookmarkControlsTest, TenThousandBookmarksAreListedInOrderAndFound)
{
    std::vector<PlayerBookmark> bookmarks;
    for (int i = 9999; i >= 0; --i) {
        bookmarks.push_back(makeBookmark(100 + i, i, "title " + std::to_string(i), "note " + std::to_string(i)));
    }
    panel->newBookmarkList(bookmarks);
    // A busy machine may need more than one step of the filling even for a list that fits in one.
    ASSERT_TRUE(waitUntil([&] { return !panel->isFilling(); }, 20000));
    ASSERT_EQ(list->count(), 10000);
    for (int row = 0; row < list->count(); ++row) {
        ASSERT_EQ(list->item(row)->data(BookmarkListItem::EntryIdRole).toInt(), 100 + row);
    }
    QSignalSpy passed(panel.get(), &BookmarkControls::bookmarkPassed);
    panel->handleFramePlayed(100 + 4321, 4321, false);
    ASSERT_EQ(passed.count(), 1);
    EXPECT_EQ(passed[0][0].value<std::string>(), "title 4321");
    EXPECT_EQ(passed[0][1].value<std::string>(), "note 4321");
}

// Counts the rows the list makes and drops in each step of its filling (a step is one timeout of the panel's timer),
// the call that starts the filling being a step of its own.
class FillSteps : public QObject
{
public:
    FillSteps(BookmarkControls& panel, QListWidget& list)
        : panel(panel)
    {
        connect(list.model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { counts.back() += last - first + 1; });
        connect(list.model(), &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { counts.back() += last - first + 1; });
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && watched->parent() == &panel) {
            counts.push_back(0);
        }
        return false;
    }

    std::vector<int> counts {0};

private:
    BookmarkControls& panel;
};

// Bookmarks in reverse order, two a log entry, titled by their place in the file.
std::vector<PlayerBookmark> reversedPairs(int count, const std::string& prefix)
{
    std::vector<PlayerBookmark> bookmarks;
    for (int i = count - 1; i >= 0; --i) {
        bookmarks.push_back(makeBookmark(100 + i / 2, i / 2, prefix + std::to_string(i), ""));
    }
    return bookmarks;
}

// The titles as the panel must list them: by entry id, those of one entry in the order received.
QStringList listedTitles(std::vector<PlayerBookmark> bookmarks)
{
    std::stable_sort(bookmarks.begin(), bookmarks.end(),
        [](const PlayerBookmark& a, const PlayerBookmark& b) { return a.entryId < b.entryId; });
    QStringList titles;
    for (const PlayerBookmark& bookmark : bookmarks) {
        titles << QString::fromStdString(bookmark.title);
    }
    return titles;
}

// A list too long for one step (a log may hold a million bookmarks) is made on the event loop, at most
// maximumRowsPerStep rows a step, the rows of the list before dropped first; the call itself makes none, yet the
// bookmarks are reported from the start. A list that comes while one is being filled replaces it.
TEST_F(BookmarkControlsTest, ALongListIsFilledOnTheEventLoopABoundedBatchAtATime)
{
    const int count = 2 * BookmarkControls::maximumRowsPerStep + 5;
    const auto first = reversedPairs(count, "first ");
    const auto second = reversedPairs(count, "second ");
    FillSteps steps(*panel, *list);

    panel->newBookmarkList(first);
    EXPECT_EQ(steps.counts, std::vector<int> {0});
    EXPECT_EQ(list->count(), 1);
    ASSERT_TRUE(panel->isFilling());
    QSignalSpy passed(panel.get(), &BookmarkControls::bookmarkPassed);
    panel->handleFramePlayed(100 + count / 2, count / 2, false);
    ASSERT_EQ(passed.count(), 1);
    EXPECT_EQ(passed[0][0].value<std::string>(), "first " + std::to_string(count - 1));

    ASSERT_TRUE(waitUntil([&] { return list->count() > BookmarkControls::maximumRowsPerStep; }));
    panel->newBookmarkList(second);
    ASSERT_TRUE(waitUntil([&] { return !panel->isFilling(); }, 20000));

    EXPECT_EQ(titles(), listedTitles(second));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_GT(steps.counts.size(), 4U);
    EXPECT_LE(*std::max_element(steps.counts.begin(), steps.counts.end()), BookmarkControls::maximumRowsPerStep);
}

TEST(BookmarkDialogTest, SaveOnlyForATitleThatIsNotBlankAndTheTitleComesBackAsTyped)
{
    const struct
    {
        const char* title;
        bool saveEnabled;
    } cases[] = {{"", false}, {"   ", false}, {"\t\n", false}, {"A", true}, {"  A  ", true}, {"<b>x</b>", true}};
    for (const auto& c : cases) {
        BookmarkDialog dialog("Edit Bookmark", QString::fromUtf8(c.title), "<i>note</i>\nline 2");
        auto* save = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
        EXPECT_EQ(save->isEnabled(), c.saveEnabled) << '"' << c.title << '"';
        EXPECT_EQ(dialog.getTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.getComments(), "<i>note</i>\nline 2") << "comments are plain text";
        EXPECT_EQ(dialog.findChild<QLabel*>("dialogTitle")->text(), "Edit Bookmark");
    }
    // Typing changes it too.
    BookmarkDialog dialog("New Bookmark");
    auto* save = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save);
    EXPECT_FALSE(save->isEnabled());
    QTest::keyClicks(dialog.findChild<QLineEdit*>("title"), " x");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// The add button asks for the texts of a bookmark at the entry played last (0 before any), announcing the dialog
// before it opens and after it closes whichever way it closes.
TEST_F(BookmarkControlsTest, AddingAsksForABookmarkAtTheEntryPlayedLast)
{
    const struct
    {
        const char* name;
        int playedEntry; // -1: no frame played yet
        const char* title;
        const char* comments;
        bool save;
        bool requested;
    } cases[] = {
        {"accepted before any frame", -1, "A", "", true, true},
        {"accepted after a frame", 77, "  spaced  ", "two\nlines", true, true},
        {"cancelled", 77, "A", "x", false, false},
        {"blank title cannot be saved", 77, "   ", "x", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BookmarkControlsTest::panel = std::make_unique<BookmarkControls>(button);
        if (c.playedEntry >= 0) {
            panel->handleFramePlayed(c.playedEntry, 3, false);
        }
        std::vector<std::string> order;
        QObject::connect(panel.get(), &BookmarkControls::addingBookmark, [&] { order.push_back("adding"); });
        QObject::connect(panel.get(), &BookmarkControls::finishedAddingBookmark, [&] { order.push_back("finished"); });
        QSignalSpy requested(panel.get(), &BookmarkControls::newBookmarkRequested);
        QObject::connect(panel.get(), &BookmarkControls::newBookmarkRequested, [&] { order.push_back("request"); });

        BookmarkDialogAnswer answer(c.title, c.comments, c.save);
        panel->findChild<QAbstractButton*>("addButton")->click();
        ASSERT_TRUE(answer.isAnswered());
        EXPECT_EQ(answer.shownHeading, "New Bookmark");
        EXPECT_TRUE(answer.shownTitle.isEmpty());
        EXPECT_TRUE(answer.shownComments.isEmpty());

        if (c.requested) {
            EXPECT_EQ(order, (std::vector<std::string> {"adding", "request", "finished"}));
            ASSERT_EQ(requested.count(), 1);
            EXPECT_EQ(requested[0][0].value<int32_t>(), std::max(c.playedEntry, 0));
            EXPECT_EQ(requested[0][1].value<std::string>(), c.title);
            EXPECT_EQ(requested[0][2].value<std::string>(), c.comments);
        } else {
            EXPECT_EQ(order, (std::vector<std::string> {"adding", "finished"}));
            EXPECT_EQ(requested.count(), 0);
        }
    }
}

// Editing starts from the bookmark's texts and asks to change the bookmark of its entry; it does not announce an
// add, so playback goes on. A double click edits too.
TEST_F(BookmarkControlsTest, EditingAsksToChangeTheSelectedBookmark)
{
    panel->newBookmarkList({makeBookmark(10, 1, "one", "first"), makeBookmark(20, 2, "two", "second")});
    QSignalSpy adding(panel.get(), &BookmarkControls::addingBookmark);
    QSignalSpy updated(panel.get(), &BookmarkControls::updateBookmarkRequested);

    list->setCurrentRow(1);
    BookmarkDialogAnswer answer("deux", "zweite", true);
    button_("editButton").click();
    ASSERT_TRUE(answer.isAnswered());
    EXPECT_EQ(answer.shownHeading, "Edit Bookmark");
    EXPECT_EQ(answer.shownTitle, "two");
    EXPECT_EQ(answer.shownComments, "second");
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated[0][0].value<int32_t>(), 20);
    EXPECT_EQ(updated[0][1].value<std::string>(), "deux");
    EXPECT_EQ(updated[0][2].value<std::string>(), "zweite");

    BookmarkDialogAnswer cancelled("x", "y", false);
    doubleClick(centreOf(0));
    ASSERT_TRUE(cancelled.waitUntilAnswered());
    EXPECT_EQ(cancelled.shownTitle, "one");
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(adding.count(), 0);
}

// The controller's new list may arrive while the edit dialog is open (the list is rebuilt under it): the edit
// still names the bookmark it started from.
TEST_F(BookmarkControlsTest, AnEditOutlivesTheListBeingRebuiltUnderIt)
{
    panel->newBookmarkList({makeBookmark(10, 1, "one", "first")});
    list->setCurrentRow(0);
    QSignalSpy updated(panel.get(), &BookmarkControls::updateBookmarkRequested);
    QTimer::singleShot(0, panel.get(), [this] { panel->newBookmarkList({makeBookmark(50, 5, "other", "")}); });
    BookmarkDialogAnswer answer("renamed", "", true);
    button_("editButton").click();
    ASSERT_TRUE(answer.isAnswered());
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated[0][0].value<int32_t>(), 10);
}

TEST_F(BookmarkControlsTest, DeletingAsksToRemoveTheCurrentBookmark)
{
    panel->newBookmarkList({makeBookmark(10, 1), makeBookmark(20, 2)});
    QSignalSpy removed(panel.get(), &BookmarkControls::removeBookmarkRequested);
    list->setCurrentRow(0);
    button_("deleteButton").click();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].value<int32_t>(), 10);
}

// With no current item, or with the no-bookmarks line as the current one, edit and delete do nothing.
TEST_F(BookmarkControlsTest, EditAndDeleteWithoutABookmarkDoNothing)
{
    QSignalSpy removed(panel.get(), &BookmarkControls::removeBookmarkRequested);
    QSignalSpy updated(panel.get(), &BookmarkControls::updateBookmarkRequested);
    for (const bool placeholderCurrent : {false, true}) {
        panel->newBookmarkList({});
        if (placeholderCurrent) {
            list->setCurrentItem(list->item(0), QItemSelectionModel::NoUpdate);
            ASSERT_EQ(list->currentItem(), list->item(0));
        }
        BookmarkDialogAnswer answer("x", "y", true);
        button_("editButton").click();
        button_("deleteButton").click();
        doubleClick(centreOf(0));
        EXPECT_FALSE(answer.waitUntilAnswered(100)) << "a dialog opened";
    }
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(updated.count(), 0);
}

// Selecting a bookmark marks it and jumps to its frame; edit and delete are offered only while one is selected.
// Releasing the mouse over the list's empty space, or a new list, clears the selection.
TEST_F(BookmarkControlsTest, SelectionMarksAndJumpsAndIsClearedByEmptySpaceOrANewList)
{
    panel->newBookmarkList({makeBookmark(10, 4), makeBookmark(20, 9), makeBookmark(5, -1, "no frames")});
    QStringList events;
    QObject::connect(panel.get(), &BookmarkControls::bookmarkSelected,
        [&](int32_t frame) { events << "selected " + QString::number(frame); });
    QObject::connect(panel.get(), &BookmarkControls::jumpToBookmarkRequested,
        [&](int32_t frame) { events << "jump " + QString::number(frame); });
    const QPoint emptySpace(5, list->viewport()->height() - 5);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, emptySpace);
    EXPECT_TRUE(events.isEmpty()) << "nothing selected: nothing to clear";

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(2));
    EXPECT_EQ(events, (QStringList {"selected 9", "jump 9"}));
    EXPECT_FALSE(editDelete().isHidden());

    events.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, emptySpace);
    EXPECT_EQ(events, QStringList {"selected -1"});
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_TRUE(editDelete().isHidden());

    // A bookmark of a log without frames has no frame to jump to.
    events.clear();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(0));
    EXPECT_EQ(events, QStringList {"selected -1"});

    events.clear();
    list->setCurrentRow(1);
    panel->newBookmarkList({makeBookmark(10, 4)});
    EXPECT_EQ(events, (QStringList {"selected 4", "jump 4", "selected -1"}));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_TRUE(editDelete().isHidden());
}

TEST_F(BookmarkControlsTest, HoveringReportsTheBookmarkUnderTheMouseAndNoneOnceItLeaves)
{
    panel->newBookmarkList({makeBookmark(10, 4), makeBookmark(20, 9)});
    QSignalSpy hovered(panel.get(), &BookmarkControls::bookmarkHovered);
    QTest::mouseMove(list->viewport(), centreOf(1));
    ASSERT_TRUE(waitUntil([&] { return !hovered.isEmpty(); }));
    EXPECT_EQ(hovered.last()[0].toInt(), 9);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list, &leave);
    EXPECT_EQ(hovered.last()[0].toInt(), -1);
}

// A bookmark is reported when its frame is played, once per playing of that frame, and never while the operator
// scrubs; a new bookmark follows the played entries in every case. A bookmark whose entry is not a frame's (it lies
// between two) is listed but never reported.
TEST_F(BookmarkControlsTest, PlayedFramesReportTheirBookmarksExceptWhileScrubbing)
{
    // Frames 0..6 carry the entries 10, 12, ..., 22.
    panel->newBookmarkList({makeBookmark(16, 3, "at three", "c"), makeBookmark(12, 1, "at one", ""),
        makeBookmark(19, 5, "between", "never")});
    QSignalSpy passed(panel.get(), &BookmarkControls::bookmarkPassed);
    for (const bool scrubbing : {false, true}) {
        passed.clear();
        for (int frame = 0; frame <= 6; ++frame) {
            panel->handleFramePlayed(10 + 2 * frame, frame, scrubbing);
            EXPECT_EQ(panel->getCurrentEntryId(), 10 + 2 * frame);
        }
        if (scrubbing) {
            EXPECT_EQ(passed.count(), 0);
            continue;
        }
        ASSERT_EQ(passed.count(), 2);
        EXPECT_EQ(passed[0][0].value<std::string>(), "at one");
        EXPECT_EQ(passed[0][1].value<std::string>(), "");
        EXPECT_EQ(passed[1][0].value<std::string>(), "at three");
        EXPECT_EQ(passed[1][1].value<std::string>(), "c");
    }
}

// A closed log leaves nothing behind: the next log's first frames report no bookmark of the last one, and a new
// bookmark before any frame goes to entry 0.
TEST_F(BookmarkControlsTest, ResetForgetsTheLastLog)
{
    panel->newBookmarkList({makeBookmark(12, 1, "old", "")});
    panel->handleFramePlayed(40, 7, false);
    panel->reset();
    EXPECT_EQ(titles(), QStringList {"This log file has no bookmarks..."});
    EXPECT_EQ(panel->getCurrentEntryId(), 0);
    QSignalSpy passed(panel.get(), &BookmarkControls::bookmarkPassed);
    panel->handleFramePlayed(12, 1, false);
    EXPECT_EQ(passed.count(), 0);
}

} // namespace
