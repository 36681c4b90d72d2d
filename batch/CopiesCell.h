#pragma once
// The copies a workbook row asks for, from the displayed text of its fourth
// cell. One rule for the window, barcode-cli and the whole-batch check: a
// cell that is not a whole number from 0 to 2,147,483,647 gives one copy, as
// a cell that does not convert always did, so a runaway number never prints
// billions of labels.

#include <QString>

namespace bc {

enum class CopiesCellProblem {
    None,         // empty (1 copy) or a whole number in range
    Zero,         // 0: the row gives no label where copies apply
    NotANumber,   // text, or digits with a blank between them
    Fraction,     // a number with a fractional part or decimal places
    OutOfRange,   // negative, or beyond 2,147,483,647
};

struct CopiesCell {
    int copies = 1;
    // False when the cell is not taken at its word (used as one copy); an
    // empty cell and 0 are taken as they are.
    bool ok = true;
    CopiesCellProblem problem = CopiesCellProblem::None;
};

CopiesCell copiesFromCell(const QString& cellText);

} // namespace bc
