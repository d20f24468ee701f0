#include "app/Controller/PlaybackSession.h"

#include "app/Application/Notices.h"
#include "app/Application/OffGuiThread.h"
#include "app/Controller/MainController.h"
#include "app/Controller/PlaybackFrames.h"
#include "app/Controller/WindowServices.h"
#include "app/LegacyLog/LegacyLogFileConversion.h"
#include "app/SonarLog/PlaybackFileCheck.h"
#include "app/SonarLog/SonarEntries.h"
#include "database/DatabaseErrors.h"
#include "logging/SqliteLogFile.h"

#include <QCoreApplication>
#include <exception>
#include <system_error>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

using Logging::Playback::LogFilePlayer;

namespace {

// A gap between two entries' time stamps of this much or more is waited as this much, whatever the speed.
constexpr std::int32_t maximumFrameDelayMs = 500;

namespace Text {
const char* const legacyTitle = "Legacy Log File";
const char* const legacyQuestion = "The log file is in an old file format. Do you want to convert it to the new "
                                   "format? (N.B. conversion adheres to compression setting)";
const char* const notALogFileTitle = "Not a log file";
const char* const conversionErrorTitle = "Conversion Error";
const char* const conversionError = "The log file could not be converted because: ";
const char* const conversionCancelled = "Conversion cancelled.";
const char* const conversionSucceeded = "Conversion successful!";
} // namespace Text

void showNotALogFile(const std::string& reason)
{
    Notices::showWarningBox(
        QString::fromUtf8(Text::notALogFileTitle), QCoreApplication::translate("MainController", reason.c_str()));
}

} // namespace

PlaybackSession::PlaybackSession(
    MainController& controller, Logging::LogConfig& logConfig, const WindowServices& window)
    : controller(controller)
    , logConfig(logConfig)
    , window(window)
{
}

PlaybackSession::~PlaybackSession() = default;

void PlaybackSession::openLogFile(const std::string& file, const std::function<void()>& beforeAnnouncing)
{
    if (const auto reason = findReasonNotToPlay(file)) {
        showNotALogFile(*reason);
        return;
    }
    std::unique_ptr<Logging::LogFileInterface> opened;
    bool converted = false;
    try {
        opened = std::make_unique<Logging::SqliteLogFile>(std::filesystem::path(file));
    } catch (const Logging::LegacyLogFileError&) {
        if (!Notices::askInvertedQuestion(
                QString::fromUtf8(Text::legacyTitle), QString::fromUtf8(Text::legacyQuestion))) {
            return;
        }
        opened = convertLegacyLogFile(file);
        if (opened == nullptr) {
            return;
        }
        converted = true;
    } catch (const Database::DatabaseAccessError& failure) {
        // A log file, maybe, that cannot be got at: why, where the system or SQLite said.
        showNotALogFile(failure.describe());
        return;
    } catch (const std::exception& failure) {
        // Not a log file, or a read that failed.
        showNotALogFile(failure.what());
        return;
    }

    // The frame handling lives as long as the player that calls it.
    auto newFrames = std::make_shared<PlaybackFrames>(controller);
    std::unique_ptr<LogFilePlayer> newPlayer;
    try {
        // The player reads the file's frames and bookmarks, which in a log of a million bookmarks takes most of a
        // second: read on a thread of its own, the window meanwhile goes on being drawn (the file open before, if
        // any, goes on playing). The operator waits for the file in any case.
        runOffGuiThread([&, loop = loopPlayback] {
            newPlayer = std::make_unique<LogFilePlayer>(
                std::move(opened), std::vector<CN_LogDataSourceType> {SonarEntries::sourceType},
                [newFrames](
                    std::int32_t frame, Logging::DataEntry entry) { newFrames->handleFrame(frame, std::move(entry)); },
                loop, maximumFrameDelayMs);
        });
    } catch (const std::exception& failure) {
        showNotALogFile(failure.what());
        return;
    }
    if (beforeAnnouncing) {
        beforeAnnouncing();
    }
    // The file before goes only now that the new one is open; its playback thread is joined here.
    player = std::move(newPlayer);
    // As asked last, also while the file was being read.
    player->setLoopPlayback(loopPlayback);
    frames = std::move(newFrames);
    playing = false;
    if (converted) {
        Notices::showToast(
            Notices::Toast::Success, QString::fromUtf8(Text::conversionSucceeded), Notices::resultToastMs);
    }
    sonarFrames = !player->getDataSources().empty();
    std::error_code ignored;
    openFileFolder = std::filesystem::absolute(file, ignored).parent_path();

    const Logging::LogFileInterface& log = player->getUnderlyingLogFile();
    const SonarEntries::SonarOfFile sonar = SonarEntries::identifySonar(log, player->getDataSources());
    // Before the first frame: nothing plays yet.
    if (sonar.capabilities) {
        frames->setSonarCapabilities(*sonar.capabilities);
    }
    Q_EMIT controller.logTimeZoneRetrieved(SonarEntries::readTimeZone(log));
    if (hasFrames()) {
        player->seek(0, {});
    }
    Q_EMIT controller.logFileOpened(file);
    Q_EMIT controller.logEntriesCounted(hasFrames() ? player->getFrameCount() : 0);
    Q_EMIT controller.logPlayTimeRetrieved(hasFrames() ? player->getTotalPlayTime() : 0);
    announceBookmarks();
    Q_EMIT controller.sonarDetails(sonar.serialNumber, sonar.modelName, std::string(), std::string());
}

std::unique_ptr<Logging::LogFileInterface> PlaybackSession::convertLegacyLogFile(const std::string& file)
{
    try {
        std::unique_ptr<Logging::LogFileInterface> converted
            = convertLegacyLog(file, logConfig, window.dialogParent);
        if (converted == nullptr) {
            Notices::showToast(
                Notices::Toast::Info, QString::fromUtf8(Text::conversionCancelled), Notices::resultToastMs);
        }
        return converted;
    } catch (const std::exception& failure) {
        // ConversionError says what went wrong in the operator's words; anything else is told the same way.
        Notices::showCriticalBoxOnActiveWindow(QString::fromUtf8(Text::conversionErrorTitle),
            QString::fromUtf8(Text::conversionError) + QString::fromUtf8(failure.what()));
        return nullptr;
    }
}

void PlaybackSession::readLogEntry(int index)
{
    if (hasFrames() && index >= 0 && index < player->getFrameCount()) {
        player->seek(index, {});
    }
}

void PlaybackSession::beginPlayback()
{
    if (hasFrames()) {
        player->play();
        playing = true;
    }
}

void PlaybackSession::stopPlayback()
{
    if (player != nullptr) {
        player->stop();
        playing = false;
    }
}

void PlaybackSession::setLoopPlayback(bool enabled)
{
    loopPlayback = enabled;
    if (player != nullptr) {
        player->setLoopPlayback(enabled);
    }
}

void PlaybackSession::setPlaybackSpeed(float speed)
{
    if (player != nullptr) {
        player->setPlaybackSpeedMultiplier(speed);
    }
}

bool PlaybackSession::addBookmark(std::int32_t entryId, const std::string& title, const std::string& comments)
{
    if (player == nullptr) {
        return false;
    }
    const std::size_t before = player->getBookmarks().size();
    player->addBookmark(entryId, title, comments);
    announceBookmarks();
    return player->getBookmarks().size() > before;
}

void PlaybackSession::updateBookmark(std::int32_t entryId, const std::string& title, const std::string& comments)
{
    if (player != nullptr) {
        player->updateBookmark(entryId, title, comments);
        announceBookmarks();
    }
}

void PlaybackSession::removeBookmark(std::int32_t entryId)
{
    if (player != nullptr) {
        player->removeBookmark(entryId);
        announceBookmarks();
    }
}

void PlaybackSession::closeLogFile()
{
    if (player == nullptr) {
        return;
    }
    closeWithoutAnnouncing();
    Q_EMIT controller.logFileClosed();
}

bool PlaybackSession::isOpen() const
{
    return player != nullptr;
}

Logging::Playback::LogFilePlayer* PlaybackSession::getPlayer() const
{
    return player.get();
}

std::filesystem::path PlaybackSession::getOpenFileFolder() const
{
    return openFileFolder;
}

void PlaybackSession::closeWithoutAnnouncing()
{
    player.reset();
    frames.reset();
    playing = false;
    sonarFrames = false;
    openFileFolder.clear();
}

PlaybackSession::Pause::Pause(PlaybackSession& session)
    : session(session)
    , wasPlaying(session.playing)
{
    if (session.player != nullptr) {
        session.player->stop();
    }
    // Only now: a frame being delivered as playback stopped is the one shown.
    shownFrame = session.frames != nullptr ? session.frames->getShownFrame() : 0;
}

PlaybackSession::Pause::~Pause()
{
    if (!session.hasFrames()) {
        return;
    }
    try {
        // Back to the frame shown, without showing it again.
        session.player->seek(shownFrame, [](std::int32_t, Logging::DataEntry) {});
        if (wasPlaying) {
            session.player->play();
        }
    } catch (const std::exception&) {
        // A frame that cannot be read again leaves the player where the work left it.
    }
}

void PlaybackSession::announceBookmarks()
{
    if (hasFrames()) {
        Q_EMIT controller.newBookmarkList(player->getBookmarks());
        return;
    }
    PlayerBookmarkList list = player->getBookmarks();
    for (auto& bookmark : list) {
        bookmark.frameIndex = -1;
    }
    Q_EMIT controller.newBookmarkList(list);
}

bool PlaybackSession::hasFrames() const
{
    return player != nullptr && sonarFrames && player->getFrameCount() > 0;
}

} // namespace CorvaneNerith::TalvexLumora
