#include "Runtime/animation/bindings/SceneBindings.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/ClipSetBindings.h"
#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/ControllerConstant.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/RecordAllocation.h"
#include "Runtime/animation/runtime/Skeleton.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/math/MathUtils.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

namespace velmora::animation {

namespace {

constexpr int kDestroyEvent = 2;
constexpr float kConstantTolerance = 0.00001f;

const skeleton::Skeleton* AvatarSkeleton(const AvatarConstant* avatar)
{
    return avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

void Walk(Transform& transform, uint32_t state, const skeleton::Skeleton* skeleton,
          std::vector<TransformWalkEntry>& out)
{
    const uint32_t path = CRC32Finish(state);
    out.push_back(TransformWalkEntry{path, &transform, skeleton != nullptr ? FindSkeletonNode(*skeleton, path) : -1});
    for (size_t i = 0; i < transform.GetChildCount(); ++i) {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        uint32_t childState = state;
        if (childState != CRC32Begin())
            childState = CRC32Update(childState, "/", 1);
        const GameObject* gameObject = child->GetGameObjectPtr();
        const char* name = gameObject != nullptr ? gameObject->GetName() : "";
        childState = CRC32Update(childState, name, std::strlen(name));
        Walk(*child, childState, skeleton, out);
    }
}

int32_t FindWalkEntry(const std::vector<TransformWalkEntry>& walk, uint32_t path)
{
    for (size_t i = 0; i < walk.size(); ++i)
        if (walk[i].pathHash == path)
            return static_cast<int32_t>(i);
    return -1;
}

// A node that the human pose drives is not written through a transform binding.
bool DrivenByHumanPose(const AvatarConstant* avatar, int32_t node)
{
    const human::HumanConstant* human = avatar != nullptr ? avatar->m_Human.Get() : nullptr;
    const skeleton::Skeleton* humanSkeleton = human != nullptr ? human->m_HumanSkeleton.Get() : nullptr;
    if (humanSkeleton == nullptr || humanSkeleton->m_Count == 0 || node < 0)
        return false;
    if (static_cast<uint32_t>(node) >= avatar->m_HumanSkeletonReverseIndexCount)
        return false;
    return avatar->m_HumanSkeletonReverseIndexArray[node] != -1;
}

void ZeroTargets(BoundCurve* curves, uint64_t count, const Object* object)
{
    for (uint64_t i = 0; i < count; ++i)
        if (curves[i].targetObject == object)
            curves[i] = BoundCurve();
}

void OnTargetEvent(void* userData, Object* sender, int eventType)
{
    if (eventType != kDestroyEvent)
        return;
    SceneBindings* bindings = static_cast<SceneBindings*>(userData);
    // A transform record keeps its kind, so the slots of the bindings after it stay put.
    for (uint64_t i = 0; i < bindings->transformBindingCount; ++i)
        if (bindings->transformBindings[i].targetObject == sender)
            bindings->transformBindings[i].targetObject = nullptr;
    ZeroTargets(bindings->floatBindings, bindings->floatBindingCount, sender);
    ZeroTargets(bindings->pptrBindings, bindings->pptrBindingCount, sender);
}

void OnSkeletonTargetEvent(void* userData, Object* sender, int eventType)
{
    if (eventType != kDestroyEvent)
        return;
    SkeletonTransformBindings* bindings = static_cast<SkeletonTransformBindings*>(userData);
    for (uint64_t i = 0; i < bindings->nodeCount; ++i)
        if (bindings->nodeTransforms[i] == sender)
            bindings->nodeTransforms[i] = nullptr;
    for (uint64_t i = 0; i < bindings->exposedCount; ++i)
        if (bindings->exposed[i].transform == sender)
            bindings->exposed[i].transform = nullptr;
}

template <class F> void ForEachSkeletonTarget(SkeletonTransformBindings& bindings, F&& visit)
{
    for (uint64_t i = 0; i < bindings.nodeCount; ++i)
        if (bindings.nodeTransforms[i] != nullptr)
            visit(*bindings.nodeTransforms[i]);
    for (uint64_t i = 0; i < bindings.exposedCount; ++i)
        if (bindings.exposed[i].transform != nullptr)
            visit(*bindings.exposed[i].transform);
}

template <class F> void ForEachTarget(SceneBindings& bindings, F&& visit)
{
    for (BoundCurve* array : {bindings.transformBindings, bindings.floatBindings, bindings.pptrBindings}) {
        const uint64_t count = array == bindings.transformBindings ? bindings.transformBindingCount
                               : array == bindings.floatBindings   ? bindings.floatBindingCount
                                                                   : bindings.pptrBindingCount;
        for (uint64_t i = 0; array != nullptr && i < count; ++i)
            if (array[i].targetObject != nullptr)
                visit(*array[i].targetObject);
    }
}

// The scene's current value of a transform binding; false for other attributes.
bool ReadTransformValue(const Transform& transform, uint32_t attribute, float out[4])
{
    switch (attribute) {
    case kTargetPosition:
    case kTargetScale: {
        const Vector3f v = attribute == kTargetPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        return true;
    }
    case kTargetRotation: {
        const Quaternionf q = transform.GetLocalRotation();
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
        return true;
    }
    case kTargetEulerRotation: {
        const Vector3f euler = QuaternionToEuler(transform.GetLocalRotation());
        out[0] = euler.x * kRad2Deg;
        out[1] = euler.y * kRad2Deg;
        out[2] = euler.z * kRad2Deg;
        return true;
    }
    default:
        return false;
    }
}

math::float4 ToFloat4(const Vector3f& v)
{
    return math::float4{v.x, v.y, v.z, 0.0f};
}

} // namespace

SkeletonTransformBindings* BindSkeletonToHierarchy(Transform& root, const AvatarConstant& avatar,
                                                   memory::Allocator& alloc)
{
    std::vector<TransformWalkEntry> walk;
    const skeleton::Skeleton* skeleton = AvatarSkeleton(&avatar);
    Walk(root, CRC32Begin(), skeleton, walk);

    SkeletonTransformBindings* bindings = NewRecord<SkeletonTransformBindings>(alloc);
    const GameObject* rootObject = root.GetGameObjectPtr();
    bindings->rootInstanceID = rootObject != nullptr ? rootObject->GetInstanceID() : 0;
    if (skeleton == nullptr)
        return bindings;
    const uint32_t count = skeleton->m_Count;
    bindings->nodeCount = count;
    bindings->nodeTransforms = NewArray<Transform*>(count, alloc);
    bindings->defaultPose = skeleton::CreateSkeletonPose(*skeleton, alloc);

    // The human skeleton's nodes and the ancestors of its first node.
    std::vector<uint8_t> marked(count, 0);
    const int32_t* human = avatar.m_HumanSkeletonIndexArray.Get();
    const uint32_t humanCount = human != nullptr ? avatar.m_HumanSkeletonIndexCount : 0;
    if (humanCount > 0) {
        for (int32_t node = human[0]; node >= 0 && static_cast<uint32_t>(node) < count;
             node = skeleton->m_Nodes[node].m_ParentIndex) {
            if (marked[node])
                break;
            marked[node] = 1;
        }
    }
    for (uint32_t i = 0; i < humanCount; ++i)
        if (human[i] >= 0 && static_cast<uint32_t>(human[i]) < count)
            marked[human[i]] = 1;

    for (const TransformWalkEntry& entry : walk) {
        if (entry.index < 0 || !marked[entry.index] || bindings->nodeTransforms[entry.index] != nullptr)
            continue;
        bindings->nodeTransforms[entry.index] = entry.transform;
        bindings->transformChangeMask = 3;
    }
    for (uint32_t n = 0; n < count; ++n) {
        const Transform* transform = bindings->nodeTransforms[n];
        if (transform == nullptr)
            continue;
        const Vector3f t = transform->GetLocalPosition();
        const Quaternionf q = transform->GetLocalRotation();
        bindings->defaultPose->m_X[n].t = math::float4{t.x, t.y, t.z, 0.0f};
        bindings->defaultPose->m_X[n].q = math::float4{q.x, q.y, q.z, q.w};
    }
    ForEachSkeletonTarget(*bindings, [bindings](Object& target) {
        if (!target.HasEvent(&OnSkeletonTargetEvent, bindings))
            target.AddEvent(&OnSkeletonTargetEvent, bindings);
    });
    return bindings;
}

void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, memory::Allocator& alloc)
{
    if (bindings == nullptr)
        return;
    ForEachSkeletonTarget(*bindings,
                          [bindings](Object& target) { target.RemoveEvent(&OnSkeletonTargetEvent, bindings); });
    FreeIfNotNull(bindings->nodeTransforms, alloc);
    FreeIfNotNull(bindings->exposed, alloc);
    if (bindings->defaultPose != nullptr)
        skeleton::DestroySkeletonPose(bindings->defaultPose, alloc);
    DeleteRecord(bindings, alloc);
}

void WriteSkeletonPose(const SkeletonTransformBindings& bindings, const skeleton::SkeletonPose& pose,
                       uint32_t firstNode)
{
    for (uint64_t n = firstNode; n < bindings.nodeCount && n < pose.m_Count; ++n) {
        Transform* transform = bindings.nodeTransforms[n];
        if (transform == nullptr)
            continue;
        const math::xform& x = pose.m_X[n];
        transform->SetLocalPositionNoNotify(Vector3f(x.t.x, x.t.y, x.t.z));
        transform->SetLocalRotationNoNotify(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
    }
}

uint32_t CountTransformBindingsToKeep(const ClipSetBindings& clipSet, const TransformWalkEntry* walk,
                                      const int32_t* walkIndexPerBinding)
{
    uint32_t keep = static_cast<uint32_t>(clipSet.animatedTransformCount);
    const float* defaults = clipSet.defaultValues;
    for (uint64_t i = clipSet.animatedTransformCount; i < clipSet.transformBindingCount; ++i) {
        const TransformBinding& binding = clipSet.transformBindings[i];
        const uint32_t count = binding.attribute == kTargetRotation ? 4 : 3;
        const int32_t entry = walkIndexPerBinding[i];
        float current[4] = {};
        if (entry >= 0 && walk[entry].transform != nullptr &&
            ReadTransformValue(*walk[entry].transform, binding.attribute, current)) {
            for (uint32_t c = 0; c < count; ++c)
                if (std::fabs(current[c] - defaults[c]) > kConstantTolerance)
                    keep = static_cast<uint32_t>(i + 1);
        }
        defaults += count;
    }
    return keep;
}

SceneBindings* BindClipSetToHierarchy(const ClipSetBindings& clipSet, Transform& root, const AvatarConstant* avatar,
                                      const ControllerConstant* controller, bool trimConstants,
                                      memory::Allocator& alloc)
{
    std::vector<TransformWalkEntry> walk;
    Walk(root, CRC32Begin(), AvatarSkeleton(avatar), walk);

    // Step 2: the walk entry of each transform binding.
    std::vector<int32_t> entryOf(clipSet.transformBindingCount, -1);
    for (uint64_t i = 0; i < clipSet.transformBindingCount; ++i) {
        const int32_t entry = FindWalkEntry(walk, clipSet.transformBindings[i].path);
        entryOf[i] = entry >= 0 && DrivenByHumanPose(avatar, walk[entry].index) ? -1 : entry;
    }

    // Step 3.
    const uint64_t kept =
        trimConstants ? CountTransformBindingsToKeep(clipSet, walk.data(), entryOf.data()) : clipSet.transformBindingCount;

    // Step 4: transforms.
    SceneBindings* bindings = NewRecord<SceneBindings>(alloc);
    bindings->transformBindingCount = kept;
    bindings->transformBindings = NewArray<BoundCurve>(static_cast<uint32_t>(kept), alloc);
    bindings->floatBindingCount = clipSet.floatBindingCount;
    bindings->floatBindings = NewArray<BoundCurve>(static_cast<uint32_t>(clipSet.floatBindingCount), alloc);
    bindings->pptrBindingCount = clipSet.pptrBindingCount;
    bindings->pptrBindings = NewArray<BoundCurve>(static_cast<uint32_t>(clipSet.pptrBindingCount), alloc);
    std::vector<int32_t> slotOf(kept, -1);
    int32_t positions = 0, rotations = 0, scales = 0;
    for (uint64_t i = 0; i < kept; ++i) {
        const TransformBinding& binding = clipSet.transformBindings[i];
        BoundCurve& bound = bindings->transformBindings[i];
        Transform* transform = entryOf[i] >= 0 ? walk[entryOf[i]].transform : nullptr;
        bound.targetType = static_cast<int32_t>(binding.attribute);
        bound.targetObject = transform;
        if (transform != nullptr)
            bindings->transformChangeMask |= binding.attribute == kTargetScale ? 11u : 3u;
        int32_t* rootSlot = nullptr;
        switch (binding.attribute) {
        case kTargetPosition:
            slotOf[i] = positions++;
            rootSlot = &bindings->rootPositionSlot;
            break;
        case kTargetRotation:
        case kTargetEulerRotation:
            slotOf[i] = rotations++;
            rootSlot = &bindings->rootRotationSlot;
            break;
        case kTargetScale:
            slotOf[i] = scales++;
            rootSlot = &bindings->rootScaleSlot;
            break;
        default:
            break;
        }
        if (transform == &root && rootSlot != nullptr)
            *rootSlot = slotOf[i];
    }

    // Step 5: floats and object references.
    AnimationBindingCache* cache = GetAnimationBindingCache();
    for (uint64_t i = 0; cache != nullptr && i < clipSet.floatBindingCount; ++i) {
        const int32_t entry = FindWalkEntry(walk, clipSet.floatBindings[i].path);
        if (entry >= 0)
            BindCurve(*cache, clipSet.floatBindings[i], *walk[entry].transform, bindings->floatBindings[i]);
    }
    for (uint64_t i = 0; cache != nullptr && i < clipSet.pptrBindingCount; ++i) {
        const int32_t entry = FindWalkEntry(walk, clipSet.pptrBindings[i].path);
        if (entry >= 0)
            BindPPtrCurve(*cache, clipSet.pptrBindings[i], *walk[entry].transform, bindings->pptrBindings[i]);
    }

    // Step 6: the value layout without the trimmed constants.
    BoundValueSet& values = bindings->values;
    const ValueArrayConstant* setValues = clipSet.animationSet->values;
    const uint32_t trimmed = static_cast<uint32_t>(clipSet.transformBindingCount - kept);
    values.valuesConstant = CopyValueArrayConstant(setValues, setValues->m_Count - trimmed, alloc);
    values.defaultValues = CreateValueArray(values.valuesConstant, alloc);
    values.avatar = avatar;
    values.controller = controller;
    values.animationSet = clipSet.animationSet;
    if (controller != nullptr) {
        values.layerCount = controller->m_LayerCount;
        values.layerRootFlags = NewArray<uint8_t>(controller->m_LayerCount, alloc);
        for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
            values.layerRootFlags[i] = 1;
    }

    // Step 7: node slots.
    if (const skeleton::Skeleton* skeleton = AvatarSkeleton(avatar)) {
        values.nodeCount = skeleton->m_Count;
        values.nodeSlots = NewArray<NodeSlots>(skeleton->m_Count, alloc);
        for (uint32_t n = 0; n < skeleton->m_Count; ++n)
            values.nodeSlots[n] = NodeSlots{-1, -1, -1};
        for (uint64_t i = 0; i < kept; ++i) {
            const int32_t entry = entryOf[i];
            const int32_t node = entry >= 0 ? walk[entry].index : -1;
            if (node < 0 || static_cast<uint32_t>(node) >= skeleton->m_Count)
                continue;
            const uint32_t attribute = clipSet.transformBindings[i].attribute;
            if (attribute == kTargetPosition)
                values.nodeSlots[node].positionSlot = slotOf[i];
            else if (attribute == kTargetScale)
                values.nodeSlots[node].scaleSlot = slotOf[i];
            else if (attribute == kTargetRotation || attribute == kTargetEulerRotation)
                values.nodeSlots[node].rotationSlot = slotOf[i];
        }
    }

    // Step 8: destroy tracking, one callback per target.
    ForEachTarget(*bindings, [bindings](Object& target) {
        if (!target.HasEvent(&OnTargetEvent, bindings))
            target.AddEvent(&OnTargetEvent, bindings);
    });

    // Step 9: defaults from the scene.
    ValueArray& defaults = *values.defaultValues;
    for (uint64_t i = 0; i < kept; ++i) {
        const Transform* transform = static_cast<const Transform*>(bindings->transformBindings[i].targetObject);
        if (transform == nullptr || slotOf[i] < 0)
            continue;
        const uint32_t attribute = clipSet.transformBindings[i].attribute;
        const uint32_t slot = static_cast<uint32_t>(slotOf[i]);
        if (attribute == kTargetPosition && slot < defaults.m_PositionCount) {
            defaults.m_PositionValues[slot] = ToFloat4(transform->GetLocalPosition());
        } else if (attribute == kTargetScale && slot < defaults.m_ScaleCount) {
            defaults.m_ScaleValues[slot] = ToFloat4(transform->GetLocalScale());
        } else if (slot < defaults.m_QuaternionCount) {
            const Quaternionf q = transform->GetLocalRotation();
            defaults.m_QuaternionValues[slot] = math::float4{q.x, q.y, q.z, q.w};
        }
    }
    for (uint64_t i = 0; i < bindings->floatBindingCount && i < defaults.m_FloatCount; ++i)
        if (bindings->floatBindings[i].targetType != kUnboundTarget)
            defaults.m_FloatValues[i] = GetBoundFloat(bindings->floatBindings[i]);
    for (uint64_t i = 0; i < bindings->pptrBindingCount && i < defaults.m_IntCount; ++i)
        if (bindings->pptrBindings[i].targetType != kUnboundTarget)
            defaults.m_IntValues[i] = GetBoundPPtr(bindings->pptrBindings[i]);

    bindings->allConstantsMatch = trimConstants && kept == clipSet.animatedTransformCount ? 1 : 0;
    return bindings;
}

void DestroySceneBindings(SceneBindings* bindings, memory::Allocator& alloc)
{
    if (bindings == nullptr)
        return;
    ForEachTarget(*bindings, [bindings](Object& target) { target.RemoveEvent(&OnTargetEvent, bindings); });
    DestroyValueArray(bindings->values.defaultValues, alloc);
    DestroyValueArrayConstant(bindings->values.valuesConstant, alloc);
    FreeIfNotNull(bindings->values.nodeSlots, alloc);
    FreeIfNotNull(bindings->values.layerRootFlags, alloc);
    FreeIfNotNull(bindings->transformBindings, alloc);
    FreeIfNotNull(bindings->floatBindings, alloc);
    FreeIfNotNull(bindings->pptrBindings, alloc);
    DeleteRecord(bindings, alloc);
}

} // namespace velmora::animation
