// Table-driven float-to-half conversion (van der Zijp's exponent-table method). The
// conversion truncates toward zero; 65536 and above become infinity.
#pragma once

#include <cstdint>
#include <cstring>

struct HalfConversionTables
{
    uint16_t base[256]; // indexed by the float's 8-bit exponent
    uint8_t shift[256]; // mantissa shift per exponent
    bool built = false;
};

// Fills the table (once; a built table is left alone).
void BuildHalfTable(HalfConversionTables& table);

// The process-wide table, built on first use.
const HalfConversionTables& GetHalfConversionTables();

inline uint16_t FloatToHalfTruncated(const HalfConversionTables& table, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t sign = (bits >> 16) & 0x8000;
    return static_cast<uint16_t>(sign | (table.base[exponent] + ((bits & 0x007FFFFF) >> table.shift[exponent])));
}

inline uint16_t FloatToHalfTruncated(float f)
{
    return FloatToHalfTruncated(GetHalfConversionTables(), f);
}
