#include "Runtime/objects/lifecycle/tests/StandInClasses.h"

#include <pthread.h>

#include <cstring>
#include <deque>
#include <map>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"

template <> const char* StandInMeshRenderer::s_Name = "MeshRenderer";
template <> const char* StandInMeshFilter::s_Name = "MeshFilter";
template <> const char* StandInBoxCollider::s_Name = "BoxCollider";
template <> const char* StandInSphereCollider::s_Name = "SphereCollider";
template <> const char* StandInFlareLayer::s_Name = "FlareLayer";
template <> const char* StandInSpriteRenderer::s_Name = "SpriteRenderer";
template <> const char* StandInCanvas::s_Name = "Canvas";
template <> const char* TestScript::s_Name = "ScriptAsset";
template <> const char* TestScriptBehaviour::s_Name = "ScriptBehaviour";

VORLA_IMPLEMENT_OBJECT_CLASS(Probe)

std::vector<std::string> Probe::s_Calls;
std::mutex Probe::s_DestructorMutex;
std::vector<std::string> Probe::s_DestructorThreads;
std::function<void(ScriptComponentPart&)> ScriptComponentPart::s_OnBind;

Probe::~Probe()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    std::lock_guard<std::mutex> lock(s_DestructorMutex);
    s_DestructorThreads.push_back(name);
}

void Probe::Deactivate(int mode)
{
    s_Calls.push_back(label + ".Deactivate" + std::to_string(mode));
    if (onDeactivate)
        onDeactivate(*this);
}

void Probe::PrepareDestroy()
{
    s_Calls.push_back(label + ".PrepareDestroy");
    if (onPrepareDestroy)
        onPrepareDestroy(*this);
}

void ScriptComponentPart::PrepareDestroy()
{
    if (beingDestroyed)
        ErrorString("DestroyImmediate should not be called on the same game object when destroying a ScriptBehaviour");
    beingDestroyed = true;
    if (onPrepareDestroy)
        onPrepareDestroy(*this);
}

namespace {

std::vector<TestScript*>* gScripts = nullptr;

const FakeScriptClass* AsFake(ScriptingClassPtr klass)
{
    return reinterpret_cast<const FakeScriptClass*>(klass);
}
ScriptingClassPtr AsScripting(const FakeScriptClass* klass)
{
    return reinterpret_cast<ScriptingClassPtr>(const_cast<FakeScriptClass*>(klass));
}

// The managed classes of engine classes: namespace "VorlaEngine", the registered name, the
// base class's managed class as base.
const FakeScriptClass* EngineClassOf(int32_t classID)
{
    static std::map<int32_t, FakeScriptClass> classes;
    static std::deque<std::string> names;
    const char* name = ClassIDToString(classID);
    if (name[0] == '\0')
        return nullptr;
    auto found = classes.find(classID);
    if (found != classes.end())
        return &found->second;
    const FakeScriptClass* base = classID != 0 ? EngineClassOf(GetBaseClassID(classID)) : nullptr;
    names.push_back(std::string("VorlaEngine.") + name);
    FakeScriptClass& klass = classes[classID];
    klass.name = name;
    klass.nameSpace = "VorlaEngine";
    klass.base = base;
    klass.qualifiedName = names.back().c_str();
    return &klass;
}

TestScript* FindScript(const FakeScriptClass* klass)
{
    for (TestScript* script : *gScripts) {
        if (script->scriptClass == klass)
            return script;
    }
    return nullptr;
}

ScriptComponentPart* AsBehaviour(Component* component)
{
    return static_cast<ScriptComponentPart*>(component);
}

void Bind(Component* behaviour, const FakeScriptClass* klass)
{
    AsBehaviour(behaviour)->scriptClass = klass;
    if (ScriptComponentPart::s_OnBind)
        ScriptComponentPart::s_OnBind(*AsBehaviour(behaviour));
}

ScriptingHooks MakeHooks()
{
    ScriptingHooks hooks;
    hooks.classDerivesFrom = [](ScriptingClassPtr klass, ScriptingClassPtr base) {
        for (const FakeScriptClass* k = AsFake(klass); k != nullptr; k = k->base) {
            if (k == AsFake(base))
                return true;
        }
        return false;
    };
    hooks.classGetName = [](ScriptingClassPtr klass) { return AsFake(klass)->name; };
    hooks.classGetNamespace = [](ScriptingClassPtr klass) { return AsFake(klass)->nameSpace; };
    // A type object of this bridge is the class itself.
    hooks.classFromSystemType = [](ScriptingObjectPtr type) { return reinterpret_cast<ScriptingClassPtr>(type); };
    hooks.scriptGetClass = [](Object* script) { return AsScripting(static_cast<TestScript*>(script)->scriptClass); };
    hooks.scriptTypeCode = [](Object* script) { return static_cast<TestScript*>(script)->typeCode; };
    hooks.scriptIsEditorScript = [](Object*) { return false; };
    hooks.scriptName = [](Object* script) { return script->GetName(); };
    hooks.findScriptByClassName = [](const char* className) -> Object* {
        for (TestScript* script : *gScripts) {
            if (script->scriptClass != nullptr && std::strcmp(script->scriptClass->name, className) == 0)
                return script;
        }
        return nullptr;
    };
    hooks.findScriptForClass = [](ScriptingClassPtr klass) -> Object* { return FindScript(AsFake(klass)); };
    hooks.createRuntimeScript = [](ScriptingClassPtr klass) -> Object* {
        TestScript* script = static_cast<TestScript*>(
            CreateObjectByClassID(TestScript::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        script->Reset();
        script->scriptClass = AsFake(klass);
        script->SetName(AsFake(klass)->name);
        script->AwakeAfterLoad(4);
        gScripts->push_back(script);
        return script;
    };
    hooks.managedClassForClassID = [](int32_t classID) { return AsScripting(EngineClassOf(classID)); };
    hooks.engineScriptBehaviourClass = []() { return AsScripting(EngineClassOf(114)); };
    hooks.classForbiddingMultiple = [](ScriptingClassPtr klass) -> ScriptingClassPtr {
        for (const FakeScriptClass* k = AsFake(klass); k != nullptr; k = k->base) {
            if (k->forbidsMultiple)
                return AsScripting(k);
        }
        return nullptr;
    };
    hooks.requiredClassesOfScript = [](ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) {
        for (const FakeScriptClass* required : AsFake(klass)->required)
            out.push_back(AsScripting(required));
    };
    hooks.behaviourScriptClass = [](Component* c) { return AsScripting(AsBehaviour(c)->scriptClass); };
    hooks.behaviourInstanceClass = [](Component* c) { return AsScripting(AsBehaviour(c)->scriptClass); };
    hooks.behaviourScriptClassName = [](Component* c) {
        return AsBehaviour(c)->scriptClass != nullptr ? AsBehaviour(c)->scriptClass->name : "";
    };
    hooks.behaviourQualifiedClassName = [](Component* c) -> const char* {
        return AsBehaviour(c)->scriptClass != nullptr ? AsBehaviour(c)->scriptClass->qualifiedName : nullptr;
    };
    hooks.behaviourIsBeingDestroyed = [](Component* c) { return AsBehaviour(c)->beingDestroyed; };
    hooks.bindBehaviourToScript = [](Component* behaviour, int32_t scriptInstanceID) {
        Object* script = Object::IDToPointer(scriptInstanceID);
        Bind(behaviour, script != nullptr ? static_cast<TestScript*>(script)->scriptClass : nullptr);
    };
    hooks.bindBehaviourToClass = [](Component* behaviour, ScriptingClassPtr klass) {
        if (FindScript(AsFake(klass)) == nullptr) {
            ErrorString(FormatString("Instance of %s couldn't be created. All script needs to successfully compile "
                                     "first!",
                                     AsFake(klass)->name)
                            .c_str());
            return;
        }
        Bind(behaviour, AsFake(klass));
    };
    hooks.getManagedWrapper = [](Object* object) { return reinterpret_cast<ScriptingObjectPtr>(object); };
    return hooks;
}

void RecordQuit(Object* receiver, int, MessagePayload*)
{
    Probe::s_Calls.push_back(static_cast<Probe*>(receiver)->label + ".OnApplicationQuit");
}

void RegisterProbeHandlers()
{
    RegisterMessageHandler(Probe::kClassID, kOnApplicationQuit, &RecordQuit, kOnApplicationQuit.parameterClassID);
}

} // namespace

void InstallTestScriptingBridge(std::vector<TestScript*>* scripts)
{
    gScripts = scripts;
    SetScriptingHooks(MakeHooks());
}

void RemoveTestScriptingBridge()
{
    SetScriptingHooks(ScriptingHooks());
    gScripts = nullptr;
}

typedef DescribedOnlyClass<kUnproducedClassID, 8> UnproducedClass;
template <> const char* UnproducedClass::s_Name = "Unproduced";

void RegisterStandInClasses()
{
    UnproducedClass::Register();
    StandInMeshRenderer::Register();
    StandInMeshFilter::Register();
    StandInBoxCollider::Register();
    StandInSphereCollider::Register();
    StandInFlareLayer::Register();
    StandInSpriteRenderer::Register();
    StandInCanvas::Register();
    TestScript::Register();
    TestScriptBehaviour::Register();
    RegisterClassID(Probe::kClassID, &Probe::RegisterTypeOnce, &RegisterProbeHandlers, nullptr, nullptr);
}
