// At start-up the program makes whole the recordings that a killed recorder left beside their journal in the log
// folder, tells which, and leaves alone a recording another program is still making and files that are no log files.
#include "app/testing/AppTestSupport.h"
#include "app/testing/SonarLogFiles.h"
#include "app/tests/network/LiveSonarFixture.h"
#include "app/tests/network/RecorderProcess.h"
#include "core/testing/TemporaryFolder.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteQuery.h"

#include <QDateTime>
#include <algorithm>
#include <filesystem>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::NetworkTesting;
namespace fs = std::filesystem;

namespace {

// The entries the file holds with its journal, read without changing either.
std::int64_t countEntriesAsTheyLie(const std::string& path)
{
    using CorvaneNerith::Database::SqliteDatabase;
    using CorvaneNerith::Database::SqliteQuery;
    const SqliteDatabase database = SqliteDatabase::openReadOnly(path);
    SqliteQuery count(database, "SELECT COUNT(*) FROM data;");
    return count.executeStep() == SqliteQuery::StepResult::Row ? std::get<std::int64_t>(*count.getValueFromColumn(0))
                                                                : -1;
}

std::vector<std::string> logFilesIn(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& item : fs::directory_iterator(folder)) {
        if (item.path().extension() == ".talvex") {
            files.push_back(item.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Starts a recorder in folder and lets it record until its file holds some pings; its file is the one new there.
std::string startRecorder(std::unique_ptr<RecorderProcess>& recorder, std::uint32_t serialNumber, const fs::path& folder)
{
    const std::vector<std::string> before = logFilesIn(folder);
    recorder = std::make_unique<RecorderProcess>(serialNumber, folder.string(), false, 2);
    EXPECT_TRUE(recorder->readReportsUntil([](const auto& report) { return report.accepted > 0; }, 20s));
    std::string file;
    for (const std::string& found : logFilesIn(folder)) {
        if (std::find(before.begin(), before.end(), found) == before.end()) {
            file = found;
        }
    }
    if (!file.empty()) {
        EXPECT_TRUE(waitUntil([&] { return countEntriesAsTheyLie(file) >= 10; }, 20000));
    }
    return file;
}

TEST(LeftoverRecordingsStartUpTest, CompletesKilledRecordingsAndLeavesOthers)
{
    const CorvaneNerith::Testing::TemporaryFolder logs;
    SimulatedSonar sonar(makeIdentity(34002));
    sonar.setImageSize(64, 200);
    sonar.startBroadcasting(50ms);

    std::unique_ptr<RecorderProcess> killedRecorder;
    const std::string killed = startRecorder(killedRecorder, 34002, logs.getPath());
    ASSERT_FALSE(killed.empty());
    ASSERT_TRUE(killedRecorder->kill());
    ASSERT_TRUE(fs::exists(killed + "-wal"));
    const std::int64_t written = countEntriesAsTheyLie(killed);
    ASSERT_GT(written, 0);

    // Another program still records into the same folder, under the name of another second.
    const QString killedSecond = QString::fromStdString(fs::path(killed).stem().string());
    ASSERT_TRUE(waitUntil(
        [&] { return QDateTime::currentDateTime().toString("yyyyMMdd_hhmmss") != killedSecond; }, 3000));
    std::unique_ptr<RecorderProcess> liveRecorder;
    const std::string live = startRecorder(liveRecorder, 34002, logs.getPath());
    ASSERT_FALSE(live.empty());
    const int liveAccepted = liveRecorder->getReports().back().accepted;
    // And a file that only looks like a log file, with the killed recording's journal beside it.
    const fs::path notALog = logs.getPath() / "notes.talvex";
    Testing::writeFileBytes(notALog, Testing::Bytes(4096, std::byte {'n'}));
    fs::copy_file(killed + "-wal", notALog.string() + "-wal");
    const Testing::Bytes notALogJournal = Testing::readFileBytes(notALog.string() + "-wal");

    Testing::seedSettings({{"GeneralSettings/logLocation", QString::fromStdString(logs.getPath().string())}});
    Testing::RunningProgram program;

    const QString told = "Recordings that had been cut short are complete now: "
        + QString::fromStdString(fs::path(killed).filename().string()) + ".";
    EXPECT_TRUE(waitUntil([&] { return Testing::isToastShown(program.getWindow(), told); }))
        << Testing::getShownToastTexts(program.getWindow()).join(" | ").toStdString();

    // The killed recording: whole by itself, so that a copy of the file alone holds every entry written.
    EXPECT_FALSE(fs::exists(killed + "-wal"));
    const CorvaneNerith::Testing::TemporaryFolder stick;
    fs::copy_file(killed, stick.getPath() / "copy.talvex");
    EXPECT_EQ(static_cast<std::int64_t>(Testing::readAllEntries((stick.getPath() / "copy.talvex").string()).size()),
        written);
    // The recording still being made goes on, with its journal.
    EXPECT_TRUE(fs::exists(live + "-wal"));
    EXPECT_TRUE(liveRecorder->readReportsUntil(
        [&](const auto& report) { return report.accepted >= liveAccepted + 20; }, 20s));
    EXPECT_TRUE(fs::exists(live + "-wal"));
    // The other file is no log file, and is left as it was.
    EXPECT_EQ(Testing::readFileBytes(notALog), Testing::Bytes(4096, std::byte {'n'}));
    EXPECT_EQ(Testing::readFileBytes(notALog.string() + "-wal"), notALogJournal);
}

} // namespace
