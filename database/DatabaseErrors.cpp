/*
 * Turns a failed database operation into one sentence an operator can read. describeError picks
 * the path by the exception's runtime type: a DatabaseAccessError goes through describe(), which
 * has describeFailureCause translate its two stored numbers, while other exceptions give their
 * what(). The cause is worked out on each call, so what() keeps the bare message.
 */
#include "database/DatabaseErrors.h"

#include <cctype>
#include <cerrno>
#include <sqlite3.h>
#include <system_error>

namespace CorvaneNerith::Database {

DatabaseAccessError::DatabaseAccessError(const std::string& message, int resultCode, int systemError)
    : std::runtime_error(message)
    , resultCode(resultCode)
    , systemError(systemError)
{
}

DatabaseAccessError::~DatabaseAccessError() = default;

int DatabaseAccessError::getResultCode() const noexcept
{
    return resultCode;
}

int DatabaseAccessError::getSystemError() const noexcept
{
    return systemError;
}

std::string DatabaseAccessError::describe() const
{
    const std::string cause = describeFailureCause(resultCode, systemError);
    return cause.empty() ? std::string(what()) : std::string(what()) + " " + cause + ".";
}

FileIsNotDatabase::FileIsNotDatabase()
    : DatabaseAccessError("File is not an SQLite database.")
{
}

FileIsNotDatabase::~FileIsNotDatabase() = default;

QueryPreparationError::QueryPreparationError()
    : std::runtime_error("Query could not be prepared.")
{
}

QueryPreparationError::~QueryPreparationError() = default;

std::string describeFailureCause(int resultCode, int systemError)
{
    std::string cause;
    // The system's number is tested before SQLite's code because it is more specific:
    // SQLITE_CANTOPEN with EACCES gives "Permission denied", not "Unable to open database file".
    if (systemError == ENAMETOOLONG) {
        // The system's "File name too long" also stands for SQLite's limit on a whole path, far below the system's.
        cause = "The path is too long";
    } else if (systemError != 0) {
        cause = std::generic_category().message(systemError);
    } else if ((resultCode & 0xff) == SQLITE_FULL) {
        // SQLite keeps no error number for a write the disk had no room for.
        cause = std::generic_category().message(ENOSPC);
    } else if (resultCode == SQLITE_READONLY_DIRECTORY) {
        cause = "The folder cannot be written";
    } else if (resultCode == SQLITE_READONLY_ROLLBACK) {
        cause = "An interrupted change to the file must first be undone (its -journal file lies beside it)";
    } else if (resultCode != SQLITE_OK && resultCode != SQLITE_ROW && resultCode != SQLITE_DONE) {
        // Row and done are successes, so they leave the cause empty. The text belongs to SQLite
        // and must not be freed; the assignment copies it.
        cause = sqlite3_errstr(resultCode);
    }
    if (!cause.empty()) {
        // toupper is undefined for negative values, hence the cast through unsigned char.
        cause.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(cause.front())));
    }
    return cause;
}

std::string describeError(const std::exception& failure)
{
    // The pointer form of the cast gives null for other types instead of throwing.
    // FileIsNotDatabase matches too, but both its numbers are 0, so only its message comes back.
    if (const auto* accessError = dynamic_cast<const DatabaseAccessError*>(&failure)) {
        return accessError->describe();
    }
    return failure.what();
}

} // namespace CorvaneNerith::Database
