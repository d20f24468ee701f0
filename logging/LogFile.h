#ifndef CN_LOG_FILE_H
#define CN_LOG_FILE_H

/* A log file: created for writing, or opened. A handle from CN_LogFile_Create (or CN_LogAlgorithms_Clone) is
 * writable; one from CN_LogFile_Open (or CN_LogAlgorithms_Slice) refuses new data sources, properties and entries
 * but takes metadata, resources and bookmarks like any other.
 *
 * The list operations hand each item to a callback, on the calling thread before they return, together with the
 * caller's context pointer. Every handle given to a callback is new and the receiver's, to be destroyed with its
 * family's _Destroy; it stays valid after the file is destroyed. A list that cannot be read whole (a damaged file)
 * gives false and no call at all.
 *
 * Operations on one handle from several threads are serialised by the file; destroying a handle that another thread
 * still uses is the caller's to prevent. */

#include "logging/LogBookmark.h"
#include "logging/LogConfig.h"
#include "logging/LogDataEntry.h"
#include "logging/LogDataSource.h"
#include "logging/LogDataSourceProperty.h"
#include "logging/LogEntryIndexFilter.h"
#include "logging/LogError.h"
#include "logging/LogMetadata.h"
#include "logging/LogResource.h"
#include "logging/LoggingExport.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CN_LogFile* CN_LogFile_p;

typedef void (*CN_LogFile_EntryIdCallback)(void* context, int32_t entryId);
typedef void (*CN_LogFile_DataEntryCallback)(void* context, CN_LogDataEntry_p entry);
typedef void (*CN_LogFile_DataSourceCallback)(void* context, CN_LogDataSource_p source);
typedef void (*CN_LogFile_DataSourcePropertyCallback)(void* context, CN_LogDataSourceProperty_p property);
typedef void (*CN_LogFile_MetadataCallback)(void* context, CN_LogMetadata_p metadata);
typedef void (*CN_LogFile_ResourceCallback)(void* context, CN_LogResource_p resource);
typedef void (*CN_LogFile_BookmarkCallback)(void* context, CN_LogBookmark_p bookmark);

/* --- Creating, opening and closing */

/* A new log file at path, where nothing may exist yet, with the configuration's application, time zone and
 * compression level and the current time; writable. NULL with "Cannot create file as file already exists." when
 * something is there, or with the reason it could not be made. The configuration stays the caller's. */
CN_LOGGING_EXPORT CN_LogFile_p CN_LogFile_Create(const char* path, CN_LogConfig_p config, CN_LogError_p* error);
/* The log file at path, not writable. NULL with "Log file does not exist.", "Tried to open a legacy log file." (a file
 * of the older format, to be converted first), "This file is not in a supported log file format." or another reason
 * it could not be opened. */
CN_LOGGING_EXPORT CN_LogFile_p CN_LogFile_Open(const char* path, CN_LogError_p* error);
/* Closes the file. */
CN_LOGGING_EXPORT void CN_LogFile_Destroy(CN_LogFile_p file);

/* --- Reading */

/* The first and last entry ids are written in every case: -1 (no entry, or a failure) gives false and the file's
 * last error. The entry count fails only when it cannot be read (-1); an empty file gives true and 0. */
CN_LOGGING_EXPORT bool CN_LogFile_GetFirstEntryId(CN_LogFile_p file, int32_t* entryId, CN_LogError_p* error);
CN_LOGGING_EXPORT bool CN_LogFile_GetLastEntryId(CN_LogFile_p file, int32_t* entryId, CN_LogError_p* error);
CN_LOGGING_EXPORT bool CN_LogFile_GetEntryCount(CN_LogFile_p file, int32_t* count, CN_LogError_p* error);
/* Every entry id that the filter selects, ascending. Nothing selected gives false, no call and the file's last
 * error. */
CN_LOGGING_EXPORT bool CN_LogFile_GetEntryIndex(CN_LogFile_p file, CN_LogEntryIndexFilter_p filter,
    CN_LogFile_EntryIdCallback callback, void* context, CN_LogError_p* error);
/* The entries from firstEntryId to lastEntryId (both included; -1 stands for the file's first or last entry) that the
 * filter selects, ascending, at most limit of them (-1: no limit). True also when there are none; false only when
 * they cannot be read. */
CN_LOGGING_EXPORT bool CN_LogFile_ReadEntries(CN_LogFile_p file, int32_t firstEntryId, int32_t lastEntryId,
    CN_LogEntryIndexFilter_p filter, int32_t limit, CN_LogFile_DataEntryCallback callback, void* context);
/* A missing entry fails with "The requested data entry does not exist." and stores no handle. */
CN_LOGGING_EXPORT bool CN_LogFile_ReadEntry(
    CN_LogFile_p file, int32_t entryId, CN_LogDataEntry_p* entry, CN_LogError_p* error);
/* No data source gives false, no call and the file's last error. */
CN_LOGGING_EXPORT bool CN_LogFile_GetDataSources(
    CN_LogFile_p file, CN_LogFile_DataSourceCallback callback, void* context, CN_LogError_p* error);
/* The property of the source's id and the name; else "The requested data source property does not exist.". */
CN_LOGGING_EXPORT bool CN_LogFile_GetDataSourceProperty(CN_LogFile_p file, CN_LogDataSource_p source, const char* name,
    CN_LogDataSourceProperty_p* property, CN_LogError_p* error);
/* No property gives false, no call and the file's last error. */
CN_LOGGING_EXPORT bool CN_LogFile_GetAllDataSourceProperties(
    CN_LogFile_p file, CN_LogFile_DataSourcePropertyCallback callback, void* context, CN_LogError_p* error);
/* Else "The requested metadata does not exist.". */
CN_LOGGING_EXPORT bool CN_LogFile_GetMetadata(
    CN_LogFile_p file, const char* key, CN_LogMetadata_p* metadata, CN_LogError_p* error);
/* True also when there is none; false only when it cannot be read. */
CN_LOGGING_EXPORT bool CN_LogFile_GetAllMetadata(
    CN_LogFile_p file, CN_LogFile_MetadataCallback callback, void* context);
/* Else "The requested resource does not exist.". */
CN_LOGGING_EXPORT bool CN_LogFile_GetResource(
    CN_LogFile_p file, const char* name, CN_LogResource_p* resource, CN_LogError_p* error);
/* True also when there is none; false only when they cannot be read. */
CN_LOGGING_EXPORT bool CN_LogFile_GetAllResources(
    CN_LogFile_p file, CN_LogFile_ResourceCallback callback, void* context);
CN_LOGGING_EXPORT bool CN_LogFile_GetBookmarks(CN_LogFile_p file, CN_LogFile_BookmarkCallback callback, void* context);

/* --- Writing: a refusal by the file fails with the file's last error text. */

/* Writable handles only, else "Data sources cannot be added to pre-existing log files.". Writes the new id into the
 * source. */
CN_LOGGING_EXPORT bool CN_LogFile_AddDataSource(CN_LogFile_p file, CN_LogDataSource_p source, CN_LogError_p* error);
/* Writable handles only, else "Data source properties cannot be added to pre-existing log files.". */
CN_LOGGING_EXPORT bool CN_LogFile_AddDataSourceProperty(
    CN_LogFile_p file, CN_LogDataSourceProperty_p property, CN_LogError_p* error);
/* Appends the entry under the next id; writable handles only, else "Data cannot be logged into pre-existing log
 * files.". */
CN_LOGGING_EXPORT bool CN_LogFile_LogData(CN_LogFile_p file, CN_LogDataEntry_p entry, CN_LogError_p* error);
/* Refused when the key exists already. */
CN_LOGGING_EXPORT bool CN_LogFile_AddMetadata(CN_LogFile_p file, CN_LogMetadata_p metadata, CN_LogError_p* error);
/* Refused when the name exists already. */
CN_LOGGING_EXPORT bool CN_LogFile_AddResource(CN_LogFile_p file, CN_LogResource_p resource, CN_LogError_p* error);
/* Refused when no entry has the bookmark's entry id. */
CN_LOGGING_EXPORT bool CN_LogFile_AddBookmark(CN_LogFile_p file, CN_LogBookmark_p bookmark, CN_LogError_p* error);
/* Every bookmark of the entry id takes the title, comment and payload. */
CN_LOGGING_EXPORT bool CN_LogFile_UpdateBookmark(CN_LogFile_p file, CN_LogBookmark_p bookmark, CN_LogError_p* error);
/* Removes every bookmark of the entry id. */
CN_LOGGING_EXPORT bool CN_LogFile_RemoveBookmark(CN_LogFile_p file, CN_LogBookmark_p bookmark, CN_LogError_p* error);

#ifdef __cplusplus
}
#endif

#endif
