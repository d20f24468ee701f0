#pragma once

#include "database/DatabaseErrors.h"
#include "database/DatabaseExport.h"

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;

namespace CorvaneNerith::Database {

// One open connection to an SQLite database file. Files that exist but do not begin like an SQLite database are
// refused before SQLite sees them, so they are never changed. Queries keep the raw connection: the database must
// outlive every query made on it, and an owner of both declares the database first so that the queries are
// finalized before the connection closes.
class CN_DATABASE_EXPORT SqliteDatabase
{
public:
    // SQLite's open flags, passed on unchanged; only ReadWriteCreate may create a missing file.
    enum class OpenMode : int
    {
        ReadOnly = 1,
        ReadWrite = 2,
        ReadWriteCreate = 6,
    };

    // path is taken literally, as a file name, even where SQLite would read it as a URI ("file:…") or as a name of its
    // own (":memory:"): see literalPath.
    // Throws FileIsNotDatabase for an existing file that is not a database (also one shorter than its header), and
    // DatabaseAccessError when the file is missing and the mode cannot create it or SQLite cannot open it.
    SqliteDatabase(const std::string& path, OpenMode mode);
    ~SqliteDatabase();

    // Opens path for reading a database that must stay exactly as it is, also on read-only media or in a folder the
    // program may not write: nothing is ever written into the file, and nothing is left beside it that was not there
    // before, except SQLite's shared index ("-shm") beside a write-ahead journal ("-wal") where it can be made.
    // A database in write-ahead mode is read with its journal when one lies beside it; where the shared index cannot
    // be made, the journal is read into memory without locking, since no writer can be at work where it cannot make
    // that index either. One in write-ahead mode without a journal beside it is whole by itself and is read without
    // locking and without looking for changes: a writer in that mode keeps its journal beside the file while it is
    // open. Throws as the constructor does with OpenMode::ReadOnly.
    static SqliteDatabase openReadOnly(const std::string& path);

    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs one or more statements separated by ";"; on failure getLastError hands out SQLite's message once.
    bool executeSimpleQuery(const std::string& sql);

    // The message of the last failed executeSimpleQuery (once), else that of the connection's most recent call.
    std::string getLastError() const;
    // SQLite's extended result code of the connection's most recent call.
    int getLastErrorCode() const;
    // The system's error number (errno) of the connection's most recent failure to open or read or write a file; 0
    // when none.
    int getLastSystemErrorCode() const;
    std::int64_t getLastInsertedRowId() const;
    // Whether the connection may only read: opened so, or opened for writing a file that SQLite may not write.
    bool isReadOnly() const;
    // Whether the database's schema can be read, which opens what reading needs beside the file.
    bool canRead();

    sqlite3* getConnection() const;

    // The form of path that SQLite cannot read as anything but a file name: a relative path gets "./" in front, so
    // that "file:x?mode=memory" names the file of that name in the working folder. Absolute and empty paths stay.
    static std::string literalPath(const std::string& path);

private:
    SqliteDatabase();

    class SqliteDatabasePrivate;
    std::unique_ptr<SqliteDatabasePrivate> d;
};

} // namespace CorvaneNerith::Database
