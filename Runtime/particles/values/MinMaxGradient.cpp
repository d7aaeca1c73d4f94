#include "Runtime/particles/values/MinMaxGradient.h"

#include "Runtime/foundation/math/ColorBytes.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

const ColorRGBA32 kWhite(255, 255, 255, 255);

uint16_t ToGradientTime(float t)
{
    if (t > 1.0f)
        return 65535;
    if (!(t >= 0.0f))
        return 0;
    return static_cast<uint16_t>(t * 65535.0f + 0.5f);
}

ColorRGBA BytesToFloats(ColorRGBA32 c)
{
    return ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// A colour stored as four floats in version 2 and as one packed word in version 1.
template <class TransferFunction> void TransferColor(ColorRGBA32& color, const char* name, TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        if (transfer.IsVersionAtMost(1)) {
            transfer.Transfer(color, name);
            return;
        }
    }
    ColorRGBA floats = BytesToFloats(color);
    transfer.Transfer(floats, name);
    if constexpr (TransferFunction::IsReading())
        color = ColorBytes::FromColorRGBA(floats);
}

} // namespace

ColorRGBA32 BlendColorBytes(ColorRGBA32 a, ColorRGBA32 b, uint32_t f)
{
    // The weight is in 1/256 steps: anything past 256 (unsorted key times read from data)
    // means all of b.
    const int32_t w = static_cast<int32_t>(f > 256 ? 256 : f);
    auto channel = [w](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(x + (((static_cast<int32_t>(y) - static_cast<int32_t>(x)) * w) >> 8));
    };
    return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

ColorRGBA32 EvaluateGradientTable(const GradientTable& table, float t)
{
    const uint32_t count = table.count > 16 ? 16 : table.count;
    if (count < 2)
        return kWhite;
    uint32_t t16 = ToGradientTime(t);
    if (t16 < table.times[0])
        t16 = table.times[0];
    if (t16 > table.times[count - 1])
        t16 = table.times[count - 1];
    uint32_t i = 0;
    while (i + 2 < count && table.times[i + 1] < t16)
        ++i;
    // Step i's reciprocal is entry i + 1 of the table's reciprocal column.
    const uint32_t reciprocal = table.rcpSpan[i];
    uint32_t f = static_cast<uint32_t>((static_cast<uint64_t>(reciprocal) * (t16 - table.times[i])) >> 16);
    f = f > 256 ? 256 : f;
    return BlendColorBytes(ColorRGBA32::FromUInt32(table.colors[i]), ColorRGBA32::FromUInt32(table.colors[i + 1]), f);
}

ColorRGBA32 EvaluateGradientTableBlend(const GradientTable& a, const GradientTable& b, uint32_t rb, float t)
{
    return BlendColorBytes(EvaluateGradientTable(a, t), EvaluateGradientTable(b, t), rb);
}

MinMaxGradient::MinMaxGradient() : minColor(kWhite), maxColor(kWhite), minMaxState(kMinMaxConstant) {}

void MinMaxGradient::BuildTables(GradientTable& maxTable, GradientTable& minTable) const
{
    maxGradient.BuildOptimized(maxTable);
    if (minMaxState == kMinMaxRandomBetweenConstants)
        minGradient.BuildOptimized(minTable);
}

ColorRGBA32 MinMaxGradient::EvaluateTwoGradients(uint32_t rb, float t) const
{
    const uint16_t t16 = ToGradientTime(t);
    return BlendColorBytes(minGradient.Evaluate(t16), maxGradient.Evaluate(t16), rb);
}

namespace {

// The blend fraction (1/256 steps) of time16 between the first key pair whose upper time is
// not below it, and that pair's index.
uint32_t KeyFraction(const uint16_t* times, int count, uint32_t time16, int& pair)
{
    time16 = time16 < times[0] ? times[0] : time16;
    time16 = time16 > times[count - 1] ? times[count - 1] : time16;
    pair = 0;
    while (pair + 2 < count && times[pair + 1] < time16)
        ++pair;
    const uint32_t lower = times[pair];
    if (time16 <= lower)
        return 0;
    const uint32_t span = times[pair + 1] > lower ? times[pair + 1] - lower : 1;
    const uint32_t f = (((time16 - lower) << 16) / span) >> 8;
    return f > 256 ? 256 : f;
}

int KeyCount(uint8_t stored)
{
    return stored > GradientNEW::kMaxKeys ? GradientNEW::kMaxKeys : stored;
}

} // namespace

ColorRGBA32 MinMaxGradient::EvaluateColor32(float t, uint32_t rb) const
{
    switch (minMaxState) {
    case kMinMaxConstant:
        return maxColor;
    case kMinMaxRandomBetweenCurves:
        return BlendColorBytes(minColor, maxColor, rb);
    case kMinMaxCurve: {
        const GradientNEW& g = maxGradient;
        const int colors = KeyCount(g.m_NumColorKeys);
        if (colors < 2)
            return ColorRGBA32(255, 255, 255, 255);
        const uint32_t time16 = ToGradientTime(t);
        int pair = 0;
        uint32_t f = KeyFraction(g.ctime, colors, time16, pair);
        ColorRGBA32 result = BlendColorBytes(g.keys[pair], g.keys[pair + 1], f);
        const int alphas = KeyCount(g.m_NumAlphaKeys);
        if (alphas >= 2) {
            f = KeyFraction(g.atime, alphas, time16, pair);
            result.a = BlendColorBytes(g.keys[pair], g.keys[pair + 1], f).a;
        }
        return result;
    }
    default:
        return EvaluateTwoGradients(rb, t);
    }
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t rb) const
{
    switch (minMaxState) {
    case kMinMaxConstant:
        return maxColor;
    case kMinMaxCurve: {
        GradientTable table;
        maxGradient.BuildOptimized(table);
        return EvaluateGradientTable(table, t);
    }
    case kMinMaxRandomBetweenCurves:
        return BlendColorBytes(minColor, maxColor, rb);
    case kMinMaxRandomBetweenConstants: {
        GradientTable a, b;
        minGradient.BuildOptimized(a);
        maxGradient.BuildOptimized(b);
        return EvaluateGradientTableBlend(a, b, rb, t);
    }
    default:
        return EvaluateTwoGradients(rb, t);
    }
}

template <class TransferFunction> void MinMaxGradient::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // no object references
    transfer.SetVersion(2);
    transfer.Transfer(maxGradient, "maxGradient");
    transfer.Transfer(minGradient, "minGradient");
    TransferColor(minColor, "minColor", transfer);
    TransferColor(maxColor, "maxColor", transfer);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    if constexpr (TransferFunction::IsReading()) {
        if (minMaxState < kMinMaxConstant || minMaxState > kMinMaxRandomBetweenConstants)
            minMaxState = kMinMaxConstant;
    }
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(MinMaxGradient)
