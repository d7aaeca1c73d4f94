// Writing and reading a 20-field script object through its command list against a
// hand-written engine transfer of the same fields.
#include <benchmark/benchmark.h>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

#define BENCH_FIELDS(X)                                                                                                \
    X(int32_t, a0)                                                                                                     \
    X(int32_t, a1)                                                                                                     \
    X(int32_t, a2) X(int32_t, a3) X(int32_t, a4) X(float, b0) X(float, b1) X(float, b2) X(float, b3) X(float, b4)      \
        X(int32_t, c0) X(int32_t, c1) X(int32_t, c2) X(int32_t, c3) X(int32_t, c4) X(float, d0) X(float, d1)           \
            X(float, d2) X(float, d3) X(float, d4)

namespace BenchFields {

class Twenty : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Twenty, VorlaEngine::ScriptBehaviour)
#define BENCH_MEMBER(type, name) type name;
    BENCH_FIELDS(BENCH_MEMBER)
#undef BENCH_MEMBER
};

} // namespace BenchFields

#define BENCH_REGISTER(type, name) TARNIC_FIELD(b, BenchFields::Twenty, name);
TARNIC_DEFINE_CLASS(BenchFields::Twenty, "BenchFields", "Twenty",
                    [](TarnicClassBuilder& b) { BENCH_FIELDS(BENCH_REGISTER) })
#undef BENCH_REGISTER

namespace {

// The same fields as an engine struct with its own transfer.
struct NativeTwenty
{
#define BENCH_MEMBER(type, name) type name = 0;
    BENCH_FIELDS(BENCH_MEMBER)
#undef BENCH_MEMBER
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
#define BENCH_TRANSFER(type, name) transfer.Transfer(name, #name);
        BENCH_FIELDS(BENCH_TRANSFER)
#undef BENCH_TRANSFER
    }
};

ScriptAssetCache* Setup()
{
    static ScriptAssetCache* cache = [] {
        ExecuteInitCallbacks();
        InitializeEngine();
        auto* manager = static_cast<ScriptAssemblyManager*>(
            CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
        manager->OnLoadCompleted();
        return ScriptAssetCache::BuildMessageTable(BenchFields::Twenty::StaticClass(), nullptr);
    }();
    return cache;
}

void ScriptObjectWriteRead(benchmark::State& state)
{
    ScriptAssetCache* cache = Setup();
    ScriptingObjectPtr object = ManagedObjectNew(BenchFields::Twenty::StaticClass());
    ScriptingObjectPtr copy = ManagedObjectNew(BenchFields::Twenty::StaticClass());
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    for (auto _ : state) {
        data.clear();
        MemoryCacheWriter sink(data);
        StreamWriteTransfer writer(0);
        writer.GetCacheWriter().InitWrite(sink);
        TransferScriptObject(writer, object, BenchFields::Twenty::StaticClass(), cache);
        writer.GetCacheWriter().CompleteWriting();
        MemoryCacheReader source(data);
        StreamReadTransfer reader(0, kMemLabelTempAlloc);
        reader.GetCacheReader().InitRead(source, 0, data.size());
        TransferScriptObject(reader, copy, BenchFields::Twenty::StaticClass(), cache);
        reader.GetCacheReader().EndRead();
    }
}
BENCHMARK(ScriptObjectWriteRead);

void NativeTransferWriteRead(benchmark::State& state)
{
    Setup();
    NativeTwenty object;
    NativeTwenty copy;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    for (auto _ : state) {
        data.clear();
        MemoryCacheWriter sink(data);
        StreamWriteTransfer writer(0);
        writer.GetCacheWriter().InitWrite(sink);
        object.Transfer(writer);
        writer.GetCacheWriter().CompleteWriting();
        MemoryCacheReader source(data);
        StreamReadTransfer reader(0, kMemLabelTempAlloc);
        reader.GetCacheReader().InitRead(source, 0, data.size());
        copy.Transfer(reader);
        reader.GetCacheReader().EndRead();
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(NativeTransferWriteRead);

} // namespace
