#pragma once

#include "logging/LoggingExport.h"

#include <stdexcept>
#include <string>

namespace CorvaneNerith::Logging {

// The file is neither a log file nor a file of the older format: another kind of file, a database without the log
// tables, or a database whose structure cannot be read. The file has not been changed.
class CN_LOGGING_EXPORT NotALogFileError : public std::runtime_error
{
public:
    NotALogFileError();
    ~NotALogFileError() override;
};

// The file begins with the magic number of the older log format, which has to be converted before it can be opened.
class CN_LOGGING_EXPORT LegacyLogFileError : public std::runtime_error
{
public:
    LegacyLogFileError();
    ~LegacyLogFileError() override;
};

// A new log file could not be made; nothing is left at its path. The message says why.
class CN_LOGGING_EXPORT LogFileCreationError : public std::runtime_error
{
public:
    explicit LogFileCreationError(const std::string& reason);
    ~LogFileCreationError() override;
};

// A log file could not be read as far as an operation needed it to be (a damaged page, an I/O error). The message is
// the file's own reason.
class CN_LOGGING_EXPORT LogFileReadError : public std::runtime_error
{
public:
    explicit LogFileReadError(const std::string& reason);
    ~LogFileReadError() override;
};

} // namespace CorvaneNerith::Logging
