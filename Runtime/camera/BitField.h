// BitField: a 32-bit mask stored as "BitField" (version 2) with one field "m_Bits". Masks
// stored by version 1 covered only the low 16 layers: when bit 5 is set in such a mask,
// the upper 16 bits are set as well.
#pragma once

#include <cstdint>
#include <type_traits>

class CheckedReadTransfer;

struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            if (transfer.IsVersion(1) && (m_Bits & (1u << 5)) != 0)
                m_Bits |= 0xFFFF0000u;
        }
    }
};
