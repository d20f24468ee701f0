#include "app/Toolbars/Playback/BookmarkListItem.h"

#include "logging/LogFilePlayer_p.h"

#include <QString>

namespace CorvaneNerith::TalvexLumora {

BookmarkListItem::BookmarkListItem(const Logging::Playback::PlayerBookmark& bookmark)
    : QListWidgetItem(QString::fromStdString(bookmark.title), nullptr, QListWidgetItem::UserType)
{
    setData(CommentsRole, QString::fromStdString(bookmark.comment));
    setData(EntryIdRole, bookmark.entryId);
    setData(FrameRole, bookmark.frameIndex);
}

bool BookmarkListItem::operator<(const QListWidgetItem& other) const
{
    return data(EntryIdRole).toInt() < other.data(EntryIdRole).toInt();
}

} // namespace CorvaneNerith::TalvexLumora
