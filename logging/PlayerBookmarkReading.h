#pragma once

#include "logging/LogFileInterface.h"
#include "logging/LogFilePlayer_p.h"

#include <cstdint>
#include <vector>

// How the player keeps its list of the file's bookmarks. A log may hold a million of them: the list is read with one
// query and without payloads, and a change to the bookmarks of one entry reads back only that entry's, so that a new
// bookmark does not mean reading the million again. Inside the library only; the caller guards the list.
namespace CorvaneNerith::Logging::Playback::BookmarkReading {

// The frame a bookmark on entryId falls on: the first of the ascending frame entry ids not below it, the last frame
// when every one is below it, -1 without frames.
std::int32_t frameOf(const std::vector<std::int32_t>& frames, std::int32_t entryId);

// The file's bookmarks with their frames, in the file's order, into bookmarks. False, with bookmarks as they were,
// when they cannot be read whole.
bool readAll(
    const LogFileInterface& file, const std::vector<std::int32_t>& frames, std::vector<PlayerBookmark>& bookmarks);

// After the file's bookmarks of entryId were changed (or a change was refused): makes bookmarks, which held the
// file's list before, hold it again. The file's bookmarks of that entry take the places of the listed ones in their
// order; those left over were added and go to the end, where the file lists what it stored last; listed ones without
// a counterpart were removed. Reads the whole list again when the entry's cannot be read; false, with bookmarks as
// they were, when that fails too.
bool refreshEntry(const LogFileInterface& file, const std::vector<std::int32_t>& frames, std::int32_t entryId,
    std::vector<PlayerBookmark>& bookmarks);

} // namespace CorvaneNerith::Logging::Playback::BookmarkReading
