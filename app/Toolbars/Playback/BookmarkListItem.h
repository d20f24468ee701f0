#pragma once

#include <QListWidgetItem>

namespace CorvaneNerith::Logging::Playback {
struct PlayerBookmark;
}

namespace CorvaneNerith::TalvexLumora {

// One bookmark of the open log file in the bookmark panel: its title as the item's text, with its comments, entry id
// and frame number in the item's data. Items sort by entry id, which is also the order of their frames.
class BookmarkListItem : public QListWidgetItem
{
public:
    // The item's data beside the title (Qt::DisplayRole).
    static constexpr int CommentsRole = Qt::UserRole;
    static constexpr int EntryIdRole = Qt::UserRole + 1;
    static constexpr int FrameRole = Qt::UserRole + 2;

    BookmarkListItem() = default;
    explicit BookmarkListItem(const Logging::Playback::PlayerBookmark& bookmark);

    bool operator<(const QListWidgetItem& other) const override;
};

} // namespace CorvaneNerith::TalvexLumora
