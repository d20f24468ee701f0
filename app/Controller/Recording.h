#pragma once

#include "app/Controller/ControllerTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

class LiveSonar;
class MainController;

// The controller's recording of the connected sonar into a new log file, its bookmarks, and still images of the
// display.
//
// Built so far: the settings it works with (compression level of new log files, log folder, still-image format).
// Still missing: creating the log file with its sonar data source and properties, writing every ping result on the
// sonar's channel thread under the recording's lock with the atomic stop flag, stopping (announced by
// loggingStopped), the entry count, bookmarks while recording, still capture and the "Bad Save Location" boxes.
// Until then no recording ever starts: startLogging announces nothing and shows nothing, and every other operation
// finds no recording.
class Recording
{
public:
    Recording(MainController& controller, LiveSonar& liveSonar, Logging::LogConfig& logConfig);
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // -1 (the compressor's default level) when enabled, 0 (stored raw) when not; for log files created afterwards.
    void setLogCompression(bool enabled);
    void setLogLocation(const std::string& folder);
    void setCaptureFormat(const std::string& extension);

    void startLogging();
    void writeToLog(const std::vector<std::byte>& rawImage, Talvex::MessageType type, int version);
    std::int32_t getLastEntryID();
    void stopLogging();
    void stillCapture();
    bool addBookmark(const std::string& title, const std::string& comments);
    bool isRecording() const;

    // At the controller's end: no write is in progress once it returns and none starts afterwards; announces
    // nothing.
    void endWrites();

private:
    // Used once recording is built.
    [[maybe_unused]] MainController& controller;
    [[maybe_unused]] LiveSonar& liveSonar;
    Logging::LogConfig& logConfig;
    std::string logLocation;
    std::string captureFormat;
};

} // namespace CorvaneNerith::TalvexLumora
