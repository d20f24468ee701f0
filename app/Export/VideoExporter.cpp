/*
 * Keeps one process-wide function pointer that installing replaces and asking reads, with a
 * throwing fallback handed out while it is null.
 */
#include "app/Export/VideoExporter.h"

#include "app/Export/VideoExportError.h"

namespace CorvaneNerith::TalvexLumora {

namespace {

bool unavailable(Logging::Playback::LogFilePlayer&, const VideoExportSettings&,
    const Talvex::Visualisation::FanDisplayOptions::DisplaySettings&, QWidget*)
{
    throw VideoExportError("This program cannot write videos.");
}

VideoExportFunction& installed()
{
    // Local to the function, so it is ready even for an install that runs before main.
    static VideoExportFunction function = nullptr;
    return function;
}

} // namespace

void installVideoExport(VideoExportFunction exportFunction)
{
    installed() = exportFunction;
}

VideoExportFunction getVideoExport()
{
    return installed() != nullptr ? installed() : &unavailable;
}

} // namespace CorvaneNerith::TalvexLumora
