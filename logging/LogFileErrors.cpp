/*
 * Gives each log file exception its message: fixed texts for a file of the wrong kind or the older
 * format, a prefixed reason for a failed creation, the bare reason for a failed read.
 */
#include "logging/LogFileErrors.h"

namespace CorvaneNerith::Logging {

NotALogFileError::NotALogFileError()
    : std::runtime_error("This file is not in a supported log file format.")
{
}

NotALogFileError::~NotALogFileError() = default;

LegacyLogFileError::LegacyLogFileError()
    : std::runtime_error("Tried to open a legacy log file.")
{
}

LegacyLogFileError::~LegacyLogFileError() = default;

// An empty reason leaves just the prefix, which LogFileFiller reads back through what() to avoid
// doubling it.
LogFileCreationError::LogFileCreationError(const std::string& reason)
    : std::runtime_error("Could not create the log file: " + reason)
{
}

LogFileCreationError::~LogFileCreationError() = default;

LogFileReadError::LogFileReadError(const std::string& reason)
    : std::runtime_error(reason)
{
}

LogFileReadError::~LogFileReadError() = default;

} // namespace CorvaneNerith::Logging
