#pragma once
// The readers under test take a path: each input is written to one file per
// fuzzing process, reused for every run.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace fuzz {

inline QString writeInput(const uint8_t* data, size_t size, const char* suffix)
{
    // tmpfs keeps the per-run write out of the disk's journal, which was most
    // of a small target's time.
    static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/barcode-fuzz-" + std::to_string(::getpid()) + suffix;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size)
        __builtin_trap();
    std::fclose(f);
    return QString::fromStdString(path);
}

// Opens a workbook with `reader`, then reads the value and text of every kept
// cell. A failure must say why.
template <class Reader>
int readEveryCell(Reader& reader, const QString& path)
{
    QString error;
    if (!reader.open(path, 8, &error)) {
        if (error.isEmpty())
            __builtin_trap();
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

} // namespace fuzz
