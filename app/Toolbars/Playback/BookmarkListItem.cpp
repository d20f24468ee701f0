/*
 * Answers the title, comment, id and frame roles straight from the referenced bookmark, leaves
 * other roles to the base item, and orders rows by the id copied at construction.
 */
#include "app/Toolbars/Playback/BookmarkListItem.h"

#include "logging/LogFilePlayer_p.h"

namespace CorvaneNerith::TalvexLumora {

BookmarkListItem::BookmarkListItem(const Logging::Playback::PlayerBookmark& bookmark)
    : QListWidgetItem(nullptr, QListWidgetItem::UserType)
    , bookmark(bookmark)
    , entryId(bookmark.entryId)
{
}

QVariant BookmarkListItem::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(bookmark.title);
    case CommentsRole:
        return QString::fromStdString(bookmark.comment);
    case EntryIdRole:
        return entryId;
    case FrameRole:
        return bookmark.frameIndex;
    default:
        return QListWidgetItem::data(role);
    }
}

bool BookmarkListItem::operator<(const QListWidgetItem& other) const
{
    if (other.type() == QListWidgetItem::UserType) {
        // The UserType tag set by the constructor is what permits this cast, so another item class
        // in the same list needs a different tag.
        return entryId < static_cast<const BookmarkListItem&>(other).entryId;
    }
    return entryId < other.data(EntryIdRole).toInt();
}

} // namespace CorvaneNerith::TalvexLumora
