#pragma once

#include "logging/LogFileInterface.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace LogFileTesting {

using CorvaneNerith::Logging::Bookmark;
using CorvaneNerith::Logging::DataEntry;
using CorvaneNerith::Logging::DataSource;
using CorvaneNerith::Logging::DataSourceProperty;
using CorvaneNerith::Logging::EntryIndexFilter;
using CorvaneNerith::Logging::LogFileInterface;
using CorvaneNerith::Logging::PropertyValue;

// Another implementation of the log file interface, passing everything on to a real one, whose list reads can be
// made to fail part-way as on a damaged file.
class ForwardingLogFile : public LogFileInterface
{
public:
    explicit ForwardingLogFile(const LogFileInterface& file)
        : file(const_cast<LogFileInterface&>(file))
    {
    }

    // The read of entries after this many fails part-way (-1: none).
    int entryReadsBeforeFailure = -1;
    // Every list but the entries reads part-way and fails.
    bool listReadsFail = false;
    // Runs first in the entry count, the entry and metadata reads and the bookmark list: a chance to throw.
    std::function<void()> onRead;

    std::filesystem::path getFilePath() const override { return file.getFilePath(); }
    std::vector<DataSource> getDataSources() const override { return file.getDataSources(); }
    std::optional<PropertyValue> getDataSourceProperty(std::int32_t id, std::string key) const override
    {
        return file.getDataSourceProperty(id, key);
    }
    std::vector<DataSourceProperty> getAllDataSourceProperties() const override
    {
        return file.getAllDataSourceProperties();
    }
    std::vector<std::int32_t> getEntryIndex(const EntryIndexFilter& filter) const override
    {
        return file.getEntryIndex(filter);
    }
    std::int32_t getFirstEntryId() const override { return file.getFirstEntryId(); }
    std::int32_t getLastEntryId() const override { return file.getLastEntryId(); }
    std::int32_t getEntryCount() const override
    {
        beforeRead();
        return file.getEntryCount();
    }
    std::optional<DataEntry> readEntry(std::int32_t id) const override
    {
        beforeRead();
        return file.readEntry(id);
    }
    std::optional<PropertyValue> getMetadataValue(const std::string& key) const override
    {
        beforeRead();
        return file.getMetadataValue(key);
    }
    std::vector<LogMetadataEntry> getAllMetadata() const override { return file.getAllMetadata(); }
    std::optional<std::vector<std::byte>> getResource(const std::string& name) const override
    {
        return file.getResource(name);
    }
    std::vector<LogResourceEntry> getAllResources() const override { return file.getAllResources(); }
    std::optional<std::vector<std::byte>> getThumbnail() const override { return file.getThumbnail(); }
    std::vector<Bookmark> getBookmarks() const override { return file.getBookmarks(); }
    bool addDataSource(DataSource& source) override { return file.addDataSource(source); }
    bool addDataSource(const DataSource& source) override { return file.addDataSource(source); }
    bool addDataSourceProperty(const DataSourceProperty& property) override
    {
        return file.addDataSourceProperty(property);
    }
    bool logData(const DataEntry& entry) override { return file.logData(entry); }
    bool addMetadata(const std::string& key, PropertyValue value) override { return file.addMetadata(key, value); }
    bool addResource(const std::string& name, const std::vector<std::byte>& data) override
    {
        return file.addResource(name, data);
    }
    bool setThumbnail(const std::vector<std::byte>& image) override { return file.setThumbnail(image); }
    bool addBookmark(const Bookmark& bookmark) override { return file.addBookmark(bookmark); }
    bool updateBookmark(const Bookmark& bookmark) override { return file.updateBookmark(bookmark); }
    bool removeBookmark(const Bookmark& bookmark) override { return file.removeBookmark(bookmark); }
    std::string getLastError() const override { return file.getLastError(); }
    std::vector<DataEntry> readEntries(
        std::int32_t first, std::int32_t last, const EntryIndexFilter& filter, std::int32_t limit) const override
    {
        std::vector<DataEntry> entries;
        tryReadEntries(first, last, filter, limit, entries);
        return entries;
    }
    bool tryReadEntries(std::int32_t first, std::int32_t last, const EntryIndexFilter& filter, std::int32_t limit,
        std::vector<DataEntry>& entries) const override
    {
        beforeRead();
        const bool complete = file.tryReadEntries(first, last, filter, limit, entries);
        return entryReads++ == entryReadsBeforeFailure ? !halved(entries) : complete;
    }
    bool tryGetDataSources(std::vector<DataSource>& sources) const override
    {
        return file.tryGetDataSources(sources) && !(listReadsFail && halved(sources));
    }
    bool tryGetAllDataSourceProperties(std::vector<DataSourceProperty>& properties) const override
    {
        return file.tryGetAllDataSourceProperties(properties) && !(listReadsFail && halved(properties));
    }
    bool tryGetEntryIndex(const EntryIndexFilter& filter, std::vector<std::int32_t>& ids) const override
    {
        return file.tryGetEntryIndex(filter, ids) && !(listReadsFail && halved(ids));
    }
    bool tryGetAllMetadata(std::vector<LogMetadataEntry>& metadata) const override
    {
        return file.tryGetAllMetadata(metadata) && !(listReadsFail && halved(metadata));
    }
    bool tryGetAllResources(std::vector<LogResourceEntry>& resources) const override
    {
        return file.tryGetAllResources(resources) && !(listReadsFail && halved(resources));
    }
    bool tryGetBookmarks(std::vector<Bookmark>& bookmarks) const override
    {
        beforeRead();
        return file.tryGetBookmarks(bookmarks) && !(listReadsFail && halved(bookmarks));
    }

private:
    void beforeRead() const
    {
        if (onRead) {
            onRead();
        }
    }

    // Keeps the first half, as a read that failed part-way would; always true.
    template <typename List> static bool halved(List& list)
    {
        list.resize(list.size() / 2);
        return true;
    }

    LogFileInterface& file;
    mutable int entryReads = 0;
};

} // namespace LogFileTesting
