// Stand-ins for engine classes whose code lives elsewhere (cameras, renderers, scripts,
// ...): registered under their real class ids, names and bases so that the relation
// tables, searches and messages see them as the engine would. A probe component records
// the destruction callbacks it receives, and a small scripting bridge binds script
// components to fake script classes.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/transform/Transform.h"

// A behaviour with no update lists.
class PlainBehaviour : public Behaviour
{
public:
    PlainBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

protected:
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}
};

// The engine's own camera.
typedef Camera StandInCamera;
typedef StandIn<23, 25, Component> StandInMeshRenderer;
typedef StandIn<33, 2, Component> StandInMeshFilter;
typedef StandIn<65, 56, Component> StandInBoxCollider;
typedef StandIn<135, 56, Component> StandInSphereCollider;
typedef StandIn<124, 8, PlainBehaviour> StandInFlareLayer;
typedef StandIn<212, 25, Component> StandInSpriteRenderer;
typedef StandIn<223, 8, PlainBehaviour> StandInCanvas;

// A fake managed class of the test bridge.
struct FakeScriptClass
{
    FakeScriptClass(const char* className, const char* classNamespace, const FakeScriptClass* baseClass,
                    const char* qualified)
        : name(className), nameSpace(classNamespace), base(baseClass), qualifiedName(qualified)
    {
    }
    FakeScriptClass() = default;

    const char* name = "";
    const char* nameSpace = "";
    const FakeScriptClass* base = nullptr;
    const char* qualifiedName = "";
    bool forbidsMultiple = false;
    std::vector<const FakeScriptClass*> required;
};

// The scripting class pointer the bridge hands out for a fake class.
inline ScriptingClassPtr AsClass(const FakeScriptClass& klass)
{
    return reinterpret_cast<ScriptingClassPtr>(const_cast<FakeScriptClass*>(&klass));
}

// The script object's part: its class and type code.
class ScriptObjectPart : public NamedObject
{
public:
    ScriptObjectPart(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    const FakeScriptClass* scriptClass = nullptr;
    int typeCode = 0;
};
typedef StandIn<115, 49, ScriptObjectPart> TestScript;

// The script component's part: its script class and the being-destroyed flag that its
// PrepareDestroy sets.
class ScriptComponentPart : public PlainBehaviour
{
public:
    ScriptComponentPart(MemoryLabel label, CreationMode mode) : PlainBehaviour(label, mode) {}
    void PrepareDestroy() override;

    const FakeScriptClass* scriptClass = nullptr;
    bool beingDestroyed = false;
    std::function<void(ScriptComponentPart&)> onPrepareDestroy;
    // Runs when a behaviour is bound (as a script's Awake would).
    static std::function<void(ScriptComponentPart&)> s_OnBind;
};
typedef StandIn<114, 8, ScriptComponentPart> TestScriptBehaviour;

// Records what destruction does to it, as "label.Deactivate2", "label.PrepareDestroy",
// "label.Teardown"; its destructor records the name of the thread it runs on.
class Probe : public Component
{
    VORLA_OBJECT_CLASS(Probe, Component, 7)

public:
    Probe(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    ~Probe() override;
    void Deactivate(int mode) override;
    void PrepareDestroy() override;
    void CleanupOnMainThread() override
    {
        if (onCleanup)
            onCleanup(*this);
    }
    std::string label;
    std::function<void(Probe&)> onCleanup;
    std::function<void(Probe&)> onDeactivate;
    std::function<void(Probe&)> onPrepareDestroy;

    static std::vector<std::string> s_Calls;
    static std::mutex s_DestructorMutex;
    // Names of the threads the destructors ran on; guarded by s_DestructorMutex.
    static std::vector<std::string> s_DestructorThreads;
};

// Installs the test bridge into the scripting hooks. It finds the scripts of the list;
// the run-time scripts it creates join the list.
void InstallTestScriptingBridge(std::vector<TestScript*>* scripts);
void RemoveTestScriptingBridge();

// A behaviour class described by id and name only: no factory produces it.
constexpr int32_t kUnproducedClassID = 324;

void RegisterStandInClasses();
