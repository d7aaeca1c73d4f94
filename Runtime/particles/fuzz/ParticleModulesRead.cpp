// Feeds arbitrary bytes to the stream, byte-swapped and checked readers of the initial,
// shape and emission modules, runs the consistency step the system's transfer runs after
// each of them, then lets the module work: start values for a few particles, shape offsets
// and bounds, or the emission rule over a cycle. Input layout: byte 0 picks the module (low
// two bits: 0 initial, 1 shape, 2 emission) and the reader (next two bits: 0 stream, 1
// swapped, 2 checked), the rest is the stored module.
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/fuzz/ParticleFuzzReaders.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/ShapeModule.h"

namespace {

// A few particles with every optional channel, as a system with all modules would hold.
ParticleArrays* MakeParticles()
{
    ParticleArrays* p = ParticleArrays::Create();
    p->EnableAxisOfRotation();
    p->EnableAngularVelocity();
    p->EnableRotation3D();
    p->EnableSize3D();
    p->EnableEmitterVelocity();
    p->SetSubEmitterAccumulatorCount(2);
    p->Resize(6);
    for (int axis = 0; axis < 3; ++axis)
        for (uint64_t i = 0; i < 6; ++i)
            p->velocity[axis][i] = axis == 2 ? 1.0f : 0.0f;
    return p;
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
    const int module = bytes[0] & 3;
    const int reader = (bytes[0] >> 2) & 3;
    ParticleMainSettings settings;
    ParticleRuntimeState state;
    Matrix4x4f emitter;
    emitter.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    if (module == 0) {
        InitialModule initial;
        FuzzRead(initial, InitialModule::GetTypeString(), reader, data);
        initial.CheckConsistency();
        FuzzRequire(initial.maxNumParticles >= 0);
        FuzzRequire(initial.randomizeRotationDirection >= 0.0f && initial.randomizeRotationDirection <= 1.0f);
        FuzzRequire(initial.startLifetime.scalar >= 0.05f && initial.startSize.scalar >= 0.0f);
        ParticleArrays* p = MakeParticles();
        initial.Start(settings, *p, emitter, 0, 1.0f);
        initial.Update(settings, state, *p, 0, p->GetParticleCount(), true, 0.02f);
        for (uint64_t i = 0; i < p->GetParticleCount(); ++i)
            FuzzRequire(p->size[0][i] >= 0.0f && p->agePercent[i] == 0.0f);
        p->Release();
    } else if (module == 1) {
        ShapeModule shape;
        FuzzRead(shape, ShapeModule::GetTypeString(), reader, data);
        shape.CheckConsistency();
        FuzzRequire(shape.type >= 0 && shape.type <= kShapeSkinnedMeshRenderer);
        FuzzRequire(shape.angle >= 0.0f && shape.angle <= 90.0f && shape.arc >= 0.0f && shape.arc <= 360.0f);
        ParticleArrays* p = MakeParticles();
        shape.Start(settings, state, *p, emitter, 0, true);
        Vector3f minimum, maximum;
        shape.CalculateProceduralBounds(minimum, maximum, Vector3f(1.0f, 2.0f, 1.0f), -1.0f, 5.0f);
        p->Release();
    } else {
        EmissionModule emission;
        FuzzRead(emission, EmissionModule::GetTypeString(), reader, data);
        emission.CheckConsistency();
        FuzzRequire(emission.m_BurstCount >= 0 && emission.m_BurstCount <= EmissionData::kMaxBursts);
        FuzzRequire(emission.rate.scalar >= 0.0f);
        EmissionState accumulator;
        float t = 0.0f;
        for (int step = 0; step < 8; ++step) {
            const float next = std::fmod(t + 0.7f, settings.lengthInSec);
            int32_t total = 0, rateCount = 0;
            CalculateEmission(accumulator, total, rateCount, emission.random, emission, Vector3f(0.0f, 3.0f, 0.0f), t,
                              next, 0.7f, settings.lengthInSec);
            FuzzRequire(total >= 0 && rateCount >= 0 && rateCount <= total);
            FuzzRequire(accumulator.fraction >= 0.0f && accumulator.fraction < 1.0f);
            t = next;
        }
    }
    return 0;
}
