// A set of key codes as bits of 32-bit words: bit (code mod 32) of word (code div 32).
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/player/input/KeyCodes.h"

class KeyStateSet
{
public:
    static constexpr int32_t kWordCount = (kKeyCodeCount + 31) / 32;

    KeyStateSet() { Clear(); }
    // Codes outside 0 to kKeyCodeCount - 1 are never in the set.
    bool Test(int32_t code) const { return InRange(code) && (m_Words[code >> 5] & (1u << (code & 31))) != 0; }
    void Set(int32_t code, bool value)
    {
        if (!InRange(code))
            return;
        if (value)
            m_Words[code >> 5] |= 1u << (code & 31);
        else
            m_Words[code >> 5] &= ~(1u << (code & 31));
    }
    void Clear() { memset(m_Words, 0, sizeof m_Words); }
    const uint32_t* GetWords() const { return m_Words; }

private:
    static bool InRange(int32_t code) { return code >= 0 && code < kKeyCodeCount; }
    uint32_t m_Words[kWordCount];
};
