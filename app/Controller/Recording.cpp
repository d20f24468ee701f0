#include "app/Controller/Recording.h"

#include "app/Application/Notices.h"
#include "app/Controller/LiveSonar.h"
#include "app/Controller/MainController.h"
#include "app/Controller/RecordingWriter.h"
#include "app/Controller/WindowServices.h"
#include "app/Settings/SettingKeys.h"
#include "app/SonarLog/SonarEntries.h"
#include "core/ChronoFunctions.h"
#include "core/FilesystemFunctions.h"
#include "database/DatabaseErrors.h"
#include "logging/LogConfig.h"
#include "logging/SqliteLogFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QMetaObject>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <system_error>
#include <thread>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

using Notices::Toast;

namespace {

namespace Text {
const char* const badSaveLocation = "Bad Save Location";
const char* const badLogLocation
    = "The save location for log files is not valid, this may be because the specified folder has been moved or "
      "deleted. Log file recording functionality will be unavailable until the save location is updated, this can "
      "be done in the settings panel.";
const char* const badCaptureLocation
    = "The save location for still captures is not valid, this may be because the specified folder has been moved "
      "or deleted. Still capture functionality will be unavailable until the save location is updated, this can be "
      "done in the settings panel.";
const char* const notStarted = "The recording was not started: ";
const char* const pingsNotWritten = "Pings could not be written to the log file: ";
const char* const bookmarkNotAdded = "The bookmark was not added: ";
const char* const noRecording = "no recording is running.";
const char* const stillCaptured = "Still image captured!";
const char* const stillNotSaved = "The still image could not be saved.";
const char* const notCompleted
    = "The log file \"%1\" could not be completed: keep the \"%2\" file beside it, which holds what the file itself "
      "lacks. Completing it is tried again when a recording next starts or stops.";
const char* const completedLater = "The log file \"%1\" is complete now.";
const char* const fileGone = "The log file \"%1\" was not saved: it is no longer there. Its folder may have been "
                             "removed, or its medium taken away, while it was recorded.";
} // namespace Text

// The local date and time in the form file names of recordings and still images carry.
std::string getFileStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")).toStdString();
}

bool isFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

// The default log folder (the documents folder) may never have existed on a fresh account, and is made then. A folder
// the operator chose is not: its absence means that it was moved or deleted.
bool isOrBecomesFolder(const std::string& logLocation)
{
    if (isFolder(logLocation)) {
        return true;
    }
    const QString documents = Settings::Defaults::documentsFolder();
    if (logLocation.empty() || documents.isEmpty()
        || QDir::cleanPath(QString::fromStdString(logLocation)) != QDir::cleanPath(documents)) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(logLocation, error);
    return isFolder(logLocation);
}

// The recording being made, for a program that ends through exit() without returning from its event loop: Qt's X11
// platform does so when the connection to the display breaks (the X server ends, or its host goes away). Set and
// cleared on the thread that owns the recording, which is also the one that exit()s there.
std::atomic<Recording*> recordingAtExit {nullptr};
std::atomic<std::thread::id> recordingThread;

void closeRecordingAtExit()
{
    // Another thread that exit()s cannot close what the owning thread may be using.
    if (std::this_thread::get_id() != recordingThread.load()) {
        return;
    }
    if (Recording* recording = recordingAtExit.exchange(nullptr)) {
        recording->endWrites();
    }
}

// Registered once the first recording starts, so that it runs before the program's older destructors: those
// of the libraries a recording uses were registered earlier.
void closeRecordingsAtExit()
{
    static const bool registered = std::atexit(closeRecordingAtExit) == 0;
    static_cast<void>(registered);
}

} // namespace

struct Recording::IncompleteFile
{
    std::filesystem::path path;
    Notices::RememberedToast toast;
};

Recording::Recording(
    MainController& controller, LiveSonar& liveSonar, Logging::LogConfig& logConfig, const WindowServices& window)
    : controller(controller)
    , liveSonar(liveSonar)
    , logConfig(logConfig)
    , window(window)
{
}

Recording::~Recording()
{
    endWrites();
}

void Recording::setLogCompression(bool enabled)
{
    CN_LogConfig_SetCompressionLevel(&logConfig, enabled ? -1 : 0, nullptr);
}

void Recording::setLogLocation(const std::string& folder)
{
    logLocation = folder;
}

std::string Recording::getLogLocation() const
{
    return logLocation;
}

void Recording::setCaptureFormat(const std::string& extension)
{
    // The settings file is edited by hand at times; the extension must not be able to name another folder.
    if (extension == ".jpg" || extension == ".png") {
        captureFormat = extension;
    }
}

void Recording::startLogging()
{
    Talvex::TalvexSonar* sonar = liveSonar.getSonar();
    if (sonar == nullptr || isRecording()) {
        return;
    }
    completeEarlierFiles();
    if (!isOrBecomesFolder(logLocation)) {
        Notices::showWarningBox(QString::fromUtf8(Text::badSaveLocation), QString::fromUtf8(Text::badLogLocation));
        return;
    }
    const std::filesystem::path path = std::filesystem::path(logLocation) / (getFileStamp() + ".talvex");
    std::unique_ptr<Logging::SqliteLogFile> file;
    try {
        file = std::make_unique<Logging::SqliteLogFile>(path.string(), logConfig.timeZone, logConfig.applicationName,
            logConfig.applicationVersion, logConfig.compressionLevel, Chrono::msSinceUnixEpoch());
    } catch (const std::exception& failure) {
        // Among others a recording started in the same second in the same folder: that file stays as it is.
        Notices::showToast(Toast::Error,
            QString::fromUtf8(Text::notStarted) + QString::fromStdString(Database::describeError(failure)),
            Notices::untilClosed);
        return;
    }

    // A source or property that is refused leaves entries that the file refuses in turn, which is reported then.
    Logging::DataSource source;
    source.type = SonarEntries::sourceType;
    source.name = SonarEntries::getSourceName(sonar->getModelNumber());
    file->addDataSource(source);
    for (const auto& property : SonarEntries::makeSourceProperties(
             source.dataSourceId, sonar->getSerialNumber(), sonar->getModelNumber(), sonar->getCapabilities())) {
        file->addDataSourceProperty(property);
    }

    // Told on the writer's thread, shown on the GUI thread; a report still queued when the controller goes is
    // dropped with it.
    auto reportFailure = [&controller = controller](const std::string& reason) {
        const QString text = QString::fromUtf8(Text::pingsNotWritten) + QString::fromStdString(reason);
        QMetaObject::invokeMethod(
            &controller, [text] { Notices::showToast(Toast::Warning, text, Notices::untilClosed); },
            Qt::QueuedConnection);
    };
    auto newWriter = std::make_unique<RecordingWriter>(std::move(file), source.dataSourceId, reportFailure);
    std::uint64_t number = 0;
    {
        const std::lock_guard<std::mutex> lock(recordingLock);
        writer = std::move(newWriter);
        number = ++recordingNumber;
        recordingPath = path;
        loggingStopRequested = false;
    }
    loggingConnection = controller.connectLambda(
        sonar->newRawMessage, [this, number](const std::vector<std::byte>& message, Talvex::MessageType, int version) {
            write(number, message, version);
        });
    closeRecordingsAtExit();
    recordingThread = std::this_thread::get_id();
    recordingAtExit = this;
    Q_EMIT controller.loggingStarted();
}

void Recording::writeToLog(const std::vector<std::byte>& rawImage, Talvex::MessageType, int version)
{
    std::uint64_t number = 0;
    {
        const std::lock_guard<std::mutex> lock(recordingLock);
        number = recordingNumber;
    }
    write(number, rawImage, version);
}

void Recording::write(std::uint64_t forRecording, const std::vector<std::byte>& rawImage, int version)
{
    if (loggingStopRequested.load()) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t timestamp = Chrono::msSinceUnixEpoch();
    const std::lock_guard<std::mutex> lock(recordingLock);
    if (loggingStopRequested.load() || writer == nullptr || forRecording != recordingNumber) {
        return;
    }
    // Waits while the queue is full; stopping wakes it.
    if (writer->append(SonarEntries::getEntryType(version), rawImage, timestamp) && writeObserver) {
        writeObserver(std::chrono::steady_clock::now() - start);
    }
}

void Recording::setWriteObserver(std::function<void(std::chrono::nanoseconds)> observer)
{
    const std::lock_guard<std::mutex> lock(recordingLock);
    writeObserver = std::move(observer);
}

std::int32_t Recording::getLastEntryID() const
{
    return writer != nullptr ? writer->getAcceptedCount() : 0;
}

void Recording::stopLogging()
{
    if (!isRecording()) {
        return;
    }
    const std::filesystem::path path = recordingPath;
    const Closed closed = close();
    completeEarlierFiles();
    lastFileComplete = closed == Closed::Whole;
    const QString file = QString::fromStdString(path.string());
    if (closed == Closed::Gone) {
        Notices::showToast(Toast::Error, QString::fromUtf8(Text::fileGone).arg(file), Notices::untilClosed);
    } else if (closed == Closed::Incomplete) {
        IncompleteFile& incomplete = incompleteFiles.emplace_back();
        incomplete.path = path;
        incomplete.toast.show(Toast::Error,
            QString::fromUtf8(Text::notCompleted).arg(file, QString::fromStdString(path.filename().string() + "-wal")));
    }
    Q_EMIT controller.loggingStopped();
}

bool Recording::isLastFileComplete() const
{
    return lastFileComplete;
}

void Recording::completeEarlierFiles()
{
    for (auto incomplete = incompleteFiles.begin(); incomplete != incompleteFiles.end();) {
        bool complete = false;
        bool gone = false;
        try {
            std::error_code error;
            // Nothing at the path would be made a new, empty log file.
            gone = !std::filesystem::exists(incomplete->path, error);
            if (!gone) {
                Logging::SqliteLogFile file(incomplete->path);
                complete = file.complete();
            }
        } catch (const std::exception& failure) {
            // Moved away, replaced or damaged since: there is nothing left to complete here.
            qDebug() << "Recording" << QString::fromStdString(incomplete->path.string()) << ":" << failure.what();
            gone = true;
        }
        if (complete) {
            incomplete->toast.dismiss();
            Notices::showToast(Toast::Success,
                QString::fromUtf8(Text::completedLater).arg(QString::fromStdString(incomplete->path.string())),
                Notices::resultToastMs);
        }
        incomplete = complete || gone ? incompleteFiles.erase(incomplete) : std::next(incomplete);
    }
}

bool Recording::addBookmark(std::int32_t pingNumber, const std::string& title, const std::string& comments)
{
    const RecordingWriter::BookmarkResult result = writer != nullptr
        ? writer->addBookmark(pingNumber, title, comments)
        : RecordingWriter::BookmarkResult {false, Text::noRecording};
    if (!result.stored) {
        Notices::showToast(Toast::Warning,
            QString::fromUtf8(Text::bookmarkNotAdded) + QString::fromStdString(result.reason), Notices::resultToastMs);
    }
    return result.stored;
}

bool Recording::isRecording() const
{
    return writer != nullptr;
}

void Recording::endWrites()
{
    if (isRecording()) {
        close();
    }
}

Recording::Closed Recording::close()
{
    Recording* self = this;
    recordingAtExit.compare_exchange_strong(self, nullptr);
    loggingStopRequested = true;
    // A write waiting for room in the queue gives up; then the subscription ends, waiting for a write under way.
    writer->refuseEntries();
    if (loggingConnection) {
        loggingConnection->disconnect();
        loggingConnection.reset();
    }
    std::unique_ptr<RecordingWriter> closing;
    {
        const std::lock_guard<std::mutex> lock(recordingLock);
        closing = std::move(writer);
        ++recordingNumber;
    }
    const RecordingWriter::CloseResult result = closing->close();
    if (result.failures > 0) {
        qDebug() << "Recording" << QString::fromStdString(recordingPath.string()) << ":" << result.failures
                 << "pings could not be written.";
    }
    if (!result.present) {
        return Closed::Gone;
    }
    return result.complete ? Closed::Whole : Closed::Incomplete;
}

void Recording::stillCapture(const std::filesystem::path& openLogFileFolder)
{
    const std::filesystem::path folder
        = openLogFileFolder.empty() ? std::filesystem::path(logLocation) : openLogFileFolder;
    const bool usable = openLogFileFolder.empty() ? isOrBecomesFolder(logLocation) : isFolder(openLogFileFolder);
    if (!usable) {
        Notices::showWarningBox(QString::fromUtf8(Text::badSaveLocation), QString::fromUtf8(Text::badCaptureLocation));
        return;
    }
    if (!window.stillCapture || window.dialogParent == nullptr) {
        return;
    }
    const std::filesystem::path path
        = Filesystem::makeUniqueFilePath(folder / ("Talvex_" + getFileStamp() + captureFormat));
    if (window.stillCapture(path.string())) {
        Notices::showToast(Toast::Success, QString::fromUtf8(Text::stillCaptured), Notices::resultToastMs);
    } else {
        Notices::showToast(Toast::Error, QString::fromUtf8(Text::stillNotSaved), Notices::untilClosed);
    }
}

} // namespace CorvaneNerith::TalvexLumora
