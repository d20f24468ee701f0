/*
 * Puts a C interface over the copying algorithms. Both entry points pass a lambda to one template,
 * which checks the destination, runs the copy and wraps the result in a handle. The algorithms are
 * not asked for a failure reason, so a copy that gives none reports only the fixed text.
 */
#include "logging/LogAlgorithms.h"

#include "logging/LogAlgorithms_p.h"
#include "logging/LogFile_p.h"
#include "logging/LogRecords.h"

#include <stdexcept>

using namespace CorvaneNerith::Logging;
using namespace CorvaneNerith::Logging::Flat;

namespace {

// The handle of a new copy, or NULL with refusal as the error when there is none.
template <typename Copy>
CN_LogFile_p copied(const char* destination, bool writable, const char* refusal, CN_LogError_p* error, Copy&& copy)
{
    return guarded<CN_LogFile_p>(error, nullptr, [&]() -> CN_LogFile_p {
        if (!destination) {
            throw std::invalid_argument("No destination path was given.");
        }
        // Converted only after the null check, as a std::string cannot be built from a null
        // pointer; an empty string passes, and the algorithm then picks the name.
        std::unique_ptr<LogFileInterface> file = copy(std::string(destination));
        if (!file) {
            storeError(error, refusal);
            return nullptr;
        }
        // Only the handle carries the flag: the algorithms return a file open for writing in both
        // cases.
        return new CN_LogFile {std::move(file), writable};
    });
}

} // namespace

extern "C" {

CN_LogFile_p CN_LogAlgorithms_Slice(CN_LogFile_p source, int32_t firstEntryId, int32_t lastEntryId,
    const char* destination, CN_LogConfig_p config, CN_LogError_p* error)
{
    return copied(destination, false, "Failed to slice log file", error, [&](std::string path) {
        return Algorithms::slice(*source->file, firstEntryId, lastEntryId, std::move(path), config->applicationName,
            config->applicationVersion, config->compressionLevel);
    });
}

CN_LogFile_p CN_LogAlgorithms_Clone(
    CN_LogFile_p source, const char* destination, CN_LogConfig_p config, CN_LogError_p* error)
{
    return copied(destination, true, "Failed to clone log file", error, [&](const std::string& path) {
        return Algorithms::clone(
            *source->file, path, config->applicationName, config->applicationVersion, config->compressionLevel);
    });
}
}
