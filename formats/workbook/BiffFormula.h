#pragma once
// The parsed tokens of an .xls formula (FORMULA and SHRFMLA records, BIFF5
// and BIFF8) turned into the evaluator's program. Tokens the evaluator
// cannot run (names, arrays, external references, functions outside its
// set) give an unsupported program; tokens that run past their data give
// an unsupported program too, never a read outside it.

#include "Formula.h"

#include <string_view>
#include <vector>

namespace bc {

struct BiffFormulaContext {
    bool biff8 = true;
    // BIFF8 3-D references: EXTERNSHEET entries (first tab, last tab, -1
    // for one that is not in this workbook).
    struct Extern {
        int firstTab = -1;
        int lastTab = -1;
    };
    const std::vector<Extern>* externs = nullptr;
    // BIFF5 strings in the workbook's code page.
    QString (*decode8bit)(std::string_view bytes, const void* data) = nullptr;
    const void* decodeData = nullptr;
};

// `rgce` the tokens; `row`, `column` the 1-based cell a FORMULA record
// belongs to; `shared` true for the tokens of a SHRFMLA record, whose
// relative references are offsets from the cell that evaluates them.
formula::Program biffFormulaProgram(std::string_view rgce, int row, int column, bool shared,
                                    const BiffFormulaContext& context);

// A FORMULA record whose tokens only point at a shared or array formula
// (PtgExp): the cell that anchors it, 1-based.
bool biffFormulaAnchor(std::string_view rgce, bool biff8, int* row, int* column);

} // namespace bc
