// What a slice that fails tells its caller.
#include "core/testing/UnprivilegedFileAccess.h"
#include "logging/LogAlgorithms_p.h"
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>

using namespace LogFileTesting;
using Logging::DataSource;
namespace Algorithms = Logging::Algorithms;
namespace fs = std::filesystem;

class SliceFailureTest : public LogFileTest
{
};

// A copy that fails on the way tells why in the system's words; a refused one writes nothing and says what it refused.
TEST_F(SliceFailureTest, FailedSliceSaysWhy)
{
    auto source = createLogWithEntries("run.talvex", 0, 3);
    // Seventeen payloads of 100 KiB make 1,740,800 bytes, well over the 1 MiB limit set for the
    // second failure below.
    for (int i = 4; i <= 20; ++i) {
        ASSERT_TRUE(source->logData({0, 1, 1, patternBytes(100 * 1024, i), i}));
    }
    // Compared again at the end: none of the failed slices may leave a file behind, not even a
    // partial one.
    const std::vector<std::string> before = filesInFolder();
    // An unexpected success comes back as "copied", so it shows up as a wrong message in the
    // comparison.
    const auto failureOf = [&source](std::int32_t first, std::int32_t last) {
        std::string failure;
        const auto copy = Algorithms::slice(*source, first, last, "", "Lumora", "2.3.0", 0, &failure);
        return copy ? "copied" : failure;
    };

    EXPECT_EQ(failureOf(3, 1), "The last entry to copy comes before the first.") << "a reversed range";
    EXPECT_EQ(runInChild([&] {
        limitFileSize(1024 * 1024);
        return failureOf(1, 20);
    }),
        "File too large")
        << "a file-size limit";
    Testing::UnprivilegedFileAccess::allowReadingOnly(folder);
    {
        // Lives only in this block, so it has ended before the folder is opened up again and
        // listed.
        const Testing::UnprivilegedFileAccess operatorAccess;
        EXPECT_EQ(failureOf(1, 20), "Could not create the log file: Permission denied")
            << "a folder that may not be written";
    }
    Testing::UnprivilegedFileAccess::allowReading(folder);
    EXPECT_EQ(filesInFolder(), before);
}

TEST_F(SliceFailureTest, SliceOntoAFullDiskSaysSo)
{
    auto recording = createLog("run.talvex", 0);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(recording->addDataSource(sonar));
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(recording->logData({0, sonar.dataSourceId, 1, patternBytes(100 * 1024, i), i}));
    }
    // Closes the recording, so that the file is complete before its size is taken and it is
    // copied.
    recording.reset();
    const std::string disk = (folder / "disk").string();
    fs::create_directory(disk);
    // Room for the recording and not for its copy.
    const std::string result = runInChild([&] {
        // One and a half times the recording: the recording itself takes up two thirds, and the
        // half size left over is too little for a second one.
        if (!mountSmallDisk(disk, fs::file_size(pathOf("run.talvex")) * 3 / 2)) {
            return cannotMount;
        }
        fs::copy_file(pathOf("run.talvex"), disk + "/run.talvex");
        const SqliteLogFile source {fs::path(disk + "/run.talvex")};
        std::string failure;
        const auto copy = Algorithms::slice(source, 1, 10, "", "Lumora", "2.3.0", 0, &failure);
        return copy ? "copied" : failure;
    });
    // The skip is decided here because GTEST_SKIP has to return from the test body, which it could
    // not do from within the lambda.
    if (result == cannotMount) {
        GTEST_SKIP() << "this process may not mount a small disk";
    }
    EXPECT_EQ(result, "No space left on device");
}

// Every id a data source can have is copied; a file whose source ids go beyond them (a hostile one may declare a
// million) is refused with that reason, and nothing is written.
TEST_F(SliceFailureTest, SourcesBeyondTheIdsALogFileHoldsAreRefused)
{
    // Makes a log file whose sources have the ids firstId to lastId, then slices its single entry.
    // The rows are written with plain SQL, since ids of one's own choosing are needed. The entry
    // refers to source 1, which lies in both ranges used below.
    const auto sliceOf = [&](const std::string& name, int firstId, int lastId, std::string& failure) {
        // The returned log is dropped at once, which closes the file before the SQL connection
        // opens it.
        createLog(name, 0);
        execute(pathOf(name),
            "BEGIN; WITH RECURSIVE n(i) AS (SELECT " + std::to_string(firstId)
                + " UNION ALL SELECT i + 1 FROM n "
                  "WHERE i < "
                + std::to_string(lastId)
                + ") INSERT INTO dataSources SELECT i, 0, 'sonar' FROM n; "
                  "INSERT INTO data (timestamp, type, dataSourceId, length, payload) VALUES (1, 0, 1, 0, x''); "
                  "COMMIT;");
        SqliteLogFile source {fs::path(pathOf(name))};
        return Algorithms::slice(source, 1, 1, pathOf("copy of " + name), "Lumora", "2.3.0", 0, &failure);
    };
    std::string failure;
    // -128 to 127 is the full range of a signed 8-bit id, 256 sources.
    const auto everyId = sliceOf("every id.talvex", -128, 127, failure);
    ASSERT_NE(everyId, nullptr) << failure;
    EXPECT_EQ(everyId->getDataSources().size(), 256u);
    EXPECT_EQ(everyId->getEntryCount(), 1);

    const std::vector<std::string> before = filesInFolder();
    // Ids 128 to 300 do not fit into 8 bits.
    EXPECT_EQ(sliceOf("hostile.talvex", 1, 300, failure), nullptr);
    EXPECT_EQ(failure,
        "The log file declares data sources with ids beyond the 256 (-128 to 127) that a log file can "
        "hold.");
    std::vector<std::string> after = filesInFolder();
    // The source file was itself made after the first listing, so it is taken out. A copy of it
    // would stay in the list and fail the comparison.
    after.erase(std::remove(after.begin(), after.end(), "hostile.talvex"), after.end());
    EXPECT_EQ(after, before);
}
