#include "Runtime/animation/bindings/ScriptFieldBindings.h"

#include <cstring>
#include <vector>

#include "Platform/tarnic/TarnicClass.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

namespace velmora::animation {

namespace {

// The runtime's element kind of a class type.
constexpr int kClassTypeKind = 18;

ScriptingClassPtr ScriptClass(const void* scriptClass)
{
    return const_cast<ScriptingClassPtr>(static_cast<const TarnicClass*>(scriptClass));
}

// The field of that name declared by the class or its bases (the nearest first).
ScriptingFieldPtr FindField(ScriptingClassPtr klass, const char* name)
{
    std::vector<ScriptingFieldPtr> fields;
    for (ScriptingClassPtr c = klass; c != nullptr; c = ManagedClassGetParent(c)) {
        fields.clear();
        ManagedClassGetFields(c, fields);
        for (ScriptingFieldPtr field : fields)
            if (std::strcmp(ManagedFieldGetName(field), name) == 0)
                return field;
    }
    return nullptr;
}

} // namespace

Component* FindScriptComponentForScript(GameObject& gameObject, int32_t scriptInstanceID)
{
    Object* object = PPtrToObject(scriptInstanceID);
    if (object == nullptr || !IsDerivedFrom(object, ScriptAsset::kClassID))
        return nullptr;
    ScriptingClassPtr klass = static_cast<ScriptAsset*>(object)->GetClass();
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || !IsDerivedFrom(component, ScriptBehaviour::kClassID))
            continue;
        ScriptingObjectPtr instance = static_cast<ScriptBehaviour*>(component)->GetInstance();
        if (instance != nullptr && ManagedClassIsSubclassOf(ManagedObjectGetClass(instance), klass))
            return component;
    }
    return nullptr;
}

bool GetScriptInstance(Component& component, void*& instance, const void*& scriptClass)
{
    instance = nullptr;
    scriptClass = nullptr;
    if (!IsDerivedFrom(&component, ScriptBehaviour::kClassID))
        return false;
    ScriptBehaviour& behaviour = static_cast<ScriptBehaviour&>(component);
    ScriptingObjectPtr object = behaviour.GetInstance();
    ScriptingClassPtr klass = behaviour.GetClass();
    if (object == nullptr || klass == nullptr)
        return false;
    instance = object;
    scriptClass = klass;
    return true;
}

void GenerateScriptTypeTree(Object& object, void* instance, const void* scriptClass, TypeTree& tree)
{
    const ClassTypeInfo* info = FindTypeInfoByClassID(object.GetClassIDVirtual());
    // The instance's own class decides its size (it may derive from the script's class).
    ScriptingClassPtr klass = instance != nullptr ? ManagedObjectGetClass(static_cast<ScriptingObjectPtr>(instance))
                                                  : ScriptClass(scriptClass);
    const size_t instanceSize = klass != nullptr ? klass->m_InstanceSize : 0;
    TypeTreeGenerator generator(0, tree, &object, info != nullptr ? info->size : 0, instance, instanceSize);
    object.Transfer(generator);
}

bool FindAnimatableReferenceField(const void* scriptClass, const char* name, int32_t& offset, int32_t& classID)
{
    ScriptingFieldPtr field = scriptClass != nullptr ? FindField(ScriptClass(scriptClass), name) : nullptr;
    if (field == nullptr)
        return false;
    ScriptingTypePtr type = ManagedFieldGetTypeRecord(field);
    if (ManagedTypeRecordGetKind(type) != kClassTypeKind)
        return false;
    const int32_t engineClass = ManagedClassBuiltinBaseName(ManagedClassFromTypeRecord(type));
    if (engineClass == -1 || engineClass == Object::kClassID || engineClass == ScriptBehaviour::kClassID)
        return false;
    const int32_t fieldOffset = ManagedFieldGetOffset(field);
    if (fieldOffset == -1)
        return false;
    offset = fieldOffset;
    classID = engineClass;
    return true;
}

int32_t ReadReferenceSlot(const void* slot)
{
    return ManagedObjectGetInstanceID(*static_cast<const ScriptingObjectPtr*>(slot));
}

bool WriteReferenceSlot(void* slot, int32_t instanceID, int32_t classID)
{
    Object* object = instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
    // A key naming an object of another class would break the field's type: none instead.
    if (object != nullptr && !IsDerivedFrom(object, classID))
        object = nullptr;
    ScriptingObjectPtr wrapper = GetManagedWrapper(object);
    ScriptingObjectPtr& stored = *static_cast<ScriptingObjectPtr*>(slot);
    const bool changed = stored != wrapper;
    stored = wrapper;
    return changed;
}

} // namespace velmora::animation
