// The start-up search completes recordings left beside their journal on a thread of its own and reports back on the
// GUI thread, while this process still records into the same folder: the file being recorded is left to its writer.
#include "app/Application/LeftoverRecordings.h"

#include "core/testing/TemporaryFolder.h"
#include "gui/testing/EventLoopWait.h"
#include "logging/LogDataSourceType.h"
#include "logging/SqliteLogFile.h"

#include <QSignalSpy>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

using namespace CorvaneNerith;
using namespace CorvaneNerith::TalvexLumora;
using CorvaneNerith::GUI::Testing::waitUntil;
namespace fs = std::filesystem;

namespace {

TEST(LeftoverRecordingsThreadsTest, CompletesLeftoversButNotTheFileBeingRecorded)
{
    const CorvaneNerith::Testing::TemporaryFolder folder;
    const std::string recording = folder.pathOf("recording.talvex");
    auto writer = std::make_unique<Logging::SqliteLogFile>(recording, "UTC", "Recorder", "2.3.0", 0, 1700000000000);
    Logging::DataSource source {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(writer->addDataSource(source));
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(writer->logData({0, source.dataSourceId, 0, std::vector<std::byte>(1000, std::byte {7}), i}));
    }
    ASSERT_TRUE(fs::exists(recording + "-wal"));
    // Copies of the file and its journal, as a recorder killed now would leave them.
    const QStringList leftovers {"a.talvex", "b.talvex", "c.talvex"};
    for (const QString& name : leftovers) {
        const std::string copy = folder.pathOf(name.toStdString());
        fs::copy_file(recording, copy);
        fs::copy_file(recording + "-wal", copy + "-wal");
    }
    std::ofstream(folder.pathOf("notes.talvex")) << "no log file";
    fs::copy_file(recording + "-wal", folder.pathOf("notes.talvex-wal"));

    const LeftoverRecordings search(folder.getPath());
    QSignalSpy finished(&search, &LeftoverRecordings::finished);
    // The recording goes on meanwhile.
    for (int i = 11; i <= 30; ++i) {
        ASSERT_TRUE(writer->logData({0, source.dataSourceId, 0, std::vector<std::byte>(1000, std::byte {7}), i}));
    }
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }, 20000));

    EXPECT_EQ(finished.at(0).at(0).toStringList(), leftovers);
    for (const QString& name : leftovers) {
        const std::string copy = folder.pathOf(name.toStdString());
        EXPECT_FALSE(fs::exists(copy + "-wal")) << copy;
        fs::copy_file(copy, folder.pathOf("alone.talvex"), fs::copy_options::overwrite_existing);
        EXPECT_EQ(Logging::SqliteLogFile(fs::path(folder.pathOf("alone.talvex"))).getEntryCount(), 10) << copy;
    }
    EXPECT_TRUE(fs::exists(recording + "-wal"));
    EXPECT_TRUE(fs::exists(folder.pathOf("notes.talvex-wal")));
    writer.reset();
    EXPECT_FALSE(fs::exists(recording + "-wal"));
    EXPECT_EQ(Logging::SqliteLogFile(fs::path(recording)).getEntryCount(), 30);
}

} // namespace
