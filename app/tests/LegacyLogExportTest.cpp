// Export of a frame range of a played log file into the older format, read back byte by byte as the format describes
// it and converted back into a log file.
#include "app/LegacyLog/LegacyLogFileConversion.h"
#include "app/LegacyLog/LegacyLogFileExport.h"
#include "app/tests/ExportTestSupport.h"
#include "app/tests/LegacyLogTestSupport.h"
#include "core/testing/TemporaryFolder.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Logging::EntryIndexFilter;
using CorvaneNerith::Talvex::Testing::PingLayout;
namespace fs = std::filesystem;

namespace {

// One item as the format lays it out.
struct WrittenItem
{
    std::uint32_t magic;
    std::uint32_t headerSize;
    std::uint16_t type;
    std::uint16_t version;
    double time;
    // parseWritten steps on by the size at offset 32 alone; the copy at 28 is kept apart so that
    // the tests can hold both against the payload.
    std::uint32_t sizeAt28;
    std::uint32_t sizeAt32;
    std::vector<std::byte> payload;
    // True when the gaps at offsets 12, 24 and 36, four bytes each, hold zero; with the fields
    // above they account for all 40 bytes of an item header.
    bool reservedZero;
};

struct WrittenFile
{
    std::vector<std::byte> header;
    std::vector<WrittenItem> items;
};

// Walks the file by its sizes and judges no value, so a wrong magic or type reaches the tests as
// it stands. One item with a payload of 100 bytes has its header at 48, its payload at 88 and its
// end at 188.
WrittenFile parseWritten(const std::vector<std::byte>& bytes)
{
    WrittenFile file;
    // A file shorter than 48 bytes gives a short header here instead of a read past its end, and
    // the size check at the bottom then fails.
    file.header.assign(bytes.begin(), bytes.begin() + std::min<std::size_t>(48, bytes.size()));
    std::size_t at = 48;
    // Goes on only while a whole item header is left; 1 to 39 trailing bytes stop the loop and are
    // reported below.
    while (at + 40 <= bytes.size()) {
        WrittenItem item {};
        item.magic = static_cast<std::uint32_t>(getBytes(bytes, at, 4));
        item.headerSize = static_cast<std::uint32_t>(getBytes(bytes, at + 4, 4));
        item.type = static_cast<std::uint16_t>(getBytes(bytes, at + 8, 2));
        item.version = static_cast<std::uint16_t>(getBytes(bytes, at + 10, 2));
        item.time = getF64(bytes, at + 16);
        item.sizeAt28 = static_cast<std::uint32_t>(getBytes(bytes, at + 28, 4));
        item.sizeAt32 = static_cast<std::uint32_t>(getBytes(bytes, at + 32, 4));
        item.reservedZero
            = getBytes(bytes, at + 12, 4) == 0 && getBytes(bytes, at + 24, 4) == 0 && getBytes(bytes, at + 36, 4) == 0;
        at += 40;
        // A size reaching past the file is cut to what is there, so the payload comes out shorter
        // than its size field says and the callers' comparisons show it.
        const std::size_t end = std::min<std::size_t>(bytes.size(), at + item.sizeAt32);
        item.payload.assign(
            bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
        file.items.push_back(item);
    }
    // An EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    EXPECT_EQ(at, bytes.size()) << "bytes after the last item";
    return file;
}

class LegacyLogExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A serial number of its own makes each payload different, so swapped or repeated frames
        // cannot compare equal. The times are milliseconds and none falls on a whole second, so a
        // lost fraction would show.
        recorded = {
            {0, 1500, sonarMessage(PingLayout::Version1, 1)},
            {1, 1600, sonarMessage(PingLayout::Version2, 2)},
            {2, 1733, sonarMessage(PingLayout::FullFire, 3)},
            {0, 2999, sonarMessage(PingLayout::Version1, 4)},
            {1, 1700000000123, sonarMessage(PingLayout::Version2, 5)},
        };
        writeRecording(path, recorded);
        player = playerOf(path);
    }

    std::string legacyPath(const std::string& suffix = "") const
    {
        return folder.pathOf("survey_legacy" + suffix + ".talvex");
    }

    // Members are destroyed in reverse order, so the player goes before the folder that holds its
    // file. The path is built from the folder and has to stay below it.
    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-legacy-export"};
    std::string path = folder.pathOf("survey.talvex");
    std::vector<RecordedEntry> recorded;
    std::unique_ptr<CorvaneNerith::Logging::Playback::LogFilePlayer> player;
};

TEST_F(LegacyLogExportTest, EveryFrameBecomesASonarItemWithItsTimeAndPayload)
{
    // Frames count from 0 and the last one is included, so 0 to 4 is the whole recording of five.
    ASSERT_TRUE(exportToLegacyLog(*player, 0, 4));

    const WrittenFile written = parseWritten(readFileBytes(legacyPath()));
    EXPECT_EQ(written.header, legacyFileHeader(1700000000.123));
    ASSERT_EQ(written.items.size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        const WrittenItem& item = written.items[i];
        EXPECT_EQ(item.magic, 0xAABBCCDDu);
        EXPECT_EQ(item.headerSize, 40u);
        EXPECT_EQ(item.type, 10);
        // Entry types 0, 1 and 2 all become item type 10, and version 2 marks type 1 alone. Types
        // 0 and 2 get the same type and version, which leaves only the payload to tell them apart.
        EXPECT_EQ(item.version, recorded[i].type == 1 ? 2 : 0);
        // Compared exactly: the item has to hold the very double this division gives, such as
        // 1.733 for 1733 ms.
        EXPECT_EQ(item.time, static_cast<double>(recorded[i].timestamp) / 1000.0);
        EXPECT_EQ(item.sizeAt28, recorded[i].payload.size());
        EXPECT_EQ(item.sizeAt32, recorded[i].payload.size());
        EXPECT_TRUE(item.reservedZero);
        EXPECT_EQ(item.payload, recorded[i].payload);
    }
}

TEST_F(LegacyLogExportTest, AnExportConvertsBackIntoTheSameEntries)
{
    ASSERT_TRUE(exportToLegacyLog(*player, 1, 4));

    CorvaneNerith::Logging::LogConfig config {"Talvex Lumora", "2.3.0", "UTC", -1};
    const auto converted = convertLegacyLog(legacyPath(), config);
    ASSERT_NE(converted, nullptr);
    const auto entries = converted->readEntries(-1, -1, EntryIndexFilter {}, -1);
    ASSERT_EQ(entries.size(), 4u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        // The export began at frame 1, so entry 0 of the converted file is recorded entry 1.
        EXPECT_EQ(entries[i].payload, recorded[i + 1].payload);
        EXPECT_EQ(entries[i].type, recorded[i + 1].type);
        // Seconds in a double carry the milliseconds to within one.
        EXPECT_NEAR(static_cast<double>(entries[i].timestamp), static_cast<double>(recorded[i + 1].timestamp), 1.0);
    }
}

TEST_F(LegacyLogExportTest, RangesGiveTheirItemsOnly)
{
    // A reversed range is no error here: the export succeeds and writes the file header alone, 48
    // bytes.
    const struct
    {
        const char* name;
        int first;
        int last;
        std::size_t items;
    } cases[] = {
        {"one frame", 0, 0, 1},
        {"inner frames", 1, 2, 2},
        {"reversed range", 3, 2, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(exportToLegacyLog(*player, c.first, c.last)) << c.name;
        const std::vector<std::byte> bytes = readFileBytes(legacyPath());
        const WrittenFile written = parseWritten(bytes);
        ASSERT_EQ(written.items.size(), c.items) << c.name;
        std::size_t expectedSize = 48;
        for (std::size_t i = 0; i < c.items; ++i) {
            EXPECT_EQ(written.items[i].payload, recorded[static_cast<std::size_t>(c.first) + i].payload) << c.name;
            expectedSize += 40 + recorded[static_cast<std::size_t>(c.first) + i].payload.size();
        }
        EXPECT_EQ(bytes.size(), expectedSize) << c.name;
        // Frees the name for the next case. With the file still there the next export would be
        // named survey_legacy_1.talvex, and legacyPath() would read the items of the case before.
        fs::remove(legacyPath());
    }
}

TEST_F(LegacyLogExportTest, EachExportGetsANameOfItsOwn)
{
    ASSERT_TRUE(exportToLegacyLog(*player, 0, 0));
    ASSERT_TRUE(exportToLegacyLog(*player, 0, 0));
    EXPECT_EQ(folderContents(folder.getPath()),
        (std::set<std::string> {"survey.talvex", "survey_legacy.talvex", "survey_legacy_1.talvex"}));
}

TEST_F(LegacyLogExportTest, AFileWithoutCreationTimeGivesZero)
{
    // A database without any table opens as a log file without metadata.
    const std::string bare = folder.pathOf("bare.talvex");
    {
        // The enclosing block closes this file before the player opens it.
        CorvaneNerith::Logging::SqliteLogFile file {fs::path(bare)};
        CorvaneNerith::Logging::DataSource source;
        source.type = CN_LogDataSourceType_Sonar;
        file.addDataSource(source);
        CorvaneNerith::Logging::DataEntry entry;
        entry.dataSourceId = source.dataSourceId;
        entry.payload = recorded[0].payload;
        ASSERT_TRUE(file.logData(entry));
    }
    const auto barePlayer = playerOf(bare);
    ASSERT_TRUE(exportToLegacyLog(*barePlayer, 0, 0));
    // Offset 40 of the file header holds the creation time, where zero stands for an unknown one.
    EXPECT_EQ(getF64(readFileBytes(folder.pathOf("bare_legacy.talvex")), 40), 0.0);
}

TEST_F(LegacyLogExportTest, CancellingLeavesNoFile)
{
    QWidget window;
    window.show();
    // Has to exist before the export starts, because the call returns only when the export is
    // over.
    ProgressDialogWatcher watcher(ProgressDialogWatcher::Action::Cancel);

    EXPECT_FALSE(exportToLegacyLog(*player, 0, 4, &window));
    EXPECT_EQ(watcher.cancelled, 1);
    EXPECT_EQ(folderContents(folder.getPath()), std::set<std::string> {"survey.talvex"});
}

TEST_F(LegacyLogExportTest, ProgressDialogCountsFramesOverItsParent)
{
    QWidget window;
    window.show();
    ProgressDialogWatcher watcher;

    ASSERT_TRUE(exportToLegacyLog(*player, 1, 3, &window));
    ASSERT_TRUE(watcher.look);
    // The dialog's range is that of the frames themselves, 1 to 3, not a count from zero.
    EXPECT_EQ(*watcher.look,
        (ProgressDialogWatcher::Look {"Exporting...", 1, 3, Qt::WindowModal, true, QVariant(), &window}));
}

TEST_F(LegacyLogExportTest, FailuresLeaveNoFileAndSayWhy)
{
    // A name with room for itself but not for "_legacy".
    const std::string longPath = folder.pathOf(std::string(245, 'n') + ".talvex");
    // SQLite can keep a journal beside a database under the database's name and a suffix. The long
    // name has 252 characters, and "-journal" would make it 260, past the usual limit of 255, so
    // the recording is made under a short name and then renamed.
    writeRecording(folder.pathOf("short.talvex"), recorded);
    fs::rename(folder.pathOf("short.talvex"), longPath);
    const auto longPlayer = playerOf(longPath);

    // Each row gives the player, the last frame, the file-size limit in bytes and the expected
    // reason. A limit of 100 leaves 12 bytes for the first payload after 48 of file header and 40
    // of item header, too few for a sonar message. The frames are 0 to 4, so 5 is the first beyond
    // them.
    expectFailuresLeaveNothing<LegacyExportError>(folder.getPath(),
        {
            {"file cannot be made", *longPlayer, 0, RLIM_INFINITY, "Could not create new file"},
            {"file-size limit", *player, 4, 100, "Could not write new file: File too large"},
            {"frame beyond the file", *player, 5, RLIM_INFINITY, "Could not read frame 5 of the log file"},
        },
        [](auto& player, int last) { exportToLegacyLog(player, 0, last); });
}

} // namespace
