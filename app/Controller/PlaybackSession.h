#pragma once

#include "app/SonarLog/ControllerTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace CorvaneNerith::TalvexLumora {

class MainController;
class PlaybackFrames;
struct WindowServices;

// The controller's open log file: opening it (with the offer to convert a file of the older format, and the warning
// for files that are not log files), its player and frame handling, the playback controls, its bookmarks, and
// closing.
//
// The frames are the file's sonar entries. A file without a sonar source opens with 0 frames and play time 0: nothing
// is sought or played (the log library's player would make every entry of such a file a frame). Playing never
// creates or changes a file except for the operator's bookmarks.
//
// Every operation runs on the GUI thread and does nothing while no file is open; the frame handling runs on the
// player's thread (see PlaybackFrames). Replacing or closing the file joins the player's thread, so no frame is
// handled afterwards.
class PlaybackSession
{
public:
    // The older format's conversion shows its progress on window's dialog parent.
    PlaybackSession(MainController& controller, Logging::LogConfig& logConfig, const WindowServices& window);
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    // Announces, in this order: logTimeZoneRetrieved, frame 0's signals, logFileOpened (the path as given),
    // logEntriesCounted, logPlayTimeRetrieved, newBookmarkList, sonarDetails (empty address texts). A file that cannot
    // be opened, and No to converting a file of the older format, leave the open file (if any) as it was. The file's
    // frames and bookmarks are read on a thread of its own while the event loop turns without user input, before
    // anything is announced; the file open before stays open and playing until then. `beforeAnnouncing` runs once
    // the file has been read, before the file open before goes and anything is announced: what the file takes the
    // place of goes there.
    void openLogFile(const std::string& file, const std::function<void()>& beforeAnnouncing = {});
    // Frames outside 0 to the frame count - 1 are ignored.
    void readLogEntry(int index);
    void beginPlayback();
    void stopPlayback();
    // Kept for files opened later, and given to the open one.
    void setLoopPlayback(bool enabled);
    void setPlaybackSpeed(float speed);
    // Each announces the bookmark list as the file then holds it. addBookmark tells whether the list gained the
    // bookmark.
    bool addBookmark(std::int32_t entryId, const std::string& title, const std::string& comments);
    void updateBookmark(std::int32_t entryId, const std::string& title, const std::string& comments);
    void removeBookmark(std::int32_t entryId);
    // Announces logFileClosed when a file was open.
    void closeLogFile();
    bool isOpen() const;
    // The player of the open file, or null; the exports read through it.
    Logging::Playback::LogFilePlayer* getPlayer() const;
    // The folder of the open file (absolute), empty while none is open.
    std::filesystem::path getOpenFileFolder() const;

    // At the controller's end: stops and joins the playback thread and closes the file, announcing nothing.
    void closeWithoutAnnouncing();

    // Holds playback still while it lives, for work that reads the player itself (an export seeks through it):
    // afterwards the player stands again at the frame shown before, so that playing goes on from there, and a
    // playback that was running runs again. The window keeps showing that frame throughout.
    class Pause
    {
    public:
        explicit Pause(PlaybackSession& session);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        PlaybackSession& session;
        bool wasPlaying;
        std::int32_t shownFrame = 0;
    };

private:
    // Yes to the question about a file of the older format: converts it in place behind a progress dialog over the
    // main window and gives the converted file, or tells the operator that it was cancelled or why it failed and
    // gives null.
    std::unique_ptr<Logging::LogFileInterface> convertLegacyLogFile(const std::string& file);
    // Emits newBookmarkList with the open file's bookmarks; without frames none falls on a frame. A log may hold a
    // million of them: receivers on this thread read the player's own list, without a copy.
    void announceBookmarks();
    bool hasFrames() const;

    MainController& controller;
    // What conversions of the older format are made with (compression level, time zone).
    Logging::LogConfig& logConfig;
    const WindowServices& window;
    bool loopPlayback = false;
    std::unique_ptr<Logging::Playback::LogFilePlayer> player;
    std::shared_ptr<PlaybackFrames> frames;
    // Between beginPlayback and stopPlayback (also when a file that does not loop has come to its end).
    bool playing = false;
    // Whether the player's frames are sonar entries.
    bool sonarFrames = false;
    std::filesystem::path openFileFolder;
};

} // namespace CorvaneNerith::TalvexLumora
