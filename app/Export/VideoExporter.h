#pragma once

#include "app/Export/VideoExportSettings.h"
#include "talvex-visualisation/FanDisplayOptions.h"

class QWidget;

namespace CorvaneNerith::Logging::Playback {
class LogFilePlayer;
}

namespace CorvaneNerith::TalvexLumora {

// Where the controller finds the video export. Writing videos links OpenCV's video library, which keeps the programs
// that carry it from running under valgrind here; so it lives in a library of its own that only the program and the
// video tests link, and that library installs its export here as the program starts. Without it (the other test
// programs) a video export request fails with a VideoExportError.
using VideoExportFunction = bool (*)(Logging::Playback::LogFilePlayer& player, const VideoExportSettings& settings,
    const Talvex::Visualisation::FanDisplayOptions::DisplaySettings& displaySettings, QWidget* dialogParent);

void installVideoExport(VideoExportFunction exportFunction);
// The installed export, or one that throws VideoExportError.
VideoExportFunction getVideoExport();

} // namespace CorvaneNerith::TalvexLumora
