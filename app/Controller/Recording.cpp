#include "app/Controller/Recording.h"

#include "logging/LogConfig.h"

namespace CorvaneNerith::TalvexLumora {

Recording::Recording(MainController& controller, LiveSonar& liveSonar, Logging::LogConfig& logConfig)
    : controller(controller)
    , liveSonar(liveSonar)
    , logConfig(logConfig)
{
}

void Recording::setLogCompression(bool enabled)
{
    CN_LogConfig_SetCompressionLevel(&logConfig, enabled ? -1 : 0, nullptr);
}

void Recording::setLogLocation(const std::string& folder)
{
    logLocation = folder;
}

void Recording::setCaptureFormat(const std::string& extension)
{
    captureFormat = extension;
}

void Recording::startLogging()
{
    // Not built yet (see the class comment): no recording starts.
}

void Recording::writeToLog(const std::vector<std::byte>&, Talvex::MessageType, int)
{
    // Not built yet: without a recording there is nothing to write to.
}

std::int32_t Recording::getLastEntryID()
{
    // No recording, no entries.
    return 0;
}

void Recording::stopLogging()
{
    // Not built yet: there is never a recording to stop, so loggingStopped is not announced.
}

void Recording::stillCapture()
{
    // Not built yet: no picture is taken and no success is shown.
}

bool Recording::addBookmark(const std::string&, const std::string&)
{
    // Not built yet: only reached while recording, which never happens yet.
    return false;
}

bool Recording::isRecording() const
{
    return false;
}

void Recording::endWrites()
{
    // Nothing is ever written yet.
}

} // namespace CorvaneNerith::TalvexLumora
