#include "SqlCipherDatabase.h"

#include <QFile>

#include <sqlcipher/sqlite3.h>

namespace bc {
namespace {

// A second copy of the program that is loading or saving at this moment holds
// the file only for a few milliseconds; wait that long, not longer, before
// giving up silently.
constexpr int kBusyTimeoutMs = 200;

// The key derivation runs on every open. SQLCipher's own default (64000
// rounds of PBKDF2) costs tens of milliseconds per open; the password ships
// inside the program anyway, so the rounds add no protection worth that.
// Every connection (program, factory builder, tests) opens through here, so
// the files stay consistent; the sqlcipher shell needs the same pragma.
constexpr const char* kKdfPragma = "PRAGMA kdf_iter = 4000";

} // namespace

SqlCipherDatabase::~SqlCipherDatabase()
{
    close();
}

bool SqlCipherDatabase::open(const QString& path, const QByteArray& key, OpenMode mode)
{
    close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE;
    if (mode == OpenMode::CreateFile)
        flags |= SQLITE_OPEN_CREATE;
    const QByteArray nativePath = QFile::encodeName(path);
    lastResult_ = sqlite3_open_v2(nativePath.constData(), &db_, flags, nullptr);
    if (lastResult_ != SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // SQLCipher refuses an empty key outright; without one the file is read
    // as a plain SQLite database, which is how the fuzzer reaches the rows.
    const bool keyed = !key.isEmpty();
    if (keyed) {
        lastResult_ = sqlite3_key(db_, key.constData(), int(key.size()));
        if (lastResult_ != SQLITE_OK) {
            close();
            return false;
        }
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Deny read and deny write to everyone else until this connection closes.
    if ((keyed && !exec(kKdfPragma)) || !exec("PRAGMA locking_mode = EXCLUSIVE")) {
        close();
        return false;
    }
    if (!exec("BEGIN EXCLUSIVE")) {
        // A write-protected file (an import from read-only media) cannot take
        // the write lock; read it under a shared lock instead.
        if ((lastResult_ & 0xff) != SQLITE_READONLY || !exec("BEGIN")) {
            close();
            return false;
        }
    }
    // The first page read proves the key: a wrong password or a file that
    // is no database fails here.
    if (!exec("SELECT count(*) FROM sqlite_master")) {
        close();
        return false;
    }
    return true;
}

bool SqlCipherDatabase::exec(const char* sql)
{
    if (!db_)
        return false;
    lastResult_ = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return lastResult_ == SQLITE_OK;
}

bool SqlCipherDatabase::commit()
{
    return exec("COMMIT");
}

int SqlCipherDatabase::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

void SqlCipherDatabase::close()
{
    if (!db_)
        return;
    if (sqlite3_get_autocommit(db_) == 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

SqlStatement::SqlStatement(const SqlCipherDatabase& db, const QByteArray& sql)
{
    if (!db.handle()) {
        prepareResult_ = SQLITE_MISUSE;
        return;
    }
    prepareResult_ = sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &stmt_, nullptr);
    if (prepareResult_ != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqlStatement::~SqlStatement()
{
    sqlite3_finalize(stmt_);
}

bool SqlStatement::bindInt(int parameter, int value)
{
    return stmt_ && sqlite3_bind_int(stmt_, parameter, value) == SQLITE_OK;
}

bool SqlStatement::bindText(int parameter, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    return stmt_ && sqlite3_bind_text(stmt_, parameter, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

int SqlStatement::step()
{
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

int SqlStatement::columnCount() const
{
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

QString SqlStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

bool SqlStatement::columnIsNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int SqlStatement::columnInt(int column) const
{
    return sqlite3_column_int(stmt_, column);
}

QString SqlStatement::columnText(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int bytes = sqlite3_column_bytes(stmt_, column);
    return text ? QString::fromUtf8(text, bytes) : QString();
}

} // namespace bc
