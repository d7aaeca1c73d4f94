// Feeds arbitrary bytes to the stream, byte-swapped and checked readers of the particle
// values (a curve, a gradient, the main settings followed by their checks), then evaluates
// what was read. Input layout: byte 0 picks the value (low two bits) and the reader (next
// two bits), the rest is the stored value.
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/fuzz/ParticleFuzzReaders.h"
#include "Runtime/particles/values/MinMaxCurve.h"
#include "Runtime/particles/values/MinMaxGradient.h"

namespace {

void Exercise(const MinMaxCurve& curve)
{
    FuzzRequire(curve.minMaxState >= 0 && curve.minMaxState <= 3);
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
        FuzzRead(curve, MinMaxCurve::GetTypeString(), reader, data);
        Exercise(curve);
    } else if (value == 1) {
        MinMaxGradient gradient;
        FuzzRead(gradient, MinMaxGradient::GetTypeString(), reader, data);
        FuzzRequire(gradient.minMaxState >= 0 && gradient.minMaxState <= 3);
        volatile uint32_t sum = 0;
        for (float t : {0.0f, 0.25f, 1.0f, 2.0f})
            sum = sum + gradient.Evaluate(t, 200).GetUInt32();
    } else {
        ParticleMainSettings settings;
        FuzzRead(settings, "ParticleSystem", reader, data);
        settings.CheckConsistency();
        FuzzRequire(settings.lengthInSec >= ParticleMainSettings::kMinLength &&
                    settings.lengthInSec <= ParticleMainSettings::kMaxLength);
        FuzzRequire(settings.speed >= 0.0f && settings.startDelay.scalar >= 0.0f);
        FuzzRequire(!settings.prewarm || settings.looping);
        Exercise(settings.startDelay);
    }
    return 0;
}
