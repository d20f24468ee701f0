/*
 * Supplies the defaults an implementation inherits: the record overloads unpack their fields into
 * the pure virtual forms, and the try readers wrap the plain list readers. Since these wrappers
 * return true whatever the list holds, an implementation whose reads can stop part-way has to
 * override them, or LogFilePlayer would accept a short list as whole.
 */
#include "logging/LogFileInterface.h"

namespace CorvaneNerith::Logging {

LogFileInterface::~LogFileInterface() = default;

bool LogFileInterface::addMetadata(const LogMetadataEntry& entry)
{
    return addMetadata(entry.key, entry.value);
}

bool LogFileInterface::addResource(const LogResourceEntry& resource)
{
    return addResource(resource.name, resource.data);
}

// The caller's list is replaced, not appended to, and stays as it was if the plain reader throws.
bool LogFileInterface::tryGetDataSources(std::vector<DataSource>& dataSources) const
{
    dataSources = getDataSources();
    return true;
}

bool LogFileInterface::tryGetAllDataSourceProperties(std::vector<DataSourceProperty>& properties) const
{
    properties = getAllDataSourceProperties();
    return true;
}

bool LogFileInterface::tryGetEntryIndex(const EntryIndexFilter& filter, std::vector<std::int32_t>& entryIds) const
{
    entryIds = getEntryIndex(filter);
    return true;
}

bool LogFileInterface::tryGetAllMetadata(std::vector<LogMetadataEntry>& metadata) const
{
    metadata = getAllMetadata();
    return true;
}

bool LogFileInterface::tryGetAllResources(std::vector<LogResourceEntry>& resources) const
{
    resources = getAllResources();
    return true;
}

bool LogFileInterface::tryGetBookmarks(std::vector<Bookmark>& bookmarks) const
{
    bookmarks = getBookmarks();
    return true;
}

// Bounds and limit pass through unresolved, so -1 keeps its meaning for readEntries.
bool LogFileInterface::tryReadEntries(std::int32_t firstEntryId, std::int32_t lastEntryId,
    const EntryIndexFilter& filter, std::int32_t limit, std::vector<DataEntry>& entries) const
{
    entries = readEntries(firstEntryId, lastEntryId, filter, limit);
    return true;
}

} // namespace CorvaneNerith::Logging
