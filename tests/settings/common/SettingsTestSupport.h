#pragma once
// Shared by the settings tests and their helper process.

#include "SettingsColumns.h"
#include "SettingsRow.h"

#include <QString>

namespace bc::test {

// A row in which every column carries the generation number `g`, so a row
// read back can be checked for coming from one single save. memo1 is long
// enough to spread the row over several database pages.
inline SettingsRow generationRow(int g, int memoChars = 3000)
{
    SettingsRow row;
    for (const SettingsColumn& column : settingsColumns()) {
        const QString name = QString::fromLatin1(column.name);
        switch (column.form) {
        case ColumnForm::Index:
            row.insert(name, g);
            break;
        case ColumnForm::Flag:
        case ColumnForm::FlagInt:
            row.insert(name, textFromCheck(g % 2 == 1));
            break;
        case ColumnForm::Text:
        case ColumnForm::Pick:
        case ColumnForm::CleanText: {
            QString text = QStringLiteral("g%1 %2").arg(g).arg(name);
            if (name == QLatin1String("memo1"))
                text += QString(memoChars, QLatin1Char('0' + g % 10));
            row.insert(name, text);
            break;
        }
        }
    }
    return row;
}

} // namespace bc::test

#include "SettingsStore.h"
#include "SqlCipherDatabase.h"

#include <QByteArray>
#include <QFile>

namespace bc::test {

// The row as a load gives it back after a save of `written`: clean texts
// lose their double quotes, flags become exactly "1"/"0".
inline SettingsRow expectedAfterSave(const SettingsRow& written)
{
    SettingsRow expected = written;
    for (const SettingsColumn& column : settingsColumns()) {
        const QString name = QString::fromLatin1(column.name);
        if (!expected.contains(name))
            continue;
        if (column.form == ColumnForm::CleanText)
            expected[name] = ReplaceQuotes(expected[name].toString());
        else if (isFlagForm(column.form))
            expected[name] = textFromCheck(checkFromText(expected[name].toString()));
    }
    return expected;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs constant SQL on a settings file, for tests that shape a file the
// program itself would never write.
inline bool execOn(const QString& path, const char* sql, const QByteArray& key = databaseKey())
{
    SqlCipherDatabase db;
    return db.open(path, key) && db.exec(sql) && db.commit();
}

} // namespace bc::test
