#pragma once

#include "app/SonarLog/ControllerTypes.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QListWidgetItem;
class QTimer;
class Ui_BookmarkControls;

namespace CorvaneNerith::GUI::Widgets::Buttons {
class PopOutWidgetButton;
}

namespace CorvaneNerith::TalvexLumora {

// The bookmark panel of the playback toolbar: the open log file's bookmarks by title in the order of their frames.
// The operator adds a bookmark at the frame played last, edits or deletes the selected one, and jumps to a bookmark
// by selecting it. The bookmarks live in the file: the panel only sends requests and shows the list the controller
// sends back after every change. During playback it reports every played frame that carries a bookmark.
//
// A log may hold a million bookmarks: the list is filled (and the list before emptied) a batch of rows at a time on
// the event loop, so that the window goes on answering. The bookmarks to report and their frames are known at once.
//
// Titles and comments come from files and are shown as plain text. GUI thread only.
class BookmarkControls : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Opens to the right of its button; the playback toolbar moves it onto the main area once the interface is built.
    explicit BookmarkControls(GUI::Widgets::Buttons::PopOutWidgetButton* control, QWidget* parent = nullptr);
    ~BookmarkControls() override;

    // Most rows one step of the filling makes or drops; a step also ends once it has taken stepBudgetMs.
    static constexpr int maximumRowsPerStep = 20000;
    static constexpr int stepBudgetMs = 40;

    // Rebuilds the list from the file's bookmarks, in any order; an empty list shows a line saying so. The selection
    // is gone afterwards. When the rows to drop and to make fit in one step, the list is complete when this returns;
    // otherwise the steps run on the event loop (the frames to report are known at once). A new list replaces one
    // still being filled.
    void newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks);
    // Whether rows of the last list are still to be made (or rows of the list before it to be dropped).
    bool isFilling() const;
    // A frame was played (or shown by a seek): a bookmark on it is reported unless the operator is scrubbing, and a
    // new bookmark goes to its entry from now on.
    void handleFramePlayed(int entryId, int frame, bool scrubbing);
    // Back to the state of a panel that has seen no log file: no bookmarks, new bookmarks at entry 0. For a closed
    // log file, so that the next one starts without the last one's bookmarks.
    void reset();

    // The entry id that a new bookmark would take.
    std::int32_t getCurrentEntryId() const { return currentEntryId; }

signals:
    // The new-bookmark dialog is about to open, has closed (accepted or not).
    void addingBookmark();
    void finishedAddingBookmark();
    void newBookmarkRequested(int32_t entryId, std::string title, std::string comments);
    void updateBookmarkRequested(int32_t entryId, std::string title, std::string comments);
    void removeBookmarkRequested(int32_t entryId);
    void bookmarkPassed(std::string title, std::string comments);
    // The selected bookmark's frame, to be shown.
    void jumpToBookmarkRequested(int32_t frame);
    // Frame of the bookmark under the mouse, selected; -1 for none.
    void bookmarkHovered(int32_t frame);
    void bookmarkSelected(int32_t frame);

private:
    // Runs the new-bookmark dialog for the entry played last.
    void newBookmark();
    // Runs the edit dialog for the item; nothing for no item or the no-bookmarks line.
    void editBookmark(QListWidgetItem* item);
    void deleteCurrentBookmark();
    void emitPassedBookmark(int entryId);
    void handleSelectionChanged();
    void connectSignalsFromGui();
    // One step of the filling; schedules the next while rows are left.
    void fillStep();
    // The bookmark reported for a played entry: the last one on that entry in list order.
    const Logging::Playback::PlayerBookmark* findPassedBookmark(int entryId) const;

    std::unique_ptr<Ui_BookmarkControls> ui;
    std::int32_t currentEntryId = 0;
    // Frame numbers of the listed bookmarks, ascending.
    std::vector<int> bookmarkFrames;
    // The bookmarks of the last list as received, and their places in the order their rows are made: by entry id,
    // those of one entry last-received first. The rows show them without copies, so lists whose rows are still to be
    // dropped are kept in `retired`.
    std::vector<Logging::Playback::PlayerBookmark> received;
    std::vector<std::size_t> order;
    std::vector<std::vector<Logging::Playback::PlayerBookmark>> retired;
    // How many of them have their row; rows at the top left from the list before, still to be dropped.
    std::size_t listedCount = 0;
    int staleRows = 0;
    QTimer* fillTimer = nullptr;
};

} // namespace CorvaneNerith::TalvexLumora
