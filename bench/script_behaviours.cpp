// One player-loop update step (BehaviourManager::Update, the walk the player loop runs) over
// N script components whose Update reads and writes transform.position (the Transform cached
// in Awake; each Update a managed call through the message table, each property two internal
// calls) against the same step over N native behaviours calling Transform::GetPosition and
// SetPosition on the Transform they cached the same way when they woke. The native behaviours
// sit in an update list of their own, walked by the same code; both steps run interleaved per
// iteration. Goal: at most 1.5x at every N.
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
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "bench/Interleaved.h"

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

// The update list of the native behaviours: the same walk as the player loop's.
BehaviourManager* gNativeUpdates = nullptr;

class NativeMover : public Behaviour
{
public:
    NativeMover(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Node(this) { SetEnabled(true); }
    // The Transform is looked up once, as the script does in its Awake.
    void AwakeAfterLoad(int mode) override
    {
        m_Transform = GetGameObjectPtr()->GetTransform();
        Behaviour::AwakeAfterLoad(mode);
    }
    void Update() override
    {
        Vector3f position = m_Transform->GetPosition();
        position.x += 1.0f;
        m_Transform->SetPosition(position);
    }
    BehaviourListNode m_Node;
    Transform* m_Transform = nullptr;

protected:
    void JoinUpdateManager() override { gNativeUpdates->AddBehaviour(m_Node, 0); }
    void LeaveUpdateManager() override { m_Node.RemoveFromList(); }
};
// Under a class id of its own: the engine's classes have their own behaviour.
typedef StandIn<310, 8, NativeMover> BenchNativeBehaviour;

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

// `count` GameObjects, each with one component of the class (the script class for 114).
std::vector<GameObject*> Populate(int count, int32_t classID, ScriptingClassPtr klass)
{
    std::vector<GameObject*> objects;
    for (int i = 0; i < count; ++i) {
        GameObject* gameObject = CreateGameObjectWithTransform("Bench");
        AddComponent(*gameObject, classID, klass, nullptr);
        objects.push_back(gameObject);
    }
    return objects;
}

float GetTransformX(GameObject& gameObject)
{
    return gameObject.GetTransform()->GetPosition().x;
}

void Depopulate(std::vector<GameObject*>& objects)
{
    for (GameObject* gameObject : objects)
        DestroyGameObjectHierarchy(*gameObject);
    objects.clear();
}

void ScriptAgainstNativeBehaviours(benchmark::State& state)
{
    if (!Setup()) {
        state.SkipWithError("the managed domain did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    BehaviourManager nativeUpdates;
    gNativeUpdates = &nativeUpdates;
    std::vector<GameObject*> scriptObjects = Populate(count, 114, BenchBehaviours::Mover::StaticClass());
    std::vector<GameObject*> nativeObjects = Populate(count, BenchNativeBehaviour::kClassID, nullptr);
    GetBehaviourManager().Update(); // the first step also starts the scripts
    nativeUpdates.Update();
    BenchInterleaved::Run(
        state, "script Updates vs native updates, player-loop step x" + std::to_string(count),
        [] { GetBehaviourManager().Update(); }, [&] { nativeUpdates.Update(); });
    state.SetItemsProcessed(state.iterations() * count * 2);
    // Both sides did the same work: every object moved once a step.
    const float steps = GetTransformX(*nativeObjects.front());
    for (const std::vector<GameObject*>* objects : {&scriptObjects, &nativeObjects}) {
        for (GameObject* gameObject : *objects) {
            if (GetTransformX(*gameObject) != steps || steps != static_cast<float>(state.iterations() + 1)) {
                state.SkipWithError("the script and native updates did not move every object once a step");
                break;
            }
        }
    }
    Depopulate(scriptObjects);
    Depopulate(nativeObjects);
    gNativeUpdates = nullptr;
}
BENCHMARK(ScriptAgainstNativeBehaviours)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

template <> const char* BenchNativeBehaviour::s_Name = "BenchNativeBehaviour";
