#pragma once

#include "app/Controller/ControllerTypes.h"
#include "gui/Widgets/Containers/BasicPopOutWidget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QListWidgetItem;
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
// Titles and comments come from files and are shown as plain text. GUI thread only.
class BookmarkControls : public GUI::Widgets::Containers::BasicPopOutWidget
{
    Q_OBJECT

public:
    // Opens to the right of its button; the playback toolbar moves it onto the main area once the interface is built.
    explicit BookmarkControls(GUI::Widgets::Buttons::PopOutWidgetButton* control);
    ~BookmarkControls() override;

    // Rebuilds the list from the file's bookmarks, in any order; an empty list shows a line saying so. The selection
    // is gone afterwards.
    void newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks);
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

    std::unique_ptr<Ui_BookmarkControls> ui;
    std::int32_t currentEntryId = 0;
    // Frame numbers of the listed bookmarks, ascending.
    std::vector<int> bookmarkFrames;
};

} // namespace CorvaneNerith::TalvexLumora
