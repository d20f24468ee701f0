#pragma once

#include "database/DatabaseExport.h"

namespace CorvaneNerith::Database {

class SqliteDatabase;

// One transaction on a database, begun by the constructor and rolled back when the object goes unless it was
// committed, so that no return or exception on the way leaves a transaction open or half of one stored.
// Neither copyable nor movable; the database must outlive it.
class CN_DATABASE_EXPORT Transaction
{
public:
    enum class Kind
    {
        // Takes the write lock only at the first write.
        Deferred,
        // Takes the write lock at once, so that a later write cannot fail for another writer.
        Immediate,
    };

    explicit Transaction(SqliteDatabase& database, Kind kind = Kind::Immediate);
    ~Transaction();

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Whether the transaction began and is still open; when it could not begin, the database's getLastError and
    // getLastErrorCode say why.
    bool isActive() const;

    // Stores everything done since the beginning. False when the transaction is not open or SQLite refuses to
    // commit; the database's error then says why (read it before the object goes: the rollback replaces it).
    bool commit();

private:
    SqliteDatabase& database;
    bool active = false;
};

} // namespace CorvaneNerith::Database
