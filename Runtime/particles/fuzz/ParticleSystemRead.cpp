// Feeds arbitrary bytes to the stream, byte-swapped and checked readers of a stored
// ParticleSystem (settings and eighteen modules) and checks what the read's validation
// promises. Input layout: byte 0 picks the reader (low two bits: 0 stream, 1 swapped,
// 2 checked), the rest is the stored system.
#include <cmath>
#include <cstdint>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/fuzz/ParticleFuzzReaders.h"
#include "Runtime/particles/modules/ShapeModule.h"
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
    return 0;
}
