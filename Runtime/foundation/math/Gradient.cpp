#include "Runtime/foundation/math/Gradient.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/MathUtils.h"

namespace {
uint8_t ToByte(float v)
{
    return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f);
}

uint16_t ToTime(float t)
{
    return static_cast<uint16_t>(Clamp01(t) * 65535.0f + 0.5f);
}

void SwapColor(GradientNEW& g, int i, int j)
{
    ColorRGBA32& a = g.keys[i];
    ColorRGBA32& b = g.keys[j];
    const ColorRGBA32 t = a;
    a.r = b.r;
    a.g = b.g;
    a.b = b.b;
    b.r = t.r;
    b.g = t.g;
    b.b = t.b;
    const uint16_t time = g.ctime[i];
    g.ctime[i] = g.ctime[j];
    g.ctime[j] = time;
}

void SwapAlpha(GradientNEW& g, int i, int j)
{
    const uint8_t a = g.keys[i].a;
    g.keys[i].a = g.keys[j].a;
    g.keys[j].a = a;
    const uint16_t time = g.atime[i];
    g.atime[i] = g.atime[j];
    g.atime[j] = time;
}

// Adjacent swaps that step back after each swap: a stable sort of the keys in use.
template <class Swap> void SortKeys(GradientNEW& g, uint16_t* times, int count, Swap swap)
{
    int i = 0;
    while (i + 1 < count) {
        if (times[i] > times[i + 1]) {
            swap(g, i, i + 1);
            if (i > 0)
                --i;
        } else
            ++i;
    }
}

void MakeTwoColorKeys(GradientNEW& g)
{
    g.m_NumColorKeys = 2;
    g.keys[1].r = g.keys[0].r;
    g.keys[1].g = g.keys[0].g;
    g.keys[1].b = g.keys[0].b;
    g.ctime[0] = 0;
    g.ctime[1] = 65535;
}

void MakeTwoAlphaKeys(GradientNEW& g)
{
    g.m_NumAlphaKeys = 2;
    g.keys[1].a = g.keys[0].a;
    g.atime[0] = 0;
    g.atime[1] = 65535;
}

int ClampKeyCount(int count)
{
    return count < 0 ? 0 : (count > GradientNEW::kMaxKeys ? GradientNEW::kMaxKeys : count);
}

// One 8-bit channel at time h over keys (times[i], channel(i)) in use.
template <class Channel> uint32_t EvaluateChannel(const uint16_t* times, int count, uint32_t h, Channel channel)
{
    if (h < times[0])
        h = times[0];
    if (h > times[count - 1])
        h = times[count - 1];
    int k = 0;
    while (k + 2 < count && times[k + 1] < h)
        ++k;
    const int next = count > 1 ? k + 1 : k;
    uint32_t span = static_cast<uint32_t>(times[next]) - times[k];
    if (span == 0)
        span = 1;
    // Sorted keys give 0 <= f <= 256; the bounds only matter for unsorted data read from a file.
    uint32_t f = h >= times[k] ? ((h - times[k]) * 65536u / span) >> 8 : 0;
    if (f > 256)
        f = 256;
    const int32_t c0 = channel(k);
    const int32_t c1 = channel(next);
    return static_cast<uint8_t>(c0 + (((c1 - c0) * static_cast<int32_t>(f)) >> 8));
}
} // namespace

GradientNEW::GradientNEW()
{
    for (int i = 0; i < kMaxKeys; ++i) {
        keys[i] = ColorRGBA32(0, 0, 0, 0);
        ctime[i] = 0;
        atime[i] = 0;
    }
    keys[0] = keys[1] = ColorRGBA32(255, 255, 255, 255);
    ctime[1] = atime[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, int colorCount, const AlphaKey* alphaKeys, int alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void GradientNEW::SetColorKeys(const ColorKey* colorKeys, int count)
{
    count = colorKeys != nullptr ? ClampKeyCount(count) : 0;
    for (int i = 0; i < count; ++i) {
        keys[i].r = ToByte(colorKeys[i].color.r);
        keys[i].g = ToByte(colorKeys[i].color.g);
        keys[i].b = ToByte(colorKeys[i].color.b);
        ctime[i] = ToTime(colorKeys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(count);
    if (count >= 2)
        SortKeys(*this, ctime, count, SwapColor);
    else
        MakeTwoColorKeys(*this);
}

void GradientNEW::SetAlphaKeys(const AlphaKey* alphaKeys, int count)
{
    count = alphaKeys != nullptr ? ClampKeyCount(count) : 0;
    for (int i = 0; i < count; ++i) {
        keys[i].a = ToByte(alphaKeys[i].alpha);
        atime[i] = ToTime(alphaKeys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(count);
    if (count >= 2)
        SortKeys(*this, atime, count, SwapAlpha);
    else
        MakeTwoAlphaKeys(*this);
}

void GradientNEW::RepairKeyCounts()
{
    if (m_NumColorKeys > kMaxKeys || m_NumAlphaKeys > kMaxKeys) {
        ErrorFormat("Gradient has %d colour and %d alpha keys; at most %d are kept", m_NumColorKeys, m_NumAlphaKeys,
                    kMaxKeys);
        if (m_NumColorKeys > kMaxKeys)
            m_NumColorKeys = kMaxKeys;
        if (m_NumAlphaKeys > kMaxKeys)
            m_NumAlphaKeys = kMaxKeys;
    }
    if (m_NumColorKeys < 2)
        MakeTwoColorKeys(*this);
    if (m_NumAlphaKeys < 2)
        MakeTwoAlphaKeys(*this);
}

ColorRGBA32 GradientNEW::Evaluate(uint16_t time) const
{
    const int colorCount = m_NumColorKeys < 1 ? 1 : (m_NumColorKeys > kMaxKeys ? kMaxKeys : m_NumColorKeys);
    const int alphaCount = m_NumAlphaKeys < 1 ? 1 : (m_NumAlphaKeys > kMaxKeys ? kMaxKeys : m_NumAlphaKeys);
    ColorRGBA32 result;
    result.r = static_cast<uint8_t>(EvaluateChannel(ctime, colorCount, time, [this](int i) { return keys[i].r; }));
    result.g = static_cast<uint8_t>(EvaluateChannel(ctime, colorCount, time, [this](int i) { return keys[i].g; }));
    result.b = static_cast<uint8_t>(EvaluateChannel(ctime, colorCount, time, [this](int i) { return keys[i].b; }));
    result.a = static_cast<uint8_t>(EvaluateChannel(atime, alphaCount, time, [this](int i) { return keys[i].a; }));
    return result;
}

void GradientNEW::BuildOptimized(OptimizedGradient& out) const
{
    const int colorCount = m_NumColorKeys > kMaxKeys ? kMaxKeys : m_NumColorKeys;
    const int alphaCount = m_NumAlphaKeys > kMaxKeys ? kMaxKeys : m_NumAlphaKeys;

    // Merge the colour and alpha times: ascending, without duplicates.
    uint32_t merged[2 * kMaxKeys];
    int count = 0;
    auto insert = [&](uint32_t t) {
        int i = 0;
        while (i < count && merged[i] < t)
            ++i;
        if (i < count && merged[i] == t)
            return;
        for (int j = count; j > i; --j)
            merged[j] = merged[j - 1];
        merged[i] = t;
        ++count;
    };
    for (int i = 0; i < colorCount; ++i)
        insert(ctime[i]);
    for (int i = 0; i < alphaCount; ++i)
        insert(atime[i]);

    out = OptimizedGradient();
    for (int i = 0; i < count; ++i) {
        out.times[i] = merged[i];
        out.colors[i] = Evaluate(static_cast<uint16_t>(merged[i])).GetUInt32();
    }
    for (int j = 0; j + 1 < count; ++j)
        out.rcpSpan[j] = 0x1000000u / (merged[j + 1] - merged[j]) + 1;
    out.count = static_cast<uint32_t>(count);
}
