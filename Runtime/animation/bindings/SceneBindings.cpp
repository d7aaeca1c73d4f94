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
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"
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

namespace {

// One past the last constant transform binding whose default differs from the value read
// by current (false: nothing to compare, the binding is skipped).
template <class Read> uint32_t CountToKeep(const ClipSetBindings& clipSet, Read&& current)
{
    uint32_t keep = static_cast<uint32_t>(clipSet.animatedTransformCount);
    const float* defaults = clipSet.defaultValues;
    for (uint64_t i = clipSet.animatedTransformCount; i < clipSet.transformBindingCount; ++i) {
        const uint32_t attribute = clipSet.transformBindings[i].attribute;
        const uint32_t count = TransformCurveCount(attribute);
        float value[4] = {};
        if (current(i, value)) {
            for (uint32_t c = 0; c < count; ++c)
                if (std::fabs(value[c] - defaults[c]) > kConstantTolerance)
                    keep = static_cast<uint32_t>(i + 1);
        }
        defaults += count;
    }
    return keep;
}

// The pose value of a transform attribute: position, quaternion, scale or Euler degrees.
bool ReadPoseValue(const math::xform& x, uint32_t attribute, float out[4])
{
    switch (attribute) {
    case kTargetPosition:
    case kTargetScale: {
        const math::float4& v = attribute == kTargetPosition ? x.t : x.s;
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        return true;
    }
    case kTargetRotation:
        out[0] = x.q.x;
        out[1] = x.q.y;
        out[2] = x.q.z;
        out[3] = x.q.w;
        return true;
    case kTargetEulerRotation: {
        const Vector3f euler = QuaternionToEuler(Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w));
        out[0] = euler.x * kRad2Deg;
        out[1] = euler.y * kRad2Deg;
        out[2] = euler.z * kRad2Deg;
        return true;
    }
    default:
        return false;
    }
}

// The scene's current value of a transform binding; false for other attributes.
bool ReadTransformValue(const Transform& transform, uint32_t attribute, float out[4])
{
    const Quaternionf q = transform.GetLocalRotation();
    const math::xform x{ToFloat4(transform.GetLocalPosition()), math::float4{q.x, q.y, q.z, q.w},
                        ToFloat4(transform.GetLocalScale())};
    return ReadPoseValue(x, attribute, out);
}

int32_t SlotKind(uint32_t attribute)
{
    switch (attribute) {
    case kTargetPosition:
        return 0;
    case kTargetRotation:
    case kTargetEulerRotation:
        return 1;
    case kTargetScale:
        return 2;
    default:
        return -1;
    }
}

// The running slot of each kept transform binding within its kind (-1 for others).
std::vector<int32_t> TransformSlots(const ClipSetBindings& clipSet, uint64_t kept)
{
    std::vector<int32_t> slots(kept, -1);
    int32_t next[3] = {0, 0, 0};
    for (uint64_t i = 0; i < kept; ++i) {
        const int32_t kind = SlotKind(clipSet.transformBindings[i].attribute);
        if (kind >= 0)
            slots[i] = next[kind]++;
    }
    return slots;
}

void StoreNodeSlot(NodeSlots& node, uint32_t attribute, int32_t slot)
{
    switch (SlotKind(attribute)) {
    case 0:
        node.positionSlot = slot;
        break;
    case 1:
        node.rotationSlot = slot;
        break;
    case 2:
        node.scaleSlot = slot;
        break;
    default:
        break;
    }
}

SceneBindings* NewSceneBindings(const ClipSetBindings& clipSet, uint64_t transformCount, memory::Allocator& alloc)
{
    SceneBindings* bindings = NewRecord<SceneBindings>(alloc);
    bindings->transformBindingCount = transformCount;
    bindings->transformBindings = NewArray<BoundCurve>(static_cast<uint32_t>(transformCount), alloc);
    bindings->floatBindingCount = clipSet.floatBindingCount;
    bindings->floatBindings = NewArray<BoundCurve>(static_cast<uint32_t>(clipSet.floatBindingCount), alloc);
    bindings->pptrBindingCount = clipSet.pptrBindingCount;
    bindings->pptrBindings = NewArray<BoundCurve>(static_cast<uint32_t>(clipSet.pptrBindingCount), alloc);
    return bindings;
}

// Float and object-reference targets, the value set without the trimmed constants, and
// node slots for every avatar skeleton node. findEntry gives the walk entry of a path,
// nodeOf a kept transform binding's node.
template <class FindEntry, class NodeOf>
void BindValuesAndSlots(SceneBindings& bindings, const ClipSetBindings& clipSet,
                        const std::vector<TransformWalkEntry>& walk, const AvatarConstant* avatar,
                        const ControllerConstant* controller, uint64_t kept, const std::vector<int32_t>& slots,
                        FindEntry&& findEntry, NodeOf&& nodeOf, memory::Allocator& alloc)
{
    AnimationBindingCache* cache = GetAnimationBindingCache();
    for (uint64_t i = 0; cache != nullptr && i < clipSet.floatBindingCount; ++i) {
        const int32_t entry = findEntry(clipSet.floatBindings[i].path);
        if (entry >= 0)
            BindCurve(*cache, clipSet.floatBindings[i], *walk[entry].transform, bindings.floatBindings[i]);
    }
    for (uint64_t i = 0; cache != nullptr && i < clipSet.pptrBindingCount; ++i) {
        const int32_t entry = findEntry(clipSet.pptrBindings[i].path);
        if (entry >= 0)
            BindPPtrCurve(*cache, clipSet.pptrBindings[i], *walk[entry].transform, bindings.pptrBindings[i]);
    }

    BoundValueSet& values = bindings.values;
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
    if (const skeleton::Skeleton* skeleton = AvatarSkeleton(avatar)) {
        values.nodeCount = skeleton->m_Count;
        values.nodeSlots = NewArray<NodeSlots>(skeleton->m_Count, alloc);
        for (uint32_t n = 0; n < skeleton->m_Count; ++n)
            values.nodeSlots[n] = NodeSlots{-1, -1, -1};
        for (uint64_t i = 0; i < kept; ++i) {
            const int32_t node = nodeOf(i);
            if (node >= 0 && static_cast<uint32_t>(node) < skeleton->m_Count)
                StoreNodeSlot(values.nodeSlots[node], clipSet.transformBindings[i].attribute, slots[i]);
        }
    }
}

// Destroy tracking, then the float and object-reference defaults read from the scene.
void TrackAndReadDefaults(SceneBindings& bindings)
{
    SceneBindings* owner = &bindings;
    ForEachTarget(bindings, [owner](Object& target) {
        if (!target.HasEvent(&OnTargetEvent, owner))
            target.AddEvent(&OnTargetEvent, owner);
    });
    ValueArray& defaults = *bindings.values.defaultValues;
    for (uint64_t i = 0; i < bindings.floatBindingCount && i < defaults.m_FloatCount; ++i)
        if (bindings.floatBindings[i].targetType != kUnboundTarget)
            defaults.m_FloatValues[i] = GetBoundFloat(bindings.floatBindings[i]);
    for (uint64_t i = 0; i < bindings.pptrBindingCount && i < defaults.m_IntCount; ++i)
        if (bindings.pptrBindings[i].targetType != kUnboundTarget)
            defaults.m_IntValues[i] = GetBoundPPtr(bindings.pptrBindings[i]);
}

void StoreDefault(ValueArray& defaults, uint32_t attribute, int32_t slot, const math::float4& value)
{
    if (slot < 0)
        return;
    const uint32_t index = static_cast<uint32_t>(slot);
    switch (SlotKind(attribute)) {
    case 0:
        if (index < defaults.m_PositionCount)
            defaults.m_PositionValues[index] = value;
        break;
    case 1:
        if (index < defaults.m_QuaternionCount)
            defaults.m_QuaternionValues[index] = value;
        break;
    case 2:
        if (index < defaults.m_ScaleCount)
            defaults.m_ScaleValues[index] = value;
        break;
    default:
        break;
    }
}

// Names mode: the position of a path in the avatar's list of skeleton paths, or -1.
int32_t SkeletonPathIndex(const AvatarConstant& avatar, uint32_t path)
{
    const uint32_t* paths = avatar.m_SkeletonPathHashArray.Get();
    for (uint32_t i = 0; paths != nullptr && i < avatar.m_SkeletonPathHashCount; ++i)
        if (paths[i] == path)
            return static_cast<int32_t>(i);
    return -1;
}

// The GameObject's skinned mesh renderer. The class shares the renderer's class id (any
// renderer answers to it), so each component's own type is checked.
const SkinnedMeshRenderer* FindSkinnedMeshRenderer(const GameObject& gameObject)
{
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (const auto* renderer = dynamic_cast<const SkinnedMeshRenderer*>(gameObject.GetComponentAtIndex(i)))
            return renderer;
    return nullptr;
}

} // namespace

uint32_t CountTransformBindingsToKeep(const ClipSetBindings& clipSet, const TransformWalkEntry* walk,
                                      const int32_t* walkIndexPerBinding)
{
    return CountToKeep(clipSet, [&](uint64_t i, float value[4]) {
        const int32_t entry = walkIndexPerBinding[i];
        return entry >= 0 && walk[entry].transform != nullptr &&
               ReadTransformValue(*walk[entry].transform, clipSet.transformBindings[i].attribute, value);
    });
}

SceneBindings* BindClipSetToHierarchy(const ClipSetBindings& clipSet, Transform& root, const AvatarConstant* avatar,
                                      const ControllerConstant* controller, bool trimConstants,
                                      memory::Allocator& alloc)
{
    std::vector<TransformWalkEntry> walk;
    Walk(root, CRC32Begin(), AvatarSkeleton(avatar), walk);

    // The walk entry of each transform binding; human-driven nodes get none.
    std::vector<int32_t> entryOf(clipSet.transformBindingCount, -1);
    for (uint64_t i = 0; i < clipSet.transformBindingCount; ++i) {
        const int32_t entry = FindWalkEntry(walk, clipSet.transformBindings[i].path);
        entryOf[i] = entry >= 0 && DrivenByHumanPose(avatar, walk[entry].index) ? -1 : entry;
    }
    const uint64_t kept = trimConstants ? CountTransformBindingsToKeep(clipSet, walk.data(), entryOf.data())
                                        : clipSet.transformBindingCount;

    SceneBindings* bindings = NewSceneBindings(clipSet, kept, alloc);
    const std::vector<int32_t> slots = TransformSlots(clipSet, kept);
    for (uint64_t i = 0; i < kept; ++i) {
        const uint32_t attribute = clipSet.transformBindings[i].attribute;
        BoundCurve& bound = bindings->transformBindings[i];
        Transform* transform = entryOf[i] >= 0 ? walk[entryOf[i]].transform : nullptr;
        bound.targetType = static_cast<int32_t>(attribute);
        bound.targetObject = transform;
        if (transform != nullptr)
            bindings->transformChangeMask |= attribute == kTargetScale ? 11u : 3u;
        if (transform == &root) {
            int32_t* rootSlots[3] = {&bindings->rootPositionSlot, &bindings->rootRotationSlot,
                                     &bindings->rootScaleSlot};
            const int32_t kind = SlotKind(attribute);
            if (kind >= 0)
                *rootSlots[kind] = slots[i];
        }
    }
    BindValuesAndSlots(
        *bindings, clipSet, walk, avatar, controller, kept, slots,
        [&](uint32_t path) { return FindWalkEntry(walk, path); },
        [&](uint64_t i) { return entryOf[i] >= 0 ? walk[entryOf[i]].index : -1; }, alloc);
    TrackAndReadDefaults(*bindings);

    ValueArray& defaults = *bindings->values.defaultValues;
    for (uint64_t i = 0; i < kept; ++i) {
        const Transform* transform = static_cast<const Transform*>(bindings->transformBindings[i].targetObject);
        if (transform == nullptr)
            continue;
        const uint32_t attribute = clipSet.transformBindings[i].attribute;
        math::float4 value;
        if (SlotKind(attribute) == 1) {
            const Quaternionf q = transform->GetLocalRotation();
            value = math::float4{q.x, q.y, q.z, q.w};
        } else {
            value = ToFloat4(attribute == kTargetPosition ? transform->GetLocalPosition() : transform->GetLocalScale());
        }
        StoreDefault(defaults, attribute, slots[i], value);
    }
    bindings->allConstantsMatch = trimConstants && kept == clipSet.animatedTransformCount ? 1 : 0;
    return bindings;
}

SkeletonTransformBindings* BindExposedTransforms(Transform& root, const AvatarConstant& avatar,
                                                 memory::Allocator& alloc)
{
    std::vector<TransformWalkEntry> walk;
    Walk(root, CRC32Begin(), nullptr, walk);
    const skeleton::Skeleton* skeleton = AvatarSkeleton(&avatar);
    std::vector<ExposedTransform> exposed;
    for (const TransformWalkEntry& entry : walk) {
        if (entry.transform->GetParent() != &root)
            continue;
        const int32_t nameIndex = SkeletonPathIndex(avatar, entry.pathHash);
        ExposedTransform record{entry.transform, nameIndex, nameIndex};
        const GameObject* gameObject = entry.transform->GetGameObjectPtr();
        const SkinnedMeshRenderer* skinned = gameObject != nullptr ? FindSkinnedMeshRenderer(*gameObject) : nullptr;
        const Mesh* mesh = skinned != nullptr ? skinned->GetMesh() : nullptr;
        const uint32_t rootBone = mesh != nullptr ? mesh->GetRootBoneNameHash() : 0;
        if (rootBone != 0 && skeleton != nullptr) {
            const int32_t node = FindSkeletonNode(*skeleton, rootBone);
            if (node != -1)
                record.skeletonIndex = node;
        }
        if (record.skeletonIndex != -1)
            exposed.push_back(record);
    }
    SkeletonTransformBindings* bindings = NewRecord<SkeletonTransformBindings>(alloc);
    bindings->exposedCount = exposed.size();
    bindings->exposed = NewArray<ExposedTransform>(static_cast<uint32_t>(exposed.size()), alloc);
    for (size_t i = 0; i < exposed.size(); ++i)
        bindings->exposed[i] = exposed[i];
    ForEachSkeletonTarget(*bindings, [bindings](Object& target) {
        if (!target.HasEvent(&OnSkeletonTargetEvent, bindings))
            target.AddEvent(&OnSkeletonTargetEvent, bindings);
    });
    return bindings;
}

SceneBindings* BindClipSetToSkeleton(const ClipSetBindings& clipSet, Transform& root, const AvatarConstant& avatar,
                                     const ControllerConstant* controller,
                                     const SkeletonTransformBindings& skeletonBindings, bool trimConstants,
                                     memory::Allocator& alloc)
{
    std::vector<TransformWalkEntry> walk;
    Walk(root, CRC32Begin(), nullptr, walk);
    for (TransformWalkEntry& entry : walk)
        entry.index = SkeletonPathIndex(avatar, entry.pathHash);
    const skeleton::Skeleton* skeleton = AvatarSkeleton(&avatar);
    const skeleton::SkeletonPose* pose = avatar.m_DefaultPose.Get();

    // Each transform binding's skeleton node, -1 when its path is not one.
    std::vector<int32_t> nodeOf(clipSet.transformBindingCount, -1);
    for (uint64_t i = 0; skeleton != nullptr && i < clipSet.transformBindingCount; ++i)
        nodeOf[i] = FindSkeletonNode(*skeleton, clipSet.transformBindings[i].path);

    uint64_t kept = clipSet.transformBindingCount;
    if (trimConstants)
        kept = CountToKeep(clipSet, [&](uint64_t i, float value[4]) {
            const int32_t node = nodeOf[i];
            return node >= 0 && pose != nullptr && static_cast<uint32_t>(node) < pose->m_Count &&
                   ReadPoseValue(pose->m_X[node], clipSet.transformBindings[i].attribute, value);
        });

    SceneBindings* bindings = NewSceneBindings(clipSet, 0, alloc);
    const std::vector<int32_t> slots = TransformSlots(clipSet, kept);
    // Scale flags: nodes with an animated scale, spread down to nodes without a human node.
    if (skeleton != nullptr && skeletonBindings.exposedCount > 0) {
        std::vector<uint8_t> scaled(skeleton->m_Count, 0);
        for (uint64_t i = 0; i < kept; ++i)
            if (clipSet.transformBindings[i].attribute == kTargetScale && nodeOf[i] >= 0)
                scaled[nodeOf[i]] = 1;
        for (uint32_t n = 1; n < skeleton->m_Count; ++n) {
            const int32_t parent = skeleton->m_Nodes[n].m_ParentIndex;
            if (DrivenByHumanPose(&avatar, static_cast<int32_t>(n)))
                scaled[n] = 0;
            else if (parent >= 0 && scaled[parent])
                scaled[n] = 1;
        }
        bindings->scaleFlags = NewArray<uint8_t>(static_cast<uint32_t>(skeletonBindings.exposedCount), alloc);
        for (uint64_t e = 0; e < skeletonBindings.exposedCount; ++e) {
            const int32_t node = skeletonBindings.exposed[e].nameIndex;
            bindings->scaleFlags[e] = node >= 0 && static_cast<uint32_t>(node) < skeleton->m_Count ? scaled[node] : 0;
        }
    }
    // A path is matched by its skeleton node: the list of skeleton paths is in node order.
    auto findEntry = [&](uint32_t path) {
        const int32_t node = skeleton != nullptr ? FindSkeletonNode(*skeleton, path) : -1;
        for (size_t e = 0; node != -1 && e < walk.size(); ++e)
            if (walk[e].index == node)
                return static_cast<int32_t>(e);
        return -1;
    };
    BindValuesAndSlots(
        *bindings, clipSet, walk, &avatar, controller, kept, slots, findEntry, [&](uint64_t i) { return nodeOf[i]; },
        alloc);
    TrackAndReadDefaults(*bindings);

    // Transform defaults from the avatar's default pose through the node slots.
    ValueArray& defaults = *bindings->values.defaultValues;
    for (uint32_t n = 0; pose != nullptr && bindings->values.nodeSlots != nullptr && n < bindings->values.nodeCount &&
                         n < pose->m_Count;
         ++n) {
        const NodeSlots& node = bindings->values.nodeSlots[n];
        StoreDefault(defaults, kTargetPosition, node.positionSlot, pose->m_X[n].t);
        StoreDefault(defaults, kTargetRotation, node.rotationSlot, pose->m_X[n].q);
        StoreDefault(defaults, kTargetScale, node.scaleSlot, pose->m_X[n].s);
    }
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
    FreeIfNotNull(bindings->scaleFlags, alloc);
    FreeIfNotNull(bindings->transformBindings, alloc);
    FreeIfNotNull(bindings->floatBindings, alloc);
    FreeIfNotNull(bindings->pptrBindings, alloc);
    DeleteRecord(bindings, alloc);
}

} // namespace velmora::animation
