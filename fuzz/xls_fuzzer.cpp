// A whole .xls file: open it, then read the value and text of every kept cell.
#include "FuzzInput.h"
#include "XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeInput(data, size, ".xls");
    bc::XlsReader reader;
    QString error;
    if (!reader.open(path, 8, &error)) {
        if (error.isEmpty())
            __builtin_trap(); // a failure must say why
        return 0;
    }
    // A single cell far down gives a high last row; the rows between are
    // empty lookups, so a few thousand of them are enough.
    const int last = reader.lastRow();
    for (int row = 1; row <= last && row <= 4096; ++row)
        for (int column = 1; column <= 9; ++column) {
            reader.value(row, column);
            reader.text(row, column);
        }
    reader.value(last, 1);
    reader.text(last, 8);
    return 0;
}
