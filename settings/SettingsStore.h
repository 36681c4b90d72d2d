#pragma once
// The settings store: the single row (id = 1) of the table `barcode` in the
// encrypted file config.mdb beside the executable.
//
// Both operations work on a SettingsRow, never on widgets, open the file
// exclusively for their own duration only, and end silently on any failure:
// a locked file, a wrong password, a file that is not a database, a missing
// table or column. The row on disk is only ever replaced as a whole.

#include "DatabaseKey.h"
#include "SettingsColumns.h"
#include "SettingsRow.h"

#include <QString>
#include <span>

namespace bc {

// How a load ended.
enum class LoadOutcome {
    Read,        // the row was read in full
    RowMissing,  // the table has no row id = 1: every column read as its empty value
    NoDatabase,  // the program's own config.mdb is missing: nothing was read
    Stopped,     // a failure ended the load; `values` holds what was read before it
};

struct LoadResult {
    // Columns read, in table order, up to where the load ended. Columns
    // missing from here were not read: their controls keep what they have.
    SettingsRow values;
    LoadOutcome outcome = LoadOutcome::Stopped;
    // The file that was opened (the source or config.mdb); empty when none.
    QString readFrom;

    // True when the load ran to its end, so the dependent state is to be
    // refreshed. A load without config.mdb counts: the refresh then runs on
    // the values the controls already hold.
    bool completed() const { return outcome != LoadOutcome::Stopped; }
};

// The path of config.mdb in a program folder.
QString configPathIn(const QString& programDir);

// Writes the columns the row holds into row id = 1 of `configPath` with one
// parameterised UPDATE inside one transaction; columns absent from the row
// keep their stored values. Clean-text columns pass through ReplaceQuotes,
// flags are normalised to "1"/"0" (1/0 for the integer flags). Returns true
// when the row was written; false when the file is missing (nothing is
// created), cannot be opened or locked, lacks the row, or refuses the
// statement — the stored row is then unchanged.
bool saveSettings(const QString& configPath, const SettingsRow& row,
                  const QByteArray& key = databaseKey());

// Reads row id = 1. The file read is `source` when that names an existing
// file, else `configPath`; nothing is read at all unless `configPath`
// exists. Reading walks the column table in order and stops at the first
// column the file lacks. A null field reads as 0 (index) or "" (all else).
LoadResult loadSettings(const QString& configPath, const QString& source = QString(),
                        const QByteArray& key = databaseKey());

// Creates a settings database at `path` holding the table with `columns` and
// one row id = 1 from `row` (absent columns stay null). The file appears
// only when complete; an existing file at `path` is replaced. The program
// never calls this: the build's factory tool does, and tests do.
bool createSettingsDatabase(const QString& path, const SettingsRow& row,
                            const QByteArray& key = builtInDatabaseKey(),
                            std::span<const SettingsColumn> columns = settingsColumns());

} // namespace bc
