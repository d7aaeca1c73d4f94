#include "Runtime/animation/bindings/AnimationBindingCache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/bindings/ScriptFieldBindings.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace velmora::animation {

namespace {

AnimationBindingCache* s_Cache = nullptr;

constexpr uint32_t kNoAnimationMetaFlag = 0x800000u;
constexpr uint32_t kToggleMetaFlag = 0x100u;
constexpr uint32_t kManagedOffsetBit = 0x80000000u;
constexpr int32_t kGameObjectClassID = 1;
constexpr int32_t kAnimatorClassID = 95;
constexpr int32_t kScriptBehaviourClassID = 114;

uint32_t HashString(uint32_t state, const char* text)
{
    return CRC32Update(state, text, std::strlen(text));
}

void StartupCache(void*)
{
    InitializeAnimationBindingCache();
}

void ShutdownCache(void*)
{
    CleanupAnimationBindingCache();
}

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(0, &StartupCache, &ShutdownCache, 0, nullptr);

void FreeTables(dynamic_array<PropertyTable*>& tables)
{
    for (PropertyTable*& table : tables) {
        FreePropertyTable(table);
        table = nullptr;
    }
}

int32_t ValueTypeOf(const TypeTreeIterator& node)
{
    const uint32_t flags = node.GetNode().m_MetaFlag;
    if (flags & kNoAnimationMetaFlag)
        return 0;
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kTargetFloat;
    if (std::strcmp(type, "bool") == 0)
        return kTargetBool;
    if (std::strcmp(type, "UInt8") == 0 && (flags & kToggleMetaFlag))
        return kTargetBool;
    return 0;
}

// The entry with the attribute, or the record cleared to unbound (-1).
int32_t LookupAttribute(const PropertyTable* table, const CurveBinding& binding, uint8_t* base, Object* target,
                        BoundCurve& out)
{
    const PropertyEntry* begin = table != nullptr ? table->entries : nullptr;
    const PropertyEntry* end = begin != nullptr ? begin + table->count : nullptr;
    const PropertyEntry* found = std::lower_bound(
        begin, end, binding.attribute, [](const PropertyEntry& entry, uint32_t hash) { return entry.hash < hash; });
    if (found == end || found->hash != binding.attribute) {
        out.targetType = kUnboundTarget;
        return -1;
    }
    out.targetObject = target;
    out.targetPtr = base + found->offset;
    out.targetType = found->valueType;
    if (!binding.isPPtrCurve) {
        if (found->valueType == kTargetBool)
            return kBoundBoolResult;
        if (found->valueType == kTargetFloat)
            return kBoundFloatResult;
    } else if (found->valueType == kTargetPPtr) {
        // The class the field holds, checked again when a key is written.
        out.attribute = static_cast<uint32_t>(found->referencedClassID);
        return found->referencedClassID;
    }
    out.targetPtr = nullptr;
    out.targetObject = nullptr;
    out.targetType = kUnboundTarget;
    return -1;
}

// A script target is the first script component running the curve's script; any other
// class takes the first component of the class or a derived one.
Component* FindTargetComponent(const CurveBinding& binding, GameObject& gameObject)
{
    if (binding.classID == kScriptBehaviourClassID)
        return FindScriptComponentForScript(gameObject, binding.script);
    return gameObject.FindComponentOfType(binding.classID);
}

// The script component's field: its script table (built on first use per script class)
// looked up with the managed instance as base.
int32_t BindScriptField(AnimationBindingCache& cache, const CurveBinding& binding, GameObject& gameObject,
                        BoundCurve& out)
{
    Component* behaviour = FindScriptComponentForScript(gameObject, binding.script);
    void* instance = nullptr;
    const void* scriptClass = nullptr;
    if (behaviour == nullptr || !GetScriptInstance(*behaviour, instance, scriptClass)) {
        out.targetType = kUnboundTarget;
        return -1;
    }
    PropertyTable* table = nullptr;
    for (PropertyTable* candidate : cache.scriptTables)
        if (candidate->scriptClass == scriptClass) {
            table = candidate;
            break;
        }
    if (table == nullptr) {
        table = BuildPropertyTable(binding.classID, instance, scriptClass, *behaviour);
        cache.scriptTables.push_back(table);
    }
    return LookupAttribute(table, binding, static_cast<uint8_t*>(instance), behaviour, out);
}

int32_t BindCustom(AnimationBindingCache& cache, const CurveBinding& binding, GameObject& gameObject, BoundCurve& out)
{
    if (binding.customType >= kCustomBindingCount)
        return -1;
    Component* component = FindTargetComponent(binding, gameObject);
    IAnimationBinding* custom = cache.customBindings[binding.customType];
    if (component == nullptr || custom == nullptr)
        return -1;
    BoundCurve prepared;
    prepared.targetType = binding.customType;
    prepared.customBinding = custom;
    prepared.targetObject = component;
    uint32_t runtimeAttribute = 0;
    const int32_t type = custom->GetRuntimeAttribute(binding.attribute, runtimeAttribute);
    if (type <= 0)
        return -1;
    prepared.attribute = runtimeAttribute;
    out = prepared;
    return type;
}

} // namespace

AnimationBindingCache::AnimationBindingCache()
    : registeredBindings(kMemLabelDynamicArray), customBindings(kMemLabelDynamicArray),
      classTables(kMemLabelDynamicArray), scriptTables(kMemLabelDynamicArray)
{
    customBindings.resize(kCustomBindingCount);
    classTables.resize(kBindingClassCount);
    isActiveHash = CRC32Finish(HashString(CRC32Begin(), "m_IsActive"));
}

void InitializeAnimationBindingCache()
{
    if (s_Cache != nullptr)
        return;
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelAnimation, sizeof(AnimationBindingCache), 16);
    s_Cache = new (memory) AnimationBindingCache();
    GetEngineCallbacks().onScriptCachesCleared.Register(&OnScriptClassesChanged);
}

void CleanupAnimationBindingCache()
{
    if (s_Cache == nullptr)
        return;
    FreeTables(s_Cache->scriptTables);
    FreeTables(s_Cache->classTables);
    s_Cache->~AnimationBindingCache();
    VORLA_FREE(kMemLabelAnimation, s_Cache);
    s_Cache = nullptr;
    GetEngineCallbacks().onScriptCachesCleared.Unregister(&OnScriptClassesChanged);
}

AnimationBindingCache* GetAnimationBindingCache()
{
    return s_Cache;
}

void OnScriptClassesChanged()
{
    if (s_Cache == nullptr)
        return;
    FreeTables(s_Cache->scriptTables);
    s_Cache->scriptTables.clear();
}

bool RegisterAnimationBinding(AnimationBindingCache& cache, int32_t classID, int32_t customType,
                              IAnimationBinding* binding)
{
    if (classID < 0 || classID >= kBindingClassCount || customType <= 0 || customType >= kCustomBindingCount) {
        ErrorFormat("Animation binding for class %d with custom type %d is outside the binding tables", classID,
                    customType);
        return false;
    }
    cache.registeredBindings.push_back(
        AnimationBindingCache::Registration{static_cast<uint32_t>(classID), static_cast<uint32_t>(customType)});
    cache.customBindings[customType] = binding;
    return true;
}

void UnregisterAnimationBinding(AnimationBindingCache& cache, int32_t classID, int32_t customType)
{
    if (customType <= 0 || customType >= kCustomBindingCount)
        return;
    // The slot holds the binding of the last registration of its number.
    const AnimationBindingCache::Registration* last = nullptr;
    for (const AnimationBindingCache::Registration& entry : cache.registeredBindings)
        if (entry.customType == static_cast<uint32_t>(customType))
            last = &entry;
    if (last != nullptr && last->classID == static_cast<uint32_t>(classID))
        cache.customBindings[customType] = nullptr;
    auto& list = cache.registeredBindings;
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].classID == static_cast<uint32_t>(classID) &&
            list[i].customType == static_cast<uint32_t>(customType))
            list.erase(list.begin() + i);
}

IAnimationBinding* FindAnimationBinding(const AnimationBindingCache& cache, int32_t classID, int32_t customType)
{
    if (customType <= 0 || customType >= kCustomBindingCount)
        return nullptr;
    for (const AnimationBindingCache::Registration& entry : cache.registeredBindings)
        if (entry.classID == static_cast<uint32_t>(classID) && entry.customType == static_cast<uint32_t>(customType))
            return cache.customBindings[customType];
    return nullptr;
}

int32_t BindCurve(AnimationBindingCache& cache, const CurveBinding& binding, Transform& transform, BoundCurve& out)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustom(cache, binding, *gameObject, out);
    if (binding.classID == kScriptBehaviourClassID)
        return BindScriptField(cache, binding, *gameObject, out);
    if (binding.classID == kAnimatorClassID)
        return kBoundFloatResult;
    if (binding.classID != kGameObjectClassID) {
        if (binding.classID >= kBindingClassCount)
            return -1;
        Component* component = gameObject->FindComponentOfType(binding.classID);
        if (component == nullptr)
            return -1;
        PropertyTable*& table = cache.classTables[binding.classID];
        if (table == nullptr)
            table = BuildPropertyTable(binding.classID, nullptr, nullptr, *component);
        return LookupAttribute(table, binding, reinterpret_cast<uint8_t*>(component), component, out);
    }
    if (binding.attribute != cache.isActiveHash || binding.path == 0)
        return -1;
    out.targetPtr = nullptr;
    out.targetType = kTargetGameObjectActive;
    out.customBinding = nullptr;
    out.targetObject = gameObject;
    return kBoundBoolResult;
}

int32_t BindPPtrCurve(AnimationBindingCache& cache, const CurveBinding& binding, Transform& transform, BoundCurve& out)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    if (binding.customType != 0)
        return BindCustom(cache, binding, *gameObject, out);
    if (binding.classID == kScriptBehaviourClassID)
        return BindScriptField(cache, binding, *gameObject, out);
    return -1;
}

PropertyTable* BuildPropertyTable(int32_t classID, void* managedInstance, const void* scriptClass, Object& object)
{
    TypeTree tree(kMemLabelTypeTree);
    const bool scriptTable = managedInstance != nullptr;
    if (scriptTable)
        GenerateScriptTypeTree(object, managedInstance, scriptClass, tree);
    else
        GenerateTypeTree(object, tree);

    std::vector<PropertyEntry> entries;
    // Running CRC state of the path down to each level; level 0 is the root.
    std::vector<uint32_t> states(1, CRC32Begin());
    for (uint32_t index = 1; index < tree.GetNodeCount(); ++index) {
        const TypeTreeIterator node(&tree, index);
        const uint32_t level = node.GetNode().m_Level;
        if (level == 0 || level > states.size())
            continue;
        uint32_t state = states[level - 1];
        if (state != CRC32Begin())
            state = CRC32Update(state, ".", 1);
        state = HashString(state, node.Name());
        states.resize(level + 1);
        states[level] = state;

        const int32_t offset = tree.GetByteOffset(index);
        if (offset == -1)
            continue;
        const bool managedOffset = (static_cast<uint32_t>(offset) & kManagedOffsetBit) != 0;
        if (scriptTable != managedOffset)
            continue;
        const int32_t type = ValueTypeOf(node);
        if (type != 0) {
            const int32_t stored = static_cast<int32_t>(static_cast<uint32_t>(offset) & ~kManagedOffsetBit);
            entries.push_back(PropertyEntry{CRC32Finish(state), stored, type, -1});
            continue;
        }
        // A script's own field may be an animatable object reference.
        int32_t fieldOffset = 0, referencedClass = 0;
        if (scriptTable && level == 1 &&
            FindAnimatableReferenceField(scriptClass, node.Name(), fieldOffset, referencedClass))
            entries.push_back(PropertyEntry{CRC32Finish(state), fieldOffset, kTargetPPtr, referencedClass});
    }
    std::sort(entries.begin(), entries.end(),
              [](const PropertyEntry& a, const PropertyEntry& b) { return a.hash < b.hash; });

    const size_t head = (sizeof(PropertyTable) + 15) & ~size_t(15);
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelAnimation, head + entries.size() * sizeof(PropertyEntry), 16);
    PropertyTable* table = static_cast<PropertyTable*>(memory);
    table->scriptClass = scriptClass;
    table->classID = classID;
    table->count = entries.size();
    table->entries = reinterpret_cast<PropertyEntry*>(static_cast<uint8_t*>(memory) + head);
    if (!entries.empty())
        std::memcpy(table->entries, entries.data(), entries.size() * sizeof(PropertyEntry));
    return table;
}

void FreePropertyTable(PropertyTable* table)
{
    if (table != nullptr)
        VORLA_FREE(kMemLabelAnimation, table);
}

float GetBoundFloat(const BoundCurve& bound)
{
    switch (bound.targetType) {
    case kTargetFloat:
        return *static_cast<const float*>(bound.targetPtr);
    case kTargetBool:
        return *static_cast<const uint8_t*>(bound.targetPtr) != 0 ? 1.0f : 0.0f;
    case kTargetGameObjectActive:
        return static_cast<const GameObject*>(bound.targetObject)->IsSelfActive() ? 1.0f : 0.0f;
    default:
        return bound.customBinding != nullptr ? bound.customBinding->GetFloatValue(bound) : 0.0f;
    }
}

bool SetBoundFloat(const BoundCurve& bound, float value)
{
    switch (bound.targetType) {
    case kTargetGameObjectActive:
        static_cast<GameObject*>(bound.targetObject)->SetActive(AnimatedBool(value));
        return false;
    case kTargetBool: {
        uint8_t& stored = *static_cast<uint8_t*>(bound.targetPtr);
        const uint8_t next = AnimatedBool(value) ? 1 : 0;
        const bool changed = stored != next;
        stored = next;
        return changed;
    }
    case kTargetFloat: {
        float& stored = *static_cast<float*>(bound.targetPtr);
        const bool changed = stored != value;
        stored = value;
        return changed;
    }
    default:
        if (bound.customBinding != nullptr)
            bound.customBinding->SetFloatValue(bound, value);
        return false;
    }
}

int32_t GetBoundPPtr(const BoundCurve& bound)
{
    if (bound.targetType == kTargetPPtr)
        return ReadReferenceSlot(bound.targetPtr);
    return bound.customBinding != nullptr ? bound.customBinding->GetPPtrValue(bound) : 0;
}

bool SetBoundPPtr(const BoundCurve& bound, int32_t instanceID)
{
    if (bound.targetType == kTargetPPtr)
        return WriteReferenceSlot(bound.targetPtr, instanceID, static_cast<int32_t>(bound.attribute));
    if (bound.customBinding != nullptr)
        bound.customBinding->SetPPtrValue(bound, instanceID);
    return false;
}

} // namespace velmora::animation
