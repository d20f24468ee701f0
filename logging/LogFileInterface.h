#pragma once

#include "database/Helpers.h"
#include "logging/EntryIndexFilter.h"
#include "logging/LogRecords.h"
#include "logging/LoggingExport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace CorvaneNerith::Logging {

// A log file, read and appended to through this interface by everyone who uses one.
//
// Readers never throw for a missing thing: it is an empty optional, an empty list or -1. Every operation that
// changes the file returns whether the change was stored; a failure of the file leaves a text for getLastError,
// while a refusal by rule (a metadata key or resource name that exists already) leaves the text as it was. Entry ids
// are assigned by the file: one more than the largest present, 1 in an empty file. Id -1 stands for none.
//
// The order of the virtual operations is part of the library's interface: new ones only ever go at the end.
class CN_LOGGING_EXPORT LogFileInterface
{
public:
    virtual ~LogFileInterface();

    LogFileInterface(const LogFileInterface&) = delete;
    LogFileInterface& operator=(const LogFileInterface&) = delete;

    virtual std::filesystem::path getFilePath() const = 0;
    virtual std::vector<DataSource> getDataSources() const = 0;
    virtual std::optional<PropertyValue> getDataSourceProperty(std::int32_t dataSourceId, std::string key) const = 0;
    virtual std::vector<DataSourceProperty> getAllDataSourceProperties() const = 0;
    // The ids of the entries that the filter selects, ascending.
    virtual std::vector<std::int32_t> getEntryIndex(const EntryIndexFilter& filter) const = 0;
    // -1 when the file has no entries (the error text is then set) or on failure.
    virtual std::int32_t getFirstEntryId() const = 0;
    virtual std::int32_t getLastEntryId() const = 0;
    // -1 on failure.
    virtual std::int32_t getEntryCount() const = 0;
    virtual std::optional<DataEntry> readEntry(std::int32_t entryId) const = 0;
    virtual std::optional<PropertyValue> getMetadataValue(const std::string& key) const = 0;
    virtual std::vector<LogMetadataEntry> getAllMetadata() const = 0;
    virtual std::optional<std::vector<std::byte>> getResource(const std::string& name) const = 0;
    virtual std::vector<LogResourceEntry> getAllResources() const = 0;
    // The resource "thumbnail".
    virtual std::optional<std::vector<std::byte>> getThumbnail() const = 0;
    // With their payloads when the file keeps bookmark payloads.
    virtual std::vector<Bookmark> getBookmarks() const = 0;

    // Stores the source under a new id and writes that id into the caller's record.
    virtual bool addDataSource(DataSource& source) = 0;
    // Stores the source under the id it carries.
    virtual bool addDataSource(const DataSource& source) = 0;
    // Fails when its data source does not exist.
    virtual bool addDataSourceProperty(const DataSourceProperty& property) = 0;
    // Appends the entry under the next id (its own entryId is ignored); fails when its data source does not exist.
    virtual bool logData(const DataEntry& entry) = 0;
    // Refused when the key exists: a stored value is never replaced.
    virtual bool addMetadata(const std::string& key, PropertyValue value) = 0;
    virtual bool addMetadata(const LogMetadataEntry& entry);
    // Refused when the name exists.
    virtual bool addResource(const std::string& name, const std::vector<std::byte>& data) = 0;
    virtual bool addResource(const LogResourceEntry& resource);
    // Stores or replaces the resource "thumbnail".
    virtual bool setThumbnail(const std::vector<std::byte>& image) = 0;
    // Fails when no entry has the bookmark's entry id.
    virtual bool addBookmark(const Bookmark& bookmark) = 0;
    // Every bookmark of the entry id takes the title, comment and payload; none there is no failure.
    virtual bool updateBookmark(const Bookmark& bookmark) = 0;
    // Removes every bookmark of the entry id; none there is no failure.
    virtual bool removeBookmark(const Bookmark& bookmark) = 0;
    // The text left by the most recent failure.
    virtual std::string getLastError() const = 0;
    // The entries from firstEntryId to lastEntryId (both included; -1 stands for the file's first or last entry)
    // that the filter selects, ascending, at most limit of them (-1: no limit).
    virtual std::vector<DataEntry> readEntries(std::int32_t firstEntryId, std::int32_t lastEntryId,
        const EntryIndexFilter& filter, std::int32_t limit) const = 0;

    // The list readers again, telling whether the list is complete. A read that fails part-way (a damaged page, an
    // I/O error) gives false with what was read before the failure in the list, and the reason in getLastError; the
    // plain forms above return the same short list without saying so. These defaults suit an implementation whose
    // reads cannot fail part-way.
    virtual bool tryGetDataSources(std::vector<DataSource>& dataSources) const;
    virtual bool tryGetAllDataSourceProperties(std::vector<DataSourceProperty>& properties) const;
    virtual bool tryGetEntryIndex(const EntryIndexFilter& filter, std::vector<std::int32_t>& entryIds) const;
    virtual bool tryGetAllMetadata(std::vector<LogMetadataEntry>& metadata) const;
    virtual bool tryGetAllResources(std::vector<LogResourceEntry>& resources) const;
    virtual bool tryGetBookmarks(std::vector<Bookmark>& bookmarks) const;
    virtual bool tryReadEntries(std::int32_t firstEntryId, std::int32_t lastEntryId, const EntryIndexFilter& filter,
        std::int32_t limit, std::vector<DataEntry>& entries) const;

protected:
    LogFileInterface() = default;
    LogFileInterface(LogFileInterface&&) = default;
    LogFileInterface& operator=(LogFileInterface&&) = default;
};

// The metadata value of key when it holds a T, else defaultValue. T = int accepts the stored integer (which reads
// back as 64-bit) and keeps its low 32 bits; a missing key or another type gives the default.
template <typename T> T getMetadataValue(const LogFileInterface& file, const std::string& key, T defaultValue)
{
    std::optional<T> value = Database::requireType<T>(file.getMetadataValue(key));
    return value ? std::move(*value) : std::move(defaultValue);
}

// The same for a data source's property.
template <typename T>
T getDataSourceProperty(const LogFileInterface& file, std::int32_t dataSourceId, const std::string& key, T defaultValue)
{
    std::optional<T> value = Database::requireType<T>(file.getDataSourceProperty(dataSourceId, key));
    return value ? std::move(*value) : std::move(defaultValue);
}

} // namespace CorvaneNerith::Logging
