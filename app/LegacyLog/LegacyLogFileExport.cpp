#include "app/LegacyLog/LegacyLogFileExport.h"

#include "app/Application/OperationProgress.h"
#include "app/LegacyLog/LegacyLogFormat.h"
#include "core/FilesystemFunctions.h"
#include "logging/LogFilePlayer_p.h"
#include "logging/UnfinishedFile.h"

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

// The new file being written under a hidden name beside its destination, and moved there only once it is whole and
// on disk (see Logging::UnfinishedFile): a stopped export leaves the whole file or none, and the next export to the
// same name removes what a killed one left. Every failure of a write (a full disk, a file-size limit) is an error,
// also those that show only when the data reaches the disk.
class NewLegacyFile
{
public:
    explicit NewLegacyFile(const fs::path& destination)
        : unfinished(create(destination))
        , file(streamOf(unfinished.getDescriptor()))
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
        }
    }
    NewLegacyFile(const NewLegacyFile&) = delete;
    NewLegacyFile& operator=(const NewLegacyFile&) = delete;

    void write(const std::byte* data, std::size_t size)
    {
        if (size > 0 && std::fwrite(data, 1, size, file) != size) {
            fail(errno);
        }
        unwrittenBytes += size;
        if (unwrittenBytes >= writebackBytes && std::fflush(file) == 0) {
            unwrittenBytes = 0;
            unfinished.startWriteback();
        }
    }

    // Moves the whole file to its destination, where nothing may have appeared meanwhile.
    void finish()
    {
        const bool flushed = std::fflush(file) == 0;
        const int flushError = errno;
        const bool closed = std::fclose(file) == 0;
        const int closeError = errno;
        file = nullptr;
        if (!flushed || !closed) {
            fail(flushed ? closeError : flushError);
        }
        if (!unfinished.sync()) {
            fail(errno);
        }
        try {
            unfinished.moveIntoPlace();
        } catch (const std::exception&) {
            // Something took the name since it was chosen: the file cannot be made there.
            throw LegacyExportError("Could not create new file");
        }
    }

private:
    // Written out in steps, so that the final sync has little left to wait for.
    static constexpr std::size_t writebackBytes = 16 << 20;

    static Logging::UnfinishedFile create(const fs::path& destination)
    {
        try {
            return Logging::UnfinishedFile(destination);
        } catch (const std::exception&) {
            throw LegacyExportError("Could not create new file");
        }
    }

    // A stream of its own over the file; closing it leaves the file open and locked.
    static std::FILE* streamOf(int descriptor)
    {
        const int duplicate = ::dup(descriptor);
        std::FILE* stream = duplicate >= 0 ? ::fdopen(duplicate, "wb") : nullptr;
        if (stream == nullptr && duplicate >= 0) {
            ::close(duplicate);
        }
        return stream;
    }

    [[noreturn]] static void fail(int error)
    {
        throw LegacyExportError(std::string("Could not write new file: ") + std::strerror(error));
    }

    Logging::UnfinishedFile unfinished;
    std::FILE* file;
    std::size_t unwrittenBytes = 0;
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
