#pragma once
// One settings row as values, not widgets: column name (as spelled in the
// column table) -> value. Index columns hold an int; every other form holds a
// QString (flags as "1"/"0", whatever their storage type). A column that is
// absent from a row is one the row does not speak for.

#include "SettingsColumns.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace bc {

using SettingsRow = QMap<QString, QVariant>;

// The row the program ships with: every column at its control's initial value.
SettingsRow factorySettingsRow();

// The value a column reads as when the stored field is empty (null): 0 for an
// index, an empty text for everything else.
QVariant emptyValueOf(const SettingsColumn& column);

// Typed access by column name; absent columns give the empty value.
int rowIndex(const SettingsRow& row, const char* column);
QString rowText(const SettingsRow& row, const char* column);
bool rowFlag(const SettingsRow& row, const char* column);

// Every double quote becomes one blank. Applied to the clean-text columns
// when they are saved.
QString ReplaceQuotes(const QString& text);

// A flag is set only by exactly "1"; "0", "", " 1", "yes" all clear it.
inline bool checkFromText(QStringView text) { return text == u"1"; }
inline QString textFromCheck(bool checked) { return checked ? QStringLiteral("1") : QStringLiteral("0"); }

// Position a pick value selects in a list of entries: the first exact
// (case-sensitive) match; with no match the last entry; an empty list keeps
// `current`.
int pickIndex(const QStringList& entries, const QString& text, int current);

} // namespace bc
