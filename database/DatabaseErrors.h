#pragma once

#include "database/DatabaseExport.h"

#include <stdexcept>
#include <string>

namespace CorvaneNerith::Database {

// A database file could not be opened. Where SQLite or the system said why, the error keeps it beside its fixed
// message.
class CN_DATABASE_EXPORT DatabaseAccessError : public std::runtime_error
{
public:
    static constexpr const char* cannotCreateMessage
        = "Database file does not exist and cannot be created in the specified mode.";
    static constexpr const char* cannotOpenMessage = "Could not open database.";

    // resultCode is SQLite's extended result code and systemError the system's error number (errno) of the failure,
    // 0 where there was none.
    explicit DatabaseAccessError(const std::string& message, int resultCode = 0, int systemError = 0);
    ~DatabaseAccessError() override;

    int getResultCode() const noexcept;
    int getSystemError() const noexcept;
    // The message followed by why, when that is known: "Could not open database. Permission denied."
    std::string describe() const;

private:
    int resultCode;
    int systemError;
};

// The file exists but does not begin like an SQLite database; it has not been touched.
class CN_DATABASE_EXPORT FileIsNotDatabase : public DatabaseAccessError
{
public:
    FileIsNotDatabase();
    ~FileIsNotDatabase() override;
};

// SQLite refused the statement; the connection's error message and code say why.
class CN_DATABASE_EXPORT QueryPreparationError : public std::runtime_error
{
public:
    QueryPreparationError();
    ~QueryPreparationError() override;
};

// Why a file could not be opened, read or written, as an operator can act on it: the system's own words for its
// error number ("Permission denied", "Read-only file system", "No space left on device"; "The path is too long" for a
// path or a name in it longer than SQLite or the file system takes), else the meaning of SQLite's result code; empty
// when neither says anything. Starts with a capital, without a full stop.
CN_DATABASE_EXPORT std::string describeFailureCause(int resultCode, int systemError);

// What an operator is told of a failure: describe() of a DatabaseAccessError, with why where that is known, else the
// exception's own message.
CN_DATABASE_EXPORT std::string describeError(const std::exception& failure);

} // namespace CorvaneNerith::Database
