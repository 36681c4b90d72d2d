// A whole CSV file, from its bytes (every encoding and quoting path) to the
// value, text and problem of every kept cell.
#include "CsvReader.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bc::CsvReader::Limits limits;
    limits.rows = 4096; // past it the refusal; the parsing is the same
    bc::CsvReader reader(limits);
    QString error;
    if (!reader.read(std::string_view(reinterpret_cast<const char*>(data), size), QStringLiteral("fuzz.csv"), 8, &error)) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    const int last = reader.lastRow();
    for (int row = 1; row <= last && row <= 4096; ++row)
        for (int column = 1; column <= 9; ++column) {
            reader.value(row, column);
            reader.text(row, column);
            reader.problem(row, column);
        }
    return 0;
}
