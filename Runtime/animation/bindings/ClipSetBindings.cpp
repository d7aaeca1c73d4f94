#include "Runtime/animation/bindings/ClipSetBindings.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/animation/runtime/ClipData.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/foundation/hash/CRC32.h"

namespace velmora::animation {

namespace {

enum EntryState : int32_t
{
    kStateNew = 0,
    kStateConstant = 2,
    kStateAnimated = 3,
};

constexpr int32_t kNotEvaluatedKind = 10;

bool IsRotation(uint32_t attribute)
{
    return attribute == kTargetRotation || attribute == kTargetEulerRotation;
}

uint32_t SortAttribute(uint32_t attribute)
{
    return attribute == kTargetEulerRotation ? static_cast<uint32_t>(kTargetRotation) : attribute;
}

struct KeyHash
{
    size_t operator()(const CurveBinding& b) const
    {
        const uint32_t mixed = IsRotation(b.attribute) ? 0x20002u : b.attribute + (b.attribute << 16);
        return b.path ^ mixed;
    }
};

// Quaternion and Euler curves of one rotation are one entry whatever the Euler order.
struct KeyEqual
{
    bool operator()(const CurveBinding& a, const CurveBinding& b) const
    {
        if (a.path != b.path || a.script != b.script || a.classID != b.classID || a.isPPtrCurve != b.isPPtrCurve)
            return false;
        if (IsRotation(a.attribute) && IsRotation(b.attribute))
            return true;
        return a.attribute == b.attribute && a.customType == b.customType;
    }
};

struct Entry
{
    CurveBinding key;
    int32_t kind = 0;
    int32_t index = -1;
    int32_t state = kStateNew;
    float defaultValue[4] = {};
};

bool IsTransform(const CurveBinding& binding)
{
    return binding.classID == kTransformClassID;
}

// The order of the set: animated first; transforms by attribute then path, before every
// other class; the rest by class, reference flag, custom type, path, script, attribute.
bool EntryBefore(const Entry* x, const Entry* y)
{
    if (x->state != y->state)
        return x->state > y->state;
    const CurveBinding& a = x->key;
    const CurveBinding& b = y->key;
    if (IsTransform(a) && IsTransform(b)) {
        if (SortAttribute(a.attribute) != SortAttribute(b.attribute))
            return SortAttribute(a.attribute) < SortAttribute(b.attribute);
        return a.path < b.path;
    }
    const int32_t classA = IsTransform(a) ? -1 : a.classID;
    const int32_t classB = IsTransform(b) ? -1 : b.classID;
    if (classA != classB)
        return classA < classB;
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script != b.script)
        return a.script < b.script;
    return SortAttribute(a.attribute) < SortAttribute(b.attribute);
}

template <class T> T* CopyOut(const std::vector<T>& list, memory::Allocator& alloc)
{
    if (list.empty())
        return nullptr;
    T* array = static_cast<T*>(alloc.Allocate(sizeof(T) * list.size(), 4));
    std::memcpy(array, list.data(), sizeof(T) * list.size());
    return array;
}

int16_t* NewMap(uint64_t count, memory::Allocator& alloc)
{
    if (count == 0)
        return nullptr;
    int16_t* map = static_cast<int16_t*>(alloc.Allocate(sizeof(int16_t) * count, alignof(int16_t)));
    std::fill(map, map + count, int16_t(-1));
    return map;
}

} // namespace

uint32_t BindingCurveCount(const CurveBinding& binding)
{
    return IsTransform(binding) ? TransformCurveCount(binding.attribute) : 1;
}

uint32_t TransformCurveCount(uint32_t attribute)
{
    switch (attribute) {
    case kTargetPosition:
    case kTargetScale:
    case kTargetEulerRotation:
        return 3;
    case kTargetRotation:
        return 4;
    default:
        return 1;
    }
}

AnimationSet* CreateAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t controllerValueCount,
                                 memory::Allocator& alloc)
{
    AnimationSet* set = NewRecord<AnimationSet>(alloc, 8);
    set->layerCount = layerCount;
    set->clipCount = clipCount;
    set->clips = NewArray<ClipBindingMaps>(clipCount, alloc);
    set->controllerValueCount = controllerValueCount;
    set->controllerValueToFloatBinding = NewArray<int32_t>(controllerValueCount, alloc);
    for (uint32_t i = 0; i < controllerValueCount; ++i)
        set->controllerValueToFloatBinding[i] = -1;
    set->layerMasks = NewArray<ValueArrayMask*>(layerCount, alloc);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& alloc)
{
    if (set == nullptr)
        return;
    for (uint32_t i = 0; set->layerMasks != nullptr && i < set->layerCount; ++i)
        DestroyValueArrayMask(set->layerMasks[i], alloc);
    for (uint32_t i = 0; set->clips != nullptr && i < set->clipCount; ++i) {
        ClipBindingMaps& maps = set->clips[i];
        for (int16_t* map : {maps.positionMap, maps.quaternionMap, maps.eulerMap, maps.eulerOrder, maps.scaleMap,
                             maps.floatMap, maps.pptrMap})
            FreeIfNotNull(map, alloc);
    }
    FreeIfNotNull(set->clips, alloc);
    FreeIfNotNull(set->controllerValueToFloatBinding, alloc);
    FreeIfNotNull(set->layerMasks, alloc);
    if (set->values != nullptr)
        DestroyValueArrayConstant(set->values, alloc);
    DeleteRecord(set, alloc);
}

ClipSetBindings* CreateClipSetBindings(const AnimationClip* const* clips, size_t clipCount, memory::Allocator& alloc)
{
    AnimationSet* set = CreateAnimationSet(static_cast<uint32_t>(clipCount), 1, 0, alloc);

    // Step 1: the clips that contribute.
    std::vector<const ClipRuntimeConstant*> constants(clipCount, nullptr);
    for (size_t c = 0; c < clipCount; ++c) {
        set->clips[c].clip = clips[c];
        const ClipRuntimeConstant* constant = clips[c] != nullptr ? clips[c]->GetRuntimeConstant() : nullptr;
        if (constant == nullptr)
            continue;
        constants[c] = constant;
        if (HasMotionCurves(*constant))
            set->hasRootMotionCurves = 1;
        set->clips[c].pptrKeys = clips[c]->GetPPtrKeys().data();
        set->clips[c].pptrKeyCount = static_cast<uint32_t>(clips[c]->GetPPtrKeyCount());
    }

    // Step 2: merge.
    std::vector<Entry> entries;
    std::unordered_map<CurveBinding, size_t, KeyHash, KeyEqual> lookup;
    for (size_t c = 0; c < clipCount; ++c) {
        if (constants[c] == nullptr)
            continue;
        const ClipData* data = constants[c]->m_Clip.Get();
        const uint32_t firstConstant =
            data != nullptr ? data->m_StreamedClip.m_CurveCount + data->m_DenseClip.m_CurveCount : 0;
        const uint32_t constantCount = data != nullptr ? data->m_ConstantClip.m_CurveCount : 0;
        uint32_t curveIndex = 0;
        for (const CurveBinding& binding : clips[c]->GetBindings()) {
            const uint32_t curves = BindingCurveCount(binding);
            auto inserted = lookup.emplace(binding, entries.size());
            if (inserted.second) {
                entries.emplace_back();
                entries.back().key = binding;
            }
            Entry& entry = entries[inserted.first->second];
            const bool constantCurves =
                data != nullptr && curveIndex >= firstConstant && curveIndex + curves - firstConstant <= constantCount;
            if (IsTransform(binding) && constantCurves) {
                float values[4] = {};
                std::memcpy(values, data->m_ConstantClip.m_Data.Get() + (curveIndex - firstConstant),
                            sizeof(float) * curves);
                if (entry.state == kStateNew) {
                    std::memcpy(entry.defaultValue, values, sizeof(values));
                    entry.state = kStateConstant;
                } else if (entry.state == kStateConstant &&
                           std::memcmp(entry.defaultValue, values, sizeof(float) * curves) != 0) {
                    entry.state = kStateAnimated;
                }
            } else {
                entry.state = kStateAnimated;
            }
            curveIndex += curves;
        }
    }

    // Step 3: sort.
    std::vector<Entry*> sorted;
    sorted.reserve(entries.size());
    for (Entry& entry : entries)
        sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(), &EntryBefore);

    // Steps 4 and 5: kinds, slots and the lists.
    int32_t positions = 0, rotations = 0, scales = 0, floats = 0, pptrs = 0;
    std::vector<CurveBinding> floatList, pptrList;
    std::vector<TransformBinding> transformList;
    std::vector<float> defaults;
    uint64_t animatedTransforms = 0;
    for (Entry* entry : sorted) {
        const CurveBinding& key = entry->key;
        if (IsTransform(key)) {
            switch (key.attribute) {
            case kTargetPosition:
                entry->kind = kPositionType;
                entry->index = positions++;
                break;
            case kTargetScale:
                entry->kind = kScaleType;
                entry->index = scales++;
                break;
            case kTargetRotation:
            case kTargetEulerRotation:
                entry->kind = kQuaternionType;
                entry->index = rotations++;
                break;
            default:
                entry->kind = kNotEvaluatedKind;
                entry->index = -1;
                break;
            }
            transformList.push_back(TransformBinding{key.path, key.attribute});
            if (entry->state == kStateAnimated)
                animatedTransforms = transformList.size();
            if (entry->state == kStateConstant)
                defaults.insert(defaults.end(), entry->defaultValue, entry->defaultValue + BindingCurveCount(key));
        } else if (key.isPPtrCurve) {
            entry->kind = kIntType;
            entry->index = pptrs++;
            pptrList.push_back(key);
        } else if (key.classID == 95 && key.customType == kAnimatorCustomType) {
            entry->kind = kNotEvaluatedKind;
            entry->index = -1;
        } else {
            entry->kind = kFloatType;
            entry->index = floats++;
            floatList.push_back(key);
        }
    }

    // Step 6: per-clip maps.
    for (size_t c = 0; c < clipCount; ++c) {
        if (constants[c] == nullptr)
            continue;
        ClipBindingMaps& maps = set->clips[c];
        maps.floatMap = NewMap(floatList.size(), alloc);
        maps.pptrMap = NewMap(pptrList.size(), alloc);
        maps.positionMap = NewMap(positions, alloc);
        maps.quaternionMap = NewMap(rotations, alloc);
        maps.eulerMap = NewMap(rotations, alloc);
        maps.eulerOrder = NewMap(rotations, alloc);
        maps.scaleMap = NewMap(scales, alloc);
        uint32_t curveIndex = 0;
        uint32_t pastLastAnimated = 0;
        for (const CurveBinding& binding : clips[c]->GetBindings()) {
            const Entry& entry = entries[lookup.find(binding)->second];
            const int16_t index = static_cast<int16_t>(curveIndex);
            switch (entry.kind) {
            case kFloatType:
                maps.floatMap[entry.index] = index;
                break;
            case kIntType:
                maps.pptrMap[entry.index] = index;
                break;
            case kPositionType:
                maps.positionMap[entry.index] = index;
                break;
            case kScaleType:
                maps.scaleMap[entry.index] = index;
                break;
            case kQuaternionType:
                if (binding.attribute == kTargetRotation) {
                    maps.quaternionMap[entry.index] = index;
                } else {
                    maps.eulerMap[entry.index] = index;
                    maps.eulerOrder[entry.index] = static_cast<int16_t>(binding.customType - 10);
                }
                break;
            default:
                break;
            }
            curveIndex += BindingCurveCount(binding);
            if (entry.state == kStateAnimated)
                pastLastAnimated = curveIndex;
        }
        uint32_t humanCount = 0;
        for (int32_t human : constants[c]->m_HumanCurveIndex)
            if (human >= 0)
                humanCount = std::max(humanCount, static_cast<uint32_t>(human) + 1);
        maps.curveCount = std::max(pastLastAnimated, humanCount);
    }

    // Step 7: the value layout.
    const uint32_t valueCount = static_cast<uint32_t>(floatList.size() + pptrList.size() + transformList.size());
    set->values = CreateValueArrayConstant(kFloatType, valueCount, alloc);
    ValueConstant* values = set->values->m_ValueArray.Get();
    uint32_t position = 0;
    for (size_t i = 0; i < floatList.size(); ++i, ++position)
        values[position] = ValueConstant{floatList[i].attribute, kFloatType, static_cast<uint32_t>(i)};
    for (size_t i = 0; i < pptrList.size(); ++i, ++position)
        values[position] = ValueConstant{pptrList[i].attribute, kIntType, static_cast<uint32_t>(i)};
    uint32_t positionIndex = 0, rotationIndex = 0, scaleIndex = 0;
    for (const TransformBinding& transform : transformList) {
        ValueConstant& value = values[position];
        value.m_Id = transform.path;
        switch (transform.attribute) {
        case kTargetPosition:
            value.m_Type = kPositionType;
            value.m_Index = positionIndex++;
            break;
        case kTargetScale:
            value.m_Type = kScaleType;
            value.m_Index = scaleIndex++;
            break;
        case kTargetRotation:
        case kTargetEulerRotation:
            value.m_Type = kQuaternionType;
            value.m_Index = rotationIndex++;
            break;
        default:
            value.m_Type = kFloatType;
            value.m_Index = position;
            break;
        }
        ++position;
    }

    // Step 8.
    const char* gravity = "GravityWeight";
    const uint32_t gravityId = CRC32Finish(CRC32Update(CRC32Begin(), gravity, std::strlen(gravity)));
    const int32_t gravityPosition = FindValueIndex(set->values, gravityId);
    set->gravityWeightIndex = gravityPosition >= 0 ? static_cast<int32_t>(values[gravityPosition].m_Index) : -1;

    // Step 9.
    ClipSetBindings* result = NewRecord<ClipSetBindings>(alloc, 8);
    result->floatBindingCount = floatList.size();
    result->floatBindings = CopyOut(floatList, alloc);
    result->pptrBindingCount = pptrList.size();
    result->pptrBindings = CopyOut(pptrList, alloc);
    result->animatedTransformCount = animatedTransforms;
    result->transformBindingCount = transformList.size();
    result->transformBindings = CopyOut(transformList, alloc);
    result->defaultValueCount = defaults.size();
    result->defaultValues = CopyOut(defaults, alloc);
    result->animationSet = set;
    return result;
}

void DestroyClipSetBindings(ClipSetBindings* bindings, memory::Allocator& alloc)
{
    if (bindings == nullptr)
        return;
    FreeIfNotNull(bindings->floatBindings, alloc);
    FreeIfNotNull(bindings->pptrBindings, alloc);
    FreeIfNotNull(bindings->transformBindings, alloc);
    FreeIfNotNull(bindings->defaultValues, alloc);
    DestroyAnimationSet(bindings->animationSet, alloc);
    DeleteRecord(bindings, alloc);
}

} // namespace velmora::animation
