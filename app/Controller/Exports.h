#pragma once

#include "app/Export/VideoExportSettings.h"
#include "talvex-visualisation/FanDisplayOptions.h"

#include <cstdint>

namespace CorvaneNerith::Logging {
struct LogConfig;
}

namespace CorvaneNerith::TalvexLumora {

class LumoraApplication;
class PlaybackSession;
struct WindowServices;

// The controller's exports of a frame range of the open log file: as a new log file, as a file of the older format
// and as a video. Each tells its outcome with a toast on the main window: "Export finished successfully!", "Export
// cancelled." (older format and video), or "Something went wrong: " and the reason, shown until closed. Playback is
// held while an export reads the player; afterwards the player stands at the frame shown before and plays on if it
// was playing. Each does nothing while no log file is open.
//
// GUI thread. The exports run behind their own dialogs over the main window; the controller lets no other request
// in meanwhile. Nothing escapes them.
class Exports
{
public:
    // Progress dialogs are parented to window's dialog parent.
    Exports(PlaybackSession& playback, Logging::LogConfig& logConfig, const WindowServices& window);
    Exports(const Exports&) = delete;
    Exports& operator=(const Exports&) = delete;

    // The application that owns the controller, whose distance unit and theme colours a video takes; without one
    // (a controller of its own) a video keeps the request's unit and plain colours.
    void setApplication(const LumoraApplication* owner);

    void exportToLog(int firstFrame, int lastFrame);
    void exportToLegacyLog(int firstFrame, int lastFrame);
    // The distance unit and the branding colours are the application's current ones, whatever the request carries.
    void exportToVideo(
        VideoExportSettings settings, const Talvex::Visualisation::FanDisplayOptions::DisplaySettings& displaySettings);

private:
    PlaybackSession& playback;
    Logging::LogConfig& logConfig;
    const WindowServices& window;
    // Owns the controller, and so outlives it.
    const LumoraApplication* application = nullptr;
};

} // namespace CorvaneNerith::TalvexLumora
