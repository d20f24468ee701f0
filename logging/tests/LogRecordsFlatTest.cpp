/*
 * Checks how the flat interface's records behave when used through their handles: what they copy,
 * which defaults they start with, and what their getters write or leave alone. The tests share no
 * state; each makes its handles, reads them back through output variables and destroys them. Most
 * work purely in memory, and only the test of the value getters creates a log file, because a
 * 32-bit integer reads differently once it has been stored. Texts and payloads handed out are
 * pointers and not copies, so they are compared while their record still exists. Some checks look
 * straight into the record behind a handle, where the test needs more than the getters tell.
 */
#include "core/ChronoFunctions.h"
#include "logging/LogBookmark.h"
#include "logging/LogConfig.h"
#include "logging/LogDataEntry.h"
#include "logging/LogDataSource.h"
#include "logging/LogDataSourceProperty.h"
#include "logging/LogEntryIndexFilter.h"
#include "logging/LogError.h"
#include "logging/LogFile.h"
#include "logging/LogMetadata.h"
#include "logging/LogRecords.h"
#include "logging/LogResource.h"
#include "logging/tests/LogFileTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace LogFileTesting;

namespace {

// Takes over the error: the text is copied first, because the message pointer must not be used
// once the error is destroyed. Call it once for each error, and never with null.
std::string messageOf(CN_LogError_p error)
{
    const char* message = nullptr;
    CN_LogError_GetErrorMessage(error, &message);
    std::string text = message;
    CN_LogError_Destroy(error);
    return text;
}

} // namespace

class LogRecordsFlatTest : public LogFileTest
{
};

TEST_F(LogRecordsFlatTest, CompressionLevelsOfAConfiguration)
{
    CN_LogConfig_p config = CN_LogConfig_Create("Lumora", "2.3.0", "Europe/Oslo");
    std::int8_t level = 0;
    CN_LogConfig_GetCompressionLevel(config, &level);
    // A new configuration starts at -1, which the cases below also accept as a level to set.
    EXPECT_EQ(level, -1);
    // The handle is the record itself.
    const Logging::LogConfig& record = *config;
    EXPECT_EQ(record.applicationName, "Lumora");
    EXPECT_EQ(record.applicationVersion, "2.3.0");

    struct Case
    {
        std::int8_t level;
        bool accepted;
    };
    // The accepted levels come first, so the refused ones are tried while the level is 5. 10 and
    // -2 lie just outside what is accepted, 127 and -128 are the ends of the type.
    const Case cases[] = {{9, true}, {0, true}, {-1, true}, {5, true}, {10, false}, {-2, false},
        {std::numeric_limits<std::int8_t>::max(), false}, {std::numeric_limits<std::int8_t>::min(), false}};
    for (const Case& c : cases) {
        // Widened to int because an std::int8_t would be printed as a character.
        SCOPED_TRACE(int {c.level});
        std::int8_t before = 0;
        // Read anew for each case, since an accepted case changes the level that a later refused
        // one must leave untouched.
        CN_LogConfig_GetCompressionLevel(config, &before);
        CN_LogError_p error = nullptr;
        EXPECT_EQ(CN_LogConfig_SetCompressionLevel(config, c.level, &error), c.accepted);
        // The same call without an error pointer has to give the same answer.
        EXPECT_EQ(CN_LogConfig_SetCompressionLevel(config, c.level, nullptr), c.accepted);
        CN_LogConfig_GetCompressionLevel(config, &level);
        if (c.accepted) {
            EXPECT_EQ(error, nullptr);
            EXPECT_EQ(level, c.level);
        } else {
            // Stops the test here if there is no error, because messageOf would read through the
            // null pointer.
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(messageOf(error), "Invalid compression level, value must be in the range [0,9].");
            EXPECT_EQ(level, before);
        }
    }

    const char* zone = nullptr;
    CN_LogConfig_GetTimeZone(config, &zone);
    EXPECT_STREQ(zone, "Europe/Oslo");
    EXPECT_TRUE(CN_LogConfig_SetTimeZone(config, "UTC"));
    // Fetched again after the change; the pointer obtained before it is not relied upon.
    CN_LogConfig_GetTimeZone(config, &zone);
    EXPECT_STREQ(zone, "UTC");
    CN_LogConfig_Destroy(config);
}

// There is nothing to compare: the test passes when none of the calls crashes. Cleanup code may
// therefore pass on a handle that was never made.
TEST_F(LogRecordsFlatTest, DestroyingNothingDoesNothing)
{
    CN_LogConfig_Destroy(nullptr);
    CN_LogError_Destroy(nullptr);
    CN_LogDataSource_Destroy(nullptr);
    CN_LogDataSourceProperty_Destroy(nullptr);
    CN_LogDataEntry_Destroy(nullptr);
    CN_LogBookmark_Destroy(nullptr);
    CN_LogEntryIndexFilter_Destroy(nullptr);
    CN_LogMetadata_Destroy(nullptr);
    CN_LogResource_Destroy(nullptr);
    CN_LogFile_Destroy(nullptr);
}

// What is made from a source carries the source's id at that moment: -1 before the source has been stored.
TEST_F(LogRecordsFlatTest, RecordsCarryTheirSourcesIdAtCreation)
{
    CN_LogDataSource_p source = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "bow");
    // Starts at 0, and the type below at Unknown, so that the expected values can only come from
    // the getters.
    std::int8_t id = 0;
    CN_LogDataSource_GetId(source, &id);
    EXPECT_EQ(id, -1);
    CN_LogDataSourceType type = CN_LogDataSourceType_Unknown;
    CN_LogDataSource_GetType(source, &type);
    EXPECT_EQ(type, CN_LogDataSourceType_Sonar);
    const char* name = nullptr;
    CN_LogDataSource_GetName(source, &name);
    EXPECT_STREQ(name, "bow");

    CN_LogDataSourceProperty_p before = CN_LogDataSourceProperty_CreateInt32(source, "serialNumber", 7);
    const std::uint8_t bytes[] = {1, 2, 3};
    CN_LogDataEntry_p entryBefore = CN_LogDataEntry_Create(source, 1, bytes, sizeof bytes);
    // Sets the id directly in the record, as storing the source in a file would, so that the test
    // needs no file.
    source->dataSourceId = 4;
    CN_LogDataSourceProperty_p after = CN_LogDataSourceProperty_CreateString(source, "label", "bow");

    CN_LogDataSourceProperty_GetDataSourceId(before, &id);
    // Records made earlier do not follow the change: before and entryBefore keep -1, and only the
    // property made afterwards has 4. A source must therefore be stored before anything is made
    // from it for a file.
    EXPECT_EQ(id, -1);
    CN_LogDataEntry_GetDataSourceId(entryBefore, &id);
    EXPECT_EQ(id, -1);
    CN_LogDataSourceProperty_GetDataSourceId(after, &id);
    EXPECT_EQ(id, 4);
    CN_LogDataSourceProperty_GetPropertyName(after, &name);
    EXPECT_STREQ(name, "label");

    CN_LogDataSourceProperty_Destroy(before);
    CN_LogDataSourceProperty_Destroy(after);
    CN_LogDataEntry_Destroy(entryBefore);
    CN_LogDataSource_Destroy(source);
}

// A value answers only for the kind it holds; integers count as 64-bit ones, which is what a file gives back, so a
// 32-bit value answers only once it has been stored and read again.
TEST_F(LogRecordsFlatTest, ValueGettersAnswerOnlyForTheirKind)
{
    CN_LogConfig_p config = CN_LogConfig_Create("Lumora", "2.3.0", "UTC");
    CN_LogFile_p file = CN_LogFile_Create(pathOf("values.talvex").c_str(), config, nullptr);
    ASSERT_NE(file, nullptr);
    CN_LogDataSource_p source = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "sonar");
    // The source needs its id before the property is made from it and looked up through it below.
    ASSERT_TRUE(CN_LogFile_AddDataSource(file, source, nullptr));

    CN_LogDataSourceProperty_p made = CN_LogDataSourceProperty_CreateInt32(source, "seven", 7);
    CN_LogMetadata_p madeMetadata = CN_LogMetadata_CreateInt32("seven", 7);
    ASSERT_TRUE(CN_LogFile_AddDataSourceProperty(file, made, nullptr));
    ASSERT_TRUE(CN_LogFile_AddMetadata(file, madeMetadata, nullptr));
    CN_LogDataSourceProperty_p read = nullptr;
    CN_LogMetadata_p readMetadata = nullptr;
    // The same two values as made and madeMetadata, but as the file gives them back. The
    // difference between the two pairs is what the test is about.
    ASSERT_TRUE(CN_LogFile_GetDataSourceProperty(file, source, "seven", &read, nullptr));
    ASSERT_TRUE(CN_LogFile_GetMetadata(file, "seven", &readMetadata, nullptr));

    // Recognisable starting values: a getter that refuses must leave its output variable as it
    // was.
    std::int32_t int32 = -1;
    std::int64_t int64 = -1;
    double real = -1.0;
    const char* text = "untouched";
    EXPECT_FALSE(CN_LogDataSourceProperty_GetInt32(made, &int32));
    EXPECT_FALSE(CN_LogDataSourceProperty_GetInt64(made, &int64));
    EXPECT_FALSE(CN_LogMetadata_GetInt32(madeMetadata, &int32));
    EXPECT_FALSE(CN_LogMetadata_GetInt64(madeMetadata, &int64));
    EXPECT_TRUE(CN_LogDataSourceProperty_GetInt32(read, &int32));
    EXPECT_EQ(int32, 7);
    EXPECT_TRUE(CN_LogMetadata_GetInt64(readMetadata, &int64));
    EXPECT_EQ(int64, 7);
    // An integer is not converted to a double or a text, whether freshly made or read from the
    // file.
    for (CN_LogDataSourceProperty_p property : {made, read}) {
        EXPECT_FALSE(CN_LogDataSourceProperty_GetDouble(property, &real));
        EXPECT_FALSE(CN_LogDataSourceProperty_GetString(property, &text));
    }
    for (CN_LogMetadata_p metadata : {madeMetadata, readMetadata}) {
        EXPECT_FALSE(CN_LogMetadata_GetDouble(metadata, &real));
        EXPECT_FALSE(CN_LogMetadata_GetString(metadata, &text));
    }
    // After eight refused calls, neither variable has been written to.
    EXPECT_EQ(real, -1.0);
    EXPECT_STREQ(text, "untouched");

    // The low 32 bits of a wider integer; doubles and texts as they are.
    CN_LogMetadata_p wide = CN_LogMetadata_CreateInt64("wide", (std::int64_t {1} << 32) + 5);
    CN_LogMetadata_p depth = CN_LogMetadata_CreateDouble("depth", 12.5);
    CN_LogMetadata_p vessel = CN_LogMetadata_CreateString("vessel", "Skarv");
    EXPECT_TRUE(CN_LogMetadata_GetInt32(wide, &int32));
    EXPECT_EQ(int32, 5);
    EXPECT_TRUE(CN_LogMetadata_GetDouble(depth, &real));
    EXPECT_EQ(real, 12.5);
    EXPECT_TRUE(CN_LogMetadata_GetString(vessel, &text));
    EXPECT_STREQ(text, "Skarv");
    // A text does not answer as an integer either, so int64 keeps its old value until the property
    // named big is read.
    EXPECT_FALSE(CN_LogMetadata_GetInt64(vessel, &int64));
    CN_LogDataSourceProperty_p label = CN_LogDataSourceProperty_CreateString(source, "label", "bow");
    CN_LogDataSourceProperty_p gain = CN_LogDataSourceProperty_CreateDouble(source, "gain", 0.25);
    // Negative, to show that the sign survives.
    CN_LogDataSourceProperty_p big = CN_LogDataSourceProperty_CreateInt64(source, "big", -3);
    EXPECT_TRUE(CN_LogDataSourceProperty_GetString(label, &text));
    EXPECT_STREQ(text, "bow");
    EXPECT_TRUE(CN_LogDataSourceProperty_GetDouble(gain, &real));
    EXPECT_EQ(real, 0.25);
    EXPECT_TRUE(CN_LogDataSourceProperty_GetInt64(big, &int64));
    EXPECT_EQ(int64, -3);

    for (CN_LogMetadata_p metadata : {madeMetadata, readMetadata, wide, depth, vessel}) {
        CN_LogMetadata_Destroy(metadata);
    }
    for (CN_LogDataSourceProperty_p property : {made, read, label, gain, big}) {
        CN_LogDataSourceProperty_Destroy(property);
    }
    CN_LogDataSource_Destroy(source);
    CN_LogFile_Destroy(file);
    CN_LogConfig_Destroy(config);
}

TEST_F(LogRecordsFlatTest, BookmarkTextsAndPayload)
{
    std::string title = "Wreck";
    // A null payload with size 0 makes a bookmark without payload.
    CN_LogBookmark_p bookmark = CN_LogBookmark_Create(12, title.c_str(), "port side", nullptr, 0);
    // The texts were copied: the caller's buffer may change at once.
    title[0] = 'X';
    const char* text = nullptr;
    CN_LogBookmark_GetTitle(bookmark, &text);
    EXPECT_STREQ(text, "Wreck");
    const char* sameText = nullptr;
    CN_LogBookmark_SetComment(bookmark, "starboard");
    CN_LogBookmark_GetTitle(bookmark, &sameText);
    // Compares the addresses and not the texts: setting the comment leaves the title where it was,
    // so a title pointer stays usable while other fields change.
    EXPECT_EQ(sameText, text);
    CN_LogBookmark_GetComment(bookmark, &text);
    EXPECT_STREQ(text, "starboard");
    std::int32_t entryId = 0;
    CN_LogBookmark_GetEntryId(bookmark, &entryId);
    EXPECT_EQ(entryId, 12);

    // Starts at 99 so that the 0 expected below must have been written by the getter.
    std::uint64_t size = 99;
    const void* payload = nullptr;
    CN_LogBookmark_GetPayload(bookmark, &size, &payload);
    EXPECT_EQ(size, 0u);
    const char bytes[] = "abcdefgh";
    // The given size decides and not the terminating zero: 5 of the 9 bytes in the array are
    // taken.
    CN_LogBookmark_SetPayload(bookmark, bytes, 5);
    CN_LogBookmark_GetPayload(bookmark, &size, &payload);
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(payload, "abcde", 5), 0);
    CN_LogBookmark_SetTitle(bookmark, "Renamed");
    // Fetched again, because setting the title may have replaced the text an older pointer refers
    // to.
    CN_LogBookmark_GetTitle(bookmark, &text);
    EXPECT_STREQ(text, "Renamed");
    CN_LogBookmark_Destroy(bookmark);
}

TEST_F(LogRecordsFlatTest, DataEntryTimestampAndPayload)
{
    CN_LogDataSource_p source = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "sonar");
    std::vector<std::uint8_t> bytes = {9, 8, 7, 6};
    // Creation stamps the entry with the current time. The clock is read before and after it, so
    // the test needs no exact value.
    const std::int64_t before = Chrono::msSinceUnixEpoch();
    CN_LogDataEntry_p entry = CN_LogDataEntry_Create(source, 1, bytes.data(), bytes.size());
    const std::int64_t after = Chrono::msSinceUnixEpoch();
    // Changes the caller's buffer after creation; the comparison below still expects 9 as the
    // first byte, so the entry must hold its own copy.
    bytes[0] = 0;

    std::int64_t timestamp = 0;
    CN_LogDataEntry_GetTimestamp(entry, &timestamp);
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, after);
    CN_LogDataEntry_SetTimestamp(entry, 42);
    CN_LogDataEntry_GetTimestamp(entry, &timestamp);
    EXPECT_EQ(timestamp, 42);
    std::int32_t type = 0;
    CN_LogDataEntry_GetType(entry, &type);
    EXPECT_EQ(type, 1);
    std::uint64_t size = 0;
    const void* data = nullptr;
    CN_LogDataEntry_GetData(entry, &size, &data);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(data, "\x09\x08\x07\x06", 4), 0);
    // An entry that was made in memory and not stored has the id 0.
    EXPECT_EQ(entry->entryId, 0);

    // Null data is allowed with size 0. Only the size is checked, so nothing is promised about the
    // data pointer of an empty entry.
    CN_LogDataEntry_p empty = CN_LogDataEntry_Create(source, 0, nullptr, 0);
    CN_LogDataEntry_GetData(empty, &size, &data);
    EXPECT_EQ(size, 0u);

    CN_LogDataEntry_Destroy(entry);
    CN_LogDataEntry_Destroy(empty);
    CN_LogDataSource_Destroy(source);
}

TEST_F(LogRecordsFlatTest, FilterAndResourceRecords)
{
    CN_LogEntryIndexFilter_p filter = CN_LogEntryIndexFilter_Create();
    CN_LogEntryIndexFilter_AddDataType(filter, 1);
    CN_LogEntryIndexFilter_AddDataType(filter, 1);
    CN_LogEntryIndexFilter_AddDataSource(filter, 3);
    CN_LogEntryIndexFilter_AddDataSourceType(filter, CN_LogDataSourceType_Sonar);
    // The filter keeps what it is given, in order and without removing duplicates: adding type 1
    // twice gives two elements.
    EXPECT_EQ(filter->dataTypes, (std::vector<std::int32_t> {1, 1}));
    EXPECT_EQ(filter->dataSourceIds, (std::vector<std::int8_t> {3}));
    EXPECT_EQ(filter->dataSourceTypes, (std::vector<CN_LogDataSourceType> {CN_LogDataSourceType_Sonar}));
    CN_LogEntryIndexFilter_Destroy(filter);

    // Only the first 5 bytes of the longer text are taken, which leaves "chart".
    CN_LogResource_p resource = CN_LogResource_Create("chart", "chart bytes", 5);
    std::uint64_t size = 0;
    const void* data = nullptr;
    CN_LogResource_GetData(resource, &size, &data);
    ASSERT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(data, "chart", 5), 0);
    EXPECT_EQ(resource->name, "chart");
    CN_LogResource_Destroy(resource);
}
