// One Update pass of the update list over 1000 script components (each a managed Update call
// through the message table) against 1000 native behaviours with an empty Update.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/behaviour/BehaviourManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace BenchBehaviours {

class Mover : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Mover, VorlaEngine::ScriptBehaviour)
    void Update() { ++m_Frames; }
    int32_t m_Frames;
};

} // namespace BenchBehaviours

TARNIC_DEFINE_CLASS(BenchBehaviours::Mover, "BenchBehaviours", "Mover",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BenchBehaviours::Mover, Update); })

namespace {

class NativeMover : public Behaviour
{
public:
    NativeMover(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Node(this) { SetEnabled(true); }
    void Update() override { benchmark::DoNotOptimize(++m_Frames); }
    BehaviourListNode m_Node;
    int32_t m_Frames = 0;

protected:
    void JoinUpdateManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void LeaveUpdateManager() override { m_Node.RemoveFromList(); }
};
// Under a class id of its own: the engine's classes have their own behaviour.
typedef StandIn<310, 8, NativeMover> BenchNativeBehaviour;

const int kCount = 1000;

bool Setup()
{
    static const bool done = [] {
        ExecuteInitCallbacks();
        BenchNativeBehaviour::Register();
        InitializeEngine();
        // The managed domain from a metadata file written for this program.
        namespace fs = std::filesystem;
        const fs::path data = fs::temp_directory_path() / ("vorla-bench-behaviours-" + std::to_string(getpid()));
        fs::create_directories(data / "Managed" / "Metadata");
        std::string error;
        const bool written =
            tarnic_metadata_write_file((data / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error);
        const bool started = written && ManagedRuntimeInitDomain(data.c_str(), &RegisterAllInternalCalls);
        fs::remove_all(data);
        if (!started)
            return false;
        InstallScriptingBridge();
        auto* manager = static_cast<ScriptAssemblyManager*>(
            CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
        manager->AwakeAfterLoad(0);
        return true;
    }();
    return done;
}

// kCount GameObjects, each with one component of the class (the script class for 114).
std::vector<GameObject*> Populate(int32_t classID, ScriptingClassPtr klass)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < kCount; ++i) {
        GameObject* gameObject = CreateGameObjectWithTransform("Bench");
        AddComponent(*gameObject, classID, klass, nullptr);
        objects.push_back(gameObject);
    }
    return objects;
}

void Depopulate(std::vector<GameObject*>& objects)
{
    for (GameObject* gameObject : objects)
        DestroyGameObjectHierarchy(*gameObject);
    objects.clear();
}

void UpdateScriptBehaviours(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    std::vector<GameObject*> objects = Populate(114, BenchBehaviours::Mover::StaticClass());
    GetBehaviourManager().Update(); // the first Update also starts them
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kCount);
    Depopulate(objects);
}
BENCHMARK(UpdateScriptBehaviours);

void UpdateNativeBehaviours(benchmark::State& state)
{
    Setup();
    std::vector<GameObject*> objects = Populate(BenchNativeBehaviour::kClassID, nullptr);
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kCount);
    Depopulate(objects);
}
BENCHMARK(UpdateNativeBehaviours);

} // namespace

template <> const char* BenchNativeBehaviour::s_Name = "BenchNativeBehaviour";
