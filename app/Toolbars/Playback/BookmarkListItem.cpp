#include "app/Toolbars/Playback/BookmarkListItem.h"

#include "logging/LogFilePlayer_p.h"

namespace CorvaneNerith::TalvexLumora {

BookmarkListItem::BookmarkListItem(const Logging::Playback::PlayerBookmark& bookmark)
    : QListWidgetItem(nullptr, QListWidgetItem::UserType)
    , title(QString::fromStdString(bookmark.title))
    , comments(QString::fromStdString(bookmark.comment))
    , entryId(bookmark.entryId)
    , frame(bookmark.frameIndex)
{
}

QVariant BookmarkListItem::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return title;
    case CommentsRole:
        return comments;
    case EntryIdRole:
        return entryId;
    case FrameRole:
        return frame;
    default:
        return QListWidgetItem::data(role);
    }
}

bool BookmarkListItem::operator<(const QListWidgetItem& other) const
{
    if (other.type() == QListWidgetItem::UserType) {
        return entryId < static_cast<const BookmarkListItem&>(other).entryId;
    }
    return entryId < other.data(EntryIdRole).toInt();
}

} // namespace CorvaneNerith::TalvexLumora
