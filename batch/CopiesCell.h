#pragma once
// The copies of a workbook row from its fourth cell's displayed text, and
// what is wrong with a cell the run cannot take at its word. A cell that is
// not a whole number from 0 to 2,147,483,647 is used as 1 copy.

#include <QString>

namespace bc {

enum class CopiesCellProblem {
    None,         // empty (1 copy) or a whole number in range
    Zero,         // 0: the row gives no label where copies apply
    NotANumber,   // text, or digits with a blank between them
    Fraction,     // a number with a fractional part or decimal places
    OutOfRange,   // negative, or beyond 2,147,483,647
};

int copiesFromCell(const QString& cellText, CopiesCellProblem* problem);

} // namespace bc
