#include "Runtime/objects/gameobject/ComponentAdding.h"

#include <cstdarg>
#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/BuiltinClassIDs.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/ComponentRelations.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"

namespace {

const int32_t kAddedComponentPayloadType = 2;
const int kHideFlagNotEditable = 8;

void SetError(EngineString* error, const EngineString& message)
{
    if (error != nullptr)
        *error = message;
}

bool IsAbstractClass(int32_t classID)
{
    const ClassTypeInfo* info = FindTypeInfoByClassID(classID);
    return info != nullptr && info->isAbstract;
}

const char* ScriptClassName(ScriptingClassPtr klass)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    return klass != nullptr && hooks.classGetName != nullptr ? hooks.classGetName(klass) : "";
}

bool ClassDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    return klass != nullptr && base != nullptr && hooks.classDerivesFrom != nullptr &&
           hooks.classDerivesFrom(klass, base);
}

Object* FindScriptOfClass(ScriptingClassPtr klass)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    return klass != nullptr && hooks.findScriptForClass != nullptr ? hooks.findScriptForClass(klass) : nullptr;
}

ScriptingClassPtr BehaviourScriptClass(Component* component)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    return hooks.behaviourScriptClass != nullptr ? hooks.behaviourScriptClass(component) : nullptr;
}

// A class of the plan or a component matches a required managed type when it is the
// type or derives from it: script components by their script class, others by the
// managed class of their engine class.
bool ClassMatchesType(int32_t classID, ScriptingClassPtr scriptClass, ScriptingClassPtr type)
{
    if (IsDerivedFrom(classID, kScriptBehaviourClassID))
        return ClassDerivesFrom(scriptClass, type);
    const ScriptingHooks& hooks = GetScriptingHooks();
    ScriptingClassPtr managed =
        hooks.managedClassForClassID != nullptr ? hooks.managedClassForClassID(classID) : nullptr;
    return ClassDerivesFrom(managed, type);
}

// "Adding component failed. ..." for a required abstract class.
EngineString AbstractRequirementMessage(int32_t required, GameObject& gameObject)
{
    dynamic_array<int32_t> derived(kMemLabelTempAlloc);
    FindAllDerivedClasses(required, derived, true);
    EngineString names;
    for (size_t i = 0; i < derived.size(); ++i) {
        if (i != 0)
            names += " or ";
        names += "'";
        names += ClassIDToString(derived[i]);
        names += "'";
    }
    return FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                        names.c_str(), gameObject.GetName());
}

// A required class: refused when abstract, else checked (and planned) in turn.
bool CheckRequiredClass(GameObject& gameObject, int32_t required, ScriptingClassPtr scriptClass,
                        dynamic_array<PendingComponent>& toCreate, dynamic_array<PendingComponent>& considered,
                        EngineString* error)
{
    if (IsAbstractClass(required)) {
        SetError(error, AbstractRequirementMessage(required, gameObject));
        return false;
    }
    return CheckAddComponent(gameObject, required, scriptClass, toCreate, considered, error);
}

bool CheckScriptRules(GameObject& gameObject, ScriptingClassPtr scriptClass, dynamic_array<PendingComponent>& toCreate,
                      dynamic_array<PendingComponent>& considered, EngineString* error)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    Object* script = FindScriptOfClass(scriptClass);
    if (script != nullptr && hooks.scriptTypeCode != nullptr) {
        const int code = hooks.scriptTypeCode(script);
        if (code != 0) {
            const char* name = hooks.scriptName != nullptr ? hooks.scriptName(script) : script->GetName();
            const char* format;
            if (code == -3)
                format = "Can't add script behaviour %s. The scripts file name does not match the name of the class "
                         "defined in the script!";
            else if (hooks.scriptIsEditorScript != nullptr && hooks.scriptIsEditorScript(script))
                format = "Can't add script behaviour %s because it is an editor script.";
            else if (code == -5)
                format = "Can't add script behaviour %s. The script can't be an interface!";
            else if (code == -4)
                format = "Can't add script behaviour %s. The script class can't be abstract!";
            else if (code == -1)
                format = "Script %s has not finished compilation yet. Please wait until compilation of the script has "
                         "finished and try again.";
            else if (code == -6)
                format = "Can't add script behaviour %s. Generic ScriptBehaviours are not supported!";
            else
                format = "Can't add script behaviour %s. The script needs to derive from ScriptBehaviour!";
            SetError(error, FormatString(format, name));
            return false;
        }
    }

    ScriptingClassPtr single = scriptClass != nullptr && hooks.classForbiddingMultiple != nullptr
                                   ? hooks.classForbiddingMultiple(scriptClass)
                                   : nullptr;
    if (single != nullptr) {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
            if (!IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kScriptBehaviourClassID))
                continue;
            ScriptingClassPtr existing = BehaviourScriptClass(gameObject.GetComponentAtIndex(i));
            if (!ClassDerivesFrom(existing, single))
                continue;
            if (existing == single)
                SetError(error,
                         FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                      ScriptClassName(scriptClass), gameObject.GetName(), ScriptClassName(existing)));
            else
                SetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game "
                                             "object!\nA GameObject can only contain one '%s' component.",
                                             ScriptClassName(scriptClass), gameObject.GetName(),
                                             ScriptClassName(existing), ScriptClassName(single)));
            return false;
        }
    }

    if (scriptClass == nullptr || hooks.requiredClassesOfScript == nullptr)
        return true;
    dynamic_array<ScriptingClassPtr> requiredTypes(kMemLabelTempAlloc);
    hooks.requiredClassesOfScript(scriptClass, requiredTypes);
    for (ScriptingClassPtr type : requiredTypes) {
        if (type == nullptr)
            continue;
        bool present = false;
        for (const PendingComponent& entry : considered)
            present = present || ClassMatchesType(entry.classID, entry.scriptClass, type);
        for (size_t i = 0; i < gameObject.GetComponentCount() && !present; ++i) {
            Component* component = gameObject.GetComponentAtIndex(i);
            const int32_t classID = gameObject.GetComponentClassIDAtIndex(i);
            present = ClassMatchesType(
                classID, IsDerivedFrom(classID, kScriptBehaviourClassID) ? BehaviourScriptClass(component) : nullptr,
                type);
        }
        if (present)
            continue;

        const char* nameSpace = hooks.classGetNamespace != nullptr ? hooks.classGetNamespace(type) : "";
        const int32_t engineClass = StringToClassID(ScriptClassName(type));
        if (StrICmp(nameSpace != nullptr ? nameSpace : "", "VorlaEngine") != 0 || engineClass == -1 ||
            !IsDerivedFrom(engineClass, kComponentClassID)) {
            // A script: required only when it has a script object.
            if (FindScriptOfClass(type) == nullptr)
                continue;
            if (!CheckRequiredClass(gameObject, kScriptBehaviourClassID, type, toCreate, considered, error))
                return false;
        } else if (!CheckRequiredClass(gameObject, engineClass, nullptr, toCreate, considered, error)) {
            return false;
        }
    }
    return true;
}

// Every failure of the null-terminated list is logged; the next name is tried.
void AddComponentsByNameV(GameObject& gameObject, const char* firstName, va_list names)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*)) {
        EngineString error;
        AddComponentByName(gameObject, name, &error);
        if (!error.empty())
            ErrorString(error.c_str());
    }
}

GameObject* CreateGameObjectV(const char* name, bool activate, bool setHideFlags, int hideFlags,
                              const char* firstComponentName, va_list names)
{
    GameObject* gameObject = static_cast<GameObject*>(
        CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (gameObject == nullptr)
        return nullptr;
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeAfterLoad(4);
    if (activate)
        gameObject->Activate();
    AddComponentsByNameV(*gameObject, firstComponentName, names);
    return gameObject;
}

} // namespace

bool CheckAddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                       dynamic_array<PendingComponent>& toCreate, dynamic_array<PendingComponent>& considered,
                       EngineString* error)
{
    const char* className = ClassIDToString(classID);
    if (gameObject.isDestroying) {
        SetError(error, EngineString("Can't add component to object that is being destroyed."));
        return false;
    }
    if (!IsDerivedFrom(classID, kComponentClassID)) {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    const dynamic_array<int32_t>& conflicts = GetConflictingClasses(classID);
    if (Component* existing = gameObject.FindConflictingComponent(conflicts.data(), conflicts.size())) {
        SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' "
                                     "derived component!",
                                     className, gameObject.GetName(), ClassIDToString(existing->GetClassID())));
        return false;
    }
    for (const PendingComponent& entry : considered) {
        for (int32_t conflict : conflicts) {
            if (IsDerivedFrom(entry.classID, conflict)) {
                SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' "
                                             "derived component!",
                                             className, gameObject.GetName(), ClassIDToString(conflict)));
                return false;
            }
        }
    }
    if (gameObject.FindComponentOfType(classID) != nullptr && !IsMultipleAllowedClass(classID)) {
        SetError(error, FormatString("Can't add component '%s' to %s because such a component is already added to "
                                     "the game object!",
                                     className, gameObject.GetName()));
        return false;
    }
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kHideFlagNotEditable) != 0) {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab "
                                     "and cannot be modified at run time.",
                                     className, gameObject.GetName()));
        return false;
    }
    if (IsAbstractClass(classID)) {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of "
                                     "type that is derived from '%s' instead.",
                                     className, className));
        return false;
    }
    considered.push_back(PendingComponent{classID, scriptClass});

    const dynamic_array<int32_t>& required = GetRequiredClasses(classID);
    for (int32_t requiredClass : required) {
        if (gameObject.FindComponentOfType(requiredClass) != nullptr)
            continue;
        bool planned = false;
        for (const PendingComponent& entry : considered)
            planned = planned || IsDerivedFrom(entry.classID, requiredClass);
        if (planned)
            continue;
        if (!CheckRequiredClass(gameObject, requiredClass, nullptr, toCreate, considered, error))
            return false;
    }

    if (classID == kScriptBehaviourClassID && !CheckScriptRules(gameObject, scriptClass, toCreate, considered, error))
        return false;

    toCreate.push_back(PendingComponent{classID, scriptClass});
    return true;
}

Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass, EngineString* error)
{
    dynamic_array<PendingComponent> toCreate(kMemLabelTempAlloc);
    dynamic_array<PendingComponent> considered(kMemLabelTempAlloc);
    if (!CheckAddComponent(gameObject, classID, scriptClass, toCreate, considered, error))
        return nullptr;
    const int32_t gameObjectID = gameObject.GetInstanceID();
    Component* created = nullptr;
    for (const PendingComponent& entry : toCreate) {
        // A script's callbacks may destroy the GameObject while the plan is created.
        if (Object::IDToPointer(gameObjectID) != &gameObject)
            return nullptr;
        EngineString creationError;
        created = AddComponentUnchecked(gameObject, entry.classID, entry.scriptClass, &creationError);
        if (!creationError.empty() && error != nullptr)
            *error += creationError;
    }
    return created;
}

Component* AddComponentUnchecked(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                 EngineString* error)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    Object* script = FindScriptOfClass(scriptClass);

    if (classID == kTransformClassID && gameObject.FindComponentExact(kTransformClassID) != nullptr) {
        SetError(error, FormatString("Can't add a %s component because one is already added.",
                                     ClassIDToString(kTransformClassID)));
        return nullptr;
    }
    Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
    if (object == nullptr || !IsDerivedFrom(object, kComponentClassID)) {
        DestroySingleObject(object);
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                     ClassIDToString(classID)));
        return nullptr;
    }
    Component* component = static_cast<Component*>(object);
    const int32_t componentID = component->GetInstanceID();
    component->Reset();
    gameObject.AppendComponent(*component);

    if (IsDerivedFrom(classID, kScriptBehaviourClassID)) {
        if (script != nullptr && hooks.bindBehaviourToScript != nullptr)
            hooks.bindBehaviourToScript(component, script->GetInstanceID());
        else if (script == nullptr && hooks.bindBehaviourToClass != nullptr && scriptClass != nullptr)
            hooks.bindBehaviourToClass(component, scriptClass);
        if (Object::IDToPointer(componentID) != component)
            return nullptr;
    }

    component->Reset();
    component->PostAddReset();
    if (classID == kTransformClassID || classID == kRectTransformClassID)
        gameObject.EnsureSingleTransform(classID == kTransformClassID, true);

    MessagePayload payload;
    payload.type = kAddedComponentPayloadType;
    payload.pointerValue = component;
    gameObject.SendMessage(kOnDidAddComponent, &payload);
    component->AwakeAfterLoad(4);
    return component;
}

Component* AddComponentByName(GameObject& gameObject, const char* name, EngineString* error)
{
    if (name == nullptr)
        return nullptr;
    const char kPrefix[] = "VorlaEngine.";
    if (std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) == 0)
        name += sizeof(kPrefix) - 1;
    const int32_t classID = StringToClassID(name);
    if (classID != -1 && IsDerivedFrom(classID, kComponentClassID))
        return AddComponent(gameObject, classID, nullptr, error);

    const ScriptingHooks& hooks = GetScriptingHooks();
    Object* script = hooks.findScriptByClassName != nullptr ? hooks.findScriptByClassName(name) : nullptr;
    if (script != nullptr) {
        ScriptingClassPtr klass = hooks.scriptGetClass != nullptr ? hooks.scriptGetClass(script) : nullptr;
        return AddComponent(gameObject, kScriptBehaviourClassID, klass, error);
    }
    if (classID == -1)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

void AddComponentsByName(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNameV(gameObject, firstName, names);
    va_end(names);
}

ScriptingObjectPtr AddComponentFromScriptingType(GameObject& gameObject, ScriptingObjectPtr type)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    const int32_t gameObjectID = gameObject.GetInstanceID();
    ScriptingClassPtr klass = hooks.classFromSystemType != nullptr ? hooks.classFromSystemType(type) : nullptr;
    if (klass == nullptr) {
        WarningStringObject("AddComponent asking for invalid type", gameObjectID);
        return nullptr;
    }
    ScriptingClassPtr scriptBehaviourClass =
        hooks.engineScriptBehaviourClass != nullptr ? hooks.engineScriptBehaviourClass() : nullptr;
    if (klass == scriptBehaviourClass) {
        ErrorStringObject("AddComponent with ScriptBehaviour is not allowed. Create a class that derives from "
                          "ScriptBehaviour and add it instead.",
                          gameObjectID);
        return nullptr;
    }

    EngineString error;
    Component* component = nullptr;
    if (ClassDerivesFrom(klass, scriptBehaviourClass)) {
        if (FindScriptOfClass(klass) == nullptr && hooks.createRuntimeScript != nullptr)
            hooks.createRuntimeScript(klass);
        component = AddComponent(gameObject, kScriptBehaviourClassID, klass, &error);
    } else {
        const char* name = ScriptClassName(klass);
        const int32_t classID = StringToClassID(name);
        if (classID == -1) {
            WarningStringObject(
                FormatString("AddComponent asking for \"%s\" which is not a Vorla engine type.", name).c_str(),
                gameObjectID);
            return nullptr;
        }
        component = AddComponent(gameObject, classID, nullptr, &error);
    }
    if (component != nullptr)
        return hooks.getManagedWrapper != nullptr ? hooks.getManagedWrapper(component) : nullptr;
    const int32_t reportID = Object::IDToPointer(gameObjectID) != nullptr ? gameObjectID : 0;
    ReportLogMessage(error.c_str(), 0, "", __LINE__, kLogModeLog, reportID, 0, 0);
    return nullptr;
}

GameObject* CreateGameObject(const char* name, const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    GameObject* gameObject = CreateGameObjectV(name, true, false, 0, firstComponentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    GameObject* gameObject = CreateGameObjectV(name, activate, true, hideFlags, firstComponentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithTransform(const char* name)
{
    return CreateGameObject(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}
