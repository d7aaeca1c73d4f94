#include "Game/testing/GameFuzzing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "Game/testing/GameTestDomain.h"
#include "Platform/tarnic/TarnicException.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"

namespace {

const int kTimeManagerClassID = 5;

StoredAssetFuzzTarget gTarget;
std::string gPath;
dynamic_array<int32_t> gKeptObjects(kMemLabelTempAlloc);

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

void StartGameFuzzing(const GameTestDomain& domain)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    FinishMessageRegistration();
    if (!StartGameTestDomain(domain)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveGameTestDomainFolders);
}

int StartStoredAssetFuzzing(const StoredAssetFuzzTarget& target)
{
    gTarget = target;
    const std::string name = std::string("vorla-fuzz-") + target.name;
    StartGameFuzzing({.name = name.c_str()});
    TimeManager* time = static_cast<TimeManager*>(
        CreateObjectByClassID(kTimeManagerClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);

    const std::string& file = FuzzFilePath();
    // Beside the domain's folder, which is named <name>-<pid>.
    gPath = file.substr(0, file.rfind('/')) + "/" + name + "-" + std::to_string(static_cast<long>(getpid())) + ".asset";
    CreatePersistentManager();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"); seeds != nullptr && target.writeSeeds != nullptr)
        target.writeSeeds(seeds);
    if (target.prepare != nullptr)
        target.prepare();
    DestroyPersistentManager();
    FindInstanceIDsOfType(Object::kClassID, gKeptObjects, true);
    return 0;
}

int FuzzStoredAsset(const uint8_t* data, size_t size)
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
        gTarget.play(gPath);
    } catch (const TarnicExceptionWrapper&) {
        // A managed error (a null entry, an index outside a table) is what a script
        // invocation would log.
    }
    Forget();
    std::remove(gPath.c_str());
    return 0;
}
