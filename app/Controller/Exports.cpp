/*
 * Runs the three exports of a frame range and turns each outcome into a toast. Each export fetches
 * the player, returns at once when there is none, holds playback through a scoped pause and then
 * calls the export function. The legacy log and the video share one path for finished, cancelled
 * and failed; the log slice has its own, because it reports through the path it returns and a
 * reason string.
 */
#include "app/Controller/Exports.h"

#include "app/Application/LumoraApplication.h"
#include "app/Application/Notices.h"
#include "app/Controller/PlaybackSession.h"
#include "app/Controller/WindowServices.h"
#include "app/Export/LogFileVideoExport.h"
#include "app/Export/LogSliceExport.h"
#include "app/Export/VideoExportError.h"
#include "app/LegacyLog/LegacyLogFileExport.h"
#include "logging/LogConfig.h"
#include "logging/LogFilePlayer_p.h"

#include <QCoreApplication>
#include <exception>
#include <optional>

namespace CorvaneNerith::TalvexLumora {

namespace {

using Logging::Playback::LogFilePlayer;

void announceFinished()
{
    Notices::showToast(
        Notices::Toast::Success, QStringLiteral("Export finished successfully!"), Notices::resultToastMs);
}

void announceFailure(const std::string& reason)
{
    Notices::showToast(Notices::Toast::Error, QStringLiteral("Something went wrong: ") + QString::fromStdString(reason),
        Notices::untilClosed);
}

// An exporter that can be cancelled: its result, or its failure, as a toast.
template <typename Export> void reportOutcome(Export&& exportRange)
{
    try {
        // The exporter's answer has three forms: true for finished, false for cancelled, and an
        // exception for a failure, whose text becomes the toast.
        if (exportRange()) {
            announceFinished();
        } else {
            Notices::showToast(Notices::Toast::Info, QStringLiteral("Export cancelled."), Notices::resultToastMs);
        }
    } catch (const std::exception& failure) {
        announceFailure(failure.what());
    }
}

// The entry id of a frame of the player, read through a seek.
std::optional<std::int32_t> entryIdOf(LogFilePlayer& player, int frame)
{
    // The callback writes to this local by reference, so the result is empty when the seek hands
    // over no entry before it returns.
    std::optional<std::int32_t> entryId;
    player.seek(frame, [&entryId](std::int32_t, Logging::DataEntry entry) { entryId = entry.entryId; });
    return entryId;
}

} // namespace

Exports::Exports(PlaybackSession& playback, Logging::LogConfig& logConfig, const WindowServices& window)
    : playback(playback)
    , logConfig(logConfig)
    , window(window)
{
}

void Exports::setApplication(const LumoraApplication* owner)
{
    application = owner;
}

void Exports::exportToLog(int firstFrame, int lastFrame)
{
    LogFilePlayer* player = playback.getPlayer();
    if (player == nullptr) {
        return;
    }
    // Declared outside the try block, so the pause lasts through the handlers below and ends on
    // every way out.
    const PlaybackSession::Pause pause(playback);
    // This value goes to the export if the call below leaves the level unset.
    std::int8_t level = -1;
    CN_LogConfig_GetCompressionLevel(&logConfig, &level);
    try {
        const std::optional<std::int32_t> firstId = entryIdOf(*player, firstFrame);
        const std::optional<std::int32_t> lastId = entryIdOf(*player, lastFrame);
        // Filled only by exportSlice. When a frame has no entry id the slice is not attempted, the
        // reason stays empty and the toast shows the general sentence alone. A reason "Disk full"
        // is appended as " Disk full.", while one that already ends in a full stop gets no second
        // one.
        std::string reason;
        if (firstId && lastId
            && !exportSlice(player->getUnderlyingLogFile(), *firstId, *lastId,
                QCoreApplication::applicationName().toStdString(), QCoreApplication::applicationVersion().toStdString(),
                level, window.dialogParent, &reason)
                    .empty()) {
            announceFinished();
            return;
        }
        // The cause, such as a full disk or a folder that may not be written, so that the operator can act on it.
        announceFailure("The frames could not be exported as a log file."
            + (reason.empty() ? std::string() : " " + reason + (reason.back() == '.' ? "" : ".")));
    } catch (const std::exception& failure) {
        announceFailure(failure.what());
    }
}

void Exports::exportToLegacyLog(int firstFrame, int lastFrame)
{
    LogFilePlayer* player = playback.getPlayer();
    if (player == nullptr) {
        return;
    }
    const PlaybackSession::Pause pause(playback);
    // The lambda may capture by reference because reportOutcome runs it before returning, while
    // the pause still holds.
    reportOutcome([&] { return TalvexLumora::exportToLegacyLog(*player, firstFrame, lastFrame, window.dialogParent); });
}

void Exports::exportToVideo(
    VideoExportSettings settings, const Talvex::Visualisation::FanDisplayOptions::DisplaySettings& displaySettings)
{
    LogFilePlayer* player = playback.getPlayer();
    if (player == nullptr) {
        return;
    }
    const PlaybackSession::Pause pause(playback);
    VideoBrandingColours colours;
    if (application != nullptr) {
        // The settings came by value, so the caller's copy keeps its own unit.
        settings.distanceUnit = application->getDistanceUnit();
        colours = {application->getThemeColour(QStringLiteral("@primaryForeground")),
            application->getThemeColour(QStringLiteral("@accent"))};
    }
    reportOutcome([&] { return exportLogToVideo(*player, settings, displaySettings, window.dialogParent, colours); });
}

} // namespace CorvaneNerith::TalvexLumora
