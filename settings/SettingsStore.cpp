/*
 * Reads and writes row id 1 of the encrypted barcode table and builds new settings databases.
 * Column names come from SettingsColumn entries, never from row keys. Every value passes through
 * bindValue on the way in and readValue on the way out, so each form's storage rule lives in those
 * two helpers. Writing a new database goes to a temporary file that is renamed into place once
 * complete.
 */
#include "SettingsStore.h"

#include "ProgramFolder.h"

#include "SqlCipherDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <vector>

namespace bc {
namespace {

bool isExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Binds one row value in the form its column stores.
bool bindValue(SqlStatement& statement, int parameter, const SettingsColumn& column, const QVariant& value)
{
    switch (column.form) {
    case ColumnForm::Index:
        return statement.bindInt(parameter, value.toInt());
    // FlagInt stores 1 or 0. Flag is normalised through checkFromText, so " 1" or "yes" is stored
    // as "0". CleanText turns each double quote into a blank.
    case ColumnForm::FlagInt:
        return statement.bindInt(parameter, checkFromText(value.toString()) ? 1 : 0);
    case ColumnForm::Flag:
        return statement.bindText(parameter, textFromCheck(checkFromText(value.toString())));
    case ColumnForm::CleanText:
        return statement.bindText(parameter, ReplaceQuotes(value.toString()));
    case ColumnForm::Text:
    case ColumnForm::Pick:
        break;
    }
    return statement.bindText(parameter, value.toString());
}

// Reads one field the way its form is read back: indexes as integers,
// everything else (integer flags too) as text; null gives 0 or "".
QVariant readValue(const SqlStatement& query, int field, const SettingsColumn& column)
{
    if (isIndexForm(column.form))
        return query.columnIsNull(field) ? 0 : query.columnInt(field);
    return query.columnIsNull(field) ? QString() : query.columnText(field);
}

} // namespace

QString configPathIn(const QString& programDir)
{
    return ProgramFolder(programDir).configPath();
}

bool saveSettings(const QString& configPath, const SettingsRow& row, const QByteArray& key)
{
    if (!isExistingFile(configPath))
        return false;

    // Column names come from the constant table only; every value is a
    // bound parameter, so no text the user typed can change the statement.
    std::vector<const SettingsColumn*> written;
    QByteArray sql("UPDATE barcode SET ");
    for (const SettingsColumn& column : settingsColumns()) {
        // Only columns the row holds are set, so a partial row leaves the other fields as stored.
        // `written` keeps the order, so parameter n binds the n-th named column.
        if (!row.contains(QString::fromLatin1(column.name)))
            continue;
        if (!written.empty())
            sql += ", ";
        sql += column.name;
        sql += "=?";
        written.push_back(&column);
    }
    // A row holding no table column would leave an empty SET list, so the function returns false
    // before the database is opened.
    if (written.empty())
        return false;
    sql += " WHERE id=1";

    SqlCipherDatabase db;
    if (!db.open(configPath, key))
        return false;
    SqlStatement update(db, sql);
    if (!update.isValid())
        return false;
    int parameter = 1;
    for (const SettingsColumn* column : written) {
        if (!bindValue(update, parameter++, *column, row.value(QString::fromLatin1(column->name))))
            return false;
    }
    if (update.step() != SQLITE_DONE)
        return false;
    // An UPDATE that finds no id=1 row still ends with SQLITE_DONE but changes nothing, so zero
    // changes is reported as failure.
    const bool rowWritten = db.changes() == 1;
    // Leaving without commit rolls the transaction back in the destructor.
    return db.commit() && rowWritten;
}

LoadResult loadSettings(const QString& configPath, const QString& source, const QByteArray& key)
{
    LoadResult result;
    if (!isExistingFile(configPath)) {
        result.outcome = LoadOutcome::NoDatabase;
        return result;
    }
    // A source that is not an existing file falls back to the config path. The config file must
    // exist in either case, or the outcome is NoDatabase.
    result.readFrom = isExistingFile(source) ? source : configPath;

    SqlCipherDatabase db;
    if (!db.open(result.readFrom, key))
        return result;
    SqlStatement query(db, "SELECT * FROM barcode WHERE id=1");
    if (!query.isValid())
        return result;
    const int stepResult = query.step();
    if (stepResult != SQLITE_ROW && stepResult != SQLITE_DONE)
        return result;
    // SQLITE_DONE means the table has no id=1 row. Every column then gets its empty value, and the
    // outcome is RowMissing.
    const bool haveRow = stepResult == SQLITE_ROW;

    QHash<QString, int> fieldOf;
    for (int field = 0; field < query.columnCount(); ++field)
        fieldOf.insert(query.columnName(field).toLower(), field);

    for (const SettingsColumn& column : settingsColumns()) {
        const int field = fieldOf.value(QString::fromLatin1(column.name).toLower(), -1);
        if (field < 0)
            return result; // a missing column ends the load here
        result.values.insert(QString::fromLatin1(column.name),
                             haveRow ? readValue(query, field, column) : emptyValueOf(column));
    }
    result.outcome = haveRow ? LoadOutcome::Read : LoadOutcome::RowMissing;
    return result;
}

bool createSettingsDatabase(const QString& path, const SettingsRow& row, const QByteArray& key,
                            std::span<const SettingsColumn> columns)
{
    // Build beside the target and move into place only when complete, so no
    // half-made database is ever found under the real name.
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    QFile::remove(building + QStringLiteral("-journal"));
    const auto build = [&]() {
        SqlCipherDatabase db;
        if (!db.open(building, key, SqlCipherDatabase::OpenMode::CreateFile))
            return false;
        // A single Index column cb_codetype gives "CREATE TABLE barcode (id INTEGER PRIMARY KEY,
        // cb_codetype INTEGER)" and "INSERT INTO barcode (id, cb_codetype) VALUES (1, ?)".
        QByteArray create("CREATE TABLE barcode (id INTEGER PRIMARY KEY");
        QByteArray insert("INSERT INTO barcode (id");
        QByteArray placeholders("1");
        for (const SettingsColumn& column : columns) {
            create += QByteArray(", ") + column.name + ' ' + sqlTypeOf(column.form);
            insert += QByteArray(", ") + column.name;
            placeholders += ", ?";
        }
        create += ")";
        insert += ") VALUES (" + placeholders + ")";
        if (!db.exec(create.constData()))
            return false;
        SqlStatement statement(db, insert);
        if (!statement.isValid())
            return false;
        int parameter = 1;
        for (const SettingsColumn& column : columns) {
            const QString name = QString::fromLatin1(column.name);
            if (row.contains(name) && !bindValue(statement, parameter, column, row.value(name)))
                return false;
            // The parameter advances for every column, bound or not, so it stays aligned with the
            // placeholders. A column the row lacks keeps SQLite's unbound value NULL, which
            // readValue later reads as 0 or "".
            ++parameter;
        }
        return statement.step() == SQLITE_DONE && db.commit();
    };
    // The database object lives inside the lambda, so it is destroyed and the file closed before
    // the rename.
    if (!build()) {
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
        return false;
    }
    const QByteArray from = QFile::encodeName(building);
    const QByteArray to = QFile::encodeName(path);
    // If the move to the final name fails, the finished build is deleted and false is returned.
    if (std::rename(from.constData(), to.constData()) != 0) {
        QFile::remove(building);
        return false;
    }
    return true;
}

} // namespace bc
