// A whole .xls file: open it, then read the value and text of every kept cell.
#include "FuzzInput.h"
#include "XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeInput(data, size, ".xls");
    bc::XlsReader reader;
    return fuzz::readEveryCell(reader, path);
}
