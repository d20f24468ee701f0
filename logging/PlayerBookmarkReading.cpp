#include "logging/PlayerBookmarkReading.h"

#include "logging/SqliteLogFile.h"
#include "logging/SqliteLogFileAccess.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

namespace CorvaneNerith::Logging::Playback::BookmarkReading {

namespace {

// The file's bookmarks (those of entryId only, when given) with their frames, appended to read in the file's order.
// A file of this library is read without payloads and without a list of its own; another through its interface.
bool readInto(const LogFileInterface& file, const std::vector<std::int32_t>& frames,
    std::optional<std::int32_t> entryId, std::vector<PlayerBookmark>& read)
{
    const auto take = [&](Bookmark&& bookmark) {
        const std::int32_t id = bookmark.entryId;
        read.emplace_back(id, std::move(bookmark.title), std::move(bookmark.comment)).frameIndex = frameOf(frames, id);
    };
    if (const auto* sqliteFile = dynamic_cast<const SqliteLogFile*>(&file)) {
        return SqliteLogFileAccess::readBookmarkTexts(*sqliteFile, entryId, take);
    }
    std::vector<Bookmark> stored;
    if (!file.tryGetBookmarks(stored)) {
        return false;
    }
    for (Bookmark& bookmark : stored) {
        if (!entryId || bookmark.entryId == *entryId) {
            take(std::move(bookmark));
        }
    }
    return true;
}

} // namespace

std::int32_t frameOf(const std::vector<std::int32_t>& frames, std::int32_t entryId)
{
    if (frames.empty()) {
        return -1;
    }
    const auto frame = std::lower_bound(frames.begin(), frames.end(), entryId);
    return frame == frames.end() ? static_cast<std::int32_t>(frames.size()) - 1
                                 : static_cast<std::int32_t>(frame - frames.begin());
}

bool readAll(
    const LogFileInterface& file, const std::vector<std::int32_t>& frames, std::vector<PlayerBookmark>& bookmarks)
{
    std::vector<PlayerBookmark> read;
    // Read again, the list is about as long as before: grown from nothing, a million bookmarks would move some twenty
    // times.
    read.reserve(bookmarks.size());
    if (!readInto(file, frames, std::nullopt, read)) {
        return false;
    }
    bookmarks = std::move(read);
    return true;
}

bool refreshEntry(const LogFileInterface& file, const std::vector<std::int32_t>& frames, std::int32_t entryId,
    std::vector<PlayerBookmark>& bookmarks)
{
    std::vector<PlayerBookmark> stored;
    if (!readInto(file, frames, entryId, stored)) {
        return readAll(file, frames, bookmarks);
    }
    auto next = stored.begin();
    auto kept = bookmarks.begin();
    for (auto listed = bookmarks.begin(); listed != bookmarks.end(); ++listed) {
        if (listed->entryId == entryId) {
            if (next == stored.end()) {
                continue;
            }
            *listed = std::move(*next++);
        }
        if (kept != listed) {
            *kept = std::move(*listed);
        }
        ++kept;
    }
    bookmarks.erase(kept, bookmarks.end());
    bookmarks.insert(bookmarks.end(), std::make_move_iterator(next), std::make_move_iterator(stored.end()));
    return true;
}

} // namespace CorvaneNerith::Logging::Playback::BookmarkReading
