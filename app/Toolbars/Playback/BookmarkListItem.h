#pragma once

#include <QListWidgetItem>
#include <QString>
#include <cstdint>

namespace CorvaneNerith::Logging::Playback {
struct PlayerBookmark;
}

namespace CorvaneNerith::TalvexLumora {

// One bookmark of the open log file in the bookmark panel: its title as the item's text, with its comments, entry id
// and frame number in the item's data. Items sort by entry id, which is also the order of their frames.
//
// The item answers its four roles from the bookmark it was made for, without copying its texts: a log may hold a
// million bookmarks, and the list is built again after every change. That bookmark must outlive the item (the
// bookmark panel keeps the bookmarks of every row it lists).
class BookmarkListItem : public QListWidgetItem
{
public:
    // The item's data beside the title (Qt::DisplayRole).
    static constexpr int CommentsRole = Qt::UserRole;
    static constexpr int EntryIdRole = Qt::UserRole + 1;
    static constexpr int FrameRole = Qt::UserRole + 2;

    explicit BookmarkListItem(const Logging::Playback::PlayerBookmark& bookmark);

    QVariant data(int role) const override;
    bool operator<(const QListWidgetItem& other) const override;

    std::int32_t getEntryId() const { return entryId; }

private:
    const Logging::Playback::PlayerBookmark& bookmark;
    std::int32_t entryId;
};

} // namespace CorvaneNerith::TalvexLumora
