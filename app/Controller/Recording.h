#pragma once

#include "app/SonarLog/ControllerTypes.h"
#include "talvex/Connection.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

class LiveSonar;
class MainController;
class RecordingWriter;
struct WindowServices;

// The controller's recording of the connected sonar into a new log file, its bookmarks, and still images of the
// display.
//
// A recording is a log file named after the local time of its start in the log folder, with the sonar's data source
// and properties, and one entry per ping result (written by a RecordingWriter, off the sonar's channel thread).
// Failures are told: a folder that is not one with the "Bad Save Location" box, a file that cannot be made with an
// error toast, pings that cannot be written with one warning toast per recording, a file that cannot be completed
// with an error toast that stays, a refused bookmark with a warning toast saying why.
//
// Threads: every operation on the GUI thread, except the subscription to the sonar's raw messages, which runs on the
// sonar's channel thread. The two meet under one lock, with an atomic stop flag tested first: once stopping has taken
// the lock, no ping reaches the recording, and stopping writes every ping accepted before.
class Recording
{
public:
    // The window's still image is taken through window.
    Recording(MainController& controller, LiveSonar& liveSonar, Logging::LogConfig& logConfig,
        const WindowServices& window);
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // -1 (the compressor's default level) when enabled, 0 (stored raw) when not; for log files created afterwards.
    void setLogCompression(bool enabled);
    void setLogLocation(const std::string& folder);
    std::string getLogLocation() const;
    // ".jpg" or ".png"; anything else keeps the format in use (it becomes part of a file name).
    void setCaptureFormat(const std::string& extension);

    // With a connected sonar and no recording running: starts one and announces loggingStarted.
    void startLogging();
    // A ping result for the running recording, if any; any thread.
    void writeToLog(const std::vector<std::byte>& rawImage, Talvex::MessageType type, int version);
    // The number of pings accepted for the running recording (0 without one): the entry id of the last of them.
    std::int32_t getLastEntryID() const;
    // Writes every accepted ping, closes the file and announces loggingStopped; nothing without a recording.
    void stopLogging();
    // Whether the last recording stopped was saved: its file is where it was made and alone holds everything written.
    // When it is not complete (a full disk), an error toast that stays names it and says that the -wal file beside it
    // must be kept, and completing it is tried again at the next start and the next stop of a recording. When it is
    // gone (its folder removed or its medium taken away while recording), an error toast that stays names it and says
    // so.
    bool isLastFileComplete() const;
    // Marks the ping with that number (getLastEntryID when the operator asked for the bookmark), also when more pings
    // have been accepted since; true when stored, otherwise a warning toast says why.
    bool addBookmark(std::int32_t pingNumber, const std::string& title, const std::string& comments);
    bool isRecording() const;

    // Takes a still image of the display into the open log file's folder (when one is open) or the log folder.
    void stillCapture(const std::filesystem::path& openLogFileFolder);

    // At the controller's end: as stopLogging, without announcing.
    void endWrites();

    // For measuring: called on the sonar's channel thread with the time each accepted ping took to reach the
    // recording's queue (waiting for room included).
    void setWriteObserver(std::function<void(std::chrono::nanoseconds)> observer);

private:
    // The subscription's writes carry the recording they were made for: a write still under way from an ended
    // subscription never reaches a later recording.
    void write(std::uint64_t forRecording, const std::vector<std::byte>& rawImage, int version);
    enum class Closed
    {
        // Where it was made, and whole by itself.
        Whole,
        // Its write-ahead journal beside it holds what it lacks.
        Incomplete,
        // No longer where it was made.
        Gone,
    };
    Closed close();
    // Tries again to complete the files of earlier recordings that could not be completed.
    void completeEarlierFiles();

    MainController& controller;
    LiveSonar& liveSonar;
    Logging::LogConfig& logConfig;
    const WindowServices& window;
    std::string logLocation;
    std::string captureFormat;

    std::atomic<bool> loggingStopRequested {false};
    // Guards the writer and the recording number against the channel thread; only the GUI thread changes them.
    std::mutex recordingLock;
    std::unique_ptr<RecordingWriter> writer;
    std::uint64_t recordingNumber = 0;
    std::filesystem::path recordingPath;
    std::optional<Connection> loggingConnection;
    std::function<void(std::chrono::nanoseconds)> writeObserver;
    struct IncompleteFile;
    std::list<IncompleteFile> incompleteFiles;
    bool lastFileComplete = true;
};

} // namespace CorvaneNerith::TalvexLumora
