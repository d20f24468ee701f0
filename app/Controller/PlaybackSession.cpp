#include "app/Controller/PlaybackSession.h"

namespace CorvaneNerith::TalvexLumora {

PlaybackSession::PlaybackSession(MainController& controller, Logging::LogConfig& logConfig)
    : controller(controller)
    , logConfig(logConfig)
{
}

PlaybackSession::~PlaybackSession() = default;

void PlaybackSession::openLogFile(const std::string&)
{
    // Not built yet (see the class comment): no file opens.
}

void PlaybackSession::readLogEntry(int)
{
    // Not built yet: never a file to read from.
}

void PlaybackSession::beginPlayback()
{
    // Not built yet: never a file to play.
}

void PlaybackSession::stopPlayback()
{
    // Not built yet: never a file playing.
}

void PlaybackSession::setLoopPlayback(bool enabled)
{
    loopPlayback = enabled;
}

void PlaybackSession::setPlaybackSpeed(float)
{
    // Not built yet: never a file playing.
}

void PlaybackSession::addBookmark(std::int32_t, const std::string&, const std::string&)
{
    // Not built yet: never a file to bookmark.
}

void PlaybackSession::updateBookmark(std::int32_t, const std::string&, const std::string&)
{
    // Not built yet: never a file to bookmark.
}

void PlaybackSession::removeBookmark(std::int32_t)
{
    // Not built yet: never a file to bookmark.
}

void PlaybackSession::closeLogFile()
{
    // Not built yet: never a file to close, so logFileClosed is not announced.
}

bool PlaybackSession::isOpen() const
{
    return player != nullptr;
}

Logging::Playback::LogFilePlayer* PlaybackSession::getPlayer() const
{
    return player.get();
}

void PlaybackSession::closeWithoutAnnouncing()
{
    player.reset();
}

} // namespace CorvaneNerith::TalvexLumora
