#include "Runtime/foundation/math/HalfConversion.h"

void BuildHalfTable(HalfConversionTables& table)
{
    if (table.built)
        return;
    for (int e = 0; e < 256; ++e) {
        const int u = e - 127;
        if (u < -24) {
            table.base[e] = 0;
            table.shift[e] = 24;
        } else if (u < -14) {
            // Denormals: the implicit leading bit comes from the base.
            table.base[e] = static_cast<uint16_t>(0x0400 >> (-u - 14));
            table.shift[e] = static_cast<uint8_t>(-u - 1);
        } else if (u <= 15) {
            table.base[e] = static_cast<uint16_t>((u + 15) << 10);
            table.shift[e] = 13;
        } else if (u < 128) {
            table.base[e] = 0x7C00;
            table.shift[e] = 24;
        } else {
            // Infinity and NaN keep their top mantissa bits.
            table.base[e] = 0x7C00;
            table.shift[e] = 13;
        }
    }
    table.built = true;
}

const HalfConversionTables& GetHalfConversionTables()
{
    static const HalfConversionTables s_Table = [] {
        HalfConversionTables table;
        BuildHalfTable(table);
        return table;
    }();
    return s_Table;
}

namespace {
uint32_t HalfBitsToFloatBits(uint16_t h)
{
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000) << 16;
    const uint32_t m = h & 0x7FFF;
    if (m == 0)
        return sign;
    if ((m >> 10) == 31)
        return sign | ((m << 13) + 0x70000000);
    if ((m >> 10) != 0)
        return sign | ((m << 13) + 0x38000000);
    // Subnormal: build 1.m x 2^-14 and take 2^-14 away, which is exact.
    const uint32_t withImplicit = (m << 13) + 0x38800000;
    float f;
    std::memcpy(&f, &withImplicit, sizeof(f));
    f -= 6.103515625e-05f;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return sign | bits;
}

HalfFloatTables* BuildHalfFloatTables()
{
    static HalfFloatTables s_Tables;
    for (uint32_t h = 0; h < 65536; ++h)
        s_Tables.halfToFloat[h] = HalfBitsToFloatBits(static_cast<uint16_t>(h));
    for (uint32_t i = 0; i < 512; ++i) {
        const uint32_t exponent = i & 0xFF;
        uint16_t entry = 0;
        if (exponent >= 113 && exponent <= 141)
            entry = static_cast<uint16_t>((exponent - 112) << 10);
        if (entry != 0 && (i & 0x100) != 0)
            entry |= 0x8000;
        s_Tables.floatExponent[i] = entry;
    }
    return &s_Tables;
}

} // namespace

const HalfFloatTables& GetHalfFloatTables()
{
    static const HalfFloatTables* const s_Tables = BuildHalfFloatTables();
    return *s_Tables;
}

namespace {
// Built before main, so that converters on any thread only read the tables.
[[maybe_unused]] const bool s_HalfFloatTablesBuilt = (GetHalfFloatTables(), true);
} // namespace

uint16_t FloatToHalfExact(uint32_t bits)
{
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    uint32_t mantissa = bits & 0x007FFFFF;
    if (exponent < 102)
        return 0;
    if (exponent <= 112) {
        const uint32_t full = mantissa | 0x800000;
        const int shift = 126 - exponent;
        const uint32_t rounded = (full + (1u << (shift - 1))) >> shift;
        return static_cast<uint16_t>(sign | rounded); // a carry reaches the smallest normal
    }
    if (exponent == 255) {
        if (mantissa == 0)
            return static_cast<uint16_t>(sign | 0x7C00);
        return static_cast<uint16_t>(sign | 0x7C00 | (mantissa >> 13));
    }
    int32_t halfExponent = exponent - 112;
    mantissa += 0x1000; // round half up at bit 12; a carry moves into the exponent
    if ((mantissa & 0x800000) != 0) {
        mantissa = 0;
        ++halfExponent;
    }
    if (halfExponent >= 31) {
        volatile float overflow = 1e10f;
        for (int i = 0; i < 10; ++i)
            overflow = overflow * overflow;
        return static_cast<uint16_t>(sign | 0x7C00);
    }
    return static_cast<uint16_t>(sign | (halfExponent << 10) | (mantissa >> 13));
}
