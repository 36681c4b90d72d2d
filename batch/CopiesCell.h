#pragma once
// The copies a workbook row asks for, from the displayed text of its fourth
// cell. One rule for the window, barcode-cli and the whole-batch check.

#include <QString>

namespace bc {

struct CopiesCell {
    int copies = 1;
    // False when the cell holds text that is no whole number from 0 to
    // 2,147,483,647: letters, a sign, a fraction, digits with a blank between
    // them, or a number beyond that. Such a row gives one copy, as a cell
    // that does not convert always did: a runaway number must not print
    // billions of labels. An empty cell gives one copy and is fine.
    bool ok = true;
};

CopiesCell copiesFromCell(const QString& cellText);

} // namespace bc
