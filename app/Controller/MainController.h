#pragma once

#include "app/Export/VideoExportSettings.h"
#include "app/SonarLog/ControllerTypes.h"
#include "talvex-visualisation/FanDisplayOptions.h"
#include "talvex/Observer.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace CorvaneNerith::Talvex::Utilities {
class ConnectionManager;
}

namespace CorvaneNerith::TalvexLumora {

namespace Testing {
class RecordingAccess;
}

class LumoraApplication;

// The only link between the window and the work: every request arrives as one of its slots, every sonar,
// recording and player event leaves as one of its signals. It owns sonar discovery, the connected sonar, the
// recording, the log configuration and the player of the open log file. Each slot hands its subject to the part of
// the controller that keeps it: the live sonar, the recording, the playback, the exports.
//
// Threads. Construction, destruction, every slot and handler, every toast and message box: the GUI thread. The
// status thread of discovery and the connected sonar's channel thread run the controller's subscriptions to the
// sonar library, which only emit signals (and count the data rate); the player's thread runs its frame handling.
// Signals emitted there reach every receiver on the GUI thread queued, with all argument types registered. The
// exceptions are what may come faster than the window can take it: discovery's lists (newVisibleSonarsList), the
// live and played images with their readings (newImage, newAttitude, newEnvironmentalConditions, and framePlayed and
// currentLogTime of a played frame), the sonar's network-configuration replies (newNetworkConfig) and the data rate
// (newDataRate) are handed to the GUI thread and emitted there, the latest only, so that they never pile up.
// No slot lets an exception out.
//
// A conversion or an export runs behind its progress dialog with the event loop running inside it, and so do the
// reading of a log file being opened and the opening of a sonar's channel (without a dialog; the operator's input
// waits until it is done). Meanwhile requests to open a file, export or connect are ignored, and a request to close
// the file or to disconnect (the window closing) is carried out once the operation has ended.
//
// One mode at a time: a sonar is connected or a log file is open, never both. A file opened while a sonar is
// connected takes its place, and a sonar connected while a file is open takes the file's place, each once it is
// there (the one it replaces announces its end first); one that cannot be opened leaves the other as it was.
// Nothing connects by itself while a file is open or on its way.
class MainController : public QObject, public Observer
{
    Q_OBJECT

public:
    // While one lives, a log file counts as on its way (the program's argument, opened once the pending events have
    // run), so that a sonar heard meanwhile is not connected by itself.
    class ExpectedLogFile
    {
    public:
        explicit ExpectedLogFile(MainController& controller);
        ~ExpectedLogFile();
        ExpectedLogFile(const ExpectedLogFile&) = delete;
        ExpectedLogFile& operator=(const ExpectedLogFile&) = delete;

    private:
        QPointer<MainController> controller;
    };

    explicit MainController(QObject* parent = nullptr);
    // Discovery through the given connection manager (tests give one that works to shorter intervals).
    explicit MainController(
        std::unique_ptr<Talvex::Utilities::ConnectionManager> connectionManager, QObject* parent = nullptr);
    // Ends a recording's writes, every subscription, the player, the recording's handles, the sonar and discovery,
    // in that order; their threads are told to stop and joined.
    ~MainController() override;

    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // Starts sonar discovery; called once, by the application object once the main window is up.
    void startListening();
    // Whether a request is being carried out with the event loop turning: a sonar being connected, a log file being
    // opened or converted, an export.
    bool hasRequestUnderWay() const;
    // The application object that owns the controller; its distance unit and theme colours go into video exports.
    // Called once, by the application object as it takes the controller.
    void setApplication(const LumoraApplication* application);
    // The main window, parent of the dialogs and boxes of the long operations, and its still image of the fan display
    // (true once written to the path, UTF-8). Called once, by the application object as it takes the window; without
    // them dialogs have no parent and no still image is taken.
    void setMainWindow(QWidget* window, std::function<bool(const std::string& path)> stillCapture);
    // The folder recordings go to, as last set.
    std::string getLogLocation() const;

signals:
    void connectedToSonar();
    void sonarOffline();
    void sonarReconnected();
    void sonarReconnectFailed();
    void transmitCircuitFailure();
    void sonarDetails(uint32_t serialNumber, std::string modelName, std::string ipAddress, std::string subnetMask);
    void sonarSpec(Talvex::ModelSpec spec);
    void newFirmwareVersion(std::string version);
    void newTemperatureStatus(Talvex::TemperatureStatus status);
    void newInternalTemperature(double temperature);
    void newSonarCapabilities(Talvex::SonarCapabilities capabilities);
    void newTransmitCircuitFailure(bool failure);
    void newSsblPauseReason(bool paused, Talvex::SsblPauseReason reason);
    void newEnvironmentalConditions(Talvex::EnvironmentalConditions conditions);
    void initialSonarParameters(T::TalvexSonar::OperationParameters parameters);
    void disconnectedFromSonar();
    void connectionFailed();
    void loggingStarted();
    void logFileOpened(std::string filename);
    void loggingStopped();
    void logEntriesCounted(int indexCount);
    void logPlayTimeRetrieved(int playTime);
    void logTimeZoneRetrieved(std::string timeZone);
    void currentLogTime(int64_t timestamp);
    void framePlayed(int32_t frame, int32_t entryId);
    void newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks);
    void logFileClosed();
    void newImage(T::TalvexImage image);
    void newAttitude(DataProcessing::Orientation::Attitude attitude);
    void newDataRate(float megabitsPerSecond);
    void newNetworkConfig(bool dhcpEnabled, std::string ipAddress, std::string subnetMask);
    void newVisibleSonarsList(std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo> list);

public slots:
    // The live sonar.
    void connectToSonar(uint32_t serialNumber);
    void temperatureStatusChanged(Talvex::TemperatureStatus status);
    void pausedInSsbl(bool paused, Talvex::SsblPauseReason reason);
    void disconnectFromSonar();
    void setRange(double range);
    void setGain(double gain);
    void setFrequency(T::Frequency frequency);
    void setGamma(int gamma);
    void setGainAssist(bool enabled);
    void setGainBoost(bool enabled);
    void setFullBeams(bool enabled);
    void setPingRate(int pingRate);
    void setNetworkConfig(bool dhcpEnabled, std::string ipAddress, std::string subnetMask);
    void setBandwidthLimit(uint8_t limit);
    void setEnvironmentParams(double speedOfSound, double salinity);

    // The recording and still capture.
    void setLogCompression(bool enabled);
    void setLogLocation(std::string folder);
    void setCaptureFormat(std::string extension);
    void startLogging();
    void writeToLog(std::vector<std::byte> rawImage, T::MessageType type, int version);
    int32_t getLastEntryID();
    void stopLogging();
    void stillCapture();

    // The open log file.
    void openLogFile(std::string file);
    void readLogEntry(int index);
    void beginPlayback();
    void stopPlayback();
    void setLoopPlayback(bool enabled);
    void setPlaybackSpeed(float speed);
    // While recording, entryId is what getLastEntryID said when the operator asked for the bookmark, and the bookmark
    // marks that ping however many came since; otherwise it goes to that entry of the open file. True when it was
    // stored; a bookmark the recording refuses is explained with a toast.
    bool addBookmark(int32_t entryId, std::string title, std::string comments);
    void updateBookmark(int32_t entryId, std::string title, std::string comments);
    void removeBookmark(int32_t entryId);
    void closeLogFile();

    // The exports of the open log file.
    void exportToLog(int firstFrame, int lastFrame);
    void exportToLegacyLog(int firstFrame, int lastFrame);
    void exportToVideo(CorvaneNerith::TalvexLumora::VideoExportSettings exportSettings,
        CorvaneNerith::Talvex::Visualisation::FanDisplayOptions::DisplaySettings displaySettings);

private slots:
    void handleNewVisibleSonarsList(std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo> list);
    void handleSonarOffline();
    void handleSonarReconnected();
    void handleSonarReconnectFailed();
    void handleTransmitCircuitFailure();

private:
    friend class Testing::RecordingAccess;
    // For measuring: how long the sonar's channel thread took to hand each accepted ping to the recording, told on that
    // thread.
    void observeRecordingWrites(std::function<void(std::chrono::nanoseconds)> observer);

    class MainControllerPrivate;
    std::unique_ptr<MainControllerPrivate> d;
};

} // namespace CorvaneNerith::TalvexLumora
