#pragma once
// What the workbook and text readers tell the user when a file cannot be
// read. Each message names the file (as the user chose it) and says what to
// do where there is something to do.

#include <QString>

namespace bc::reader_text {

// Text files
QString textFileMissing(const QString& path);
QString textFileUnreadable(const QString& path);
QString textFileTooLarge(const QString& path, const QString& limit);

// Workbooks of either kind
QString workbookMissing(const QString& path);
QString workbookUnreadable(const QString& path);
QString workbookDamaged(const QString& path);
QString workbookPasswordProtected(const QString& path);
QString workbookTooLarge(const QString& path, const QString& limit);

// .xlsx
QString xlsxIsLegacyWorkbook(const QString& path);
QString xlsxNotAWorkbook(const QString& path);
QString xlsxPartMissing(const QString& path, const QString& part);
QString xlsxPartTooLarge(const QString& path, const QString& part, const QString& limit);
QString xlsxPartMalformed(const QString& path, const QString& part, qint64 offset, const QString& what);
QString xlsxBadCellReference(const QString& path, const QString& reference);
QString xlsxBadRowNumber(const QString& path, const QString& row);
QString xlsxBadCellValue(const QString& path, const QString& reference, const QString& value);
QString xlsxTooManyCells(const QString& path, const QString& limit);

// .xls
QString xlsIsXlsx(const QString& path);
QString xlsNotAWorkbook(const QString& path);
QString xlsNoSheet(const QString& path);
QString xlsOldFormat(const QString& path);

// Formulas that the reader has to evaluate (either kind of workbook)
QString formulaNotEvaluated(const QString& path, const QString& sheet, const QString& cell, const QString& what);
// The file stores a result but says it is out of date (recalculate on load).
QString formulaStaleNotEvaluated(const QString& path, const QString& sheet, const QString& cell, const QString& what);
QString formulaCycle(const QString& path, const QString& sheet, const QString& cell);
QString formulaTooDeep(const QString& path, const QString& sheet, const QString& cell, int limit);
QString formulaTooLong(const QString& path, const QString& sheet, const QString& cell);
QString formulaTooMuchWork(const QString& path);

// A cell that reads but cannot be trusted on a label: a number of 16 digits
// or more before the point (the spreadsheet keeps 15 significant digits).
QString numberTooLong(const QString& cell, int digits);

// A size limit as the messages name it: "512 MB", "64 KB".
QString sizeLimitText(qint64 bytes);

// CSV files.
QString csvMissing(const QString& path);
QString csvUnreadable(const QString& path);
QString csvTooLarge(const QString& path, const QString& limit);
QString csvBadBytes(const QString& path, qint64 line);
QString csvOpenQuote(const QString& path, qint64 line);
QString csvTooManyRows(const QString& path, int limit);
QString csvScientific(const QString& text);

// LibreOffice .ods files.
QString odsNotASpreadsheet(const QString& path);
QString odsMissing(const QString& path);
QString odsUnreadable(const QString& path);
QString odsDamaged(const QString& path);
QString odsPassword(const QString& path);
QString odsPartTooLarge(const QString& path, const char* part, const QString& limit);
QString odsMalformed(const QString& path, const char* part, qint64 offset, const QString& what);
QString odsTooManyRows(const QString& path);
QString odsTooMuchText(const QString& path, const QString& limit);

} // namespace bc::reader_text
