#pragma once
// Comma-separated files as business systems and spreadsheets export them,
// read as a workbook whose one sheet is the file: row 1 the header, the
// fields of each line its cells, each cell's value and shown text the field
// as stored (a CSV carries no formats).
//
// The encoding is found from the bytes: a byte-order mark selects UTF-8,
// UTF-16 LE or UTF-16 BE (Excel's "Unicode 文本"); without one the file is
// UTF-8 when it is valid UTF-8, else GB18030 (of which GBK is a part). Bytes
// that fit none of them are refused with the line they are on, rather than
// turned into replacement characters on a label.
//
// The delimiter (comma, tab or semicolon) is the one the header line uses
// most, outside quotes. Fields follow RFC 4180: a field in double quotes may
// hold delimiters, line breaks and doubled quotes.

#include "CellTable.h"
#include "WorkbookReader.h"

#include <string_view>

namespace bc {

class CsvReader final : public WorkbookReader {
public:
    struct Limits {
        qint64 fileBytes = 512LL * 1024 * 1024;
        int rows = 1048576; // as many as a worksheet holds
    };

    CsvReader() = default;
    explicit CsvReader(const Limits& limits) : limits_(limits) {}

    bool open(const QString& path, int maxColumn, QString* error) override;
    // The file's bytes, already read (the fuzzer); `path` only names it in
    // messages.
    bool read(std::string_view bytes, const QString& path, int maxColumn, QString* error);

    QString value(int row, int column) const override { return cells_.value(row, column); }
    QString text(int row, int column) const override { return cells_.text(row, column); }
    int lastRow() const override { return cells_.lastRow(); }
    QString problem(int row, int column) const override;

    // The delimiter the file was read with.
    char delimiter() const { return delimiter_; }

private:
    bool parse(std::string_view text, const QString& path, int maxColumn, QString* error);

    Limits limits_;
    CellTable cells_;
    char delimiter_ = ',';
};

// A field that Excel turned into scientific notation when it saved the
// file ("6.97123E+12"): the digits of the code are gone.
bool isScientificNotation(QStringView text);

} // namespace bc
