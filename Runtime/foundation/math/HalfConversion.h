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

// Exact and rounding conversions, through tables built by a static initialiser: every
// half's float bit pattern, and per float sign and exponent the half exponent of the
// values that convert without the exact path (0 sends a value to that path).
struct HalfFloatTables
{
    uint32_t halfToFloat[65536];
    uint16_t floatExponent[512];
};
const HalfFloatTables& GetHalfFloatTables();

inline float HalfToFloat(uint16_t h)
{
    const uint32_t bits = GetHalfFloatTables().halfToFloat[h];
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Rounds half up; values past the half range become infinity (raising the
// floating-point overflow flag), NaNs keep their top mantissa bits.
uint16_t FloatToHalfExact(uint32_t bits);

inline uint16_t FloatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    if ((bits & 0x7FFFFFFF) == 0)
        return 0;
    const uint16_t e = GetHalfFloatTables().floatExponent[bits >> 23];
    if (e != 0)
        return static_cast<uint16_t>(e + (((bits & 0x007FFFFF) + 0x1000) >> 13));
    return FloatToHalfExact(bits);
}
