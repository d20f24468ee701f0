// Conversion of older-format files into log files, on real files in a temporary folder. Inputs are written from the
// format's description and the expected entries, stamps and joined messages derived from it (LegacyLogTestSupport.h).
#include "app/LegacyLog/ConvertedFilePlacement.h"
#include "app/LegacyLog/LegacyLogFileConversion.h"
#include "app/tests/ExportTestSupport.h"
#include "app/tests/LegacyLogTestSupport.h"
#include "core/testing/Eventually.h"
#include "core/testing/LongPaths.h"
#include "core/testing/TemporaryFolder.h"
#include "logging/LogFilePlayer_p.h"
#include "logging/SqliteLogFile.h"

#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <mutex>

using namespace CorvaneNerith::TalvexLumora;
using namespace CorvaneNerith::TalvexLumora::Testing;
using CorvaneNerith::Logging::DataEntry;
using CorvaneNerith::Logging::EntryIndexFilter;
using CorvaneNerith::Logging::LogConfig;
using CorvaneNerith::Logging::LogFileInterface;
using CorvaneNerith::Talvex::Testing::PingLayout;
namespace fs = std::filesystem;

namespace {

// What one entry of the converted file must hold. The source is given by name because ids are
// handed out during conversion; the timestamp is in milliseconds, where the older items carry
// seconds.
struct ExpectedEntry
{
    std::string source;
    // For sonar messages the expected value follows the message layout: 0 for Version1, 1 for
    // Version2, 2 for FullFire, and 0 for a joined message. Under the Unknown source it is the
    // older item's own type, such as 7 or 21.
    std::int32_t type;
    std::int64_t timestamp;
    std::vector<std::byte> payload;
};

// What one data source of the converted file must hold. Sources are compared by position, in the
// order in which the items first needed them.
struct ExpectedSource
{
    std::string name;
    CN_LogDataSourceType type;
    // Taken from the first sonar message that needed the source. It is 0, not absent, for Unknown
    // and for a sonar source first needed by a joined message.
    std::int32_t serialNumber;
    std::int32_t modelNumber;
};

// Makes a payload that shows a shifted, swapped or cut copy. Each byte is i * 13 + seed modulo
// 256, so seed 1 gives 1, 14, 27. As 13 is odd, the pattern repeats only after 256 bytes, and two
// seeds that differ modulo 256 differ in every byte.
std::vector<std::byte> bytesOfSize(std::size_t size, int seed)
{
    std::vector<std::byte> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::byte>(i * 13 + seed);
    }
    return bytes;
}

// Each test gets a new fixture and so a folder of its own, which lets the tests compare the whole
// folder contents and notice any temporary file left behind.
class LegacyLogConversionTest : public ::testing::Test
{
protected:
    // Writes the bytes as the older file and converts it without a parent window. After a success
    // the path holds the converted file and the older one has moved to ".old", so a test that
    // converts repeatedly removes that file between rounds, or the next one would be kept under
    // another name.
    std::unique_ptr<LogFileInterface> convert(const std::vector<std::byte>& bytes)
    {
        writeFileBytes(path, bytes);
        return convertLegacyLog(path, config);
    }

    // The conversion failed with the message and left nothing but the older file, as it was.
    void expectRefused(const std::vector<std::byte>& bytes, const std::string& message, const std::string& name)
    {
        writeFileBytes(path, bytes);
        try {
            convertLegacyLog(path, config);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << name << ": converted";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.what(), message) << name;
        }
        EXPECT_EQ(readFileBytes(path), bytes) << name;
        EXPECT_EQ(folderContents(folder.getPath()), std::set<std::string> {"survey.talvex"}) << name;
    }

    // Maps ids to names so that entries can be checked without fixing which id a source gets.
    static std::map<std::int8_t, std::string> sourceNames(const LogFileInterface& file)
    {
        std::map<std::int8_t, std::string> names;
        for (const auto& source : file.getDataSources()) {
            names[source.dataSourceId] = source.name;
        }
        return names;
    }

    // Must stay declared before the path, which is built from it during member initialization.
    CorvaneNerith::Testing::TemporaryFolder folder {"lumora-convert"};
    std::string path = folder.pathOf("survey.talvex");
    // Tests may change the compression level between conversions; each conversion is handed the
    // config as it then stands.
    LogConfig config {"Talvex Lumora", "2.3.0", "Europe/Oslo", 0};
};

// Items with equal times form a group, and the item at position i of n is stamped i * 1000 / n
// milliseconds after the group's time, rounded down: three items at 1 s give 1000, 1333 and 1666.
// Geometry makes no entry itself but waits for the next samples, even across groups, and the two
// become one sonar entry. Other item types go to Unknown with their payload unchanged.
TEST_F(LegacyLogConversionTest, ItemsBecomeEntriesOfTheirSourceTypeAndSpreadTime)
{
    const auto v1 = sonarMessage(PingLayout::Version1, 111, 1032);
    const auto v2 = sonarMessage(PingLayout::Version2, 222, 1042);
    const auto fullFire = sonarMessage(PingLayout::FullFire, 333, 1043);
    const auto otherSonar = sonarMessage(PingLayout::Version1, 999, 7);
    const auto opaque = bytesOfSize(9, 1);
    // Six bytes, matching the counts 3 and 2 given to the geometry below, which also has two
    // bearings.
    const auto samples = bytesOfSize(6, 2);
    const auto moreSamples = bytesOfSize(4, 3);
    const std::vector<std::int16_t> bearings {-100, 100};
    const auto geometry = geometryPayload(7.5f, 30.0f, 2.0f, 3, 2, bearings);
    // The joined message is derived separately from the same values, so that the conversion is not
    // checked against its own result. The two counts are passed here in the opposite order to the
    // geometry's.
    const auto joined = expectedJoinedMessage(7.5f, 30.0f, 2, 3, bearings, samples);
    const ExpectedSource sonar111 {"Talvex Sonar", CN_LogDataSourceType_Sonar, 111, 1032};
    // Used where a joined message is the first sonar entry: nothing before it has supplied serial
    // or model number, so both are 0. If an ordinary sonar message came first, the joined one
    // shares that message's source.
    const ExpectedSource joinedSonar {"Talvex Sonar", CN_LogDataSourceType_Sonar, 0, 0};
    const ExpectedSource unknown {"Unknown", CN_LogDataSourceType_Unknown, 0, 0};

    // Both halves of a pair count in the size of their group although they yield one entry. With
    // geometry, samples and an opaque item at 4 s, the joined entry is stamped 4000 and the opaque
    // one, at position 2 of 3, 4000 + 2000 / 3 = 4666. With geometry at 1 s and samples at 3 s,
    // the joined entry takes the samples' time, 3000. Samples use the geometry up, so a second
    // samples item without new geometry becomes an Unknown entry of type 21.
    const struct
    {
        const char* name;
        std::vector<LegacyItem> items;
        std::vector<ExpectedEntry> entries;
        std::vector<ExpectedSource> sources;
    } cases[] = {
        {"file header only", {}, {}, {}},
        {"four items at 12.5 s",
            {legacyItem(10, 12.5, v1), legacyItem(10, 12.5, v2, 2), legacyItem(7, 12.5, opaque),
                legacyItem(10, 12.5, fullFire)},
            {{"Talvex Sonar", 0, 12500, v1}, {"Talvex Sonar", 1, 12750, v2}, {"Unknown", 7, 13000, opaque},
                {"Talvex Sonar", 2, 13250, fullFire}},
            {sonar111, unknown}},
        {"three items at 1 s",
            {legacyItem(7, 1.0, opaque), legacyItem(7, 1.0, samples), legacyItem(7, 1.0, moreSamples)},
            {{"Unknown", 7, 1000, opaque}, {"Unknown", 7, 1333, samples}, {"Unknown", 7, 1666, moreSamples}},
            {unknown}},
        {"geometry and samples in one group", {legacyItem(20, 5.0, geometry), legacyItem(21, 5.0, samples)},
            {{"Talvex Sonar", 0, 5000, joined}}, {joinedSonar}},
        {"a pair and an opaque item in one group",
            {legacyItem(20, 4.0, geometry), legacyItem(21, 4.0, samples), legacyItem(7, 4.0, opaque)},
            {{"Talvex Sonar", 0, 4000, joined}, {"Unknown", 7, 4666, opaque}}, {joinedSonar, unknown}},
        {"a sonar item between geometry and samples",
            {legacyItem(20, 1.0, geometry), legacyItem(10, 2.0, v1), legacyItem(21, 3.0, samples)},
            {{"Talvex Sonar", 0, 2000, v1}, {"Talvex Sonar", 0, 3000, joined}}, {sonar111}},
        {"second samples without geometry",
            {legacyItem(20, 1.0, geometry), legacyItem(21, 2.0, samples), legacyItem(21, 3.0, moreSamples)},
            {{"Talvex Sonar", 0, 2000, joined}, {"Unknown", 21, 3000, moreSamples}}, {joinedSonar, unknown}},
        {"two sonars share the first one's source", {legacyItem(10, 1.0, v1), legacyItem(10, 2.0, otherSonar)},
            {{"Talvex Sonar", 0, 1000, v1}, {"Talvex Sonar", 0, 2000, otherSonar}}, {sonar111}},
        {"last item empty with a time of its own", {legacyItem(7, 1.0, opaque), legacyItem(9, 2.0, {})},
            {{"Unknown", 7, 1000, opaque}, {"Unknown", 9, 2000, {}}}, {unknown}},
        {"negative and fractional times", {legacyItem(7, -1.5, opaque), legacyItem(7, 0.0015, samples)},
            {{"Unknown", 7, -1500, opaque}, {"Unknown", 7, 1, samples}}, {unknown}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::byte> original = legacyFile(c.items);
        const std::unique_ptr<LogFileInterface> converted = convert(original);
        ASSERT_NE(converted, nullptr);
        // The returned log must name the final path, not the temporary one it was written under.
        EXPECT_EQ(converted->getFilePath(), fs::path(path));

        const auto names = sourceNames(*converted);
        const std::vector<DataEntry> entries = converted->readEntries(-1, -1, EntryIndexFilter {}, -1);
        // Fatal on a mismatch, because the loop below indexes the expected entries by the position
        // of the actual ones.
        ASSERT_EQ(entries.size(), c.entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Ids run from 1 without gaps: a joined pair uses up one id, not two.
            EXPECT_EQ(entries[i].entryId, static_cast<std::int32_t>(i + 1));
            // at() throws if an entry refers to a source the file does not list, which also fails
            // the test.
            EXPECT_EQ(names.at(entries[i].dataSourceId), c.entries[i].source) << i;
            EXPECT_EQ(entries[i].type, c.entries[i].type) << i;
            EXPECT_EQ(entries[i].timestamp, c.entries[i].timestamp) << i;
            EXPECT_EQ(entries[i].payload, c.entries[i].payload) << i;
        }
        const auto sources = converted->getDataSources();
        ASSERT_EQ(sources.size(), c.sources.size());
        for (std::size_t i = 0; i < sources.size(); ++i) {
            EXPECT_EQ(sources[i].name, c.sources[i].name);
            EXPECT_EQ(sources[i].type, c.sources[i].type);
            const std::int8_t id = sources[i].dataSourceId;
            // The default of -1 tells a missing property from a stored 0, which is what Unknown
            // and joined-only sources must have.
            EXPECT_EQ(CorvaneNerith::Logging::getDataSourceProperty<int>(*converted, id, "serialNumber", -1),
                c.sources[i].serialNumber);
            EXPECT_EQ(CorvaneNerith::Logging::getDataSourceProperty<int>(*converted, id, "modelNumber", -1),
                c.sources[i].modelNumber);
        }
        EXPECT_EQ(readFileBytes(path + ".old"), original);
        EXPECT_EQ(folderContents(folder.getPath()), (std::set<std::string> {"survey.talvex", "survey.talvex.old"}));
        // Frees the ".old" name for the next case, whose folder check expects exactly these two
        // names.
        fs::remove(path + ".old");
    }
}

// Time zone and compression level come from the config. The application name is compared with the
// running program's, and the expected version is 1.0.0 although the config carries 2.3.0.
TEST_F(LegacyLogConversionTest, ConvertedFileTakesTheConfigurationAndTheClock)
{
    const auto payload = sonarMessage(PingLayout::Version2);
    for (const std::int8_t level : {std::int8_t {0}, std::int8_t {6}}) {
        SCOPED_TRACE(level);
        config.compressionLevel = level;
        // Taken before the conversion in the unit of the stored creation time, milliseconds since
        // the epoch, so it is a lower bound for it. The item's own time of 100 s would be 100000
        // and fall far below.
        const auto before
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        const auto converted = convert(legacyFile({legacyItem(10, 100.0, payload, 2)}));
        ASSERT_NE(converted, nullptr);
        using CorvaneNerith::Logging::getMetadataValue;
        EXPECT_EQ(getMetadataValue<std::string>(*converted, "currentTimeZone", ""), "Europe/Oslo");
        EXPECT_EQ(getMetadataValue<std::string>(*converted, "applicationName", ""),
            QCoreApplication::applicationName().toStdString());
        EXPECT_EQ(getMetadataValue<std::string>(*converted, "applicationVersion", ""), "1.0.0");
        // The default of -9 is none of the levels tried, so a missing value cannot pass for a
        // stored one.
        EXPECT_EQ(getMetadataValue<std::int64_t>(*converted, "compressionLevel", -9), level);
        EXPECT_GE(getMetadataValue<std::int64_t>(*converted, "createdDateTime", 0), before);
        const auto entries = converted->readEntries(-1, -1, EntryIndexFilter {}, -1);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].payload, payload);
        fs::remove(path + ".old");
    }
}

// Compressing files compress their payloads in batches on several threads; the entries keep the file's order.
TEST_F(LegacyLogConversionTest, ManyEntriesKeepTheirOrderAtEveryCompressionLevel)
{
    std::vector<LegacyItem> items;
    for (int i = 0; i < 300; ++i) {
        // Sizes run from 200 to 499 bytes, so payloads 256 items apart, whose patterns start
        // alike, still differ in length. Each item has a second to itself, so no stamp is spread
        // and entry i is due at exactly i * 1000.
        items.push_back(legacyItem(7, i, bytesOfSize(200 + i, i)));
    }
    for (const std::int8_t level : {std::int8_t {0}, std::int8_t {-1}, std::int8_t {9}}) {
        SCOPED_TRACE(level);
        config.compressionLevel = level;
        const auto converted = convert(legacyFile(items));
        ASSERT_NE(converted, nullptr);
        const auto entries = converted->readEntries(-1, -1, EntryIndexFilter {}, -1);
        ASSERT_EQ(entries.size(), items.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Fatal, so that one swapped batch reports its first wrong entry instead of hundreds.
            ASSERT_EQ(entries[i].payload, items[i].payload) << "entry " << i;
            ASSERT_EQ(entries[i].timestamp, static_cast<std::int64_t>(i) * 1000) << "entry " << i;
        }
        fs::remove(path + ".old");
    }
}

// Several cases put a good item before the bad one: the refusal then comes after valid data has
// been read, and it must still leave no partly converted file and no ".old".
TEST_F(LegacyLogConversionTest, DamagedForeignAndTruncatedFilesAreRefusedUntouched)
{
    const std::string notWellFormed = "The file is not a well formed log file.";
    const auto good = legacyItem(10, 1.0, sonarMessage(PingLayout::Version1));
    std::vector<std::byte> truncatedPayload = legacyFile({good, good});
    // One byte is missing from the second payload, while its header still declares the full size.
    truncatedPayload.pop_back();
    std::vector<std::byte> truncatedHeader = legacyFile({good});
    // The added bytes are zeros after a complete item: data that goes on but holds no whole
    // further item must be refused, not ignored as padding.
    truncatedHeader.resize(truncatedHeader.size() + 20);
    LegacyItem wrongMagic = legacyItem(7, 2.0, bytesOfSize(4, 0));
    wrongMagic.magic = 0xDDCCBBAA;
    LegacyItem hugeSize = legacyItem(7, 2.0, bytesOfSize(64, 0));
    // Only 64 payload bytes follow. A bounds check that added an offset to this size in 32 bits
    // would wrap round to a small number and accept it: 0xFFFFFFF0 + 16 is 0.
    hugeSize.declaredSize = 0xFFFFFFF0;
    std::vector<std::byte> networkConfig = sonarMessage(PingLayout::Version1);
    // Changes only the two bytes at offset 6, so the message is otherwise a valid one and is
    // refused for its type, with a message of its own.
    putU16(networkConfig, 6, 85);
    std::vector<std::byte> noWireMagic = sonarMessage(PingLayout::Version1);
    putU16(noWireMagic, 0, 0);
    const std::vector<std::byte> header = legacyFileHeader();

    // The time cases guard the conversion to an integer: 1e17 s is 1e20 ms, beyond the 64-bit
    // limit of about 9.2e18, and converting such a value, an infinity or a NaN is undefined in
    // C++. The last case checks that the limit also holds on the path that joins geometry and
    // samples, here with a negative time.
    const struct
    {
        const char* name;
        std::vector<std::byte> bytes;
        std::string message;
    } cases[] = {
        {"empty file", {}, notWellFormed},
        {"file header cut short", std::vector<std::byte>(header.begin(), header.end() - 1), notWellFormed},
        {"foreign file", legacyFileHeader(0, 0x464C457F), notWellFormed},
        {"last payload cut short", truncatedPayload, notWellFormed},
        {"item header cut short", truncatedHeader, notWellFormed},
        {"item without its magic", legacyFile({good, wrongMagic}), notWellFormed},
        {"payload size near 4 GiB", legacyFile({good, hugeSize}), notWellFormed},
        {"network configuration message", legacyFile({good, legacyItem(10, 2.0, networkConfig)}),
            "The file contains an unsupported data type."},
        {"sonar item without wire magic", legacyFile({legacyItem(10, 2.0, noWireMagic)}), notWellFormed},
        {"sonar item shorter than a message header", legacyFile({legacyItem(10, 2.0, bytesOfSize(15, 0))}),
            notWellFormed},
        {"time not a number",
            legacyFile({good, legacyItem(7, std::numeric_limits<double>::quiet_NaN(), bytesOfSize(3, 0))}),
            notWellFormed},
        {"time infinite", legacyFile({legacyItem(7, std::numeric_limits<double>::infinity(), {})}), notWellFormed},
        {"time beyond 64-bit milliseconds", legacyFile({legacyItem(7, 1e17, {})}), notWellFormed},
        {"joined time beyond 64-bit milliseconds",
            legacyFile({legacyItem(20, -1e17, {}), legacyItem(21, -1e17, bytesOfSize(3, 0))}), notWellFormed},
    };
    for (const auto& c : cases) {
        expectRefused(c.bytes, c.message, c.name);
    }
}

// A missing path and a folder give the same message. The final folder check shows that the attempt
// neither created the missing file nor renamed the folder.
TEST_F(LegacyLogConversionTest, FilesThatCannotBeReadAreRefusedWithoutWritingAnything)
{
    fs::create_directory(folder.pathOf("folder.talvex"));
    for (const std::string& target : {folder.pathOf("missing.talvex"), folder.pathOf("folder.talvex")}) {
        try {
            convertLegacyLog(target, config);
            ADD_FAILURE() << target;
        } catch (const ConversionError& error) {
            // Compares the text; EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(error.what(), "There was a problem opening the file.");
        }
    }
    EXPECT_EQ(folderContents(folder.getPath()), std::set<std::string> {"folder.talvex"});
}

// Cancelling is not an error: the call returns null instead of throwing, and the temporary file is
// gone as after a failure.
TEST_F(LegacyLogConversionTest, CancellingLeavesTheOlderFileAlone)
{
    const std::vector<std::byte> original = legacyFile({legacyItem(7, 1.0, bytesOfSize(10, 0))});
    writeFileBytes(path, original);
    QWidget window;
    window.show();
    // Must exist before the conversion starts, because that call returns only when the dialog is
    // done with.
    ProgressDialogWatcher watcher(ProgressDialogWatcher::Action::Cancel);

    EXPECT_EQ(convertLegacyLog(path, config, &window), nullptr);
    EXPECT_EQ(watcher.cancelled, 1);
    EXPECT_EQ(readFileBytes(path), original);
    EXPECT_EQ(folderContents(folder.getPath()), std::set<std::string> {"survey.talvex"});
}

TEST_F(LegacyLogConversionTest, ProgressDialogCountsKibibytesOverItsParent)
{
    QWidget window;
    window.show();
    std::vector<LegacyItem> items;
    for (int i = 0; i < 10; ++i) {
        items.push_back(legacyItem(7, i, bytesOfSize(1000, i)));
    }
    const std::vector<std::byte> bytes = legacyFile(items);
    writeFileBytes(path, bytes);
    ProgressDialogWatcher watcher;

    ASSERT_NE(convertLegacyLog(path, config, &window), nullptr);
    ASSERT_TRUE(watcher.look);
    // The range runs from 0 to the size of the older file in whole KiB, rounded down: the 10000
    // payload bytes alone would make 9. Counting KiB keeps the range of an int sufficient for
    // files up to 2 TiB.
    EXPECT_EQ(*watcher.look,
        (ProgressDialogWatcher::Look {"Converting...", 0, static_cast<int>(bytes.size() >> 10), Qt::WindowModal, true,
            QStringLiteral("inverted"), &window}));
}

// With ".old" taken, a number goes in before that ending, and the earlier file keeps its bytes.
TEST_F(LegacyLogConversionTest, EarlierOldFilesAreNeverReplaced)
{
    const std::vector<std::byte> earlier = bytesOfSize(5, 9);
    writeFileBytes(path + ".old", earlier);
    const std::vector<std::byte> original = legacyFile({legacyItem(7, 1.0, bytesOfSize(3, 0))});

    ASSERT_NE(convert(original), nullptr);
    EXPECT_EQ(readFileBytes(path + ".old"), earlier);
    EXPECT_EQ(readFileBytes(folder.pathOf("survey.talvex_1.old")), original);
}

TEST_F(LegacyLogConversionTest, AFullDiskEndsTheConversionWithoutLosingTheOlderFile)
{
    std::vector<LegacyItem> items;
    for (int i = 0; i < 32; ++i) {
        // 32 payloads of 128 KiB make 4 MiB, four times the limit set below.
        items.push_back(legacyItem(7, i, bytesOfSize(128 * 1024, i)));
    }
    const std::vector<std::byte> original = legacyFile(items);
    // Written before the limit applies, since the older file itself is larger than the limit
    // allows.
    writeFileBytes(path, original);
    {
        // Room for a new log file, not for what it is to hold.
        FileSizeLimit limit(1024 * 1024);
        try {
            convertLegacyLog(path, config);
            ADD_FAILURE() << "converted beyond the file-size limit";
        } catch (const ConversionError& error) {
            // Only the beginning is compared, as the rest is the reason given by the layer below.
            // rfind with position 0 matches at the start or not at all.
            EXPECT_EQ(std::string(error.what()).rfind("The converted log file could not be written: ", 0), 0u)
                << error.what();
        }
    }
    EXPECT_EQ(readFileBytes(path), original);
    EXPECT_EQ(folderContents(folder.getPath()), std::set<std::string> {"survey.talvex"});
}

// The converted file is made under a longer name beside the older one: a name with room for the older file's and not
// for that, or a path longer than SQLite takes (504 bytes), is too long, and the operator is told so.
TEST_F(LegacyLogConversionTest, ATemporaryFileThatCannotBeMadeIsAConversionError)
{
    const std::vector<std::byte> original = legacyFile({legacyItem(7, 1.0, bytesOfSize(3, 0))});
    // Each case has its own subfolder, so the check for a single remaining file counts nothing
    // from the other case.
    fs::create_directory(folder.getPath() / "name");
    const std::string notCreated = "The converted log file could not be created: Could not create the log file: ";
    // The first name has 245 + 7 = 252 characters, which fits the usual limit of 255 but leaves
    // only three for the temporary name's addition. The second path is 505 bytes long, one more
    // than SQLite takes, so there the file system accepts the older file and the database refuses.
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {(folder.getPath() / "name" / (std::string(245, 'n') + ".talvex")).string(), notCreated + "File name too long"},
        {CorvaneNerith::Testing::makePathOfLength(folder.getPath() / "path", 505, ".talvex").string(),
            notCreated + "Could not open database. The path is too long."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        writeFileBytes(c.path, original);
        try {
            convertLegacyLog(c.path, config);
            ADD_FAILURE() << "converted";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        EXPECT_EQ(readFileBytes(c.path), original);
        EXPECT_EQ(folderContents(fs::path(c.path).parent_path()).size(), 1u);
    }
}

// Putting the file in place takes two renames: the older file to ".old", then the converted one to
// the path just freed. The test makes each of them fail in turn.
TEST_F(LegacyLogConversionTest, AFailedRenamePutsEverythingBack)
{
    const std::vector<std::byte> original = bytesOfSize(10, 1);
    const std::vector<std::byte> convertedBytes = bytesOfSize(10, 2);
    // The converted file has gone: the second rename fails and the older file must come back.
    writeFileBytes(path, original);
    try {
        putConvertedInPlace(path, folder.pathOf("survey_temp.talvex"));
        ADD_FAILURE() << "renamed a missing file";
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("The converted file could not take the older file's place: ", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(readFileBytes(path), original);
    // The missing ".old" shows that the first rename was undone, not that the older file was
    // copied back.
    EXPECT_EQ(folderContents(folder.getPath()), std::set<std::string> {"survey.talvex"});

    // No room for ".old": the first rename fails and nothing moves.
    const std::string longPath = folder.pathOf(std::string(245, 'n') + ".talvex");
    writeFileBytes(longPath, original);
    writeFileBytes(folder.pathOf("converted"), convertedBytes);
    try {
        putConvertedInPlace(longPath, folder.pathOf("converted"));
        ADD_FAILURE() << "renamed to a name too long";
    } catch (const ConversionError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("The older file could not be renamed: ", 0), 0u) << error.what();
    }
    EXPECT_EQ(readFileBytes(longPath), original);
    // The converted file also stays under its own name; its bytes differ from the older file's, so
    // a swap of the two would show.
    EXPECT_EQ(readFileBytes(folder.pathOf("converted")), convertedBytes);
}

} // namespace

// Spread stamps step back where a group of items runs past the next group's time; a player must not make up for
// such a step by rushing the frames after it.
TEST_F(LegacyLogConversionTest, ConvertedStampsThatStepBackPlayAtTheirOwnPace)
{
    std::vector<LegacyItem> items;
    // The three items at 10.0 s are spread over a full second although the next group starts after
    // 0.4 s, so the third stamp, 10666, lies after the fourth, 10400.
    for (const double time : {10.0, 10.0, 10.0, 10.4, 10.6, 10.8, 11.0}) {
        items.push_back(legacyItem(10, time, sonarMessage(PingLayout::Version1)));
    }
    // The returned log is destroyed at the end of this statement, so the player below opens the
    // finished file anew.
    ASSERT_NE(convert(legacyFile(items)), nullptr);

    using Clock = std::chrono::steady_clock;
    // This and the list of played frames are declared before the player, so they outlive it and
    // its callback never refers to destroyed objects.
    std::mutex mutex;
    std::vector<std::pair<int, Clock::time_point>> played;
    CorvaneNerith::Logging::Playback::LogFilePlayer player(
        std::make_unique<CorvaneNerith::Logging::SqliteLogFile>(fs::path(path)), {CN_LogDataSourceType_Sonar},
        [&](std::int32_t frame, DataEntry) {
            const std::lock_guard<std::mutex> lock(mutex);
            played.emplace_back(frame, Clock::now());
        },
        false, 500);
    const Clock::time_point start = Clock::now();
    player.play();
    ASSERT_TRUE(CorvaneNerith::Testing::eventually(
        [&] {
            const std::lock_guard<std::mutex> lock(mutex);
            // Seven entries are numbered from 0 and play begins with frame 1, so six frames are
            // all that can come.
            return played.size() == 6;
        },
        std::chrono::seconds(30)));
    // Must come before the loop below, which reads the played frames without taking the mutex.
    player.stop();

    // Stamps 10000, 10333, 10666, 10400, 10600, 10800, 11000: play begins with frame 1 after the longest wait
    // (500 ms), frame 3 is due at once after frame 2, every later one its own gap after it. A loaded machine may
    // deliver any frame late, and the player then shortens the waits after it, but no frame may come before its time
    // counted from the start.
    const std::vector<int> dueAfterStartMs {500, 833, 833, 1033, 1233, 1433};
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].first, static_cast<int>(i + 1));
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(played[i].second - start).count();
        // Only early frames fail, with 30 ms allowed for timer inaccuracy. A player that timed
        // frames by their stamps from frame 1 on would want frame 4 at 500 + (10600 - 10333) = 767
        // ms, already past when frame 3 plays at 833, and would send it at once, well before the
        // 1003 ms required here.
        EXPECT_GE(elapsed, dueAfterStartMs[i] - 30) << "frame " << played[i].first;
    }
}
