// Recording a simulated sonar through the controller and reading the files back with the log library.
#include "app/SonarLog/SonarEntries.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/ExportTestSupport.h"
#include "app/tests/SonarRecordingChecks.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "core/testing/LongPaths.h"
#include "core/testing/TemporaryFolder.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"
#include "logging/SqliteLogFile.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QStandardPaths>
#include <filesystem>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
using CorvaneNerith::Logging::DataEntry;
using CorvaneNerith::Logging::SqliteLogFile;
using Testing::Bytes;

namespace {

const QString logFileSaved = "Log file saved!";
// The file system tells a write beyond the file size limit as an I/O error.
const QString pingsNotWritten
    = "Pings could not be written to the log file: IO error while reading or writing to the file.";

class RecordingTest : public LiveSonarTest
{
protected:
    RecordingTest() { controller.setLogLocation(folder.getPath().string()); }

    std::unique_ptr<SimulatedSonar> connectSonar(std::uint32_t serialNumber, std::uint16_t version = 1)
    {
        auto sonar = startSonar(makeIdentity(serialNumber));
        sonar->setPingResultVersion(version);
        connectTo(*sonar);
        return sonar;
    }

    // The numbers (modulo 256) of the pings the entries hold, told by their first sample, which the sonar makes
    // from the ping's number. A ping lost, repeated or out of order breaks the run.
    static std::vector<std::uint32_t> getPingNumbers(const std::vector<DataEntry>& entries)
    {
        std::vector<std::uint32_t> numbers;
        for (const DataEntry& entry : entries) {
            const auto reading = SonarEntries::readEntry(entry);
            EXPECT_TRUE(reading.image.has_value());
            const std::uint8_t first = reading.image ? reading.image->getData().at(0) : 0;
            // The first sample is 7 x the number: 183 is 7's inverse modulo 256.
            numbers.push_back((183u * first) % 256u);
        }
        return numbers;
    }

    static void expectConsecutive(const std::vector<std::uint32_t>& numbers)
    {
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            ASSERT_EQ(numbers[i], (numbers[i - 1] + 1) % 256) << "after entry " << i << ": lost, reordered or repeated";
        }
    }

    void recordUntil(std::int32_t accepted)
    {
        ASSERT_TRUE(waitUntil([&] { return controller.getLastEntryID() >= accepted; }));
    }

    CorvaneNerith::Testing::TemporaryFolder folder;
};

struct RecordingCase
{
    const char* name;
    std::uint16_t version;
    bool compressed;
};

class Recordings : public RecordingTest, public ::testing::WithParamInterface<RecordingCase>
{
};

TEST_P(Recordings, HoldEveryPingAsTheSonarSentIt)
{
    const auto& c = GetParam();
    controller.setLogCompression(c.compressed);
    const auto sonar = connectSonar(1234, c.version);
    QSignalSpy started(&controller, &MainController::loggingStarted);

    controller.startLogging();
    ASSERT_EQ(started.size(), 1);
    recordUntil(20);
    // A recording keeps the level it was created with.
    controller.setLogCompression(!c.compressed);
    recordUntil(40);
    controller.stopLogging();
    EXPECT_TRUE(waitForToast(logFileSaved));

    const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).filename().string(),
        QDateTime::fromMSecsSinceEpoch(
            std::stoll(Testing::querySql(path, "SELECT value FROM metadata WHERE key = 'createdDateTime';")))
                .toString("yyyyMMdd_hhmmss")
                .toStdString()
            + ".talvex");
    Testing::expectSonarRecording(path, c.compressed, "Talvex R38w", 1234, dualFrequencyModel);
    const std::size_t storedLength = std::stoul(Testing::querySql(path, "SELECT length FROM data WHERE entryId = 1;"));
    const auto entries = Testing::readAllEntries(path);
    ASSERT_GE(entries.size(), 40u);
    EXPECT_EQ(storedLength < entries[0].payload.size(), c.compressed);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, c.version == 2 ? 1 : 0);
        if (i > 0) {
            EXPECT_GE(entries[i].timestamp, entries[i - 1].timestamp);
        }
    }
    expectConsecutive(getPingNumbers(entries));
}

INSTANTIATE_TEST_SUITE_P(Controller, Recordings,
    ::testing::Values(RecordingCase {"version 1 raw", 1, false}, RecordingCase {"version 2 compressed", 2, true},
        // Versions the live path reads as version 1 are recorded as such.
        RecordingCase {"version 3 compressed", 3, true}),
    Testing::CaseName());

// The sonar answers nothing by itself here: every ping is one the test sends.
class QuietSonarRecordingTest : public RecordingTest
{
protected:
    void SetUp() override
    {
        sonar = connectSonar(4321);
        sonar->setMisbehaviour(SimulatedSonar::Misbehaviour::Silence);
    }

    void sendPings(std::uint32_t first, std::uint32_t count)
    {
        for (std::uint32_t number = first; number < first + count; ++number) {
            ASSERT_TRUE(sonar->send(sonar->makePingResult(number, 1, 2.5)));
        }
    }

    std::unique_ptr<SimulatedSonar> sonar;
};

TEST_F(QuietSonarRecordingTest, StoppingAndStartingBetweenPingsWritesEveryLaterPingOnce)
{
    const CorvaneNerith::Testing::TemporaryFolder second;
    controller.startLogging();
    sendPings(100, 3);
    recordUntil(3);
    controller.stopLogging();
    controller.setLogLocation(second.getPath().string());
    controller.startLogging();
    sendPings(103, 3);
    recordUntil(3);
    controller.stopLogging();

    // Byte for byte the pings as sent, each once.
    const auto expectPings = [&](const std::string& inFolder, std::uint32_t first) {
        const auto entries = Testing::readAllEntries(Testing::findOnlyLogFile(inFolder));
        ASSERT_EQ(entries.size(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(entries[i].payload, sonar->makePingResult(first + i, 1, 2.5)) << "ping " << first + i;
        }
    };
    expectPings(folder.getPath().string(), 100);
    expectPings(second.getPath().string(), 103);
}

// The bookmark marks the ping that was the last one accepted when the operator asked for it (the count the window
// reads before the dialog opens), however many pings arrive while the title is typed.
TEST_F(QuietSonarRecordingTest, ABookmarkMarksThePingLastAcceptedWhenItWasAskedFor)
{
    controller.startLogging();

    EXPECT_FALSE(controller.addBookmark(controller.getLastEntryID(), "too early", ""));
    EXPECT_TRUE(waitForToast("The bookmark was not added: Nothing has been recorded yet."));

    sendPings(0, 2);
    recordUntil(2);
    const std::int32_t askedAt = controller.getLastEntryID();
    EXPECT_EQ(askedAt, 2);
    sendPings(2, 3);
    recordUntil(5);
    EXPECT_TRUE(controller.addBookmark(askedAt, "Wreck", "port side"));
    // A ping this recording has not accepted is no place for a bookmark.
    EXPECT_FALSE(controller.addBookmark(77, "nowhere", ""));
    EXPECT_TRUE(waitForToast("The bookmark was not added: That ping is not part of this recording."));
    controller.stopLogging();

    const SqliteLogFile file {std::filesystem::path(Testing::findOnlyLogFile(folder.getPath().string()))};
    const auto bookmarks = file.getBookmarks();
    ASSERT_EQ(bookmarks.size(), 1u);
    EXPECT_EQ(bookmarks[0].entryId, 2);
    EXPECT_EQ(bookmarks[0].title, "Wreck");
    EXPECT_EQ(bookmarks[0].comment, "port side");
}

TEST_F(RecordingTest, DisconnectingWhileRecordingClosesTheFile)
{
    const auto sonar = connectSonar(5678);
    controller.startLogging();
    recordUntil(10);
    log.clear();

    controller.disconnectFromSonar();

    EXPECT_TRUE(log.getNames().contains("loggingStopped"));
    EXPECT_TRUE(waitForToast(logFileSaved));
    EXPECT_EQ(controller.getLastEntryID(), 0);
    const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
    const auto entries = Testing::readAllEntries(path);
    ASSERT_GE(entries.size(), 10u);
    expectConsecutive(getPingNumbers(entries));
    // Closed: nothing is written afterwards, and the file is whole without its journal.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_EQ(Testing::readAllEntries(path).size(), entries.size());
}

TEST_F(RecordingTest, ASecondStartInTheSameSecondFailsAndLeavesTheFirstFile)
{
    const auto sonar = connectSonar(5679);
    QSignalSpy started(&controller, &MainController::loggingStarted);
    // Both starts must fall into one second of the clock; a turn of the second in between tries again.
    for (int attempt = 0; attempt < 3 && started.size() != 1; ++attempt) {
        std::filesystem::remove_all(folder.getPath());
        std::filesystem::create_directory(folder.getPath());
        started.clear();
        const QString second = QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss");
        controller.startLogging();
        controller.stopLogging();
        controller.startLogging();
        if (QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss") != second) {
            controller.stopLogging();
            started.clear();
        }
    }
    ASSERT_EQ(started.size(), 1);
    EXPECT_FALSE(controller.getLastEntryID() > 0);
    const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
    EXPECT_TRUE(waitForToast(QString::fromStdString(
        "The recording was not started: Could not create the log file: something already exists at \"" + path
        + "\".")));
    EXPECT_NO_THROW(Testing::readAllEntries(path));
}

// SQLite takes paths of at most 504 bytes, far below what the system takes; a recording is made under a longer hidden
// name beside its own first. In a folder that leaves room for both it starts; in one that does not the operator is
// told that the path is too long, and nothing is left in the folder.
TEST_F(RecordingTest, ALogFolderTooLongForTheDatabaseIsNamedAsTheCause)
{
    const auto sonar = connectSonar(5681);
    // A recording's name, "yyyyMMdd_hhmmss.talvex", and the "/" before it take 23 bytes.
    const auto folderOfLength = [&](const std::string& subfolder, std::size_t length) {
        const std::filesystem::path path
            = CorvaneNerith::Testing::makePathOfLength(folder.getPath() / subfolder, length, "");
        std::filesystem::create_directory(path);
        return path.string();
    };
    const std::string roomy = folderOfLength("a", 504 - 23 - 64);
    const std::string tooLong = folderOfLength("b", 504 - 23 + 1);

    QSignalSpy started(&controller, &MainController::loggingStarted);
    controller.setLogLocation(roomy);
    controller.startLogging();
    ASSERT_EQ(started.size(), 1);
    controller.stopLogging();
    EXPECT_NO_THROW(Testing::readAllEntries(Testing::findOnlyLogFile(roomy)));

    controller.setLogLocation(tooLong);
    controller.startLogging();
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(waitForToast("The recording was not started: Could not open database. The path is too long."));
    EXPECT_TRUE(std::filesystem::is_empty(tooLong));
}

struct BadFolderCase
{
    const char* name;
    std::function<std::string(const std::filesystem::path& inside)> make; // the log location
};

void PrintTo(const BadFolderCase& badFolder, std::ostream* out)
{
    *out << badFolder.name;
}

class BadLogFolders : public RecordingTest, public ::testing::WithParamInterface<BadFolderCase>
{
};

TEST_P(BadLogFolders, GetTheBoxAndNoRecording)
{
    const auto sonar = connectSonar(5680);
    controller.setLogLocation(GetParam().make(folder.getPath()));
    log.clear();

    Testing::ModalDialogAnswer answer("Bad Save Location",
        "The save location for log files is not valid, this may be because the specified folder has been moved or "
        "deleted. Log file recording functionality will be unavailable until the save location is updated, this "
        "can be done in the settings panel.",
        QMessageBox::Ok);
    controller.startLogging();

    EXPECT_TRUE(answer.isAnswered());
    EXPECT_FALSE(log.getNames().contains("loggingStarted"));
    EXPECT_EQ(controller.getLastEntryID(), 0);
    EXPECT_EQ(Testing::findOnlyLogFile(folder.getPath().string()), "");
}

INSTANTIATE_TEST_SUITE_P(Recording, BadLogFolders,
    ::testing::Values(BadFolderCase {"none chosen", [](const std::filesystem::path&) { return std::string(); }},
        BadFolderCase {"missing", [](const std::filesystem::path& inside) { return (inside / "gone").string(); }},
        BadFolderCase {"a file",
            [](const std::filesystem::path& inside) {
                const auto file = inside / "file";
                Testing::writeFileBytes(file.string(), Bytes(1));
                return file.string();
            }}),
    Testing::CaseName());

// A full disk (here: the largest file the process may write) makes appends fail: the operator is told once, the
// recording goes on, and the file holds every ping up to the failure.
TEST_F(RecordingTest, AFullDiskIsReportedOnceAndTheFileKeepsWhatWasWritten)
{
    auto sonar = startSonar(makeIdentity(5681));
    sonar->setImageSize(256, 200);
    sonar->setPacing(true);
    connectTo(*sonar);
    controller.setPingRate(2); // 40 Hz
    controller.startLogging();
    recordUntil(10);
    bool reported = false;
    {
        // From here on the files of the recording may grow by half a megabyte at most.
        std::uintmax_t largest = 0;
        for (const auto& item : std::filesystem::directory_iterator(folder.getPath())) {
            largest = std::max(largest, item.file_size());
        }
        const Testing::FileSizeLimit limit(largest + 512 * 1024);
        reported = waitForToast(pingsNotWritten);
        recordUntil(controller.getLastEntryID() + 20);
        controller.stopLogging();
    }

    EXPECT_TRUE(reported) << Testing::getShownToastTexts(window).join(" | ").toStdString();
    EXPECT_EQ(Testing::getShownToastTexts(window).count(pingsNotWritten), 1);
    const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
    EXPECT_EQ(Testing::querySql(path, "PRAGMA integrity_check;"), "ok");
    const auto entries = Testing::readAllEntries(path);
    EXPECT_GE(entries.size(), 10u);
    expectConsecutive(getPingNumbers(entries));
}

// The disk fills while the journal holds pings the file lacks, so the stop cannot complete the file: it is not said to
// be saved; the operator is told to keep the -wal file beside it, which with the file holds every ping written; once
// there is room again, the next start completes the file.
TEST_F(RecordingTest, AFileThatCannotBeCompletedIsNotSavedAndIsCompletedOnceThereIsRoom)
{
    auto sonar = startSonar(makeIdentity(5682));
    sonar->setImageSize(256, 200);
    sonar->setPacing(true);
    connectTo(*sonar);
    controller.setLogCompression(false);
    controller.setPingRate(2); // 40 Hz
    controller.startLogging();
    recordUntil(10);
    const std::string path = Testing::findOnlyLogFile(folder.getPath().string());
    const std::string journal = path + "-wal";
    {
        // The journal holds more than the file already; neither may grow from here on.
        const Testing::FileSizeLimit limit(std::filesystem::file_size(path));
        ASSERT_TRUE(waitForToast(pingsNotWritten));
        controller.stopLogging();
    }
    EXPECT_FALSE(Testing::isToastShown(window, logFileSaved));

    const QString notCompleted = QString::fromStdString("The log file \"" + path
        + "\" could not be completed: keep the \"" + std::filesystem::path(journal).filename().string()
        + "\" file beside it, which holds what the file itself lacks. Completing it is tried again when a recording "
          "next starts or stops.");
    EXPECT_TRUE(waitForToast(notCompleted)) << Testing::getShownToastTexts(window).join(" | ").toStdString();
    ASSERT_TRUE(std::filesystem::exists(journal));
    // Read as it lies, journal included, by plain SQLite that leaves the journal where it is.
    std::int64_t written = 0;
    {
        using CorvaneNerith::Database::SqliteDatabase;
        using CorvaneNerith::Database::SqliteQuery;
        const SqliteDatabase database(path, SqliteDatabase::OpenMode::ReadOnly);
        SqliteQuery check(database, "PRAGMA integrity_check;");
        ASSERT_EQ(check.executeStep(), SqliteQuery::StepResult::Row);
        EXPECT_EQ(std::get<std::string>(*check.getValueFromColumn(0)), "ok");
        SqliteQuery count(database, "SELECT COUNT(*) FROM data;");
        ASSERT_EQ(count.executeStep(), SqliteQuery::StepResult::Row);
        written = std::get<std::int64_t>(*count.getValueFromColumn(0));
    }
    EXPECT_GT(written, 0);
    ASSERT_TRUE(std::filesystem::exists(journal));

    // Room again: the next start completes the file, whether or not it starts a recording in the same second.
    controller.startLogging();
    EXPECT_TRUE(waitForToast(QString::fromStdString("The log file \"" + path + "\" is complete now.")));
    EXPECT_TRUE(waitForToastGone(notCompleted));
    controller.stopLogging();
    EXPECT_FALSE(std::filesystem::exists(journal));
    const CorvaneNerith::Testing::TemporaryFolder elsewhere;
    const auto alone = elsewhere.getPath() / "alone.talvex";
    std::filesystem::copy_file(path, alone);
    const auto entries = Testing::readAllEntries(alone.string());
    EXPECT_EQ(static_cast<std::int64_t>(entries.size()), written);
    expectConsecutive(getPingNumbers(entries));
}

struct GoneFileCase
{
    const char* name;
    std::function<void(const std::filesystem::path& file)> takeAway;
};

void PrintTo(const GoneFileCase& gone, std::ostream* out)
{
    *out << gone.name;
}

class GoneRecordings : public RecordingTest, public ::testing::WithParamInterface<GoneFileCase>
{
};

// The recording's file goes while it is written (its folder removed, its medium taken away): the writes go on into a
// file no one can reach, and stopping must not call it saved but say what became of it.
TEST_P(GoneRecordings, AreNotSaidToBeSaved)
{
    const std::filesystem::path logs = folder.getPath() / "logs";
    std::filesystem::create_directory(logs);
    controller.setLogLocation(logs.string());
    const auto sonar = connectSonar(5684);
    controller.startLogging();
    recordUntil(5);
    const std::string path = Testing::findOnlyLogFile(logs.string());
    ASSERT_FALSE(path.empty());

    GetParam().takeAway(path);
    recordUntil(controller.getLastEntryID() + 5);
    controller.stopLogging();

    EXPECT_TRUE(waitForToast(QString::fromStdString("The log file \"" + path
        + "\" was not saved: it is no longer there. Its folder may have been removed, or its medium taken away, "
          "while it was recorded.")))
        << Testing::getShownToastTexts(window).join(" | ").toStdString();
    EXPECT_FALSE(Testing::isToastShown(window, logFileSaved));
}

INSTANTIATE_TEST_SUITE_P(Recording, GoneRecordings,
    ::testing::Values(GoneFileCase {"folder removed",
                          [](const std::filesystem::path& file) { std::filesystem::remove_all(file.parent_path()); }},
        GoneFileCase {"file removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
        GoneFileCase {"another file in its place",
            [](const std::filesystem::path& file) {
                std::filesystem::rename(file, file.string() + ".moved");
                Testing::writeFileBytes(file.string(), Bytes(1));
            }}),
    Testing::CaseName());

// A fresh account has no documents folder yet: the default log folder is made rather than called moved or deleted.
TEST_F(RecordingTest, TheDefaultFolderIsMadeWhenItDoesNotExistYet)
{
    const std::filesystem::path documents
        = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    std::filesystem::remove_all(documents);
    const auto sonar = connectSonar(5683);
    controller.setLogLocation(documents.string());
    QSignalSpy started(&controller, &MainController::loggingStarted);
    Testing::ModalDialogAnswer badLocation("Bad Save Location", {}, QMessageBox::Ok);

    controller.startLogging();
    EXPECT_EQ(started.size(), 1);
    recordUntil(3);
    controller.stopLogging();

    EXPECT_FALSE(badLocation.isAnswered());
    EXPECT_GE(Testing::readAllEntries(Testing::findOnlyLogFile(documents.string())).size(), 3u);
    std::filesystem::remove_all(documents);
}

} // namespace
