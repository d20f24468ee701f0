#include "logging/LogFileFiller.h"

#include "logging/LogFileErrors.h"
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>

using namespace LogFileTesting;
using Logging::DataEntry;
using Logging::DataSource;
using Logging::LogFileFiller;
namespace fs = std::filesystem;

class LogFileFillerTest : public LogFileTest
{
protected:
    static LogFileFiller fillerFor(const std::string& destination, std::int8_t level)
    {
        return LogFileFiller(destination, "Europe/Oslo", "Lumora", "2.3.0", level, 1700000000000);
    }

    // count entries of source id, entry i with payload patternBytes(size, i).
    static std::vector<DataEntry> entries(std::int8_t source, int first, int count, std::size_t size)
    {
        std::vector<DataEntry> batch;
        for (int i = first; i < first + count; ++i) {
            batch.push_back({0, source, i % 2, patternBytes(size, static_cast<std::uint32_t>(i)), i});
        }
        return batch;
    }
};

// Raw and already-encoded batches, at every kind of level, make a file that reads back as any log file does, with
// everything that went through the file beside them.
TEST_F(LogFileFillerTest, BatchesBecomeAWholeLogFileAtTheDestination)
{
    for (const std::int8_t level : {0, -1, 6}) {
        SCOPED_TRACE(static_cast<int>(level));
        const std::string destination = pathOf("filled" + std::to_string(level) + ".talvex");
        LogFileFiller filler = fillerFor(destination, level);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        ASSERT_TRUE(filler.getFile().addDataSource(sonar));
        ASSERT_TRUE(filler.append(entries(sonar.dataSourceId, 1, 5, 3000)));
        std::vector<DataEntry> encoded = entries(sonar.dataSourceId, 6, 5, 3000);
        for (DataEntry& entry : encoded) {
            entry.payload = *SqliteLogFile::encodePayload(entry.payload, level);
        }
        ASSERT_TRUE(filler.appendEncoded(encoded, level));
        ASSERT_TRUE(filler.getFile().addBookmark({7, "mark", "", {}}));
        EXPECT_FALSE(fs::exists(destination));

        const std::unique_ptr<SqliteLogFile> placed = filler.place();
        ASSERT_NE(placed, nullptr) << filler.getLastError();
        EXPECT_EQ(placed->getFilePath(), fs::path(destination));
        const std::vector<DataEntry> read = placed->readEntries(-1, -1, {}, -1);
        ASSERT_EQ(read.size(), 10u);
        for (const DataEntry& entry : read) {
            EXPECT_EQ(entry.payload, patternBytes(3000, static_cast<std::uint32_t>(entry.entryId)));
            EXPECT_EQ(entry.timestamp, entry.entryId);
        }
        EXPECT_EQ(placed->getBookmarks().size(), 1u);
        EXPECT_EQ(Logging::getMetadataValue<std::string>(*placed, "applicationName", ""), "Lumora");
        EXPECT_EQ(Logging::getMetadataValue<std::int32_t>(*placed, "compressionLevel", 99), level);
    }
    EXPECT_EQ(filesInFolder(), (std::vector<std::string> {"filled-1.talvex", "filled0.talvex", "filled6.talvex"}));
}

// Whatever stops the filling (payloads of another encoding, a file that appeared at the destination, a filler given
// up) leaves the destination as it was and nothing beside it.
TEST_F(LogFileFillerTest, NothingIsLeftWhenTheFillingStops)
{
    {
        LogFileFiller filler = fillerFor(pathOf("given-up.talvex"), 0);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        ASSERT_TRUE(filler.getFile().addDataSource(sonar));
        ASSERT_TRUE(filler.append(entries(sonar.dataSourceId, 1, 3, 100)));
        EXPECT_FALSE(filler.appendEncoded(entries(sonar.dataSourceId, 4, 1, 100), 6));
        EXPECT_EQ(filler.getLastError(), "The payload was encoded for another compression level than the log file's.");
    }
    EXPECT_TRUE(filesInFolder().empty());

    const std::string occupied = writeFile("occupied.talvex", "someone else's");
    {
        LogFileFiller filler = fillerFor(occupied, 0);
        EXPECT_EQ(filler.place(), nullptr);
        EXPECT_NE(filler.getLastError().find("something already exists at"), std::string::npos)
            << filler.getLastError();
    }
    EXPECT_EQ(readFile(occupied), "someone else's");
    EXPECT_EQ(filesInFolder(), std::vector<std::string> {"occupied.talvex"});
}

// A completed file is the caller's to move; it stays the filler's to remove until the caller releases it.
TEST_F(LogFileFillerTest, ACompletedFileIsMovedByTheCaller)
{
    const std::string destination = pathOf("converted.talvex");
    for (const bool released : {false, true}) {
        LogFileFiller filler = fillerFor(destination, 0);
        ASSERT_TRUE(filler.complete()) << filler.getLastError();
        ASSERT_TRUE(fs::exists(filler.getUnfinishedPath()));
        if (released) {
            fs::rename(filler.getUnfinishedPath(), destination);
            filler.release();
        }
    }
    EXPECT_EQ(filesInFolder(), std::vector<std::string> {"converted.talvex"});
    const SqliteLogFile converted {fs::path(destination)};
    EXPECT_EQ(converted.getEntryCount(), 0);
}

// A disk that takes no more is named in the system's words, and no file stays.
TEST_F(LogFileFillerTest, AFailedWriteSaysWhyAndLeavesNothing)
{
    const std::string destination = pathOf("full.talvex");
    const std::string result = runInChild([&] {
        limitFileSize(1024 * 1024);
        LogFileFiller filler = fillerFor(destination, 0);
        DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
        filler.getFile().addDataSource(sonar);
        for (int batch = 0; batch < 8; ++batch) {
            if (!filler.append(entries(sonar.dataSourceId, batch * 4 + 1, 4, 128 * 1024))) {
                return filler.getLastError();
            }
        }
        return filler.place() ? std::string("placed") : filler.getLastError();
    });
    EXPECT_EQ(result, "File too large");
    EXPECT_TRUE(filesInFolder().empty());
}
