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
