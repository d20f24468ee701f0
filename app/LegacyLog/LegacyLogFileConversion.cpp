#include "app/LegacyLog/LegacyLogFileConversion.h"

#include "app/Application/OperationProgress.h"
#include "app/LegacyLog/ConvertedFilePlacement.h"
#include "app/LegacyLog/LegacyLogItems.h"
#include "core/ChronoFunctions.h"
#include "logging/LogConfig.h"
#include "logging/LogFileFiller.h"
#include "logging/SqliteLogFile.h"
#include "talvex/MessageParsing/ParsingFunctions.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace fs = std::filesystem;
using Logging::DataEntry;
using Logging::DataSource;
using Logging::DataSourceProperty;
using Logging::SqliteLogFile;

// The version every converted file is marked with, whatever program converted it.
const char* const convertedApplicationVersion = "1.0.0";

// The new log file, filled under a hidden name beside the older file (see Logging::LogFileFiller): until it has taken
// the older file's place, a conversion stopped at any moment leaves the older file as it was and no converted file.
Logging::LogFileFiller createConvertedFile(const fs::path& path, Logging::LogConfig& logConfig)
{
    const char* timeZone = nullptr;
    std::int8_t level = -1;
    CN_LogConfig_GetTimeZone(&logConfig, &timeZone);
    CN_LogConfig_GetCompressionLevel(&logConfig, &level);
    try {
        return Logging::LogFileFiller(path, timeZone != nullptr ? timeZone : "",
            QCoreApplication::applicationName().toStdString(), convertedApplicationVersion, level,
            Chrono::msSinceUnixEpoch());
    } catch (const std::exception& failure) {
        throw ConversionError(std::string("The converted log file could not be created: ") + failure.what());
    }
}

// Appends converted entries in batches, making the file's sonar and unknown data sources when they are first needed.
// A file that compresses gets each batch's payloads compressed on several threads (compression costs more than
// writing) before the batch is written in its order.
class ConvertedLogWriter
{
public:
    explicit ConvertedLogWriter(Logging::LogFileFiller& filler)
        : filler(filler)
        , level(filler.getFile().getCompressionLevel())
    {
    }

    void append(LegacyEntry&& entry)
    {
        DataEntry row;
        row.dataSourceId = sourceFor(entry);
        row.type = entry.type;
        row.payload = std::move(entry.payload);
        row.timestamp = entry.timestamp;
        pendingBytes += row.payload.size();
        pending.push_back(std::move(row));
        if (pending.size() >= batchEntries || pendingBytes >= batchBytes) {
            flush();
        }
    }

    // Writes the entries still waiting.
    void flush()
    {
        if (pending.empty()) {
            return;
        }
        if (level != 0) {
            encodePending();
        }
        check(filler.appendEncoded(pending, level));
        pending.clear();
        pendingBytes = 0;
    }

private:
    static constexpr std::size_t batchEntries = 256;
    static constexpr std::size_t batchBytes = 16 * 1024 * 1024;
    static constexpr unsigned maximumThreads = 4;

    void encodePending()
    {
        std::vector<std::optional<std::vector<std::byte>>> encoded(pending.size());
        const std::size_t threads = std::min<std::size_t>(
            pending.size(), std::max(1U, std::min(maximumThreads, std::thread::hardware_concurrency())));
        std::vector<std::future<void>> workers;
        for (std::size_t t = 1; t < threads; ++t) {
            workers.push_back(std::async(std::launch::async, [&, t] { encode(encoded, t, threads); }));
        }
        encode(encoded, 0, threads);
        for (std::future<void>& worker : workers) {
            worker.get();
        }
        for (std::size_t i = 0; i < pending.size(); ++i) {
            if (!encoded[i]) {
                throw ConversionError("The converted log file could not be written: a payload is too large to store.");
            }
            pending[i].payload = std::move(*encoded[i]);
        }
    }

    // Every step-th payload from the first-th on.
    void encode(std::vector<std::optional<std::vector<std::byte>>>& encoded, std::size_t first, std::size_t step)
    {
        for (std::size_t i = first; i < pending.size(); i += step) {
            encoded[i] = SqliteLogFile::encodePayload(std::move(pending[i].payload), level);
        }
    }

    std::int8_t sourceFor(const LegacyEntry& entry)
    {
        const bool sonar = entry.source == LegacyEntrySource::Sonar;
        std::optional<std::int8_t>& id = sonar ? sonarSource : unknownSource;
        if (!id) {
            // The first sonar entry names the sonar: its message header carries the serial and model numbers (a
            // joined pair carries zeros).
            const std::int32_t serialNumber = sonar ? Talvex::MessageParsing::getSerialNumber(entry.payload) : 0;
            const std::int32_t modelNumber
                = sonar ? static_cast<std::uint16_t>(Talvex::MessageParsing::getModelNumber(entry.payload)) : 0;
            DataSource source;
            source.type = sonar ? CN_LogDataSourceType_Sonar : CN_LogDataSourceType_Unknown;
            source.name = sonar ? "Talvex Sonar" : "Unknown";
            SqliteLogFile& file = filler.getFile();
            check(file.addDataSource(source));
            check(file.addDataSourceProperty(DataSourceProperty {source.dataSourceId, "serialNumber", serialNumber}));
            check(file.addDataSourceProperty(DataSourceProperty {source.dataSourceId, "modelNumber", modelNumber}));
            id = source.dataSourceId;
        }
        return *id;
    }

    // A refused write is a full disk or a failing one: the conversion must not pass a partial file for a whole one.
    void check(bool stored)
    {
        if (!stored) {
            throw ConversionError("The converted log file could not be written: " + filler.getLastError());
        }
    }

    Logging::LogFileFiller& filler;
    const std::int8_t level;
    std::vector<DataEntry> pending;
    std::size_t pendingBytes = 0;
    std::optional<std::int8_t> sonarSource;
    std::optional<std::int8_t> unknownSource;
};

// Reads every item into the new file; false when the operator cancelled.
bool convertItems(std::ifstream& input, std::uint64_t size, Logging::LogFileFiller& filler, OperationProgress& progress)
{
    LegacyItemGroupReader reader(input, legacyFileHeaderSize, size);
    LegacyEntryBuilder builder;
    ConvertedLogWriter writer(filler);
    while (reader.hasMoreItems()) {
        if (progress.wasCancelled()) {
            return false;
        }
        std::vector<LegacyLogItem> group = reader.readGroup();
        const std::size_t n = group.size();
        for (std::size_t k = 0; k < n; ++k) {
            if (std::optional<LegacyEntry> entry = builder.convertItem(std::move(group[k]), k, n)) {
                writer.append(std::move(*entry));
            }
            progress.setValue(static_cast<qint64>(reader.getPosition() >> 10));
        }
    }
    writer.flush();
    return true;
}

} // namespace

std::unique_ptr<Logging::LogFileInterface> convertLegacyLog(
    const std::string& path, Logging::LogConfig& logConfig, QWidget* dialogParent)
{
    std::error_code sizeError;
    const std::uint64_t size = fs::file_size(path, sizeError);
    OperationProgress progress(
        dialogParent, QStringLiteral("Converting..."), 0, sizeError ? 0 : static_cast<qint64>(size >> 10), true);

    std::ifstream input(path, std::ios::binary);
    if (sizeError || !input.is_open()) {
        throw ConversionError(ConversionError::cannotOpen);
    }
    readFileHeader(input);

    try {
        Logging::LogFileFiller converted = createConvertedFile(path, logConfig);
        if (!convertItems(input, size, converted, progress)) {
            return nullptr;
        }
        input.close();
        if (!converted.complete()) {
            throw ConversionError("The converted log file could not be written: " + converted.getLastError());
        }
        putConvertedInPlace(path, converted.getUnfinishedPath());
        converted.release();
    } catch (const ConversionError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw ConversionError("There is not enough memory to convert the file.");
    } catch (const std::exception& failure) {
        throw ConversionError(std::string("The file could not be converted: ") + failure.what());
    }

    try {
        return std::make_unique<SqliteLogFile>(fs::path(path));
    } catch (const std::exception& failure) {
        // Both files are kept: the converted one under the path, the older one beside it.
        throw ConversionError(std::string("The converted log file could not be opened: ") + failure.what());
    }
}

} // namespace CorvaneNerith::TalvexLumora
