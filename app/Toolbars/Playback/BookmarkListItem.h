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
// The item answers its four roles from its own fields: a log may hold thousands of bookmarks, and the list is built
// again after every change, so items are made without the generic role storage.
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
    QString title;
    QString comments;
    std::int32_t entryId;
    std::int32_t frame;
};

} // namespace CorvaneNerith::TalvexLumora
