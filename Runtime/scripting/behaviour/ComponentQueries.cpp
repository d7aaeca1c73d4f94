#include "Runtime/scripting/behaviour/ComponentQueries.h"

#include <cstring>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

enum QueryKind
{
    kQueryEngineClass,
    kQueryScriptClass,
    kQueryInterface, // klass is an interface
    kQueryGenericParameter,
};

struct Matcher
{
    QueryKind kind;
    int32_t classID;
    ScriptingClassPtr klass;

    bool Matches(Component& component) const
    {
        const int32_t id = component.GetClassID();
        switch (kind) {
        case kQueryEngineClass:
            return IsDerivedFrom(id, classID);
        case kQueryScriptClass: {
            if (id != ScriptBehaviour::kClassID)
                return false;
            ScriptingClassPtr script = static_cast<ScriptBehaviour&>(component).GetClass();
            return script != nullptr && ManagedClassIsSubclassOf(script, klass);
        }
        case kQueryInterface:
        case kQueryGenericParameter: {
            ScriptingClassPtr managed = id == ScriptBehaviour::kClassID
                                            ? static_cast<ScriptBehaviour&>(component).GetClass()
                                            : FindManagedClassForClassID(id);
            if (managed == nullptr)
                return false;
            return kind == kQueryInterface ? ManagedClassImplementsInterface(managed, klass)
                                           : ManagedClassDerivesFrom(managed, klass);
        }
        }
        return false;
    }
};

Matcher Classify(ScriptingClassPtr klass)
{
    // Class IDs belong to engine classes and a few value classes, never to an interface:
    // an interface skips the search of the class ID table.
    if (ManagedClassIsInterface(klass))
        return {kQueryInterface, -1, klass};
    ScriptingManager* manager = GetScriptingManager();
    const int32_t id = manager != nullptr ? manager->ClassIDForManagedClass(klass) : -1;
    if (id >= 0 && id < kClassIDBound)
        return {kQueryEngineClass, id, klass};
    if (!ManagedClassIsInterfaceOrGenericParameter(klass))
        return {kQueryScriptClass, -1, klass};
    return {kQueryGenericParameter, -1, klass};
}

// The found components in order: a query's usual handful stays in the inline slots, so a
// query allocates only when it finds more.
class FoundComponents
{
public:
    FoundComponents() = default;
    FoundComponents(const FoundComponents&) = delete;
    FoundComponents& operator=(const FoundComponents&) = delete;

    void push_back(Component* component)
    {
        if (m_Size == m_Capacity)
            Grow();
        m_Data[m_Size++] = component;
    }
    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    Component* operator[](size_t i) const { return m_Data[i]; }

private:
    static constexpr size_t kInline = 16;

    void Grow()
    {
        const size_t capacity = m_Capacity * 2;
        m_Spill.resize_uninitialized(capacity);
        if (m_Data == m_Inline)
            std::memcpy(m_Spill.data(), m_Inline, sizeof(m_Inline));
        m_Data = m_Spill.data();
        m_Capacity = capacity;
    }

    Component* m_Inline[kInline];
    Component** m_Data = m_Inline;
    size_t m_Size = 0;
    size_t m_Capacity = kInline;
    dynamic_array<Component*> m_Spill{kMemLabelTempAlloc};
};

struct Search
{
    const Matcher& matcher;
    bool single;
    FoundComponents& found;

    // True when a single query is done.
    bool Examine(GameObject& gameObject)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
            Component* component = gameObject.GetComponentAtIndex(i);
            if (component == nullptr || !matcher.Matches(*component))
                continue;
            found.push_back(component);
            if (single)
                return true;
        }
        return false;
    }

    bool Children(GameObject& gameObject, bool includeInactive)
    {
        Transform* transform = gameObject.GetTransform();
        if (transform == nullptr)
            return false;
        // Depth first in child order, without recursion (a stored tree may be deep).
        std::vector<std::pair<Transform*, size_t>> stack;
        stack.emplace_back(transform, 0);
        while (!stack.empty()) {
            auto& top = stack.back();
            if (top.second >= top.first->GetChildCount()) {
                stack.pop_back();
                continue;
            }
            Transform* child = top.first->GetChild(top.second++);
            GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
            if (childObject == nullptr || (!includeInactive && !childObject->IsSelfActive()))
                continue;
            if (Examine(*childObject))
                return true;
            stack.emplace_back(child, 0);
        }
        return false;
    }
};

ScriptingClassPtr ElementClass(const GetComponentsQuery& query, ScriptingClassPtr klass)
{
    if (query.elementClassFromType)
        return klass;
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    return engine.Class(engine.component);
}

template <class T> T& FieldAt(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ManagedFieldGetOffset(field));
}

// A replaced item array takes the list's element class, whatever the query's element class:
// an array of another class under the list (Component[] in a List<Ship>, Ship[] in a
// List<Component>) would refuse or mistype the elements the list is given later.
void FillList(ScriptingObjectPtr list, const FoundComponents& found)
{
    ScriptingClassPtr listClass = ManagedObjectGetClass(list);
    ScriptingFieldPtr itemsField = ManagedListGetItemsField(listClass);
    ScriptingFieldPtr sizeField = ManagedListGetSizeField(listClass);
    ScriptingFieldPtr versionField = ManagedListGetVersionField(listClass);
    if (!ManagedClassIsGenericList(listClass) || itemsField == nullptr || sizeField == nullptr ||
        versionField == nullptr)
        ThrowManagedArgumentException("The result list is not a List`1.");
    const int32_t count = static_cast<int32_t>(found.size());
    ScriptingArrayPtr items = FieldAt<ScriptingArrayPtr>(list, itemsField);
    if (ManagedArrayLength(items) < count) {
        items = ManagedArrayNew(ManagedTypeRecordGetClassOrElementClass(ManagedFieldGetTypeRecord(itemsField)), count);
        if (items == nullptr)
            ThrowManagedArgumentException("The result list could not grow.");
        FieldAt<ScriptingArrayPtr>(list, itemsField) = items;
    }
    const int32_t length = ManagedArrayLength(items);
    for (int32_t i = 0; i < length; ++i)
        ManagedArraySetReference(items, i, i < count ? GetManagedWrapper(found[i]) : nullptr);
    FieldAt<int32_t>(list, sizeField) = count;
    ++FieldAt<int32_t>(list, versionField);
}

} // namespace

ScriptingObjectPtr GetComponentsOfManagedType(const GetComponentsQuery& query)
{
    ScriptingClassPtr klass = ManagedClassFromSystemType(query.systemType);
    if (klass == nullptr)
        ThrowManagedArgumentException("Type cannot be null.");
    const Matcher matcher = Classify(klass);
    FoundComponents found;
    Search search{matcher, query.single, found};
    GameObject* gameObject = query.gameObject;
    if (gameObject != nullptr) {
        if (!query.recursive) {
            search.Examine(*gameObject);
        } else if (query.direction == 1) {
            for (GameObject* current = gameObject; current != nullptr;) {
                if ((query.includeInactive || current->IsActive()) && search.Examine(*current))
                    break;
                Transform* transform = current->GetTransform();
                Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
                current = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
            }
        } else if (!search.Examine(*gameObject)) {
            search.Children(*gameObject, query.includeInactive);
        }
    }
    if (query.single)
        return found.empty() ? nullptr : GetManagedWrapper(found[0]);
    if (query.resultList != nullptr) {
        FillList(query.resultList, found);
        return nullptr;
    }
    ScriptingArrayPtr array = ManagedArrayNew(ElementClass(query, klass), static_cast<int32_t>(found.size()));
    for (size_t i = 0; array != nullptr && i < found.size(); ++i)
        ManagedArraySetReference(array, static_cast<int32_t>(i), GetManagedWrapper(found[i]));
    return reinterpret_cast<ScriptingObjectPtr>(array);
}

ScriptingObjectPtr GetComponentOfManagedTypeFastPath(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = ManagedClassFromSystemType(systemType);
    ScriptingManager* manager = GetScriptingManager();
    const int32_t id = klass != nullptr && manager != nullptr ? manager->ClassIDForManagedClass(klass) : -1;
    if (id != -1) {
        Component* component = gameObject.FindComponentOfType(id);
        if (component == nullptr)
            return nullptr;
        ScriptingObjectPtr wrapper = component->GetManagedWrapper();
        return wrapper != nullptr ? wrapper : GetManagedWrapper(component);
    }
    GetComponentsQuery query;
    query.gameObject = &gameObject;
    query.systemType = systemType;
    query.single = true;
    query.includeInactive = true;
    return GetComponentsOfManagedType(query);
}
