#pragma once
// Little-endian fields of the binary workbook format, read from bytes the
// caller has already checked to be there.

#include <cstdint>

namespace bc {

inline uint16_t u16(const char* p)
{
    return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8));
}

inline uint32_t u32(const char* p)
{
    return uint32_t(u16(p)) | (uint32_t(u16(p + 2)) << 16);
}

} // namespace bc
