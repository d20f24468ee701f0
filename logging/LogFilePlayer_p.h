#pragma once

#include "logging/LogDataSourceType.h"
#include "logging/LogFileInterface.h"
#include "logging/LogRecords.h"
#include "logging/LoggingExport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace CorvaneNerith::Logging::Playback {

// A bookmark of the played file and the frame it falls on.
struct PlayerBookmark
{
    PlayerBookmark() = default;
    PlayerBookmark(std::int32_t entryId, std::string title, std::string comment)
        : entryId(entryId)
        , title(std::move(title))
        , comment(std::move(comment))
    {
    }

    // The log entry the bookmark is attached to.
    std::int32_t entryId = 0;
    std::string title;
    std::string comment;
    // Always empty in the player's list.
    std::vector<std::byte> payload;
    // The first frame whose entry id is not below entryId; the last frame when every frame's id is below it; -1 when
    // there are no frames.
    std::int32_t frameIndex = -1;
};

// Replays the entries of one log file in real time, as numbered frames, on a playback thread of its own.
//
// The frames are the entries of the file's data sources whose type is wanted, in entry id order; with no source of a
// wanted type, every entry of the file is a frame. Between two frames the player waits as long as their time stamps
// are apart, divided by the speed multiplier, and shortened by the time that the frame callback took; the next entry
// is read during that wait, so reading makes a frame late only when it takes longer than the wait (a player that
// falls behind waits less until it has caught up; it never skips a frame). A gap of the maximum frame
// delay or more is waited as the maximum delay, whatever the speed; so is the first frame of a run after the
// construction or a wrap of the frames. A frame stamped before the one before it is delivered at once, and the frames
// after it keep their own pace.
//
// Every operation runs on one caller's thread (the GUI thread). The frame callback runs on the playback thread
// without the player's locks, and on the caller's thread for a seek. It must not call stop, play, seek or
// getTotalPlayTime, nor destroy the player: those wait for the playback thread, which would wait for itself. An
// exception from the callback, or from reading the file, ends the run as the end of the frames does; an empty frame
// callback ends the run without delivering. The playback thread reads the file while the caller changes bookmarks
// or uses getUnderlyingLogFile: the file must allow that, as SqliteLogFile does.
//
// Movable, not copyable; a moved-from player may only be destroyed or assigned to.
class CN_LOGGING_EXPORT LogFilePlayer
{
public:
    using FrameCallback = std::function<void(std::int32_t frame, DataEntry entry)>;

    // Takes the file (never null) and reads its data sources, frames and bookmarks; playback stays stopped, at the
    // position of frame 0, so play without a seek begins with frame 1. Throws LogFileReadError when the file's
    // sources, entry index or bookmarks cannot be read whole.
    LogFilePlayer(std::unique_ptr<LogFileInterface> file, const std::vector<CN_LogDataSourceType>& wantedTypes,
        const FrameCallback& frameCallback, bool loop, std::int32_t maximumFrameDelayMs);
    // Stops playback, then closes the file.
    ~LogFilePlayer();

    LogFilePlayer(LogFilePlayer&& other) noexcept;
    // Stops and releases what this player held first, as the destructor does.
    LogFilePlayer& operator=(LogFilePlayer&& other) noexcept;
    LogFilePlayer(const LogFilePlayer&) = delete;
    LogFilePlayer& operator=(const LogFilePlayer&) = delete;

    // Starts the playback thread at the frame after the current one; does nothing while playing. At the end of the
    // frames without loop nothing more is delivered until loop is turned on or a seek moves back.
    void play();
    // Ends playback at once, also in the middle of a wait, and waits for the playback thread. The position stays, and
    // a frame that was being waited for counts as played: the next play goes on after it.
    void stop();
    // Delivers the frame on this thread, through callback or, when that is empty, the frame callback (which throws
    // std::bad_function_call when both are empty), pausing a running playback meanwhile; playing resumes with the
    // frame after it. A frame outside 0 to getFrameCount() - 1 delivers nothing and leaves the position.
    void seek(std::int32_t frame, FrameCallback callback);

    // Milliseconds from the first frame's time stamp to the last one's, never below 0 (a clock set back while
    // recording) and at most the largest 32-bit number; 0 without frames or when either cannot be read. Neither the
    // position nor a running playback changes.
    std::int32_t getTotalPlayTime();
    std::int32_t getFrameCount() const;
    // The file's data sources of a wanted type, in the file's order.
    const std::vector<DataSource>& getDataSources() const;
    const std::vector<PlayerBookmark>& getBookmarks() const;
    LogFileInterface& getUnderlyingLogFile() const;

    // Takes effect at the next end of the frames.
    void setLoopPlayback(bool loop);
    // Takes effect from the next frame's wait. A speed that is not a finite number above 0 is ignored.
    void setPlaybackSpeedMultiplier(float speed);

    // Change the file's bookmark of a log entry (not a frame index) and bring the bookmark list up to date: the file's
    // bookmarks of that entry are read again, the rest of the list stays. A refused change is not reported: the list
    // shows the file as it then is, or stays as it was when it cannot be read again.
    void addBookmark(std::int32_t entryId, const std::string& title, const std::string& comment);
    void updateBookmark(std::int32_t entryId, const std::string& title, const std::string& comment);
    void removeBookmark(std::int32_t entryId);

private:
    class LogFilePlayerPrivate;
    std::unique_ptr<LogFilePlayerPrivate> d;
};

} // namespace CorvaneNerith::Logging::Playback
