/*
 * Runs the C interface to log files (the CN_ functions) against real files in the fixture's folder
 * and, in two tests, against a ForwardingLogFile that fails on purpose. The fixture supplies one
 * config and one error slot; a call that should fail fills the slot, and takeMessage reads and
 * empties it before the next check. Lists come back through a callback with a context pointer: ids
 * go into a plain vector, handles into a Collected, which owns and deletes them. Handles that a
 * test creates, or reads singly, are destroyed by hand. Error texts are mostly compared word for
 * word, so rewording one in the library breaks these tests.
 */
#include "core/testing/LongPaths.h"
#include "core/testing/UnprivilegedFileAccess.h"
#include "database/DatabaseErrors.h"
#include "logging/LogAlgorithms.h"
#include "logging/LogFile.h"
#include "logging/LogFile_p.h"
#include "logging/tests/ForwardingLogFile.h"
#include "logging/tests/LogFileTestSupport.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace LogFileTesting;
namespace fs = std::filesystem;

namespace {

// The message of the error in the slot, which is emptied; empty when there is none.
std::string takeMessage(CN_LogError_p& error)
{
    if (!error) {
        return {};
    }
    const char* message = nullptr;
    CN_LogError_GetErrorMessage(error, &message);
    // Copied before the error is destroyed, because the message pointer is not used after that.
    std::string text = message;
    CN_LogError_Destroy(error);
    // A null slot means no error is pending. TearDown destroys whatever the slot still holds, so a
    // stale handle here would be destroyed twice.
    error = nullptr;
    return text;
}

// Collects the handles a list operation hands out.
template <typename Handle> struct Collected
{
    // Owned by this object, in the order in which the operation delivered them.
    std::vector<Handle> handles;

    // Static, so that its address can be passed as a plain callback. The context must be the
    // address of a Collected of the same Handle type, because the cast from void* checks nothing.
    static void add(void* context, Handle handle) { static_cast<Collected*>(context)->handles.push_back(handle); }

    // Deletes the handles whether or not the file they came from is still open. Tests pass a
    // Collected by address; a copy would delete the same handles a second time.
    ~Collected()
    {
        for (Handle handle : handles) {
            delete handle;
        }
    }
};

// Ids arrive by value, so unlike the handles of Collected they leave nothing to free. The context
// must be a vector of std::int32_t.
void collectId(void* context, std::int32_t id)
{
    static_cast<std::vector<std::int32_t>*>(context)->push_back(id);
}

} // namespace

// Holds the config and the error slot that the helpers and the tests share, and makes small
// recordings whose ids, types and payloads follow from one another, so that expected values can be
// worked out by hand.
class LogFileFlatTest : public LogFileTest
{
protected:
    // The three strings given to the config are the ones CreatedFileHasTheConfigurationsMetadata
    // expects to find in a new file; change them together.
    void SetUp() override
    {
        LogFileTest::SetUp();
        config = CN_LogConfig_Create("Lumora", "2.3.0", "Europe/Oslo");
    }

    // Releases what SetUp made and any error a test left unread, then lets the base class finish,
    // in the reverse order of SetUp.
    void TearDown() override
    {
        CN_LogConfig_Destroy(config);
        CN_LogError_Destroy(error);
        LogFileTest::TearDown();
    }

    // A new file through the interface with a sonar source and count entries of type i % 2 and payload "entry i".
    CN_LogFile_p createRecording(const std::string& name, int count)
    {
        CN_LogFile_p file = CN_LogFile_Create(pathOf(name).c_str(), config, &error);
        EXPECT_NE(file, nullptr) << takeMessage(error);
        CN_LogDataSource_p source = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "sonar");
        // The source goes in before the entries, since a file refuses an entry whose source it
        // does not have. As the first source of a new file it gets id 1, which later tests write
        // into handles of their own.
        EXPECT_TRUE(CN_LogFile_AddDataSource(file, source, &error));
        // Counts from 1 so that the number in the payload is also the entry's id: entry 3 has type
        // 1 and payload "entry 3", entry 6 has type 0 and payload "entry 6".
        for (int i = 1; i <= count; ++i) {
            const std::string payload = "entry " + std::to_string(i);
            // The size is given apart from the pointer and leaves out the terminating null, so
            // readers must build their strings from pointer and size.
            CN_LogDataEntry_p entry = CN_LogDataEntry_Create(source, i % 2, payload.data(), payload.size());
            EXPECT_TRUE(CN_LogFile_LogData(file, entry, &error));
            CN_LogDataEntry_Destroy(entry);
        }
        CN_LogDataSource_Destroy(source);
        return file;
    }

    // Closes the file and opens it again from its path. The handle passed in is gone afterwards
    // and the returned one is the caller's to destroy; it counts as pre-existing, so it takes no
    // new entries.
    CN_LogFile_p reopen(CN_LogFile_p file, const std::string& name)
    {
        CN_LogFile_Destroy(file);
        CN_LogFile_p opened = CN_LogFile_Open(pathOf(name).c_str(), &error);
        EXPECT_NE(opened, nullptr) << takeMessage(error);
        return opened;
    }

    // Made in SetUp and destroyed in TearDown. Tests may change it, since each test gets a fixture
    // of its own.
    CN_LogConfig_p config = nullptr;
    // Null whenever no error is waiting to be read. Some tests also check that it stays null after
    // calls that succeed.
    CN_LogError_p error = nullptr;
};

// A file and a folder at the destination are refused alike and stay as they were. Each path is
// tried a second time with a null error slot, because callers may leave the slot out and must
// still get a null file.
TEST_F(LogFileFlatTest, CreateRefusesAnythingInTheWay)
{
    const std::string existing = writeFile("existing.talvex", "keep me");
    fs::create_directory(folder / "folder.talvex");
    for (const std::string& path : {existing, pathOf("folder.talvex")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CN_LogFile_Create(path.c_str(), config, &error), nullptr);
        EXPECT_EQ(takeMessage(error), "Cannot create file as file already exists.");
        EXPECT_EQ(CN_LogFile_Create(path.c_str(), config, nullptr), nullptr);
    }
    EXPECT_EQ(readFile(existing), "keep me");
    EXPECT_TRUE(fs::is_directory(folder / "folder.talvex"));

    // Nothing is in the way here, but the parent folder does not exist. Only some text is
    // required; FilesThatCannotBeGotAtFailWithTheLibrarysOwnText checks the exact words.
    EXPECT_EQ(CN_LogFile_Create(pathOf("missing/new.talvex").c_str(), config, &error), nullptr);
    EXPECT_NE(takeMessage(error), "");
}

// Follows the config's values into the metadata of the new file. Strings come back as strings, and
// the compression level and log version as 64-bit integers.
TEST_F(LogFileFlatTest, CreatedFileHasTheConfigurationsMetadata)
{
    // Must come before the file is created, which is when the config is handed over.
    ASSERT_TRUE(CN_LogConfig_SetCompressionLevel(config, 0, nullptr));
    CN_LogFile_p file = CN_LogFile_Create(pathOf("new.talvex").c_str(), config, &error);
    ASSERT_NE(file, nullptr);
    struct Case
    {
        const char* key;
        PropertyValue value;
    };
    const Case cases[] = {
        {"applicationName", std::string("Lumora")},
        {"applicationVersion", std::string("2.3.0")},
        {"currentTimeZone", std::string("Europe/Oslo")},
        {"compressionLevel", std::int64_t {0}},
        {"logVersion", std::int64_t {4}},
    };
    for (const Case& c : cases) {
        CN_LogMetadata_p metadata = nullptr;
        ASSERT_TRUE(CN_LogFile_GetMetadata(file, c.key, &metadata, &error)) << c.key;
        EXPECT_EQ(metadata->value, c.value) << c.key;
        // Each successful lookup gives the caller a new handle, so it is destroyed within the
        // loop.
        CN_LogMetadata_Destroy(metadata);
    }
    CN_LogMetadata_p missing = nullptr;
    // An unknown key is a failure with a text of its own, and the output stays null instead of
    // receiving an empty value.
    EXPECT_FALSE(CN_LogFile_GetMetadata(file, "vessel", &missing, &error));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(takeMessage(error), "The requested metadata does not exist.");
    CN_LogFile_Destroy(file);
}

// Three paths that cannot be opened as log files, each with its own message, so that a user can
// tell a missing file from an old one and from something else altogether. Each is opened again
// without an error slot.
TEST_F(LogFileFlatTest, OpenTellsWhatTheFileIs)
{
    struct Case
    {
        const char* name;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"missing", pathOf("missing.talvex"), "Log file does not exist."},
        {"older format", writeFile("old.talvex", std::string("\x44\x33\x22\x11", 4) + std::string(44, '\x01')),
            "Tried to open a legacy log file."},
        {"text", writeFile("notes.talvex", "These are not the logs you are looking for."),
            "This file is not in a supported log file format."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CN_LogFile_Open(c.path.c_str(), &error), nullptr);
        EXPECT_EQ(takeMessage(error), c.message);
        EXPECT_EQ(CN_LogFile_Open(c.path.c_str(), nullptr), nullptr);
    }
    // SQLite creates a missing database when opened with its default flags; a failed open must not
    // leave an empty file behind like that.
    EXPECT_FALSE(fs::exists(pathOf("missing.talvex")));
}

// A file that cannot be got at fails with the library's own text, through the flat interface and the classes alike,
// whatever the cause (which callers may compare the text against): the program, not the library, names the cause.
TEST_F(LogFileFlatTest, FilesThatCannotBeGotAtFailWithTheLibrarysOwnText)
{
    using Testing::UnprivilegedFileAccess;
    UnprivilegedFileAccess::allowReading(folder);
    fs::create_directory(folder / "read-only");
    UnprivilegedFileAccess::allowReadingOnly(folder / "read-only");
    // Created and closed at once, so that a complete log file exists before its access rights are
    // taken away.
    CN_LogFile_Destroy(createRecording("unreadable.talvex", 1));
    UnprivilegedFileAccess::allowNothing(pathOf("unreadable.talvex"));
    const std::string tooLong = Testing::makePathOfLength(folder / "long", 505, ".talvex").string();
    // One text for all four cases, creating and opening alike.
    const std::string notOpened = "Could not open database.";
    struct Case
    {
        const char* name;
        std::string path;
        bool create;
    };
    const Case cases[] = {
        {"new file in a missing folder", pathOf("missing/new.talvex"), true},
        {"new file in a folder that may not be written", pathOf("read-only/new.talvex"), true},
        {"new file at a path too long", tooLong, true},
        {"file that may not be read", pathOf("unreadable.talvex"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the flat call and the class below both run under it,
        // while the preparation before the loop and the restoring after it do not.
        const UnprivilegedFileAccess operatorAccess;
        CN_LogFile_p file
            = c.create ? CN_LogFile_Create(c.path.c_str(), config, &error) : CN_LogFile_Open(c.path.c_str(), &error);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(takeMessage(error), notOpened);
        // The same case through the class, which throws where the flat interface returns null. The
        // failure line is reached only when the constructor did not throw, and an exception of
        // another type would fail the test.
        try {
            if (c.create) {
                SqliteLogFile log(c.path, "UTC", "Lumora", "2.3.0", 0, 0);
            } else {
                SqliteLogFile log {fs::path(c.path)};
            }
            ADD_FAILURE() << "opened";
        } catch (const Database::DatabaseAccessError& failure) {
            EXPECT_STREQ(failure.what(), notOpened.c_str());
        }
    }
    // The refused creation left nothing in the folder, not even a partly made file.
    EXPECT_TRUE(fs::is_empty(folder / "read-only"));
    // Gives back the rights taken away above, now that the checks are done.
    UnprivilegedFileAccess::allowReading(folder / "read-only");
    UnprivilegedFileAccess::allowReading(pathOf("unreadable.talvex"));
}

// An opened file takes no new sources, properties or entries; bookmarks, metadata and resources it takes.
TEST_F(LogFileFlatTest, OpenedFilesAreNotWritable)
{
    CN_LogFile_p file = reopen(createRecording("run.talvex", 3), "run.talvex");
    ASSERT_NE(file, nullptr);
    CN_LogDataSource_p source = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "second");
    // Id 1 is the source already in the recording. The refusals below therefore come from the file
    // being pre-existing, not from an unknown source, which has other messages.
    source->dataSourceId = 1;
    CN_LogDataSourceProperty_p property = CN_LogDataSourceProperty_CreateInt32(source, "serialNumber", 5);
    CN_LogDataEntry_p entry = CN_LogDataEntry_Create(source, 0, "ping", 4);

    EXPECT_FALSE(CN_LogFile_AddDataSource(file, source, &error));
    EXPECT_EQ(takeMessage(error), "Data sources cannot be added to pre-existing log files.");
    EXPECT_FALSE(CN_LogFile_AddDataSourceProperty(file, property, &error));
    EXPECT_EQ(takeMessage(error), "Data source properties cannot be added to pre-existing log files.");
    EXPECT_FALSE(CN_LogFile_LogData(file, entry, &error));
    EXPECT_EQ(takeMessage(error), "Data cannot be logged into pre-existing log files.");
    EXPECT_FALSE(CN_LogFile_LogData(file, entry, nullptr));
    // The refused calls changed nothing: still three entries, and below still one source.
    std::int32_t count = 0;
    EXPECT_TRUE(CN_LogFile_GetEntryCount(file, &count, &error));
    EXPECT_EQ(count, 3);
    std::vector<std::int32_t> ids;
    Collected<CN_LogDataSource_p> sources;
    ASSERT_TRUE(CN_LogFile_GetDataSources(file, &Collected<CN_LogDataSource_p>::add, &sources, &error));
    EXPECT_EQ(sources.handles.size(), 1u);

    // Entry 2 exists in this recording of three; a bookmark on an entry that does not exist is
    // refused even by a new file.
    CN_LogBookmark_p bookmark = CN_LogBookmark_Create(2, "mark", "", nullptr, 0);
    CN_LogMetadata_p metadata = CN_LogMetadata_CreateString("vessel", "Skarv");
    CN_LogResource_p resource = CN_LogResource_Create("chart", "chart", 5);
    EXPECT_TRUE(CN_LogFile_AddBookmark(file, bookmark, &error));
    EXPECT_TRUE(CN_LogFile_AddMetadata(file, metadata, &error));
    EXPECT_TRUE(CN_LogFile_AddResource(file, resource, &error));
    // The calls that succeed leave the slot alone, so a caller may test it for null after a series
    // of them.
    EXPECT_EQ(error, nullptr);

    CN_LogBookmark_Destroy(bookmark);
    CN_LogMetadata_Destroy(metadata);
    CN_LogResource_Destroy(resource);
    CN_LogDataEntry_Destroy(entry);
    CN_LogDataSourceProperty_Destroy(property);
    CN_LogDataSource_Destroy(source);
    CN_LogFile_Destroy(file);
}

// What the file refuses comes back with the file's own reason.
TEST_F(LogFileFlatTest, RefusalsCarryTheFilesReason)
{
    // Not reopened, so the file still takes data and the refusals below concern the source and the
    // entry that are named.
    CN_LogFile_p file = createRecording("run.talvex", 1);
    CN_LogDataSource_p stranger = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "never added");
    // The file has one source, with id 1, so 9 names none. The entry and the property made from
    // this handle carry the same unknown id.
    stranger->dataSourceId = 9;
    CN_LogDataEntry_p entry = CN_LogDataEntry_Create(stranger, 0, "ping", 4);
    EXPECT_FALSE(CN_LogFile_LogData(file, entry, &error));
    EXPECT_EQ(takeMessage(error), "Attempted to log data against a data source that did not exist in the file.");
    CN_LogDataSourceProperty_p property = CN_LogDataSourceProperty_CreateInt64(stranger, "serialNumber", 5);
    EXPECT_FALSE(CN_LogFile_AddDataSourceProperty(file, property, &error));
    EXPECT_EQ(takeMessage(error),
        "Attempted to add a data source property for a data source that did not exist in the file.");
    // The recording has one entry, so there is no entry 77 to mark.
    CN_LogBookmark_p bookmark = CN_LogBookmark_Create(77, "nowhere", "", nullptr, 0);
    EXPECT_FALSE(CN_LogFile_AddBookmark(file, bookmark, nullptr));

    CN_LogBookmark_Destroy(bookmark);
    CN_LogDataSourceProperty_Destroy(property);
    CN_LogDataEntry_Destroy(entry);
    CN_LogDataSource_Destroy(stranger);
    CN_LogFile_Destroy(file);
}

// Emptiness is not reported the same way everywhere. The entry count, ReadEntries, the bookmarks
// and the resources succeed and deliver nothing, while the first and last id, the entry index and
// the property list return false with an error. Callers that treat false as damage must allow for
// this.
TEST_F(LogFileFlatTest, AnEmptyFile)
{
    CN_LogFile_p file = createRecording("empty.talvex", 0);
    std::int32_t value = 0;
    EXPECT_TRUE(CN_LogFile_GetEntryCount(file, &value, &error));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(CN_LogFile_GetFirstEntryId(file, &value, &error));
    // The output is overwritten with -1 even though the call fails.
    EXPECT_EQ(value, -1);
    EXPECT_EQ(takeMessage(error), "Unknown internal error");
    // Set back to 0 so that the next check proves GetLastEntryId wrote -1 itself instead of
    // finding the value left by the call before.
    value = 0;
    EXPECT_FALSE(CN_LogFile_GetLastEntryId(file, &value, &error));
    EXPECT_EQ(value, -1);
    EXPECT_EQ(takeMessage(error), "Unknown internal error");

    std::vector<std::int32_t> ids;
    CN_LogEntryIndexFilter_p filter = CN_LogEntryIndexFilter_Create();
    EXPECT_FALSE(CN_LogFile_GetEntryIndex(file, filter, collectId, &ids, &error));
    EXPECT_TRUE(ids.empty());
    // The wording does not matter here, but the slot has to be emptied before the next call that
    // may fill it.
    takeMessage(error);
    Collected<CN_LogDataEntry_p> entries;
    // The first two -1 leave the range of ids open at both ends and the last one sets no limit on
    // the number of entries. ReadEntries has no error slot, so its result is all there is to
    // check.
    EXPECT_TRUE(CN_LogFile_ReadEntries(file, -1, -1, filter, -1, &Collected<CN_LogDataEntry_p>::add, &entries));
    Collected<CN_LogBookmark_p> bookmarks;
    EXPECT_TRUE(CN_LogFile_GetBookmarks(file, &Collected<CN_LogBookmark_p>::add, &bookmarks));
    Collected<CN_LogResource_p> resources;
    EXPECT_TRUE(CN_LogFile_GetAllResources(file, &Collected<CN_LogResource_p>::add, &resources));
    EXPECT_TRUE(entries.handles.empty() && bookmarks.handles.empty() && resources.handles.empty());
    Collected<CN_LogDataSourceProperty_p> properties;
    EXPECT_FALSE(
        CN_LogFile_GetAllDataSourceProperties(file, &Collected<CN_LogDataSourceProperty_p>::add, &properties, &error));
    EXPECT_NE(takeMessage(error), "");
    CN_LogEntryIndexFilter_Destroy(filter);
    CN_LogFile_Destroy(file);

    // A file without sources, unlike the one above, which has one source and no entries.
    CN_LogFile_p withoutSources = CN_LogFile_Create(pathOf("bare.talvex").c_str(), config, nullptr);
    Collected<CN_LogDataSource_p> sources;
    // Having no sources also gives false, and an error object is filled in although its text is
    // "No error". A caller cannot take a filled slot alone as proof that the read broke down.
    EXPECT_FALSE(CN_LogFile_GetDataSources(withoutSources, &Collected<CN_LogDataSource_p>::add, &sources, &error));
    EXPECT_TRUE(sources.handles.empty());
    EXPECT_EQ(takeMessage(error), "No error");
    CN_LogFile_Destroy(withoutSources);
}

// Reads hand out new handles of the receiver's, which outlive the file.
TEST_F(LogFileFlatTest, ReadingARecording)
{
    CN_LogFile_p file = createRecording("run.talvex", 6);
    CN_LogDataSource_p source = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "");
    // The id alone ties this handle to the source in the file; createRecording has already
    // destroyed the handle it used.
    source->dataSourceId = 1;
    CN_LogDataSourceProperty_p property = CN_LogDataSourceProperty_CreateString(source, "label", "bow");
    ASSERT_TRUE(CN_LogFile_AddDataSourceProperty(file, property, &error));
    CN_LogResource_p thumbnail = CN_LogResource_Create("thumbnail", "image", 5);
    ASSERT_TRUE(CN_LogFile_AddResource(file, thumbnail, &error));
    CN_LogBookmark_p bookmark = CN_LogBookmark_Create(4, "mark", "note", "xy", 2);
    ASSERT_TRUE(CN_LogFile_AddBookmark(file, bookmark, &error));
    std::int32_t first = 0;
    std::int32_t last = 0;
    EXPECT_TRUE(CN_LogFile_GetFirstEntryId(file, &first, &error));
    EXPECT_TRUE(CN_LogFile_GetLastEntryId(file, &last, &error));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 6);

    CN_LogEntryIndexFilter_p odd = CN_LogEntryIndexFilter_Create();
    // Types are i % 2, so of the entries 1 to 6 this selects 1, 3 and 5.
    CN_LogEntryIndexFilter_AddDataType(odd, 1);
    std::vector<std::int32_t> ids;
    EXPECT_TRUE(CN_LogFile_GetEntryIndex(file, odd, collectId, &ids, &error));
    EXPECT_EQ(ids, (std::vector<std::int32_t> {1, 3, 5}));
    Collected<CN_LogDataEntry_p> entries;
    // From id 2 onwards with no upper end, the filter leaves 3 and 5, and the limit of 1 keeps the
    // first: entry 3. A limit applied before the filter would stop at entry 2 and deliver nothing.
    EXPECT_TRUE(CN_LogFile_ReadEntries(file, 2, -1, odd, 1, &Collected<CN_LogDataEntry_p>::add, &entries));
    CN_LogDataEntry_p entry = nullptr;
    EXPECT_TRUE(CN_LogFile_ReadEntry(file, 6, &entry, &error));
    // There are six entries, so 7 fails. The handle from the call before must survive in the
    // output, as it is read below and still holds "entry 6".
    EXPECT_FALSE(CN_LogFile_ReadEntry(file, 7, &entry, &error));
    EXPECT_EQ(takeMessage(error), "The requested data entry does not exist.");

    CN_LogDataSourceProperty_p readProperty = nullptr;
    EXPECT_TRUE(CN_LogFile_GetDataSourceProperty(file, source, "label", &readProperty, &error));
    CN_LogDataSourceProperty_p missingProperty = nullptr;
    EXPECT_FALSE(CN_LogFile_GetDataSourceProperty(file, source, "serialNumber", &missingProperty, &error));
    EXPECT_EQ(takeMessage(error), "The requested data source property does not exist.");
    CN_LogResource_p readResource = nullptr;
    EXPECT_TRUE(CN_LogFile_GetResource(file, "thumbnail", &readResource, &error));
    // As with the entry, the failed lookup leaves the thumbnail from the call before in the
    // output.
    EXPECT_FALSE(CN_LogFile_GetResource(file, "chart", &readResource, &error));
    EXPECT_EQ(takeMessage(error), "The requested resource does not exist.");
    Collected<CN_LogMetadata_p> metadata;
    EXPECT_TRUE(CN_LogFile_GetAllMetadata(file, &Collected<CN_LogMetadata_p>::add, &metadata));
    Collected<CN_LogBookmark_p> bookmarks;
    EXPECT_TRUE(CN_LogFile_GetBookmarks(file, &Collected<CN_LogBookmark_p>::add, &bookmarks));
    Collected<CN_LogDataSourceProperty_p> properties;
    EXPECT_TRUE(
        CN_LogFile_GetAllDataSourceProperties(file, &Collected<CN_LogDataSourceProperty_p>::add, &properties, &error));
    // Closed before the results are examined, so that everything below proves the handles hold
    // their own data and do not refer back to the file.
    CN_LogFile_Destroy(file);

    ASSERT_EQ(entries.handles.size(), 1u);
    EXPECT_EQ(entries.handles[0]->entryId, 3);
    std::uint64_t size = 0;
    const void* data = nullptr;
    CN_LogDataEntry_GetData(entries.handles[0], &size, &data);
    // Built from pointer and size, because a payload is bytes and need not end in a null.
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "entry 3");
    CN_LogDataEntry_GetData(entry, &size, &data);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "entry 6");
    const char* text = nullptr;
    EXPECT_TRUE(CN_LogDataSourceProperty_GetString(readProperty, &text));
    EXPECT_STREQ(text, "bow");
    CN_LogResource_GetData(readResource, &size, &data);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "image");
    // A new file has six metadata items before a caller adds one. Writing another key at creation
    // changes this number.
    EXPECT_EQ(metadata.handles.size(), 6u);
    std::vector<std::string> keys;
    for (CN_LogMetadata_p m : metadata.handles) {
        CN_LogMetadata_GetKey(m, &text);
        // Copied into a string, since text is reused for the next key.
        keys.emplace_back(text);
    }
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), "logVersion") != keys.end());
    CN_LogResource_GetName(readResource, &text);
    EXPECT_STREQ(text, "thumbnail");
    ASSERT_EQ(bookmarks.handles.size(), 1u);
    CN_LogBookmark_GetPayload(bookmarks.handles[0], &size, &data);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "xy");
    ASSERT_EQ(properties.handles.size(), 1u);
    EXPECT_EQ(properties.handles[0]->key, "label");

    for (CN_LogBookmark_p b : {bookmark}) {
        CN_LogBookmark_Destroy(b);
    }
    // Handles from single reads and from the Create functions are freed by hand; those from the
    // lists are freed by their Collected objects.
    CN_LogResource_Destroy(readResource);
    CN_LogResource_Destroy(thumbnail);
    CN_LogDataSourceProperty_Destroy(readProperty);
    CN_LogDataSourceProperty_Destroy(property);
    CN_LogDataEntry_Destroy(entry);
    CN_LogEntryIndexFilter_Destroy(odd);
    CN_LogDataSource_Destroy(source);
}

// A program that selects the entries of every source of a hostile file, as the player once did, names more sources in
// its filter than SQLite takes parameters in one statement (250 000 in the distribution's build): their ids, read into
// 8 bits, are 256 values at most.
TEST_F(LogFileFlatTest, FilterOfEverySourceOfAHostileFile)
{
    createLog("hostile.talvex", 0);
    // Written with SQL directly, since the ids go past what the interface's 8-bit source id can
    // hold. The recursion adds 1 while i is below 250001, so it yields the ids 1 to 250001, one
    // more than the limit named above. The three entries use sources 2, 127 and 100, which fit
    // into 8 bits.
    execute(pathOf("hostile.talvex"),
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250001) INSERT INTO "
        "dataSources SELECT i, 0, '' FROM n; INSERT INTO data (timestamp, type, dataSourceId, length, payload) "
        "VALUES (1, 0, 2, 0, x''), (2, 0, 127, 0, x''), (3, 0, 100, 0, x''); COMMIT;");
    CN_LogFile_p file = CN_LogFile_Open(pathOf("hostile.talvex").c_str(), &error);
    ASSERT_NE(file, nullptr) << takeMessage(error);
    CN_LogEntryIndexFilter_p everySource = CN_LogEntryIndexFilter_Create();
    // Captures nothing, so it converts to a plain callback, and the filter travels as the context.
    // Each source handle belongs to the receiver and is destroyed once its id is taken; otherwise
    // 250001 of them would leak.
    const auto addSource = [](void* filter, CN_LogDataSource_p source) {
        std::int8_t id = 0;
        CN_LogDataSource_GetId(source, &id);
        CN_LogEntryIndexFilter_AddDataSource(static_cast<CN_LogEntryIndexFilter_p>(filter), id);
        CN_LogDataSource_Destroy(source);
    };
    ASSERT_TRUE(CN_LogFile_GetDataSources(file, addSource, everySource, &error));
    // The filter keeps one id per source, repeats included, although an 8-bit id has just 256
    // possible values. Reducing the list is therefore left to the reads below, which must not turn
    // it into one parameter per element.
    EXPECT_EQ(everySource->dataSourceIds.size(), 250001u);

    std::vector<std::int32_t> ids;
    EXPECT_TRUE(CN_LogFile_GetEntryIndex(file, everySource, collectId, &ids, &error)) << takeMessage(error);
    EXPECT_EQ(ids, (std::vector<std::int32_t> {1, 2, 3}));
    Collected<CN_LogDataEntry_p> entries;
    EXPECT_TRUE(CN_LogFile_ReadEntries(file, -1, -1, everySource, -1, &Collected<CN_LogDataEntry_p>::add, &entries));
    EXPECT_EQ(entries.handles.size(), 3u);

    CN_LogEntryIndexFilter_Destroy(everySource);
    CN_LogFile_Destroy(file);
}

// One handle, made for entry 2, serves to add, update and remove the bookmark.
TEST_F(LogFileFlatTest, BookmarksAreUpdatedAndRemovedByEntry)
{
    CN_LogFile_p file = createRecording("run.talvex", 3);
    CN_LogBookmark_p bookmark = CN_LogBookmark_Create(2, "first", "", nullptr, 0);
    ASSERT_TRUE(CN_LogFile_AddBookmark(file, bookmark, &error));
    CN_LogBookmark_SetTitle(bookmark, "renamed");
    ASSERT_TRUE(CN_LogFile_UpdateBookmark(file, bookmark, &error));
    // Still one bookmark after the update: the title was replaced, not added as a second bookmark
    // on the same entry.
    Collected<CN_LogBookmark_p> bookmarks;
    ASSERT_TRUE(CN_LogFile_GetBookmarks(file, &Collected<CN_LogBookmark_p>::add, &bookmarks));
    ASSERT_EQ(bookmarks.handles.size(), 1u);
    EXPECT_EQ(bookmarks.handles[0]->title, "renamed");
    ASSERT_TRUE(CN_LogFile_RemoveBookmark(file, bookmark, &error));
    // A fresh collection, because add appends and the first one still holds the renamed bookmark.
    Collected<CN_LogBookmark_p> none;
    ASSERT_TRUE(CN_LogFile_GetBookmarks(file, &Collected<CN_LogBookmark_p>::add, &none));
    EXPECT_TRUE(none.handles.empty());
    CN_LogBookmark_Destroy(bookmark);
    CN_LogFile_Destroy(file);
}

// A slice cannot take new entries through its handle, a clone can; a refused slice reports its own text.
TEST_F(LogFileFlatTest, SliceAndClone)
{
    CN_LogFile_p source = createRecording("run.talvex", 10);
    // Both ends belong to the slice: 3 to 5 gives entries 3, 4 and 5, hence the count of 3 below.
    CN_LogFile_p sliced = CN_LogAlgorithms_Slice(source, 3, 5, pathOf("part.talvex").c_str(), config, &error);
    ASSERT_NE(sliced, nullptr) << takeMessage(error);
    CN_LogFile_p cloned = CN_LogAlgorithms_Clone(source, pathOf("copy.talvex").c_str(), config, &error);
    ASSERT_NE(cloned, nullptr) << takeMessage(error);

    std::int32_t count = 0;
    EXPECT_TRUE(CN_LogFile_GetEntryCount(sliced, &count, &error));
    EXPECT_EQ(count, 3);
    CN_LogDataSource_p sonar = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "");
    // The same id also names the source in the clone, which accepts the entry and goes from 10 to
    // 11 entries.
    sonar->dataSourceId = 1;
    CN_LogDataEntry_p entry = CN_LogDataEntry_Create(sonar, 0, "more", 4);
    EXPECT_FALSE(CN_LogFile_LogData(sliced, entry, &error));
    EXPECT_EQ(takeMessage(error), "Data cannot be logged into pre-existing log files.");
    EXPECT_TRUE(CN_LogFile_LogData(cloned, entry, &error));
    EXPECT_TRUE(CN_LogFile_GetEntryCount(cloned, &count, &error));
    EXPECT_EQ(count, 11);

    // The same call as the one that succeeded, refused now because part.talvex exists. The
    // reversed range after it is refused even though its destination is free.
    EXPECT_EQ(CN_LogAlgorithms_Slice(source, 3, 5, pathOf("part.talvex").c_str(), config, &error), nullptr);
    EXPECT_EQ(takeMessage(error), "Failed to slice log file");
    EXPECT_EQ(CN_LogAlgorithms_Slice(source, 5, 3, pathOf("other.talvex").c_str(), config, &error), nullptr);
    EXPECT_EQ(takeMessage(error), "Failed to slice log file");
    EXPECT_EQ(CN_LogAlgorithms_Clone(source, pathOf("copy.talvex").c_str(), config, &error), nullptr);
    EXPECT_EQ(takeMessage(error), "Failed to clone log file");
    // A null destination is an error, unlike the empty one below, which asks for a name made from
    // the source's.
    EXPECT_EQ(CN_LogAlgorithms_Slice(source, 3, 5, nullptr, config, &error), nullptr);
    EXPECT_NE(takeMessage(error), "");

    // An empty destination lies beside the source; the new file keeps the source's time zone.
    CN_LogConfig_SetTimeZone(config, "UTC");
    // The name comes from the source's: run.talvex gives run_exported.talvex in the same folder.
    // Equal ends make a slice of one entry.
    CN_LogFile_p beside = CN_LogAlgorithms_Slice(source, 1, 1, "", config, &error);
    ASSERT_NE(beside, nullptr);
    EXPECT_TRUE(fs::exists(pathOf("run_exported.talvex")));
    CN_LogMetadata_p zone = nullptr;
    ASSERT_TRUE(CN_LogFile_GetMetadata(beside, "currentTimeZone", &zone, &error));
    const char* text = nullptr;
    EXPECT_TRUE(CN_LogMetadata_GetString(zone, &text));
    // The config says UTC by now, so this value can only have come from the source.
    EXPECT_STREQ(text, "Europe/Oslo");

    CN_LogMetadata_Destroy(zone);
    CN_LogDataEntry_Destroy(entry);
    CN_LogDataSource_Destroy(sonar);
    for (CN_LogFile_p file : {source, sliced, cloned, beside}) {
        CN_LogFile_Destroy(file);
    }
}

// A list that cannot be read whole is never handed out as if it were: false, no call, and the file's reason.
TEST_F(LogFileFlatTest, ListsThatFailPartWayDeliverNothing)
{
    // The forwarding file refers to this log, so it must stay alive until the handle below is
    // destroyed.
    auto log = createLogWithEntries("run.talvex", 0, 6);
    // Two bookmarks, and two properties below, so that a list could be delivered in part if items
    // were handed out as they were read.
    ASSERT_TRUE(log->addBookmark({2, "a", "", {}}) && log->addBookmark({3, "b", "", {}}));
    ASSERT_TRUE(log->addDataSourceProperty({1, "a", std::int32_t {1}}));
    ASSERT_TRUE(log->addDataSourceProperty({1, "b", std::int32_t {2}}));
    auto damaged = std::make_unique<ForwardingLogFile>(*log);
    // Set before the move into the handle, after which damaged is null.
    damaged->listReadsFail = true;
    // With 0, the very first read of an entry fails.
    damaged->entryReadsBeforeFailure = 0;
    CN_LogFile_p file = new CN_LogFile {std::move(damaged), false};

    CN_LogEntryIndexFilter_p filter = CN_LogEntryIndexFilter_Create();
    std::vector<std::int32_t> ids;
    EXPECT_FALSE(CN_LogFile_GetEntryIndex(file, filter, collectId, &ids, &error));
    takeMessage(error);
    Collected<CN_LogDataEntry_p> entries;
    EXPECT_FALSE(CN_LogFile_ReadEntries(file, -1, -1, filter, -1, &Collected<CN_LogDataEntry_p>::add, &entries));
    Collected<CN_LogDataSource_p> sources;
    EXPECT_FALSE(CN_LogFile_GetDataSources(file, &Collected<CN_LogDataSource_p>::add, &sources, &error));
    takeMessage(error);
    Collected<CN_LogDataSourceProperty_p> properties;
    EXPECT_FALSE(
        CN_LogFile_GetAllDataSourceProperties(file, &Collected<CN_LogDataSourceProperty_p>::add, &properties, &error));
    takeMessage(error);
    Collected<CN_LogMetadata_p> metadata;
    EXPECT_FALSE(CN_LogFile_GetAllMetadata(file, &Collected<CN_LogMetadata_p>::add, &metadata));
    Collected<CN_LogResource_p> resources;
    EXPECT_FALSE(CN_LogFile_GetAllResources(file, &Collected<CN_LogResource_p>::add, &resources));
    Collected<CN_LogBookmark_p> bookmarks;
    EXPECT_FALSE(CN_LogFile_GetBookmarks(file, &Collected<CN_LogBookmark_p>::add, &bookmarks));
    // Checked at the end for all seven receivers together: false alone is not enough, since a
    // caller may already have acted on items delivered before the failure.
    EXPECT_TRUE(ids.empty() && entries.handles.empty() && sources.handles.empty() && properties.handles.empty()
        && metadata.handles.empty() && resources.handles.empty() && bookmarks.handles.empty());

    CN_LogEntryIndexFilter_Destroy(filter);
    CN_LogFile_Destroy(file);
}

// Nothing thrown inside crosses into the caller: it becomes the error, with its own text where it has one.
TEST_F(LogFileFlatTest, ExceptionsBecomeErrors)
{
    auto log = createLogWithEntries("run.talvex", 0, 3);
    auto throwing = std::make_unique<ForwardingLogFile>(*log);
    // Keeps access to the object once the handle owns it, so that the exception can be changed
    // midway. It is valid until the file is destroyed at the end.
    ForwardingLogFile& forwarding = *throwing;
    CN_LogFile_p file = new CN_LogFile {std::move(throwing), true};

    // An exception with a message: its text must reach the error unchanged.
    forwarding.onRead = [] { throw std::runtime_error("The disk went away."); };
    std::int32_t count = 0;
    EXPECT_FALSE(CN_LogFile_GetEntryCount(file, &count, &error));
    EXPECT_EQ(takeMessage(error), "The disk went away.");
    CN_LogDataEntry_p entry = nullptr;
    EXPECT_FALSE(CN_LogFile_ReadEntry(file, 1, &entry, &error));
    EXPECT_EQ(takeMessage(error), "The disk went away.");
    EXPECT_EQ(entry, nullptr);
    Collected<CN_LogBookmark_p> bookmarks;
    EXPECT_FALSE(CN_LogFile_GetBookmarks(file, &Collected<CN_LogBookmark_p>::add, &bookmarks));

    // An int is not a std::exception and has no text to pass on, so the general message takes its
    // place. This needs a catch for everything, not only for the standard exceptions.
    forwarding.onRead = [] { throw 42; };
    CN_LogMetadata_p metadata = nullptr;
    EXPECT_FALSE(CN_LogFile_GetMetadata(file, "applicationName", &metadata, &error));
    EXPECT_EQ(takeMessage(error), "Unknown internal error");
    // Without a slot there is nowhere to report to, yet the exception still has to stop at the
    // interface and become false.
    EXPECT_FALSE(CN_LogFile_GetEntryCount(file, &count, nullptr));
    // An exception during cloning gives the general message, whereas a clone that is merely
    // refused says "Failed to clone log file".
    EXPECT_EQ(CN_LogAlgorithms_Clone(file, pathOf("copy.talvex").c_str(), config, &error), nullptr);
    EXPECT_EQ(takeMessage(error), "Unknown internal error");
    // The clone that broke off leaves no file at its destination.
    EXPECT_FALSE(fs::exists(pathOf("copy.talvex")));

    CN_LogFile_Destroy(file);
}
