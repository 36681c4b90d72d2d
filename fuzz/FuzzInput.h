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
    static const std::string path = "/tmp/barcode-fuzz-" + std::to_string(::getpid()) + suffix;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        __builtin_trap();
    if (size && std::fwrite(data, 1, size, f) != size)
        __builtin_trap();
    std::fclose(f);
    return QString::fromStdString(path);
}

} // namespace fuzz
