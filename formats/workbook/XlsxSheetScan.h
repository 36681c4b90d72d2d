#pragma once
// The cells of one .xlsx worksheet part as they stream past in XmlScanner:
// place, type, style, the raw value text and, for a formula cell, its
// formula. The reader of the active sheet and the loader of sheets that
// formulas refer to both walk a sheet through this.

#include "XmlScanner.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bc {

// Small text helpers shared by the .xlsx parts.
// A whole number that is all of `s`, as attributes like r="12" hold it.
std::optional<long long> wholeNumber(std::string_view s);
// UTF-8 bytes of the package as a QString.
QString utf8Text(std::string_view s);
// `s` without the XML blanks (space, tab, CR, LF) at either end.
std::string_view xmlTrimmed(std::string_view s);

enum class XlsxCellType { Number, Shared, Inline, FormulaText, Boolean, Error, Date };

struct XlsxCell {
    int row = 0;
    int column = 0;
    bool kept = false;    // inside the columns asked for
    XlsxCellType type = XlsxCellType::Number;
    long long style = 0;  // -1: not a number
    bool hasValue = false;  // a <v> element
    bool hasInline = false; // an <is> element
    std::string text;       // of <v> or <is>, escapes resolved
    bool hasFormula = false;
    std::string formula;    // the text of <f>, empty for a shared one that refers to its master
    std::string_view formulaType; // t of <f>: "", "shared", "array", "dataTable"
    std::optional<long long> sharedIndex; // si of <f>
    bool sharedMaster = false; // <f t="shared" ref=...> with the text
};

// Calls `onCell` for every kept cell and for every cell outside the kept
// columns that is the master of a shared formula. False with a message
// (naming the file `path`) when the sheet is malformed or `onCell` says
// false (then `onCell` has set the message).
bool scanXlsxSheet(XmlScanner& scanner, int maxColumn, const QString& path, const QString& part,
                   const std::function<bool(const XlsxCell&)>& onCell, QString* error);

// "AB" for column 28.
QString xlsxColumnLetters(int column);

} // namespace bc
