// Opens arbitrary bytes as a log file and reads everything in it: whatever the file holds, opening either refuses it
// with one of its exceptions or gives a log file whose every reader returns, without crashing and without allocating
// beyond what the file's contents can expand to.
#include "logging/SqliteLogFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace CorvaneNerith;
using namespace CorvaneNerith::Logging;

namespace {

std::filesystem::path scratchPath()
{
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path folder
        = std::filesystem::is_directory(memory) ? memory : std::filesystem::temp_directory_path();
    return folder / ("cn-fuzz-log-" + std::to_string(::getpid()) + ".talvex");
}

void removeAll(const std::filesystem::path& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::remove(path.native() + suffix, ignored);
    }
}

void readEverything(const SqliteLogFile& log)
{
    std::vector<DataSource> sources;
    log.tryGetDataSources(sources);
    std::vector<DataSourceProperty> properties;
    log.tryGetAllDataSourceProperties(properties);
    for (const DataSource& source : sources) {
        getDataSourceProperty<int>(log, source.dataSourceId, "serialNumber", 0);
    }

    std::vector<std::int32_t> index;
    log.tryGetEntryIndex({}, index);
    log.tryGetEntryIndex({{0, 1}, {}, {CN_LogDataSourceType_Sonar}}, index);
    const std::int32_t first = log.getFirstEntryId();
    const std::int32_t last = log.getLastEntryId();
    log.getEntryCount();
    std::vector<DataEntry> entries;
    log.tryReadEntries(-1, -1, {}, -1, entries);
    log.tryReadEntries(first, last, {{}, {1}, {}}, 3, entries);
    for (std::int32_t id = first; id >= 0 && id <= last && id - first < 64; ++id) {
        log.readEntry(id);
    }

    std::vector<LogMetadataEntry> metadata;
    log.tryGetAllMetadata(metadata);
    getMetadataValue<std::string>(log, "currentTimeZone", "UTC");
    getMetadataValue<std::int64_t>(log, "createdDateTime", 0);
    std::vector<LogResourceEntry> resources;
    log.tryGetAllResources(resources);
    log.getThumbnail();
    std::vector<Bookmark> bookmarks;
    log.tryGetBookmarks(bookmarks);
    log.getLastError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path path = scratchPath();
    removeAll(path);
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        SqliteLogFile log {path};
        readEverything(log);
    } catch (const NotALogFileError&) {
    } catch (const LegacyLogFileError&) {
    }
    removeAll(path);
    return 0;
}
