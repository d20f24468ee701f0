#pragma once

#include "database/DatabaseExport.h"

#include <stdexcept>
#include <string>

namespace CorvaneNerith::Database {

// A database file could not be opened.
class CN_DATABASE_EXPORT DatabaseAccessError : public std::runtime_error
{
public:
    static constexpr const char* cannotCreateMessage
        = "Database file does not exist and cannot be created in the specified mode.";
    static constexpr const char* cannotOpenMessage = "Could not open database.";

    explicit DatabaseAccessError(const std::string& message);
    ~DatabaseAccessError() override;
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

} // namespace CorvaneNerith::Database
