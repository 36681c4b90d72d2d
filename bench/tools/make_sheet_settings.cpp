// Writes a settings database for the sheet benchmarks: the factory design
// and factory print settings, switched to A4 sheets of ROWS x COLS cells.
//
//   make_sheet_settings OUT.mdb ROWS COLS

#include "DatabaseKey.h"
#include "PrintSettingsRow.h"
#include "SettingsRow.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool rowsOk = false, colsOk = false;
    const int rows = args.size() == 4 ? args[2].toInt(&rowsOk) : 0;
    const int cols = args.size() == 4 ? args[3].toInt(&colsOk) : 0;
    if (!rowsOk || !colsOk || rows < 1 || cols < 1 || rows > bc::kSheetGridMax || cols > bc::kSheetGridMax) {
        std::fprintf(stderr, "usage: make_sheet_settings OUT.mdb ROWS COLS (1 to 50 each)\n");
        return 2;
    }
    bc::SettingsRow row = bc::factorySettingsRow();
    bc::PrintSettings print = bc::printSettingsFromRow(row);
    print.cb_a4 = true;
    // The grid lists hold "1" to "20": the entry is one less than the number.
    print.cb_a4_rows = rows - 1;
    print.cb_a4_cols = cols - 1;
    bc::writePrintSettings(print, row);
    if (!bc::createSettingsDatabase(args[1], row, bc::databaseKey())) {
        std::fprintf(stderr, "make_sheet_settings: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
