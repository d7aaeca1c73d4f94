// One Update pass over 1000 script components whose Update reads and writes
// transform.position (the Transform cached in Awake; each Update a managed call through the
// message table, each property two internal calls) against one over 1000 native behaviours
// calling Transform::GetPosition and SetPosition. Both run interleaved in one benchmark (the
// order alternates per iteration); the counters give the min, median and max time of each
// pass and the ratio of the medians (goal: at most 3).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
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
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace BenchBehaviours {

class Mover : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Mover, VorlaEngine::ScriptBehaviour)
    void Awake() { m_Transform = get_transform(); }
    void Update()
    {
        VorlaEngine::Vector3 position = m_Transform->get_position();
        position.x += 1.0f;
        m_Transform->set_position(position);
    }
    Ref<VorlaEngine::Transform> m_Transform;
};

} // namespace BenchBehaviours

TARNIC_DEFINE_CLASS(BenchBehaviours::Mover, "BenchBehaviours", "Mover", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, BenchBehaviours::Mover, Awake);
    TARNIC_METHOD(b, BenchBehaviours::Mover, Update);
})

namespace {

class NativeMover : public Behaviour
{
public:
    NativeMover(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Node(this) { SetEnabled(true); }
    void Update() override
    {
        Transform& transform = *GetGameObjectPtr()->GetTransform();
        Vector3f position = transform.GetPosition();
        position.x += 1.0f;
        transform.SetPosition(position);
    }
    BehaviourListNode m_Node;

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

// The behaviour of each GameObject (its second component).
std::vector<Behaviour*> BehavioursOf(const std::vector<GameObject*>& objects)
{
    std::vector<Behaviour*> behaviours;
    for (GameObject* gameObject : objects)
        behaviours.push_back(static_cast<Behaviour*>(gameObject->GetComponentAtIndex(1)));
    return behaviours;
}

double UpdatePass(const std::vector<Behaviour*>& behaviours)
{
    const auto start = std::chrono::steady_clock::now();
    for (Behaviour* behaviour : behaviours)
        behaviour->Update();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ScriptAgainstNativeBehaviours(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    std::vector<GameObject*> scriptObjects = Populate(114, BenchBehaviours::Mover::StaticClass());
    std::vector<GameObject*> nativeObjects = Populate(BenchNativeBehaviour::kClassID, nullptr);
    GetBehaviourManager().Update(); // the first Update also starts the scripts
    const std::vector<Behaviour*> scripts = BehavioursOf(scriptObjects);
    const std::vector<Behaviour*> natives = BehavioursOf(nativeObjects);
    std::vector<double> scriptTimes, nativeTimes;
    bool scriptsFirst = true;
    for (auto _ : state) {
        if (scriptsFirst) {
            scriptTimes.push_back(UpdatePass(scripts));
            nativeTimes.push_back(UpdatePass(natives));
        } else {
            nativeTimes.push_back(UpdatePass(natives));
            scriptTimes.push_back(UpdatePass(scripts));
        }
        scriptsFirst = !scriptsFirst;
    }
    std::sort(scriptTimes.begin(), scriptTimes.end());
    std::sort(nativeTimes.begin(), nativeTimes.end());
    auto median = [](const std::vector<double>& times) { return times[times.size() / 2]; };
    state.counters["script_min_us"] = scriptTimes.front() * 1e6;
    state.counters["script_median_us"] = median(scriptTimes) * 1e6;
    state.counters["script_max_us"] = scriptTimes.back() * 1e6;
    state.counters["native_min_us"] = nativeTimes.front() * 1e6;
    state.counters["native_median_us"] = median(nativeTimes) * 1e6;
    state.counters["native_max_us"] = nativeTimes.back() * 1e6;
    state.counters["ratio_median"] = median(scriptTimes) / median(nativeTimes);
    state.SetItemsProcessed(state.iterations() * kCount * 2);
    Depopulate(scriptObjects);
    Depopulate(nativeObjects);
}
BENCHMARK(ScriptAgainstNativeBehaviours)->Unit(benchmark::kMicrosecond);

} // namespace

template <> const char* BenchNativeBehaviour::s_Name = "BenchNativeBehaviour";
