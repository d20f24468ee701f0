/*
 * Sorts out paths that cannot be played, from the cheapest question to the last: existence,
 * access, kind, then size. The first that fails gives the text of the reason.
 */
#include "app/SonarLog/PlaybackFileCheck.h"

#include "logging/LogFileErrors.h"

#include <system_error>

namespace CorvaneNerith::TalvexLumora {

std::optional<std::string> findReasonNotToPlay(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Comes before the error test because status() can set the error code for a missing path too,
    // which would then read as an access failure.
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::string("Log file does not exist.");
    }
    if (error) {
        return "The log file cannot be read: " + error.message() + ".";
    }
    if (status.type() == std::filesystem::file_type::directory) {
        return std::string("This is a folder, not a log file.");
    }
    if (status.type() != std::filesystem::file_type::regular) {
        return std::string("This is not a regular file, so it cannot be a log file.");
    }
    // The size is a separate query that can fail by itself, for instance when the file vanishes
    // after status().
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return "The log file cannot be read: " + error.message() + ".";
    }
    if (size == 0) {
        // An empty file is not in a log file format; the library alone would make a log file of it.
        return std::string(Logging::NotALogFileError().what());
    }
    return std::nullopt;
}

} // namespace CorvaneNerith::TalvexLumora
