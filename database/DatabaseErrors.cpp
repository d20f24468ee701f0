#include "database/DatabaseErrors.h"

namespace CorvaneNerith::Database {

DatabaseAccessError::DatabaseAccessError(const std::string& message)
    : std::runtime_error(message)
{
}

DatabaseAccessError::~DatabaseAccessError() = default;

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

} // namespace CorvaneNerith::Database
