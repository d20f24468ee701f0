/*
 * Turns C calls into operations on a SqliteLogFile held by the handle. Create and Open make the
 * handle and set its writable flag, which decides whether sources, their properties and entries
 * may be added. Reads first gather their results in a local vector or optional, then hand them out
 * as new records that the receiver must destroy. Calls run inside guarded, so an exception becomes
 * a failure result, and failures reported by the file itself take their text from its
 * getLastError.
 */
#include "logging/LogFile.h"

#include "core/ChronoFunctions.h"
#include "logging/EntryIndexFilter.h"
#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"
#include "logging/SqliteLogFile.h"

#include <filesystem>
#include <utility>
#include <vector>

using namespace CorvaneNerith::Logging;
using namespace CorvaneNerith::Logging::Flat;

namespace {

// Hands every item to the callback as a new record of the receiver's.
template <typename Item, typename Callback> void deliver(std::vector<Item>& items, Callback callback, void* context)
{
    // Items are moved out, so payloads and texts are not copied a second time. If an allocation
    // fails midway, the records already handed over stay with the receiver although the call as a
    // whole returns false.
    for (Item& item : items) {
        callback(context, new Item(std::move(item)));
    }
}

// The list that read fills, delivered whole; false, with the file's last error, when it is empty or could not be
// read whole.
template <typename Item, typename Read, typename Callback>
bool deliverList(CN_LogFile_p file, Read&& read, Callback callback, void* context, CN_LogError_p* error)
{
    return guarded(error, false, [&] {
        std::vector<Item> items;
        // The read finishes before the first callback, so a read that breaks off delivers nothing.
        // An empty list takes the same path and also ends in false.
        if (!read(items) || items.empty()) {
            return populateErrorOnFailure(false, file, error);
        }
        deliver(items, callback, context);
        return true;
    });
}

// The same for lists that may be empty and report no error.
template <typename Item, typename Read, typename Callback>
bool deliverPossiblyEmptyList(Read&& read, Callback callback, void* context)
{
    return guarded(nullptr, false, [&] {
        std::vector<Item> items;
        // Here an empty list passes: the delivery loop runs zero times and the result is true, so
        // false means that the read failed.
        if (!read(items)) {
            return false;
        }
        deliver(items, callback, context);
        return true;
    });
}

// Serves ids and the entry count alike, with -1 as the failure mark: a count of 0 is a success, -1
// gives false and the file's last error. The value is written in both cases.
bool entryIdResult(CN_LogFile_p file, std::int32_t id, int32_t* out, CN_LogError_p* error)
{
    *out = id;
    return populateErrorOnFailure(id != -1, file, error);
}

// Inside the body the parameter hides the template of the same name, so the inner call runs the
// caller's operation and does not recurse. The error text is fetched straight after it, while it
// still belongs to this operation.
template <typename Add> bool add(CN_LogFile_p file, CN_LogError_p* error, Add&& add)
{
    return guarded(error, false, [&] { return populateErrorOnFailure(add(*file->file), file, error); });
}

// The three additions that only a writable handle takes.
template <typename Add> bool addToWritable(CN_LogFile_p file, const char* refusal, CN_LogError_p* error, Add&& addition)
{
    // Refused before the file is touched, so the error is the given text and not the file's last
    // error.
    if (!file->writable) {
        storeError(error, refusal);
        return false;
    }
    return add(file, error, std::forward<Add>(addition));
}

} // namespace

extern "C" {

CN_LogFile_p CN_LogFile_Create(const char* path, CN_LogConfig_p config, CN_LogError_p* error)
{
    // The return type is spelled out because the lambda returns both nullptr and a pointer, from
    // which none could be deduced.
    return guarded<CN_LogFile_p>(error, nullptr, [&]() -> CN_LogFile_p {
        // symlink_status does not follow links, so a symbolic link with a missing target also
        // counts as existing and is refused.
        if (std::filesystem::exists(std::filesystem::symlink_status(path))) {
            storeError(error, "Cannot create file as file already exists.");
            return nullptr;
        }
        const std::int64_t now = CorvaneNerith::Chrono::msSinceUnixEpoch();
        auto file = std::make_unique<SqliteLogFile>(std::string(path), config->timeZone, config->applicationName,
            config->applicationVersion, config->compressionLevel, now);
        // Until the handle exists the unique_ptr owns the log, so a failed allocation here closes
        // it again. The flag true lets this handle take sources, properties and entries.
        return new CN_LogFile {std::move(file), true};
    });
}

CN_LogFile_p CN_LogFile_Open(const char* path, CN_LogError_p* error)
{
    return guarded<CN_LogFile_p>(error, nullptr, [&]() -> CN_LogFile_p {
        // Unlike in Create, links are followed: one whose target is missing is reported as a file
        // that does not exist.
        if (!std::filesystem::exists(path)) {
            storeError(error, "Log file does not exist.");
            return nullptr;
        }
        auto file = std::make_unique<SqliteLogFile>(std::filesystem::path(path));
        // With false, the three recording additions are refused, while metadata, resources and
        // bookmarks can still be added.
        return new CN_LogFile {std::move(file), false};
    });
}

void CN_LogFile_Destroy(CN_LogFile_p file)
{
    // Records handed out earlier hold their own data and outlive the file; each still needs its
    // own destroy call.
    delete file;
}

bool CN_LogFile_GetFirstEntryId(CN_LogFile_p file, int32_t* entryId, CN_LogError_p* error)
{
    *entryId = -1;
    // The out value is set to -1 before the guard, so it holds that even when the lookup throws.
    return guarded(error, false, [&] { return entryIdResult(file, file->file->getFirstEntryId(), entryId, error); });
}

bool CN_LogFile_GetLastEntryId(CN_LogFile_p file, int32_t* entryId, CN_LogError_p* error)
{
    *entryId = -1;
    return guarded(error, false, [&] { return entryIdResult(file, file->file->getLastEntryId(), entryId, error); });
}

bool CN_LogFile_GetEntryCount(CN_LogFile_p file, int32_t* count, CN_LogError_p* error)
{
    *count = -1;
    return guarded(error, false, [&] { return entryIdResult(file, file->file->getEntryCount(), count, error); });
}

// Calls back with plain ids, so there is nothing to free. The filter is dereferenced and must not
// be null; pass a new, empty one to get every id. No match counts as failure.
bool CN_LogFile_GetEntryIndex(CN_LogFile_p file, CN_LogEntryIndexFilter_p filter, CN_LogFile_EntryIdCallback callback,
    void* context, CN_LogError_p* error)
{
    return guarded(error, false, [&] {
        std::vector<std::int32_t> ids;
        if (!file->file->tryGetEntryIndex(*filter, ids) || ids.empty()) {
            return populateErrorOnFailure(false, file, error);
        }
        for (const std::int32_t id : ids) {
            callback(context, id);
        }
        return true;
    });
}

// There is no error out-parameter: a selection without entries gives true and no callback, a
// failed read gives false.
bool CN_LogFile_ReadEntries(CN_LogFile_p file, int32_t firstEntryId, int32_t lastEntryId,
    CN_LogEntryIndexFilter_p filter, int32_t limit, CN_LogFile_DataEntryCallback callback, void* context)
{
    return deliverPossiblyEmptyList<DataEntry>(
        [&](std::vector<DataEntry>& entries) {
            return file->file->tryReadEntries(firstEntryId, lastEntryId, *filter, limit, entries);
        },
        callback, context);
}

bool CN_LogFile_ReadEntry(CN_LogFile_p file, int32_t entryId, CN_LogDataEntry_p* entry, CN_LogError_p* error)
{
    return guarded(error, false, [&] {
        // On failure *entry is left untouched, so callers should test the result before using it.
        std::optional<DataEntry> read = file->file->readEntry(entryId);
        if (!read) {
            storeError(error, "The requested data entry does not exist.");
            return false;
        }
        *entry = new DataEntry(std::move(*read));
        return true;
    });
}

bool CN_LogFile_GetDataSources(
    CN_LogFile_p file, CN_LogFile_DataSourceCallback callback, void* context, CN_LogError_p* error)
{
    return deliverList<DataSource>(
        file, [&](std::vector<DataSource>& sources) { return file->file->tryGetDataSources(sources); }, callback,
        context, error);
}

// The lookup uses the id the source holds now; one not yet stored asks for id -1. The new property
// takes its id and name from the arguments and its value from the file.
bool CN_LogFile_GetDataSourceProperty(CN_LogFile_p file, CN_LogDataSource_p source, const char* name,
    CN_LogDataSourceProperty_p* property, CN_LogError_p* error)
{
    return guarded(error, false, [&] {
        std::optional<PropertyValue> value = file->file->getDataSourceProperty(source->dataSourceId, name);
        if (!value) {
            storeError(error, "The requested data source property does not exist.");
            return false;
        }
        *property = new DataSourceProperty {source->dataSourceId, name, std::move(*value)};
        return true;
    });
}

bool CN_LogFile_GetAllDataSourceProperties(
    CN_LogFile_p file, CN_LogFile_DataSourcePropertyCallback callback, void* context, CN_LogError_p* error)
{
    // Properties of all sources arrive in one run; the receiver tells them apart by each record's
    // data source id.
    return deliverList<DataSourceProperty>(
        file,
        [&](std::vector<DataSourceProperty>& properties) {
            return file->file->tryGetAllDataSourceProperties(properties);
        },
        callback, context, error);
}

bool CN_LogFile_GetMetadata(CN_LogFile_p file, const char* key, CN_LogMetadata_p* metadata, CN_LogError_p* error)
{
    return guarded(error, false, [&] {
        std::optional<PropertyValue> value = file->file->getMetadataValue(key);
        if (!value) {
            storeError(error, "The requested metadata does not exist.");
            return false;
        }
        *metadata = new LogMetadataEntry {key, std::move(*value)};
        return true;
    });
}

bool CN_LogFile_GetAllMetadata(CN_LogFile_p file, CN_LogFile_MetadataCallback callback, void* context)
{
    // A file without metadata is a success here, whereas GetMetadata fails for a key that is not
    // found.
    return deliverPossiblyEmptyList<LogMetadataEntry>(
        [&](std::vector<LogMetadataEntry>& metadata) { return file->file->tryGetAllMetadata(metadata); }, callback,
        context);
}

bool CN_LogFile_GetResource(CN_LogFile_p file, const char* name, CN_LogResource_p* resource, CN_LogError_p* error)
{
    return guarded(error, false, [&] {
        std::optional<std::vector<std::byte>> data = file->file->getResource(name);
        if (!data) {
            storeError(error, "The requested resource does not exist.");
            return false;
        }
        *resource = new LogResourceEntry {name, std::move(*data)};
        return true;
    });
}

bool CN_LogFile_GetAllResources(CN_LogFile_p file, CN_LogFile_ResourceCallback callback, void* context)
{
    return deliverPossiblyEmptyList<LogResourceEntry>(
        [&](std::vector<LogResourceEntry>& resources) { return file->file->tryGetAllResources(resources); }, callback,
        context);
}

bool CN_LogFile_GetBookmarks(CN_LogFile_p file, CN_LogFile_BookmarkCallback callback, void* context)
{
    return deliverPossiblyEmptyList<Bookmark>(
        [&](std::vector<Bookmark>& bookmarks) { return file->file->tryGetBookmarks(bookmarks); }, callback, context);
}

bool CN_LogFile_AddDataSource(CN_LogFile_p file, CN_LogDataSource_p source, CN_LogError_p* error)
{
    // The caller's own record is passed on, not a copy, so that the new id can be written into it.
    // An entry or property made from the source before this call keeps its -1.
    return addToWritable(file, "Data sources cannot be added to pre-existing log files.", error,
        [&](LogFileInterface& log) { return log.addDataSource(*source); });
}

bool CN_LogFile_AddDataSourceProperty(CN_LogFile_p file, CN_LogDataSourceProperty_p property, CN_LogError_p* error)
{
    return addToWritable(file, "Data source properties cannot be added to pre-existing log files.", error,
        [&](LogFileInterface& log) { return log.addDataSourceProperty(*property); });
}

bool CN_LogFile_LogData(CN_LogFile_p file, CN_LogDataEntry_p entry, CN_LogError_p* error)
{
    return addToWritable(file, "Data cannot be logged into pre-existing log files.", error,
        [&](LogFileInterface& log) { return log.logData(*entry); });
}

bool CN_LogFile_AddMetadata(CN_LogFile_p file, CN_LogMetadata_p metadata, CN_LogError_p* error)
{
    // Goes to add directly, without the writable check, so it also works on a handle from
    // CN_LogFile_Open.
    return add(file, error, [&](LogFileInterface& log) { return log.addMetadata(metadata->key, metadata->value); });
}

bool CN_LogFile_AddResource(CN_LogFile_p file, CN_LogResource_p resource, CN_LogError_p* error)
{
    return add(file, error, [&](LogFileInterface& log) { return log.addResource(resource->name, resource->data); });
}

bool CN_LogFile_AddBookmark(CN_LogFile_p file, CN_LogBookmark_p bookmark, CN_LogError_p* error)
{
    return add(file, error, [&](LogFileInterface& log) { return log.addBookmark(*bookmark); });
}

bool CN_LogFile_UpdateBookmark(CN_LogFile_p file, CN_LogBookmark_p bookmark, CN_LogError_p* error)
{
    // Setters on a bookmark change just the caller's record; this call is what carries the changes
    // to the file.
    return add(file, error, [&](LogFileInterface& log) { return log.updateBookmark(*bookmark); });
}

bool CN_LogFile_RemoveBookmark(CN_LogFile_p file, CN_LogBookmark_p bookmark, CN_LogError_p* error)
{
    // Removes the bookmark from the file; the caller's record remains and must still be destroyed.
    return add(file, error, [&](LogFileInterface& log) { return log.removeBookmark(*bookmark); });
}
}
