#include "app/LegacyLog/LegacyLogFileExport.h"

#include "app/Export/OperationProgress.h"
#include "app/LegacyLog/LegacyLogFormat.h"
#include "core/FilesystemFunctions.h"
#include "logging/LogFilePlayer_p.h"

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace CorvaneNerith::TalvexLumora {

namespace {

namespace fs = std::filesystem;

// The new file being written: made only where nothing exists, removed again unless finished. Every failure of a write
// (a full disk, a file-size limit) is an error, also those that show only when the data reaches the disk.
class NewLegacyFile
{
public:
    explicit NewLegacyFile(fs::path filePath)
        : path(std::move(filePath))
        // "x": never replaces a file that appeared since the name was chosen.
        , file(std::fopen(path.c_str(), "wbx"))
    {
        if (file == nullptr) {
            throw LegacyExportError("Could not create new file");
        }
        std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    }
    ~NewLegacyFile()
    {
        if (file != nullptr) {
            std::fclose(file);
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    }
    NewLegacyFile(const NewLegacyFile&) = delete;
    NewLegacyFile& operator=(const NewLegacyFile&) = delete;

    void write(const std::byte* data, std::size_t size)
    {
        if (size > 0 && std::fwrite(data, 1, size, file) != size) {
            fail();
        }
    }

    void finish()
    {
        const bool written = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
        const int error = errno;
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        if (!written || !closed) {
            std::error_code ignored;
            fs::remove(path, ignored);
            throw LegacyExportError(std::string("Could not write new file: ") + std::strerror(written ? errno : error));
        }
    }

private:
    [[noreturn]] void fail()
    {
        throw LegacyExportError(std::string("Could not write new file: ") + std::strerror(errno));
    }

    fs::path path;
    std::FILE* file;
};

// survey.talvex gives survey_legacy.talvex, or the first free survey_legacy_N.talvex.
fs::path legacyPathFor(const fs::path& played)
{
    try {
        return Filesystem::makeUniqueFilePath(Filesystem::appendTextToFilename(played, "_legacy"));
    } catch (const fs::filesystem_error&) {
        // A folder that cannot be looked into (or a name too long for it) cannot take the file either.
        throw LegacyExportError("Could not create new file");
    }
}

void writeItem(NewLegacyFile& output, const Logging::DataEntry& entry)
{
    LegacyLogItemHeader header;
    header.itemType = LegacySonarMessage;
    // A version-2 ping result is marked as such; the reader takes the version from the message itself.
    header.itemVersion = entry.type == PingResultV2Entry ? 2 : 0;
    header.time = static_cast<double>(entry.timestamp) / 1000.0;
    header.payloadSize = static_cast<std::uint32_t>(entry.payload.size());
    header.payloadSizeCopy = header.payloadSize;
    const LegacyItemHeaderBytes bytes = encodeItemHeader(header);
    output.write(bytes.data(), bytes.size());
    output.write(entry.payload.data(), entry.payload.size());
}

} // namespace

bool exportToLegacyLog(Logging::Playback::LogFilePlayer& player, int firstFrame, int lastFrame, QWidget* dialogParent)
{
    OperationProgress progress(dialogParent, QStringLiteral("Exporting..."), firstFrame, lastFrame, false);

    const Logging::LogFileInterface& logFile = player.getUnderlyingLogFile();
    NewLegacyFile output(legacyPathFor(logFile.getFilePath()));
    const auto createdMs = Logging::getMetadataValue<std::int64_t>(logFile, "createdDateTime", 0);
    const LegacyFileHeaderBytes fileHeader = encodeFileHeader(static_cast<double>(createdMs) / 1000.0);
    output.write(fileHeader.data(), fileHeader.size());

    for (int frame = firstFrame; frame <= lastFrame; ++frame) {
        std::optional<Logging::DataEntry> entry;
        player.seek(frame, [&entry](std::int32_t, Logging::DataEntry read) { entry = std::move(read); });
        if (!entry) {
            // Skipping it would pass a file with a hole for a whole export.
            throw LegacyExportError("Could not read frame " + std::to_string(frame) + " of the log file");
        }
        writeItem(output, *entry);
        if (progress.wasCancelled()) {
            return false;
        }
        progress.setValue(frame);
    }
    output.finish();
    return true;
}

} // namespace CorvaneNerith::TalvexLumora
