/*
 * Builds and reads SettingsRow maps: the factory row from the column table, typed reads with
 * fallbacks for absent columns, quote cleaning, and the list position a picked text selects.
 */
#include "SettingsRow.h"

namespace bc {

SettingsRow factorySettingsRow()
{
    SettingsRow row;
    for (const SettingsColumn& column : settingsColumns()) {
        const QString initial = QString::fromUtf8(column.initial);
        // Only Index initials become ints, so "29" becomes 29, while flag initials stay the texts
        // "1"/"0".
        row.insert(QString::fromLatin1(column.name),
                   isIndexForm(column.form) ? QVariant(initial.toInt()) : QVariant(initial));
    }
    return row;
}

QVariant emptyValueOf(const SettingsColumn& column)
{
    return isIndexForm(column.form) ? QVariant(0) : QVariant(QString());
}

int rowIndex(const SettingsRow& row, const char* column)
{
    // An absent column and a value that is no number both give 0.
    return row.value(QString::fromLatin1(column), 0).toInt();
}

QString rowText(const SettingsRow& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toString();
}

bool rowFlag(const SettingsRow& row, const char* column)
{
    return checkFromText(rowText(row, column));
}

QString ReplaceQuotes(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('"'), QLatin1Char(' '));
    return result;
}

int pickIndex(const QStringList& entries, const QString& text, int current)
{
    if (entries.isEmpty())
        return current;
    const qsizetype found = entries.indexOf(text);
    // Entries {"Arial", "黑体"} with the text "宋体" give 1, the last entry.
    return found >= 0 ? int(found) : int(entries.size() - 1);
}

} // namespace bc
