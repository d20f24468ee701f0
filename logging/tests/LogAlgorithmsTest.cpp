#include "logging/LogAlgorithms.h"

#include "core/ChronoFunctions.h"
#include "core/CompressionFunctions.h"
#include "logging/LogAlgorithms_p.h"
#include "logging/LogConfig.h"
#include "logging/LogError.h"
#include "logging/LogFile.h"
#include "logging/tests/ForwardingLogFile.h"
#include "logging/tests/LogFileTestSupport.h"

#include <gtest/gtest.h>

using namespace LogFileTesting;
using Logging::Bookmark;
using Logging::DataEntry;
using Logging::DataSource;
using Logging::DataSourceProperty;
using Logging::EntryIndexFilter;
using Logging::LogFileInterface;
using Logging::PropertyValue;
namespace Algorithms = Logging::Algorithms;
namespace fs = std::filesystem;

namespace {

std::vector<std::int32_t> allIds(const LogFileInterface& log)
{
    return log.getEntryIndex({});
}

std::vector<std::pair<std::int32_t, std::string>> bookmarksOf(const LogFileInterface& log)
{
    std::vector<std::pair<std::int32_t, std::string>> result;
    for (const Bookmark& bookmark : log.getBookmarks()) {
        result.emplace_back(bookmark.entryId, bookmark.title);
    }
    return result;
}

std::vector<std::string> storedPayloads(const std::string& path)
{
    Database::SqliteDatabase database(path, Database::SqliteDatabase::OpenMode::ReadWrite);
    Database::SqliteQuery query(database, "SELECT hex(payload) FROM data ORDER BY entryId;");
    std::vector<std::string> payloads;
    while (query.executeStep() == Database::SqliteQuery::StepResult::Row) {
        payloads.push_back(std::get<std::string>(*query.getValueFromColumn(0)));
    }
    return payloads;
}

} // namespace

class LogAlgorithmsTest : public LogFileTest
{
protected:
    // Entries with the given ids (the file numbers entries itself, so the others are written and removed).
    std::unique_ptr<SqliteLogFile> createLogWithIds(const std::string& name, const std::vector<std::int32_t>& ids)
    {
        auto log = createLogWithEntries(name, 0, ids.back());
        log.reset();
        for (std::int32_t id = 1; id <= ids.back(); ++id) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
                execute(pathOf(name), "DELETE FROM data WHERE entryId = " + std::to_string(id) + ";");
            }
        }
        return std::make_unique<SqliteLogFile>(fs::path(pathOf(name)));
    }

    // Without the files SQLite keeps beside an open database.
    std::vector<std::string> logFilesInFolder() const
    {
        std::vector<std::string> names = filesInFolder();
        names.erase(std::remove_if(names.begin(), names.end(),
                        [](const std::string& name) {
                            return name.size() > 4
                                && (name.compare(name.size() - 4, 4, "-wal") == 0
                                    || name.compare(name.size() - 4, 4, "-shm") == 0);
                        }),
            names.end());
        return names;
    }

    std::unique_ptr<LogFileInterface> slice(const LogFileInterface& source, std::int32_t first, std::int32_t last,
        const std::string& destination, std::int8_t level = 0)
    {
        return Algorithms::slice(source, first, last, destination, "Lumora", "2.3.0", level);
    }
};

// Entries are renumbered from 1 in their order; a bookmark follows its entry and bookmarks outside the range stay out.
TEST_F(LogAlgorithmsTest, SliceRenumbersEntriesAndMovesBookmarks)
{
    auto source = createLogWithEntries("run.talvex", -1, 100);
    for (std::int32_t id : {5, 10, 15, 20, 30}) {
        ASSERT_TRUE(source->addBookmark({id, "on " + std::to_string(id), "comment", bytesOf("payload")}));
    }

    auto sliced = slice(*source, 10, 20, pathOf("part.talvex"));
    ASSERT_TRUE(sliced);
    // Open for more writing as a recording is: in the write-ahead journal.
    EXPECT_EQ(std::get<std::string>(*queryValue(pathOf("part.talvex"), "PRAGMA journal_mode;")), "wal");
    EXPECT_EQ(allIds(*sliced), (std::vector<std::int32_t> {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    for (std::int32_t id = 1; id <= 11; ++id) {
        DataEntry expected = entry(1, id + 9);
        expected.entryId = id;
        const std::optional<DataEntry> copied = sliced->readEntry(id);
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->payload, expected.payload);
        EXPECT_EQ(copied->timestamp, expected.timestamp);
        EXPECT_EQ(copied->type, expected.type);
        EXPECT_EQ(copied->dataSourceId, expected.dataSourceId);
    }
    EXPECT_EQ(bookmarksOf(*sliced),
        (std::vector<std::pair<std::int32_t, std::string>> {{1, "on 10"}, {6, "on 15"}, {11, "on 20"}}));
    EXPECT_EQ(sliced->getBookmarks()[1].payload, bytesOf("payload"));
    EXPECT_EQ(sliced->getBookmarks()[1].comment, "comment");
}

TEST_F(LogAlgorithmsTest, SliceOfEntriesWithGaps)
{
    // Bookmarks of entries that have gone stay in the bookmarks table; each moves to the next entry of the range.
    auto source = createLogWithIds("gaps.talvex", {12, 14, 25});
    execute(pathOf("gaps.talvex"),
        "INSERT INTO bookmarks (entryId, title, comments) VALUES (13, 'between', ''), (14, 'on 14', '');");
    EXPECT_FALSE(slice(*source, 10, 20, pathOf("wide.talvex")));
    auto sliced = slice(*source, 12, 14, pathOf("narrow.talvex"));
    ASSERT_TRUE(sliced);
    EXPECT_EQ(allIds(*sliced), (std::vector<std::int32_t> {1, 2}));
    EXPECT_EQ(sliced->readEntry(1)->payload, entry(1, 12).payload);
    EXPECT_EQ(sliced->readEntry(2)->payload, entry(1, 14).payload);
    EXPECT_EQ(bookmarksOf(*sliced), (std::vector<std::pair<std::int32_t, std::string>> {{2, "between"}, {2, "on 14"}}));
}

TEST_F(LogAlgorithmsTest, RefusedSlicesWriteNothing)
{
    auto source = createLogWithEntries("run.talvex", 0, 20);
    auto empty = createLog("empty.talvex", 0);
    const std::string existing = writeFile("existing.talvex", "keep me");
    fs::create_directory(folder / "folder.talvex");

    struct Case
    {
        const char* name;
        const LogFileInterface* source;
        std::int32_t first;
        std::int32_t last;
        std::string destination;
    };
    const Case cases[] = {
        {"destination is a file", source.get(), 1, 5, existing},
        {"destination is a folder", source.get(), 1, 5, pathOf("folder.talvex")},
        {"reversed range", source.get(), 6, 5, pathOf("new.talvex")},
        {"source without entries", empty.get(), 1, 1, pathOf("new.talvex")},
        {"range after the entries", source.get(), 21, 30, pathOf("new.talvex")},
        {"range before the entries", source.get(), -5, 0, pathOf("new.talvex")},
        {"first is no entry", source.get(), 0, 5, pathOf("new.talvex")},
        {"last is no entry", source.get(), 5, 21, pathOf("new.talvex")},
        {"only the first is -1", source.get(), -1, 5, pathOf("new.talvex")},
        {"only the last is -1", source.get(), 5, -1, pathOf("new.talvex")},
        {"folder that does not exist", source.get(), 1, 5, pathOf("missing/new.talvex")},
    };
    const std::vector<std::string> before = logFilesInFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(slice(*c.source, c.first, c.last, c.destination));
        EXPECT_EQ(logFilesInFolder(), before);
    }
    EXPECT_EQ(readFile(existing), "keep me");
}

TEST_F(LogAlgorithmsTest, EmptyDestinationIsNumberedBesideTheSource)
{
    auto source = createLogWithEntries("run.talvex", 0, 3);
    const std::string expected[] = {"run_exported.talvex", "run_exported_1.talvex", "run_exported_2.talvex"};
    for (const std::string& name : expected) {
        auto sliced = slice(*source, 1, 3, "");
        ASSERT_TRUE(sliced);
        EXPECT_EQ(sliced->getFilePath(), folder / name);
        EXPECT_EQ(sliced->getEntryCount(), 3);
    }
}

// The new file describes itself as made now by the given application; the source's application is kept under the
// "old" keys where it differs, and the source's own "old" keys follow only where nothing took their place.
TEST_F(LogAlgorithmsTest, MetadataOfTheNewFile)
{
    struct Case
    {
        const char* name;
        std::string sourceName;
        std::string sourceVersion;
        std::vector<std::pair<std::string, std::string>> sourceOldKeys;
        std::optional<std::string> oldName;
        std::optional<std::string> oldVersion;
    };
    const Case cases[] = {
        {"same application", "Lumora", "2.3.0", {}, std::nullopt, std::nullopt},
        {"older version", "Lumora", "2.1.4", {}, std::nullopt, "2.1.4"},
        {"other application", "Recorder", "2.3.0", {}, "Recorder", std::nullopt},
        {"both differ", "Recorder", "1.0", {}, "Recorder", "1.0"},
        {"earlier old keys kept", "Lumora", "2.3.0", {{"oldApplicationName", "Survey"}}, "Survey", std::nullopt},
        {"earlier old key replaced", "Lumora", "2.2.0", {{"oldApplicationVersion", "1.9"}}, std::nullopt, "2.2.0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "source" + std::to_string(++n) + ".talvex";
        auto source = std::make_unique<SqliteLogFile>(
            pathOf(name), "Pacific/Auckland", c.sourceName, c.sourceVersion, std::int8_t {0}, 1000);
        for (const auto& [key, value] : c.sourceOldKeys) {
            ASSERT_TRUE(source->addMetadata(key, value));
        }
        ASSERT_TRUE(source->addMetadata("vessel", std::string("Skarv")));
        ASSERT_TRUE(source->addMetadata("depthLimit", 120.5));
        ASSERT_TRUE(source->addMetadata("serial", std::int64_t {1} << 40));

        const std::int64_t before = Chrono::msSinceUnixEpoch();
        auto sliced = Algorithms::clone(*source, pathOf("copy" + name), "Lumora", "2.3.0", 6);
        const std::int64_t after = Chrono::msSinceUnixEpoch();
        ASSERT_TRUE(sliced);
        const auto text
            = [&](const std::string& key) { return Database::requireType<std::string>(sliced->getMetadataValue(key)); };
        const auto integer = [&](const std::string& key) {
            return Database::requireType<std::int64_t>(sliced->getMetadataValue(key));
        };
        EXPECT_EQ(text("applicationName"), "Lumora");
        EXPECT_EQ(text("applicationVersion"), "2.3.0");
        EXPECT_EQ(text("currentTimeZone"), "Pacific/Auckland");
        EXPECT_EQ(integer("compressionLevel"), 6);
        EXPECT_EQ(integer("logVersion"), 4);
        EXPECT_GE(*integer("createdDateTime"), before);
        EXPECT_LE(*integer("createdDateTime"), after);
        EXPECT_EQ(text("oldApplicationName"), c.oldName);
        EXPECT_EQ(text("oldApplicationVersion"), c.oldVersion);
        EXPECT_EQ(text("vessel"), "Skarv");
        EXPECT_EQ(sliced->getMetadataValue("depthLimit"), PropertyValue(120.5));
        EXPECT_EQ(integer("serial"), std::int64_t {1} << 40);
        EXPECT_EQ(sliced->getAllMetadata().size(), 9u + (c.oldName ? 1 : 0) + (c.oldVersion ? 1 : 0));
    }
}

// Everything that describes the entries comes along: resources, the data sources under their own ids and their
// properties, also when the source has no entries to copy.
TEST_F(LogAlgorithmsTest, CloneCopiesWhatDescribesTheEntries)
{
    for (const int entries : {0, 3}) {
        SCOPED_TRACE(entries);
        const std::string name = "source" + std::to_string(entries) + ".talvex";
        auto source = createLog(name, -1);
        ASSERT_TRUE(source->addDataSource(DataSource {3, CN_LogDataSourceType_Sonar, "bow"}));
        ASSERT_TRUE(source->addDataSource(DataSource {7, CN_LogDataSourceType_Unknown, "compass"}));
        ASSERT_TRUE(source->addDataSourceProperty({3, "serialNumber", std::int32_t {1234}}));
        ASSERT_TRUE(source->addDataSourceProperty({7, "label", std::string("north")}));
        ASSERT_TRUE(source->setThumbnail(patternBytes(5000, 1)));
        ASSERT_TRUE(source->addResource("chart", bytesOf("chart")));
        for (int i = 1; i <= entries; ++i) {
            ASSERT_TRUE(source->logData(entry(i % 2 ? 3 : 7, i)));
        }
        if (entries) {
            ASSERT_TRUE(source->addBookmark({2, "mark", "", {}}));
        }

        auto copy = Algorithms::clone(*source, pathOf("copy" + name), "Lumora", "2.3.0", 0);
        ASSERT_TRUE(copy);
        std::vector<std::pair<int, std::string>> sources;
        for (const DataSource& s : copy->getDataSources()) {
            sources.emplace_back(s.dataSourceId, s.name);
        }
        EXPECT_EQ(sources, (std::vector<std::pair<int, std::string>> {{3, "bow"}, {7, "compass"}}));
        EXPECT_EQ(copy->getDataSources()[1].type, CN_LogDataSourceType_Unknown);
        EXPECT_EQ(copy->getDataSourceProperty(3, "serialNumber"), PropertyValue(std::int64_t {1234}));
        EXPECT_EQ(copy->getDataSourceProperty(7, "label"), PropertyValue(std::string("north")));
        EXPECT_EQ(copy->getThumbnail(), patternBytes(5000, 1));
        EXPECT_EQ(copy->getResource("chart"), bytesOf("chart"));
        EXPECT_EQ(copy->getEntryCount(), entries);
        EXPECT_EQ(copy->getBookmarks().size(), entries ? 1u : 0u);
        if (entries) {
            EXPECT_EQ(copy->readEntry(2)->dataSourceId, 7);
            EXPECT_EQ(copy->readEntry(3)->payload, entry(3, 3).payload);
        }
        // The new file takes entries of its own.
        EXPECT_TRUE(copy->logData(entry(3, 9)));
    }
}

// Payloads arrive intact whatever either file's level, stored at the new file's level.
TEST_F(LogAlgorithmsTest, PayloadsAcrossCompressionLevels)
{
    const std::pair<std::int8_t, std::int8_t> levels[] = {{0, 0}, {-1, -1}, {6, 6}, {0, 6}, {6, 0}, {9, 1}};
    int n = 0;
    for (const auto& [sourceLevel, copyLevel] : levels) {
        SCOPED_TRACE(std::to_string(sourceLevel) + " to " + std::to_string(copyLevel));
        const std::string name = "levels" + std::to_string(++n) + ".talvex";
        auto source = createLogWithEntries(name, sourceLevel, 30);
        auto copy = slice(*source, 1, 30, pathOf("copy" + name), copyLevel);
        ASSERT_TRUE(copy);
        std::vector<DataEntry> original;
        std::vector<DataEntry> copied;
        ASSERT_TRUE(source->tryReadEntries(-1, -1, {}, -1, original));
        ASSERT_TRUE(copy->tryReadEntries(-1, -1, {}, -1, copied));
        ASSERT_EQ(copied.size(), original.size());
        for (std::size_t i = 0; i < copied.size(); ++i) {
            EXPECT_EQ(copied[i].payload, original[i].payload) << "entry " << i + 1;
        }
        const std::optional<Database::ColumnValue> stored
            = queryValue(pathOf("copy" + name), "SELECT payload FROM data WHERE entryId = 30;");
        const Bytes expected = copyLevel == 0
            ? original.back().payload
            : Compression::compress(original.back().payload, static_cast<Compression::CompressionLevel>(copyLevel));
        EXPECT_EQ(std::get<Bytes>(*stored), expected);
    }
}

// Where both files store payloads alike the stored bytes go over as they are, without being decoded: a blob made at
// another level stays that blob, and one that no longer decodes keeps its bytes for whoever can recover them. Where
// they must be decoded, a payload that does not decode makes the copy fail, the flat copies too: copied as empty, it
// would be lost without a word.
TEST_F(LogAlgorithmsTest, UndecodablePayloadsAreCopiedAsStoredOrRefused)
{
    auto source = createLogWithEntries("run.talvex", 6, 3);
    source.reset();
    const Bytes otherLevel = Compression::compress(entry(1, 2).payload, Compression::CompressionLevel(1));
    {
        Database::SqliteDatabase database(pathOf("run.talvex"), Database::SqliteDatabase::OpenMode::ReadWrite);
        Database::SqliteQuery update(database, "UPDATE data SET payload = :payload WHERE entryId = 2;");
        update.bindParameter(":payload", otherLevel, Database::SqliteQuery::BindMode::Copy);
        ASSERT_EQ(update.executeStep(), Database::SqliteQuery::StepResult::Done);
        ASSERT_TRUE(
            database.executeSimpleQuery("UPDATE data SET payload = x'ffffffff445566778899' WHERE entryId = 3;"));
    }
    SqliteLogFile opened {fs::path(pathOf("run.talvex"))};

    // The reader gives the damaged entry empty, as ever, and says which one it was.
    EXPECT_TRUE(opened.readEntry(3)->payload.empty());
    EXPECT_EQ(opened.getLastError(), "The stored payload of entry 3 could not be decoded: the log file is damaged.");

    auto alike = Algorithms::clone(opened, pathOf("alike.talvex"), "Lumora", "2.3.0", 6);
    ASSERT_TRUE(alike);
    EXPECT_EQ(storedPayloads(pathOf("alike.talvex")), storedPayloads(pathOf("run.talvex")));

    auto recompressed = slice(opened, 1, 2, pathOf("recompressed.talvex"), 9);
    ASSERT_TRUE(recompressed);
    EXPECT_EQ(recompressed->readEntry(2)->payload, entry(1, 2).payload);
    EXPECT_NE(
        std::get<Bytes>(*queryValue(pathOf("recompressed.talvex"), "SELECT payload FROM data WHERE entryId = 2;")),
        otherLevel);

    const std::vector<std::string> before = logFilesInFolder();
    for (const std::int8_t level : {0, 9}) {
        SCOPED_TRACE(static_cast<int>(level));
        EXPECT_FALSE(Algorithms::clone(opened, pathOf("refused.talvex"), "Lumora", "2.3.0", level));
        EXPECT_EQ(
            opened.getLastError(), "The stored payload of entry 3 could not be decoded: the log file is damaged.");
        EXPECT_FALSE(slice(opened, 2, 3, pathOf("refused.talvex"), level));
        EXPECT_EQ(logFilesInFolder(), before);
    }

    CN_LogError_p error = nullptr;
    CN_LogFile_p flatSource = CN_LogFile_Open(pathOf("run.talvex").c_str(), &error);
    ASSERT_TRUE(flatSource);
    CN_LogConfig_p config = CN_LogConfig_Create("Lumora", "2.3.0", "UTC");
    CN_LogConfig_SetCompressionLevel(config, 0, nullptr);
    EXPECT_FALSE(CN_LogAlgorithms_Clone(flatSource, pathOf("refused.talvex").c_str(), config, &error));
    ASSERT_TRUE(error);
    const char* message = nullptr;
    CN_LogError_GetErrorMessage(error, &message);
    EXPECT_STREQ(message, "Failed to clone log file");
    CN_LogError_Destroy(error);
    error = nullptr;
    EXPECT_FALSE(CN_LogAlgorithms_Slice(flatSource, 1, 3, pathOf("refused.talvex").c_str(), config, &error));
    CN_LogError_Destroy(error);
    CN_LogConfig_Destroy(config);
    CN_LogFile_Destroy(flatSource);
    EXPECT_EQ(logFilesInFolder(), before);
}

// Resources and bookmark payloads are decoded and encoded again on every copy: one that does not decode fails it.
TEST_F(LogAlgorithmsTest, UndecodableResourcesAndBookmarksAreRefused)
{
    struct Case
    {
        const char* name;
        const char* damage;
        const char* error;
    };
    const Case cases[] = {
        {"resource", "UPDATE resources SET payload = x'ffffffff445566778899' WHERE name = 'thumbnail';",
            "The stored resource \"thumbnail\" could not be decoded: the log file is damaged."},
        {"bookmark", "UPDATE bookmarks SET payload = x'ffffffff445566778899';",
            "The stored payload of the bookmark on entry 2 could not be decoded: the log file is damaged."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "run" + std::to_string(n++) + ".talvex";
        {
            auto source = createLogWithEntries(name, 6, 3);
            ASSERT_TRUE(source->setThumbnail(patternBytes(3000, 1)));
            ASSERT_TRUE(source->addBookmark({2, "two", "", patternBytes(500, 2)}));
        }
        execute(pathOf(name), c.damage);
        SqliteLogFile opened {fs::path(pathOf(name))};
        const std::vector<std::string> before = logFilesInFolder();
        EXPECT_FALSE(Algorithms::clone(opened, pathOf("copy.talvex"), "Lumora", "2.3.0", 6));
        EXPECT_EQ(opened.getLastError(), c.error);
        EXPECT_EQ(logFilesInFolder(), before);
    }
}

// Many megabytes go over in several transactions; bookmarks on every entry show that none is lost or shifted at the
// joins between them.
TEST_F(LogAlgorithmsTest, LargeRangesAreCopiedWhole)
{
    auto source = createLog("large.talvex", 0);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(source->addDataSource(sonar));
    constexpr int count = 80;
    for (int i = 1; i <= count; ++i) {
        ASSERT_TRUE(source->logData({0, sonar.dataSourceId, 1, patternBytes(200 * 1024, i), i}));
        ASSERT_TRUE(source->addBookmark({i, std::to_string(i), "", {}}));
    }
    const ForwardingLogFile other(*source);
    const LogFileInterface* sources[] = {source.get(), &other};
    int n = 0;
    for (const LogFileInterface* from : sources) {
        SCOPED_TRACE(n);
        auto copy = slice(*from, 5, 75, pathOf("copy" + std::to_string(n++) + ".talvex"), 0);
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->getEntryCount(), 71);
        const std::vector<Bookmark> bookmarks = copy->getBookmarks();
        ASSERT_EQ(bookmarks.size(), 71u);
        for (const Bookmark& bookmark : bookmarks) {
            EXPECT_EQ(bookmark.title, std::to_string(bookmark.entryId + 4));
            const std::optional<DataEntry> copied = copy->readEntry(bookmark.entryId);
            ASSERT_TRUE(copied);
            EXPECT_EQ(copied->timestamp, bookmark.entryId + 4);
        }
        EXPECT_EQ(copy->readEntry(40)->payload, patternBytes(200 * 1024, 44));
    }
}

TEST_F(LogAlgorithmsTest, ReadFailureGivesNoFile)
{
    auto source = createLogWithEntries("run.talvex", 0, 50);
    for (const int failingRead : {0, 1}) {
        SCOPED_TRACE(failingRead);
        ForwardingLogFile failing(*source);
        failing.entryReadsBeforeFailure = failingRead;
        const std::vector<std::string> before = logFilesInFolder();
        EXPECT_FALSE(Algorithms::clone(failing, pathOf("copy.talvex"), "Lumora", "2.3.0", 0));
        EXPECT_EQ(logFilesInFolder(), before);
    }
}

// On a full disk the copy fails part-way: no file is handed out and none is left behind, and the reason is told.
TEST_F(LogAlgorithmsTest, FullDiskGivesNoFile)
{
    auto source = createLog("run.talvex", 0);
    DataSource sonar {-1, CN_LogDataSourceType_Sonar, "sonar"};
    ASSERT_TRUE(source->addDataSource(sonar));
    for (int i = 1; i <= 40; ++i) {
        ASSERT_TRUE(source->logData({0, sonar.dataSourceId, 1, patternBytes(100 * 1024, i), i}));
    }
    source.reset();
    const std::string sourcePath = pathOf("run.talvex");
    const std::string destination = pathOf("copy.talvex");

    const std::string result = runInChild([&] {
        SqliteLogFile opened {fs::path(sourcePath)};
        limitFileSize(1024 * 1024);
        std::string reason;
        auto copy = Algorithms::clone(opened, destination, "Lumora", "2.3.0", 0, &reason);
        return copy ? std::string("copied") : "none: " + reason;
    });
    // In the system's words, for the operator.
    EXPECT_EQ(result, "none: File too large");
    EXPECT_EQ(filesInFolder(), std::vector<std::string> {"run.talvex"});
}

// An exception on the way leaves no new file behind either; it reaches the caller.
TEST_F(LogAlgorithmsTest, ExceptionAfterCreationRemovesTheNewFile)
{
    auto source = createLogWithEntries("run.talvex", 0, 5);
    ForwardingLogFile throwing(*source);
    const std::string destination = pathOf("copy.talvex");
    // Thrown once the new file is being filled, under its hidden name.
    throwing.onRead = [&] {
        if (filesInFolder().size() > 1) {
            throw std::runtime_error("The source went away.");
        }
    };
    EXPECT_THROW(Algorithms::clone(throwing, destination, "Lumora", "2.3.0", 0), std::runtime_error);
    EXPECT_EQ(logFilesInFolder(), std::vector<std::string> {"run.talvex"});
}
