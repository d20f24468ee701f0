#include "database/Transaction.h"

#include "database/SqliteDatabase.h"

#include <sqlite3.h>

namespace CorvaneNerith::Database {

Transaction::Transaction(SqliteDatabase& database, Kind kind)
    : database(database)
{
    active = database.executeSimpleQuery(kind == Kind::Immediate ? "BEGIN IMMEDIATE;" : "BEGIN;");
}

Transaction::~Transaction()
{
    // A failed commit may have ended the transaction already (SQLite rolls back on some errors by itself); a
    // rollback then would only replace the error with one of its own.
    if (active && sqlite3_get_autocommit(database.getConnection()) == 0) {
        database.executeSimpleQuery("ROLLBACK;");
    }
}

bool Transaction::isActive() const
{
    return active && sqlite3_get_autocommit(database.getConnection()) == 0;
}

bool Transaction::commit()
{
    if (!isActive()) {
        return false;
    }
    if (!database.executeSimpleQuery("COMMIT;")) {
        return false;
    }
    active = false;
    return true;
}

} // namespace CorvaneNerith::Database
