// Feeds arbitrary bytes to the stream, byte-swapped and checked readers of the particle
// values (a curve, a gradient, the main settings followed by their checks), then evaluates
// what was read. Input layout: byte 0 picks the value (low two bits) and the reader (next
// two bits), the rest is the stored value.
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

template <class Backend, class T> void StreamRead(T& value, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    Backend transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    value.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

// The checked reader against the tree of the current layout.
template <class T> void CheckedRead(T& value, const char* typeName, const dynamic_array<uint8_t>& data)
{
    TypeTree tree(kMemLabelTempAlloc);
    T describe;
    TypeTreeGenerator generator(0, tree, &describe, sizeof(describe));
    generator.BeginField("Base", typeName, &describe, 0);
    describe.Transfer(generator);
    generator.EndField();

    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    ConversionFunction converter = nullptr;
    if (transfer.BeginField("Base", typeName, &converter, true) != CheckedReadTransfer::kFieldAbsent) {
        value.Transfer(transfer);
        transfer.EndField();
    }
    transfer.GetCacheReader().EndRead();
}

template <class T> void Read(T& value, const char* typeName, int reader, const dynamic_array<uint8_t>& data)
{
    if (reader == 0)
        StreamRead<StreamReadTransfer>(value, data);
    else if (reader == 1)
        StreamRead<SwappedStreamReadTransfer>(value, data);
    else
        CheckedRead(value, typeName, data);
}

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void Exercise(const MinMaxCurve& curve)
{
    Require(curve.minMaxState >= 0 && curve.minMaxState <= 3);
    volatile float sum = 0.0f;
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        for (float r : {0.0f, 0.5f, 1.0f})
            sum = sum + curve.Evaluate(t, r);
    const FloatRange range = curve.GetValueRange();
    const FloatRange integral = curve.GetIntegralRange();
    const FloatRange twice = curve.GetDoubleIntegralRange();
    sum = sum + range.min + integral.max + twice.max;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(bytes + 1, bytes + size);
    const int value = bytes[0] & 3;
    const int reader = (bytes[0] >> 2) & 3;
    if (value == 0) {
        MinMaxCurve curve;
        Read(curve, MinMaxCurve::GetTypeString(), reader, data);
        Exercise(curve);
    } else if (value == 1) {
        MinMaxGradient gradient;
        Read(gradient, MinMaxGradient::GetTypeString(), reader, data);
        Require(gradient.minMaxState >= 0 && gradient.minMaxState <= 3);
        volatile uint32_t sum = 0;
        for (float t : {0.0f, 0.25f, 1.0f, 2.0f})
            sum = sum + gradient.Evaluate(t, 200).GetUInt32();
    } else {
        ParticleMainSettings settings;
        Read(settings, "ParticleSystem", reader, data);
        settings.CheckConsistency();
        Require(settings.lengthInSec >= ParticleMainSettings::kMinLength &&
                settings.lengthInSec <= ParticleMainSettings::kMaxLength);
        Require(settings.speed >= 0.0f && settings.startDelay.scalar >= 0.0f);
        Require(!settings.prewarm || settings.looping);
        Exercise(settings.startDelay);
    }
    return 0;
}
