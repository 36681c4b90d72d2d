#pragma once
// A connection to an encrypted settings database that lives for one
// operation: open, take the file exclusively, work inside one transaction,
// close on every way out. Failures are reported as false / an SQLite result
// code, never with the key in any text.

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace bc {

class SqlCipherDatabase {
public:
    enum class OpenMode {
        ExistingFile, // never creates a file
        CreateFile,   // creates the file when it is missing (factory builder, tests)
    };

    SqlCipherDatabase() = default;
    ~SqlCipherDatabase();
    SqlCipherDatabase(const SqlCipherDatabase&) = delete;
    SqlCipherDatabase& operator=(const SqlCipherDatabase&) = delete;

    // Opens `path` with `key`, locks the file against every other connection
    // and begins the operation's transaction. False when the file is missing,
    // locked by someone else, not a database, or the key does not open it.
    bool open(const QString& path, const QByteArray& key, OpenMode mode = OpenMode::ExistingFile);

    // Runs SQL text that carries no outside input.
    bool exec(const char* sql);

    // Ends the operation's transaction successfully. Without it the
    // destructor rolls back.
    bool commit();

    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }
    int lastResult() const { return lastResult_; }
    // Rows changed by the last finished INSERT/UPDATE/DELETE.
    int changes() const;

    void close();

private:
    sqlite3* db_ = nullptr;
    int lastResult_ = 0;
};

// A prepared statement, finalized on every way out.
class SqlStatement {
public:
    SqlStatement(const SqlCipherDatabase& db, const QByteArray& sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool isValid() const { return stmt_ != nullptr; }
    int prepareResult() const { return prepareResult_; }

    // Parameters are numbered from 1.
    bool bindInt(int parameter, int value);
    bool bindText(int parameter, const QString& value);

    // sqlite3_step's result code.
    int step();

    int columnCount() const;
    QString columnName(int column) const;
    bool columnIsNull(int column) const;
    int columnInt(int column) const;
    QString columnText(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = 0;
};

} // namespace bc
