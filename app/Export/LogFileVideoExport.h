#pragma once

#include "app/Export/VideoBrandingColours.h"
#include "app/Export/VideoExportError.h"
#include "app/Export/VideoExportSettings.h"
#include "talvex-visualisation/FanDisplayOptions.h"

#include <cstdint>

class QWidget;

namespace CorvaneNerith::Logging::Playback {
class LogFilePlayer;
}

namespace CorvaneNerith::TalvexLumora {

// Motion JPEG, as the video writer packs four characters into a code: the first in the lowest byte.
constexpr std::int32_t FourCC = 'M' | ('J' << 8) | ('P' << 16) | ('G' << 24);

// Renders the frames settings.firstFrame to settings.lastFrame (both included) of the played log file into an AVI
// video (Motion JPEG, 30 frames per second, 1920 x 1080) beside it, behind a progress dialog over dialogParent with a
// cancel button. The video is named like the played file with "_exported" added and the extension ".avi", numbered
// when that is taken (survey.talvex gives survey_exported.avi, then survey_exported_1.avi).
//
// Each frame is drawn by a hidden fan display with the given display settings and the settings' distance unit,
// branded in the given colours, stamped with its time (relative or absolute) and, when asked, the sonar's model and
// serial number, and held on the video for as long as it lasted in the recording (see VideoFrameTiming). A frame whose
// entry is not a sonar image, or one that cannot be read, shows the previous image under its own time.
//
// True when the whole range was written (a video without frames when firstFrame > lastFrame); false when the operator
// cancelled. Throws VideoExportError "Video export is unavailable: <why>" when the video module cannot be loaded (see
// VideoModuleLoader), "Could not create video file." when the video cannot be made, and with a message of its own when
// writing it fails (a full disk, a file-size limit) or a frame cannot be read from the log file.
// After a cancel or a failure no video is left.
//
// GUI thread. The player reads each frame through a seek and is left at the last frame read.
bool exportLogToVideo(Logging::Playback::LogFilePlayer& player, const VideoExportSettings& settings,
    const Talvex::Visualisation::FanDisplayOptions::DisplaySettings& displaySettings, QWidget* dialogParent = nullptr,
    const VideoBrandingColours& colours = {});

} // namespace CorvaneNerith::TalvexLumora
