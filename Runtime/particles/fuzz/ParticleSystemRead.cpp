// Feeds arbitrary bytes to the stream, byte-swapped and checked readers of a stored
// ParticleSystem (settings and eighteen modules) and checks what the read's validation
// promises, then lets the motion and render-time modules work on a few particles with the
// read settings (per-step updates, closed forms, bounds and a geometry job's render
// copies). Input layout: byte 0 picks the reader (low two bits: 0 stream, 1 swapped,
// 2 checked), the rest is the stored system.
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/fuzz/ParticleFuzzReaders.h"
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/modules/ColorBySpeedModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/ExternalForcesModule.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InheritVelocityModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/RotationBySpeedModule.h"
#include "Runtime/particles/modules/RotationModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/TriggerModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/modules/VelocityModule.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"
#include "Runtime/player/EngineInitialization.h"

namespace {

// The stored form's type tree, from a system of its own.
void ReadChecked(ParticleSystem& system, const dynamic_array<uint8_t>& data)
{
    ParticleSystem describe(kMemLabelBaseObject, kCreateUnregistered);
    TypeTree tree(kMemLabelTempAlloc);
    TypeTreeGenerator generator(0, tree, &describe, sizeof(describe));
    describe.Transfer(generator);
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    system.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

// Six particles of different ages and speeds through every motion and render-time module.
void RunModules(ParticleSystem& system)
{
    const ParticleMainSettings& settings = system.GetSettings();
    ParticleRuntimeState& state = system.GetState();
    ParticleArrays& p = system.GetParticles();
    system.EnsureChannels();
    for (int k = 0; k < 6; ++k) {
        ScriptingParticle record = {};
        record.velocity = Vector3f(static_cast<float>(k), -1.0f, 0.5f * static_cast<float>(k));
        record.size = Vector3f(1.0f, 2.0f, 3.0f);
        record.color = ColorRGBA32(255, 128, 64, 255);
        record.randomSeed = 0x9E3779B9u * static_cast<uint32_t>(k + 1);
        record.startLifetime = 2.0f;
        record.remainingLifetime = 2.0f - 0.4f * static_cast<float>(k);
        p.AppendFromEmitRecords(&record, 1, Vector3f(1.0f, 0.0f, 0.0f));
    }
    uint64_t n = p.GetParticleCount();
    const float randomize = system.GetInitialModule().randomizeRotationDirection;
    system.GetRotationModule().Update(settings, state, p, 0, n, randomize);
    system.GetVelocityModule().Update(settings, state, p, 0, n);
    system.GetInheritVelocityModule().Update(settings, state, p, 0, n);
    system.GetForceModule().Update(settings, state, p, 0, n, 0.02f);
    system.GetClampVelocityModule().Update(settings, state, p, 0, n, 0.02f);
    system.GetRotationBySpeedModule().Update(settings, state, p, 0, n, randomize);
    system.GetExternalForcesModule().Update(settings, state, p, 0, n, 0.02f);
    // Plane collision and triggers over what the references resolve to (world queries
    // need a physics scene).
    if (system.GetCollisionModule().type == 0) {
        system.GetCollisionModule().PreparePlanes(state);
        system.GetCollisionModule().Update(system, 0, 0.02f);
        CollisionModule::ReleasePlanes(state);
    }
    system.GetTriggerModule().Update(system, 0, 0.02f);
    const uint64_t kept = p.GetParticleCount();
    for (uint64_t i = 0; i < kept; ++i)
        FuzzRequire(!(p.agePercent[i] > 100.0f) || system.GetTriggerModule().enabled);
    system.GetRotationModule().UpdateProcedural(state, p, randomize);
    system.GetVelocityModule().UpdateProcedural(settings, state, p);
    system.GetForceModule().UpdateProcedural(settings, state, p);
    Vector3f low, high;
    system.GetVelocityModule().CalculateProceduralBounds(low, high, state.worldToLocal, 5.0f);
    system.GetForceModule().CalculateProceduralBounds(low, high, state.worldToLocal, 5.0f);

    n = p.GetParticleCount();
    ParticleRenderArrays out;
    out.Allocate(n, p.size3D, true);
    ParticleSystemModule* const modules[8] = {&system.GetColorModule(),           &system.GetColorBySpeedModule(),
                                              &system.GetInitialModule(),         &system.GetRotationModule(),
                                              &system.GetRotationBySpeedModule(), &system.GetSizeModule(),
                                              &system.GetSizeBySpeedModule(),     &system.GetUVModule()};
    ParticleSystem::PrepareRenderChannels(modules, p, out, n);
    for (uint64_t i = 0; i < n; ++i)
        FuzzRequire(!(out.sizeX[i] < 0.0f) && out.frames[i] >= 0.0f && out.frames[i] < 1.0f);
    out.Free();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    FinishMessageRegistration();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(bytes + 1, bytes + size);
    const int reader = bytes[0] & 3;
    ParticleSystem system(kMemLabelBaseObject, kCreateUnregistered);
    if (reader == 0)
        FuzzStreamRead<StreamReadTransfer>(system, data);
    else if (reader == 1)
        FuzzStreamRead<SwappedStreamReadTransfer>(system, data);
    else
        ReadChecked(system, data);
    const ParticleMainSettings& s = system.GetSettings();
    FuzzRequire(s.lengthInSec >= 0.1f && s.lengthInSec <= 100000.0f);
    FuzzRequire(s.speed >= 0.0f);
    FuzzRequire(!s.prewarm || s.looping);
    const ShapeModule& shape = system.GetShapeModule();
    FuzzRequire(shape.radius >= 0.01f && shape.angle >= 0.0f && shape.angle <= 90.0f);
    FuzzRequire(system.GetState().manuallyModified || reader == 2);
    const UVModule& sheet = system.GetUVModule();
    FuzzRequire(sheet.tilesX >= 1 && sheet.tilesX <= UVModule::kMaxTiles && sheet.tilesY >= 1 &&
                sheet.tilesY <= UVModule::kMaxTiles && sheet.rowIndex >= 0 && sheet.rowIndex < sheet.tilesY &&
                sheet.cycles >= 1.0f && sheet.animationType >= 0 && sheet.animationType <= 1);
    const float dampen = system.GetClampVelocityModule().dampen;
    FuzzRequire(dampen >= 0.0f && dampen <= 1.0f);
    const float inherit = system.GetInheritVelocityModule().m_Curve.scalar;
    FuzzRequire(inherit >= -100000.0f && inherit <= 100000.0f);
    // Read corrections that keep a range open (the ends may be NaN from the data).
    const CollisionModule& collision = system.GetCollisionModule();
    FuzzRequire(!(collision.minKillSpeed > collision.maxKillSpeed) && !(collision.maxKillSpeed < 0.0f));
    FuzzRequire(collision.radiusScale >= 0.01f && collision.maxCollisionShapes >= 0);
    FuzzRequire(collision.m_Bounce.scalar >= 0.0f && collision.m_Bounce.scalar <= 2.0f);
    FuzzRequire(system.GetTriggerModule().radiusScale >= 0.01f);
    const Vector2f sizeRange = system.GetSizeBySpeedModule().range;
    FuzzRequire(!(sizeRange.x > sizeRange.y));
    RunModules(system);
    return 0;
}
