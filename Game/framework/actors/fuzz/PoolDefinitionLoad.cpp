// Feeds a damaged pool definition file (the definition, its prefab and their scripts) to the
// persistent manager, read in file order as a preload reads it, then builds an object pool
// from what was read: rows, prefabs and counts as stored, a prewarm, spawns, two tick passes,
// a kill and id look-ups, then the pool's teardown. The header's size and checksum are fixed
// up as in the serialized-file target. With VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up
// writes the seeds there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/actors/tests/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Runtime/testing/ManagedTestDomain.h"

namespace FuzzPools {

class Shot final : public Game::Actor
{
    TARNIC_CLASS(Shot, Game::Actor)
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return m_Age < 0.1f; }
};

} // namespace FuzzPools

TARNIC_DEFINE_CLASS(FuzzPools::Shot, "FuzzPools", "Shot", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnInit);
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, FuzzPools::Shot, OnUpdate);
})

namespace {

using ActorTests::RowObject;
using ActorTests::RowSpec;
using FuzzPools::Shot;

std::string gPath;
dynamic_array<int32_t> gKeptObjects(kMemLabelTempAlloc);

void WriteSeeds(const std::string& folder)
{
    const struct
    {
        const char* name;
        std::vector<RowSpec> rows;
    } seeds[] = {
        {"rows", {{3}, {0}, {2, RowObject::kNone}, {2, RowObject::kTransform}, {1}}},
        {"one-row", {{4}}},
        {"empty", {}},
    };
    for (const auto& seed : seeds) {
        if (!ActorTests::WritePoolDefinitionFile(folder + "/" + seed.name, seed.rows, Shot::StaticClass()))
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
    }
}

// Everything the input left, then the persistent manager.
void Forget()
{
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    FindInstanceIDsOfType(Object::kClassID, ids, true);
    for (int32_t id : ids) {
        if (std::binary_search(gKeptObjects.begin(), gKeptObjects.end(), id))
            continue;
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
    DestroyPersistentManager();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    FinishMessageRegistration();
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    if (!StartManagedTestDomain("vorla-fuzz-pools", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    // The game's assembly is a script assembly of the player: the entries are stored fields.
    ScriptAssemblyManager& manager = GetManagedTestDomainManager();
    ScriptingClassPtr entry = Game::DataAsset::Entry::StaticClass();
    if (manager.GetAssemblyIndex(ManagedClassGetImage(entry)) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(entry)));
    TimeManager* time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);

    const std::string& file = FuzzFilePath();
    gPath = file.substr(0, file.rfind('/')) + "/vorla-fuzz-pool-" + std::to_string(static_cast<long>(getpid()));
    CreatePersistentManager();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        WriteSeeds(seeds);
    DestroyPersistentManager();
    FindInstanceIDsOfType(Object::kClassID, gKeptObjects, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    FixSerializedFileHeader(bytes.data(), bytes.size());
    FILE* out = std::fopen(gPath.c_str(), "wb");
    if (out == nullptr)
        return 0;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    std::fclose(out);
    if (!written)
        return 0;
    CreatePersistentManager();
    try {
        Ref<Game::DataAsset> definition = ActorTests::ReadPoolDefinitionFile(gPath);
        Ref<Game::ObjectPool<Shot>> pool = TarnicNew<Game::ObjectPool<Shot>>();
        pool->Create(7, definition);
        if (pool->m_Rows) {
            pool->Prewarm(2);
            for (int32_t row = 0; row < pool->m_RowCount && row < 8; ++row) {
                for (int i = 0; i < 3; ++i)
                    pool->SpawnAt(row, 0, 0, 0);
            }
            pool->MarkTick();
            pool->TickAll(0.05f);
            pool->KillRow(0);
            pool->TickAll(0.1f);
            Ref<Shot> found;
            for (int32_t raw = 0; raw < 4; ++raw)
                pool->TryGet(Game::ObjectId::FromRaw(Game::ObjectId::MakeKind(7) | Game::ObjectId::MakeIndex(raw)),
                             found);
            pool->DeactivateAll();
            pool->Destroy();
        }
    } catch (const TarnicExceptionWrapper&) {
        // A managed error (a null entry, say) is what a script invocation would log.
    }
    Forget();
    std::remove(gPath.c_str());
    return 0;
}
