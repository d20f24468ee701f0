#pragma once

#include "app/Controller/ControllerTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace CorvaneNerith::TalvexLumora {

class MainController;

// The controller's open log file: opening it (with the offer to convert a file of the older format, and the boxes
// for files that are not log files), its player and frame handling, playback controls, bookmarks, and closing.
//
// Built so far: the loop setting handed to every player made later. Still missing: opening (the player, the sonar
// of the file, the time zone, frame 0 and the announcements), the frame handling on the playback thread, the
// controls, the bookmarks and closing. Until then no file is ever open: openLogFile announces nothing and shows
// nothing, and every other operation finds no file.
class PlaybackSession
{
public:
    PlaybackSession(MainController& controller, Logging::LogConfig& logConfig);
    ~PlaybackSession();
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    void openLogFile(const std::string& file);
    void readLogEntry(int index);
    void beginPlayback();
    void stopPlayback();
    void setLoopPlayback(bool enabled);
    void setPlaybackSpeed(float speed);
    void addBookmark(std::int32_t entryId, const std::string& title, const std::string& comments);
    void updateBookmark(std::int32_t entryId, const std::string& title, const std::string& comments);
    void removeBookmark(std::int32_t entryId);
    void closeLogFile();
    bool isOpen() const;
    // The player of the open file, or null; the exports read through it.
    Logging::Playback::LogFilePlayer* getPlayer() const;

    // At the controller's end: stops and joins the playback thread and closes the file, announcing nothing.
    void closeWithoutAnnouncing();

private:
    // Used once opening is built.
    [[maybe_unused]] MainController& controller;
    [[maybe_unused]] Logging::LogConfig& logConfig;
    bool loopPlayback = false;
    std::unique_ptr<Logging::Playback::LogFilePlayer> player;
};

} // namespace CorvaneNerith::TalvexLumora
