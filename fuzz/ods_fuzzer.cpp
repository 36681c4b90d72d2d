// A whole .ods file: open it, then read the value and text of every kept cell.
#include "FuzzInput.h"
#include "OdsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::writeInput(data, size, ".ods");
    // Small limits keep each run fast; the checks they guard are the same.
    bc::OdsReader::Limits limits;
    limits.contentBytes = 8 * 1024 * 1024;
    limits.partBytes = 4 * 1024 * 1024;
    limits.cellTextBytes = 64 * 1024 * 1024;
    bc::OdsReader reader(limits);
    return fuzz::readEveryCell(reader, path);
}
