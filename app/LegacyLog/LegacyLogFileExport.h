#pragma once

#include "app/LegacyLog/LegacyExportError.h"

class QWidget;

namespace CorvaneNerith::Logging::Playback {
class LogFilePlayer;
}

namespace CorvaneNerith::TalvexLumora {

// Writes the frames firstFrame to lastFrame (both included) of the played log file into a new file of the older
// format beside it, behind a progress dialog over dialogParent with a cancel button. The new file is named like the
// played one with "_legacy" added to the name, numbered when that is taken (survey.talvex gives survey_legacy.talvex,
// then survey_legacy_1.talvex); an existing file is never replaced. Each frame becomes one type-10 item stamped with
// its entry's time, its payload unchanged. The file is written under a hidden name beside it and appears under its
// name only once it is whole and on disk, so that an export stopped at any moment leaves the whole file or none; the
// next export to the same name removes what a killed one left.
//
// True when every frame was written (only the file header when firstFrame > lastFrame); false when the operator
// cancelled. Throws LegacyExportError "Could not create new file" when the file cannot be made, and with a message
// of its own when a write fails (a full disk, a file-size limit) or a frame cannot be read; after a cancel or a
// failure no file is left.
//
// GUI thread. The player reads each frame through a seek and is left after the last frame read.
bool exportToLegacyLog(
    Logging::Playback::LogFilePlayer& player, int firstFrame, int lastFrame, QWidget* dialogParent = nullptr);

} // namespace CorvaneNerith::TalvexLumora
