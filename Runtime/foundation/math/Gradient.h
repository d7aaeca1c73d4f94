// GradientNEW: a compact colour gradient of up to eight colour keys and eight alpha keys.
// Slot i holds colour key i in its r, g, b bytes and alpha key i in its a byte; times
// are 0..65535 for 0..1. The keys in use are sorted by time.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Color.h"

// Precomputed form of a gradient for fast evaluation (49 words).
struct OptimizedGradient
{
    uint32_t colors[16];  // packed colour (r low byte, a high byte) at each merged time
    uint32_t times[16];   // merged key times, ascending, without duplicates
    uint32_t unused;      // word 32
    uint32_t rcpSpan[15]; // pair j, j + 1: 0x1000000 / (times[j + 1] - times[j]) + 1
    uint32_t count;       // number of merged keys
};
static_assert(sizeof(OptimizedGradient) == 49 * 4, "the optimised gradient is 49 words");

class GradientNEW
{
public:
    static const int kMaxKeys = 8;

    struct ColorKey
    {
        ColorRGBA color;
        float time;
    };
    struct AlphaKey
    {
        float alpha;
        float time;
    };

    ColorRGBA32 keys[kMaxKeys];
    uint16_t ctime[kMaxKeys];
    uint16_t atime[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // Two colour and two alpha keys, opaque white at times 0 and 1.
    GradientNEW();

    void SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount);
    // Uses at most 8 keys; fewer than 2 become two keys of slot 0's value at times 0 and 1.
    void SetColorKeys(const ColorKey* colorKeys, int count);
    void SetAlphaKeys(const AlphaKey* alphaKeys, int count);

    // Colour at a 16-bit time, channels interpolated in 1/256 steps.
    ColorRGBA32 Evaluate(uint16_t time) const;
    void BuildOptimized(OptimizedGradient& out) const;

    static const char* GetTypeString() { return "GradientNEW"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                              "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                              "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(keys[i], kKeyNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(ctime[i], kColorTimeNames[i]);
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(atime[i], kAlphaTimeNames[i]);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        if (transfer.IsReading())
            RepairKeyCounts();
    }

    // After a read: counts below 2 become two keys (slot 1 copied from slot 0, times 0 and
    // 65535); counts above 8 are reported and cut to 8.
    void RepairKeyCounts();
};
