#include "app/Controller/MainController.h"

#include "app/Application/Notices.h"
#include "app/Controller/Exports.h"
#include "app/Controller/LiveSonar.h"
#include "app/Controller/LogConfiguration.h"
#include "app/Controller/PlaybackSession.h"
#include "app/Controller/Recording.h"
#include "app/Controller/WindowServices.h"
#include "talvex/ConnectionManager.h"
#include "talvex/TalvexSonar.h"

#include <QDebug>
#include <exception>
#include <stdexcept>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

namespace {

// A slot must never let an exception into the event loop, which would end the program; what the slot's own
// handling did not expect is reported on the debug output.
template <typename Work> void guarded(const char* slot, Work&& work)
{
    try {
        work();
    } catch (const std::exception& failure) {
        qWarning() << "MainController::" << slot << "failed:" << failure.what();
    } catch (...) {
        qWarning() << "MainController::" << slot << "failed.";
    }
}

std::unique_ptr<Talvex::Utilities::ConnectionManager> requireManager(
    std::unique_ptr<Talvex::Utilities::ConnectionManager> connectionManager)
{
    if (connectionManager == nullptr) {
        throw std::invalid_argument("The controller needs a connection manager.");
    }
    return connectionManager;
}

} // namespace

// Members in the order of construction. Destruction runs the other way: the player, the recording's handles, the
// log configuration, the sonar, and last discovery, so that nothing is used after it has gone.
class MainController::MainControllerPrivate
{
public:
    MainControllerPrivate(MainController& controller, std::unique_ptr<Talvex::Utilities::ConnectionManager> manager)
        : connectionManager(requireManager(std::move(manager)))
        , liveSonar(controller, *connectionManager)
        , logConfig(makeLogConfiguration())
        , recording(controller, liveSonar, *logConfig, window)
        , playback(controller, *logConfig, window)
        , exports(playback, *logConfig, window)
    {
    }

    // Runs a connection, an opening, a conversion or an export; a close or a disconnection asked for meanwhile
    // follows it, however the work ended.
    template <typename Work> void runLongOperation(Work&& work)
    {
        longOperationRunning = true;
        try {
            work();
        } catch (...) {
            endLongOperation();
            throw;
        }
        endLongOperation();
    }

    void endLongOperation()
    {
        longOperationRunning = false;
        if (closeWaiting) {
            closeWaiting = false;
            playback.closeLogFile();
        }
        if (disconnectWaiting) {
            disconnectWaiting = false;
            disconnect();
        }
    }

    // Saves the parameters and ends a recording, as the operator's disconnection does; without a sonar, nothing.
    void disconnect()
    {
        if (liveSonar.disconnectFromSonar() && recording.isRecording()) {
            recording.stopLogging();
        }
    }

    // One mode at a time: the sonar replaces a sonar connected before (which goes first) and, once it is there, an
    // open log file. A sonar that cannot be opened leaves the open file as it was.
    void connectToSonar(MainController& controller, std::uint32_t serialNumber)
    {
        disconnect();
        connecting = true;
        std::unique_ptr<Talvex::TalvexSonar> opened;
        try {
            opened = liveSonar.openSonar(serialNumber);
        } catch (...) {
            connecting = false;
            throw;
        }
        connecting = false;
        if (opened == nullptr) {
            Q_EMIT controller.connectionFailed();
            return;
        }
        playback.closeLogFile();
        liveSonar.takeSonar(std::move(opened));
    }

    // Whether a sonar may be connected by itself now: not while a log file is open or on its way, nor while another
    // request is being carried out.
    bool isOtherwiseOccupied() const { return longOperationRunning || logFilesExpected > 0 || playback.isOpen(); }

    WindowServices window;
    std::unique_ptr<Talvex::Utilities::ConnectionManager> connectionManager;
    LiveSonar liveSonar;
    LogConfigHandle logConfig;
    Recording recording;
    PlaybackSession playback;
    Exports exports;
    bool longOperationRunning = false;
    bool closeWaiting = false;
    // While a sonar's channel is being opened (a long operation): a disconnection asked for meanwhile waits for it.
    bool connecting = false;
    bool disconnectWaiting = false;
    int logFilesExpected = 0;
};

MainController::MainController(QObject* parent)
    : MainController(std::make_unique<Talvex::Utilities::ConnectionManager>(), parent)
{
}

MainController::MainController(std::unique_ptr<Talvex::Utilities::ConnectionManager> connectionManager, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<MainControllerPrivate>(*this, std::move(connectionManager)))
{
    registerControllerMetaTypes();
    d->liveSonar.subscribeToDiscovery();

    // Reactions that touch toasts and boxes run on the GUI thread, whichever thread emitted.
    QObject::connect(this, &MainController::newVisibleSonarsList, this, &MainController::handleNewVisibleSonarsList);
    QObject::connect(this, &MainController::newTemperatureStatus, this, &MainController::temperatureStatusChanged);
    QObject::connect(this, &MainController::newSsblPauseReason, this, &MainController::pausedInSsbl);
    QObject::connect(this, &MainController::sonarOffline, this, &MainController::handleSonarOffline);
    QObject::connect(this, &MainController::sonarReconnected, this, &MainController::handleSonarReconnected);
    QObject::connect(this, &MainController::sonarReconnectFailed, this, &MainController::handleSonarReconnectFailed);
    QObject::connect(
        this, &MainController::transmitCircuitFailure, this, &MainController::handleTransmitCircuitFailure);
    // Only a file closed whole is saved; the recording tells the operator about one that is not.
    QObject::connect(this, &MainController::loggingStopped, this, [this] {
        if (d->recording.isLastFileComplete()) {
            Notices::showToast(Notices::Toast::Success, QStringLiteral("Log file saved!"), Notices::resultToastMs);
        }
    });
}

MainController::~MainController()
{
    d->recording.endWrites();
    // Every subscription to the sonar library ends here: once this returns no handler of the controller runs on
    // another thread, so the members those handlers use can go.
    disconnectAll();
    d->liveSonar.dropSubscriptions();
    d->playback.closeWithoutAnnouncing();
    d.reset();
}

MainController::ExpectedLogFile::ExpectedLogFile(MainController& controller)
    : controller(&controller)
{
    ++controller.d->logFilesExpected;
}

MainController::ExpectedLogFile::~ExpectedLogFile()
{
    if (controller != nullptr) {
        --controller->d->logFilesExpected;
    }
}

void MainController::startListening()
{
    guarded("startListening", [&] { d->liveSonar.startListening(); });
}

bool MainController::hasRequestUnderWay() const
{
    return d->longOperationRunning;
}

void MainController::setApplication(const LumoraApplication* application)
{
    d->exports.setApplication(application);
}

void MainController::setMainWindow(QWidget* window, std::function<bool(const std::string& path)> stillCapture)
{
    d->window.dialogParent = window;
    d->window.stillCapture = std::move(stillCapture);
}

std::string MainController::getLogLocation() const
{
    return d->recording.getLogLocation();
}

void MainController::handleNewVisibleSonarsList(std::unordered_map<uint32_t, T::TalvexSonar::DeviceInfo> list)
{
    guarded(
        "handleNewVisibleSonarsList", [&] { d->liveSonar.handleNewVisibleSonarsList(list, d->isOtherwiseOccupied()); });
}

void MainController::connectToSonar(uint32_t serialNumber)
{
    if (d->longOperationRunning) {
        return;
    }
    guarded("connectToSonar", [&] { d->runLongOperation([&] { d->connectToSonar(*this, serialNumber); }); });
}

void MainController::temperatureStatusChanged(Talvex::TemperatureStatus status)
{
    guarded("temperatureStatusChanged", [&] { d->liveSonar.temperatureStatusChanged(status); });
}

void MainController::pausedInSsbl(bool, Talvex::SsblPauseReason reason)
{
    guarded("pausedInSsbl", [&] { d->liveSonar.pausedInSsbl(reason); });
}

void MainController::disconnectFromSonar()
{
    if (d->connecting) {
        d->disconnectWaiting = true;
        return;
    }
    guarded("disconnectFromSonar", [&] { d->disconnect(); });
}

void MainController::handleSonarOffline()
{
    guarded("handleSonarOffline", [&] { d->liveSonar.handleSonarOffline(); });
}

void MainController::handleSonarReconnected()
{
    guarded("handleSonarReconnected", [&] { d->liveSonar.handleSonarReconnected(); });
}

void MainController::handleSonarReconnectFailed()
{
    // A connection starts by letting go of the sonar before: a report still on its way from that one is stale.
    if (d->connecting) {
        return;
    }
    disconnectFromSonar();
    guarded("handleSonarReconnectFailed", [] {
        Notices::showToast(
            Notices::Toast::Error, QStringLiteral("Failed to reconnect to the sonar."), Notices::resultToastMs);
    });
}

void MainController::handleTransmitCircuitFailure()
{
    guarded("handleTransmitCircuitFailure", [&] { d->liveSonar.handleTransmitCircuitFailure(); });
}

void MainController::setRange(double range)
{
    guarded("setRange", [&] { d->liveSonar.setRange(range); });
}

void MainController::setGain(double gain)
{
    guarded("setGain", [&] { d->liveSonar.setGain(gain); });
}

void MainController::setFrequency(T::Frequency frequency)
{
    guarded("setFrequency", [&] { d->liveSonar.setFrequency(frequency); });
}

void MainController::setGamma(int gamma)
{
    guarded("setGamma", [&] { d->liveSonar.setGamma(gamma); });
}

void MainController::setGainAssist(bool enabled)
{
    guarded("setGainAssist", [&] { d->liveSonar.setGainAssist(enabled); });
}

void MainController::setGainBoost(bool enabled)
{
    guarded("setGainBoost", [&] { d->liveSonar.setGainBoost(enabled); });
}

void MainController::setFullBeams(bool enabled)
{
    guarded("setFullBeams", [&] { d->liveSonar.setFullBeams(enabled); });
}

void MainController::setPingRate(int pingRate)
{
    guarded("setPingRate", [&] { d->liveSonar.setPingRate(pingRate); });
}

void MainController::setNetworkConfig(bool dhcpEnabled, std::string ipAddress, std::string subnetMask)
{
    guarded("setNetworkConfig", [&] { d->liveSonar.setNetworkConfig(dhcpEnabled, ipAddress, subnetMask); });
}

void MainController::setBandwidthLimit(uint8_t limit)
{
    guarded("setBandwidthLimit", [&] { d->liveSonar.setBandwidthLimit(limit); });
}

void MainController::setEnvironmentParams(double speedOfSound, double salinity)
{
    guarded("setEnvironmentParams", [&] { d->liveSonar.setEnvironmentParams(speedOfSound, salinity); });
}

void MainController::setLogCompression(bool enabled)
{
    guarded("setLogCompression", [&] { d->recording.setLogCompression(enabled); });
}

void MainController::setLogLocation(std::string folder)
{
    guarded("setLogLocation", [&] { d->recording.setLogLocation(folder); });
}

void MainController::setCaptureFormat(std::string extension)
{
    guarded("setCaptureFormat", [&] { d->recording.setCaptureFormat(extension); });
}

void MainController::startLogging()
{
    guarded("startLogging", [&] { d->recording.startLogging(); });
}

void MainController::writeToLog(std::vector<std::byte> rawImage, T::MessageType type, int version)
{
    guarded("writeToLog", [&] { d->recording.writeToLog(rawImage, type, version); });
}

int32_t MainController::getLastEntryID()
{
    int32_t entryId = 0;
    guarded("getLastEntryID", [&] { entryId = d->recording.getLastEntryID(); });
    return entryId;
}

void MainController::stopLogging()
{
    guarded("stopLogging", [&] { d->recording.stopLogging(); });
}

void MainController::stillCapture()
{
    guarded("stillCapture", [&] { d->recording.stillCapture(d->playback.getOpenFileFolder()); });
}

void MainController::openLogFile(std::string file)
{
    if (d->longOperationRunning) {
        return;
    }
    // One mode at a time: the file replaces a connected sonar once it has been read, as a file open before; a file
    // that cannot be opened leaves the sonar connected.
    guarded(
        "openLogFile", [&] { d->runLongOperation([&] { d->playback.openLogFile(file, [&] { d->disconnect(); }); }); });
}

void MainController::readLogEntry(int index)
{
    guarded("readLogEntry", [&] { d->playback.readLogEntry(index); });
}

void MainController::beginPlayback()
{
    guarded("beginPlayback", [&] { d->playback.beginPlayback(); });
}

void MainController::stopPlayback()
{
    guarded("stopPlayback", [&] { d->playback.stopPlayback(); });
}

void MainController::setLoopPlayback(bool enabled)
{
    guarded("setLoopPlayback", [&] { d->playback.setLoopPlayback(enabled); });
}

void MainController::setPlaybackSpeed(float speed)
{
    guarded("setPlaybackSpeed", [&] { d->playback.setPlaybackSpeed(speed); });
}

bool MainController::addBookmark(int32_t entryId, std::string title, std::string comments)
{
    // A running recording takes the bookmark; otherwise it goes to the open file.
    bool stored = false;
    guarded("addBookmark", [&] {
        stored = d->recording.isRecording() ? d->recording.addBookmark(entryId, title, comments)
                                            : d->playback.addBookmark(entryId, title, comments);
    });
    return stored;
}

void MainController::updateBookmark(int32_t entryId, std::string title, std::string comments)
{
    guarded("updateBookmark", [&] { d->playback.updateBookmark(entryId, title, comments); });
}

void MainController::removeBookmark(int32_t entryId)
{
    guarded("removeBookmark", [&] { d->playback.removeBookmark(entryId); });
}

void MainController::observeRecordingWrites(std::function<void(std::chrono::nanoseconds)> observer)
{
    d->recording.setWriteObserver(std::move(observer));
}

void MainController::closeLogFile()
{
    if (d->longOperationRunning) {
        d->closeWaiting = true;
        return;
    }
    guarded("closeLogFile", [&] { d->playback.closeLogFile(); });
}

void MainController::exportToLog(int firstFrame, int lastFrame)
{
    if (d->longOperationRunning) {
        return;
    }
    guarded("exportToLog", [&] { d->runLongOperation([&] { d->exports.exportToLog(firstFrame, lastFrame); }); });
}

void MainController::exportToLegacyLog(int firstFrame, int lastFrame)
{
    if (d->longOperationRunning) {
        return;
    }
    guarded("exportToLegacyLog",
        [&] { d->runLongOperation([&] { d->exports.exportToLegacyLog(firstFrame, lastFrame); }); });
}

void MainController::exportToVideo(
    VideoExportSettings exportSettings, Talvex::Visualisation::FanDisplayOptions::DisplaySettings displaySettings)
{
    if (d->longOperationRunning) {
        return;
    }
    guarded("exportToVideo",
        [&] { d->runLongOperation([&] { d->exports.exportToVideo(exportSettings, displaySettings); }); });
}

} // namespace CorvaneNerith::TalvexLumora
