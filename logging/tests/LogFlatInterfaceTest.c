/* A C program that records a log file through the flat interface, reads it back and checks an error record, as a
 * program written in C uses the library. Built as strict C11 with warnings as errors, so that the headers stay C. */
#define _POSIX_C_SOURCE 200809L

#include "logging/LogAlgorithms.h"
#include "logging/LogBookmark.h"
#include "logging/LogConfig.h"
#include "logging/LogDataEntry.h"
#include "logging/LogDataSource.h"
#include "logging/LogDataSourceProperty.h"
#include "logging/LogEntryIndexFilter.h"
#include "logging/LogError.h"
#include "logging/LogFile.h"
#include "logging/LogMetadata.h"
#include "logging/LogResource.h"

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Failed checks are counted instead of ending the program, so one run reports them all; main turns
   a count above zero into exit status 1. */
static int failures = 0;

/* The do/while (0) makes the macro a single statement, and the condition is evaluated once, so
   calls with side effects may stand in it. Execution goes on after a failure: a function that
   cannot continue without a handle has to return by itself. */
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                              \
            ++failures;                                                                                                \
        }                                                                                                              \
    } while (0)

enum
{
    /* Enumeration constants are constant expressions in C, which a const int is not, so arrays of
       payloadSize elements have a fixed size. */
    entryCount = 5,
    payloadSize = 64
};

/* Entry i's payload: payloadSize bytes counting up from i. */
static void fillPayload(uint8_t* payload, int i)
{
    /* Entry 3 gets the bytes 3 to 66. The cast would wrap above 255, but the largest value here is
       5 + 63 = 68. */
    for (int b = 0; b < payloadSize; ++b) {
        payload[b] = (uint8_t)(i + b);
    }
}

/* Checks that a call failed with the given message, and frees its error. */
static void checkError(CN_LogError_p* error, const char* expected)
{
    /* A missing error counts as one failure and skips the comparison. Otherwise the error is
       destroyed and the caller's variable set back to NULL, ready for the next call. */
    CHECK(*error != NULL);
    if (*error) {
        const char* message = NULL;
        CN_LogError_GetErrorMessage(*error, &message);
        if (strcmp(message, expected) != 0) {
            fprintf(stderr, "error \"%s\", expected \"%s\"\n", message, expected);
            ++failures;
        }
        CN_LogError_Destroy(*error);
        *error = NULL;
    }
}

/* What collectEntry gathers across its calls, handed to it through the untyped context pointer. */
struct ReadBack
{
    int count;
    int wrongPayloads;
    int64_t lastTimestamp;
};

/* Relies on entries arriving in the order they were recorded, because the running count serves as
   the expected entry number: the third call expects the payload of entry 3 and type 3 % 2 = 1. The
   callback owns each entry it is given and has to destroy it. */
static void collectEntry(void* context, CN_LogDataEntry_p entry)
{
    struct ReadBack* read = context;
    uint64_t size = 0;
    const void* data = NULL;
    uint8_t expected[payloadSize];
    int32_t type = -1;
    ++read->count;
    fillPayload(expected, read->count);
    CN_LogDataEntry_GetData(entry, &size, &data);
    CN_LogDataEntry_GetType(entry, &type);
    if (size != payloadSize || memcmp(data, expected, payloadSize) != 0 || type != read->count % 2) {
        ++read->wrongPayloads;
    }
    CN_LogDataEntry_GetTimestamp(entry, &read->lastTimestamp);
    CN_LogDataEntry_Destroy(entry);
}

/* Only the bookmark on entry 3 may turn up here; the refused one on entry 99 must not have been
   stored. The callback owns the bookmark and destroys it. */
static void countBookmark(void* context, CN_LogBookmark_p bookmark)
{
    int32_t entryId = 0;
    CN_LogBookmark_GetEntryId(bookmark, &entryId);
    CHECK(entryId == 3);
    ++*(int*)context;
    CN_LogBookmark_Destroy(bookmark);
}

/* Writes the recording that readBack and checkProperties open later. The configuration is only
   used here; main keeps it and destroys it. */
static void record(const char* path, CN_LogConfig_p config)
{
    CN_LogError_p error = NULL;
    CN_LogFile_p file = CN_LogFile_Create(path, config, &error);
    CHECK(file != NULL && error == NULL);
    if (!file) {
        return;
    }

    CN_LogDataSource_p sonar = CN_LogDataSource_Create(CN_LogDataSourceType_Sonar, "Talvex sonar");
    int8_t sonarId = -1;
    CN_LogDataSource_GetId(sonar, &sonarId);
    CHECK(sonarId == -1);
    /* Storing the source writes its new id into the same handle, which is why the id is fetched a
       second time below. */
    CHECK(CN_LogFile_AddDataSource(file, sonar, &error));
    CN_LogDataSource_GetId(sonar, &sonarId);
    CHECK(sonarId != -1);

    /* Made only after the source was stored, because a property takes over the id the source has
       at that moment. */
    CN_LogDataSourceProperty_p serial = CN_LogDataSourceProperty_CreateInt32(sonar, "serialNumber", 1234);
    CHECK(CN_LogFile_AddDataSourceProperty(file, serial, &error));
    CN_LogDataSourceProperty_Destroy(serial);

    for (int i = 1; i <= entryCount; ++i) {
        uint8_t payload[payloadSize];
        fillPayload(payload, i);
        CN_LogDataEntry_p entry = CN_LogDataEntry_Create(sonar, i % 2, payload, sizeof payload);
        /* Replaces the time given at creation, so that the timestamps are predictable:
           1700000000025 for the first entry, 1700000000125 for the fifth. */
        CN_LogDataEntry_SetTimestamp(entry, 1700000000000 + 25 * i);
        CHECK(CN_LogFile_LogData(file, entry, &error));
        CN_LogDataEntry_Destroy(entry);
    }
    CN_LogDataSource_Destroy(sonar);

    int32_t count = 0;
    CHECK(CN_LogFile_GetEntryCount(file, &count, &error) && count == entryCount);
    CN_LogBookmark_p bookmark = CN_LogBookmark_Create(3, "Wreck", "port side", NULL, 0);
    CHECK(CN_LogFile_AddBookmark(file, bookmark, &error));
    CN_LogBookmark_Destroy(bookmark);

    /* A bookmark on an entry that does not exist is refused, with the file's own reason. */
    CN_LogBookmark_p stray = CN_LogBookmark_Create(99, "Nothing", "", NULL, 0);
    /* The refusal hands over an error, which is destroyed and reset here so that the last check
       sees only errors of other calls. */
    CHECK(!CN_LogFile_AddBookmark(file, stray, &error));
    CHECK(error != NULL);
    CN_LogError_Destroy(error);
    error = NULL;
    CN_LogBookmark_Destroy(stray);

    CHECK(error == NULL);
    CN_LogFile_Destroy(file);
}

static void readBack(const char* path)
{
    CN_LogError_p error = NULL;
    CN_LogFile_p file = CN_LogFile_Open(path, &error);
    CHECK(file != NULL && error == NULL);
    if (!file) {
        return;
    }

    struct ReadBack read = {0, 0, 0};
    CN_LogEntryIndexFilter_p filter = CN_LogEntryIndexFilter_Create();
    /* The -1 arguments and the empty filter leave nothing out: all five entries are expected. */
    CHECK(CN_LogFile_ReadEntries(file, -1, -1, filter, -1, collectEntry, &read));
    CN_LogEntryIndexFilter_Destroy(filter);
    CHECK(read.count == entryCount);
    CHECK(read.wrongPayloads == 0);
    CHECK(read.lastTimestamp == 1700000000000 + 25 * entryCount);

    /* Starts as NULL so that the check after the failed read shows no entry was handed out. Id 42
       lies far beyond the five recorded entries. */
    CN_LogDataEntry_p entry = NULL;
    CHECK(!CN_LogFile_ReadEntry(file, 42, &entry, &error));
    CHECK(entry == NULL);
    checkError(&error, "The requested data entry does not exist.");

    int bookmarks = 0;
    CHECK(CN_LogFile_GetBookmarks(file, countBookmark, &bookmarks));
    CHECK(bookmarks == 1);

    CN_LogMetadata_p name = NULL;
    CHECK(CN_LogFile_GetMetadata(file, "applicationName", &name, &error));
    const char* text = NULL;
    /* The order of the conditions matters: text is compared only if the metadata was found and
       holds a string, and before its record is destroyed. */
    CHECK(name && CN_LogMetadata_GetString(name, &text) && strcmp(text, "C recorder") == 0);
    CN_LogMetadata_Destroy(name);

    /* Opened files take no new entries, and say so. */
    CN_LogDataSource_p unknown = CN_LogDataSource_Create(CN_LogDataSourceType_Unknown, "other");
    uint8_t byte = 7;
    CN_LogDataEntry_p refused = CN_LogDataEntry_Create(unknown, 0, &byte, 1);
    CHECK(!CN_LogFile_LogData(file, refused, &error));
    checkError(&error, "Data cannot be logged into pre-existing log files.");
    /* The error pointer is optional; the call is refused just the same without it. */
    CHECK(!CN_LogFile_LogData(file, refused, NULL));
    CN_LogDataEntry_Destroy(refused);
    CN_LogDataSource_Destroy(unknown);

    CN_LogFile_Destroy(file);
}

/* Each call overwrites the same number, which is enough because record stored a single property. */
static void readSerialNumber(void* context, CN_LogDataSourceProperty_p property)
{
    int32_t* serialNumber = context;
    CHECK(CN_LogDataSourceProperty_GetInt32(property, serialNumber));
    CN_LogDataSourceProperty_Destroy(property);
}

static void checkProperties(const char* path)
{
    CN_LogFile_p file = CN_LogFile_Open(path, NULL);
    CHECK(file != NULL);
    if (!file) {
        return;
    }
    int32_t serialNumber = 0;
    CHECK(CN_LogFile_GetAllDataSourceProperties(file, readSerialNumber, &serialNumber, NULL));
    CHECK(serialNumber == 1234);
    CN_LogFile_Destroy(file);
}

int main(void)
{
    /* A writable array and not a pointer to a literal, because mkdtemp puts the name it chose in
       place of the X characters. */
    char folder[] = "/tmp/cn-flat-c-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 2;
    }
    /* The array size of folder is 22 with its terminator, so path has 54 bytes; the full path
       needs 21 + 17 + 1 = 39. */
    char path[sizeof folder + 32];
    snprintf(path, sizeof path, "%s/recording.talvex", folder);

    CN_LogConfig_p config = CN_LogConfig_Create("C recorder", "1.0", "UTC");
    CN_LogError_p error = NULL;
    CHECK(CN_LogConfig_SetCompressionLevel(config, 6, &error) && error == NULL);
    /* The refused level 10 must leave the 6 set before in place, as the getter confirms below. */
    CHECK(!CN_LogConfig_SetCompressionLevel(config, 10, &error));
    checkError(&error, "Invalid compression level, value must be in the range [0,9].");
    int8_t level = 0;
    CN_LogConfig_GetCompressionLevel(config, &level);
    CHECK(level == 6);

    /* The order is fixed: record creates the file, the next two calls open it, and the second
       creation below is refused because it exists. */
    record(path, config);
    readBack(path);
    checkProperties(path);

    CHECK(CN_LogFile_Create(path, config, &error) == NULL);
    checkError(&error, "Cannot create file as file already exists.");
    CN_LogConfig_Destroy(config);

    /* rmdir removes only an empty folder, so the recording has to go first. */
    unlink(path);
    rmdir(folder);
    if (failures) {
        fprintf(stderr, "%d checks failed\n", failures);
        return 1;
    }
    return 0;
}
