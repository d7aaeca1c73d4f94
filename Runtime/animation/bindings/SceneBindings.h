// A clip set bound to a GameObject hierarchy: for every binding of the set its concrete
// target (BoundCurve), the slots of the root transform, the value layout without the
// trimmed constant transforms and its defaults read from the scene. Destroyed targets are
// zeroed through their destroy events, so writers skip them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/animation/AnimationBinding.h"

class Transform;

namespace velmora::memory {
class Allocator;
}

namespace velmora::skeleton {
struct SkeletonPose;
}

namespace velmora::animation {

struct AvatarConstant;
struct ClipSetBindings;
struct ControllerConstant;
struct AnimationSet;
struct ValueArray;
struct ValueArrayConstant;

struct NodeSlots
{
    int32_t positionSlot;
    int32_t rotationSlot;
    int32_t scaleSlot;
};

struct BoundValueSet
{
    ValueArrayConstant* valuesConstant = nullptr;
    ValueArray* defaultValues = nullptr;
    // One per avatar skeleton node; null without a skeleton.
    NodeSlots* nodeSlots = nullptr;
    uint32_t nodeCount = 0;
    // One per controller layer (null without a controller): 1 when the layer's root-motion
    // node is not masked out. No layer carries a skeleton mask here, so every flag is 1.
    uint8_t* layerRootFlags = nullptr;
    uint32_t layerCount = 0;
    const AvatarConstant* avatar = nullptr;
    const ControllerConstant* controller = nullptr;
    const AnimationSet* animationSet = nullptr;
};

struct SceneBindings
{
    uint64_t transformBindingCount = 0;
    BoundCurve* transformBindings = nullptr;
    uint64_t floatBindingCount = 0;
    BoundCurve* floatBindings = nullptr;
    uint64_t pptrBindingCount = 0;
    BoundCurve* pptrBindings = nullptr;
    uint32_t transformChangeMask = 0;
    BoundValueSet values;
    // One per exposed transform (optimised variant only): 1 when its node, or an ancestor
    // below the nearest human-skeleton node, has an animated scale.
    uint8_t* scaleFlags = nullptr;
    uint8_t allConstantsMatch = 0;
    int32_t rootPositionSlot = -1;
    int32_t rootRotationSlot = -1;
    int32_t rootScaleSlot = -1;
};

struct ExposedTransform
{
    Transform* transform;
    int32_t nameIndex;
    int32_t skeletonIndex;
};

// The Transform standing for each avatar skeleton node (null when none), with the local
// position and rotation the bound nodes had at bind time.
struct SkeletonTransformBindings
{
    uint64_t nodeCount = 0;
    Transform** nodeTransforms = nullptr;
    uint32_t transformChangeMask = 0;
    int32_t rootInstanceID = 0;
    uint64_t exposedCount = 0;
    ExposedTransform* exposed = nullptr;
    skeleton::SkeletonPose* defaultPose = nullptr;
};

// Binds the nodes of the avatar's human skeleton and their ancestors to the first
// transforms of their paths; an avatar without a human skeleton binds no node.
SkeletonTransformBindings* BindSkeletonToHierarchy(Transform& root, const AvatarConstant& avatar,
                                                   memory::Allocator& alloc);
// Optimised hierarchy: the transforms directly below the root whose path is in the
// avatar's list of skeleton paths, or whose skinned mesh's root bone is a skeleton node.
SkeletonTransformBindings* BindExposedTransforms(Transform& root, const AvatarConstant& avatar,
                                                 memory::Allocator& alloc);
void DestroySkeletonTransformBindings(SkeletonTransformBindings* bindings, memory::Allocator& alloc);
// Local position and rotation of every bound node from firstNode on; scale is left.
void WriteSkeletonPose(const SkeletonTransformBindings& bindings, const skeleton::SkeletonPose& pose,
                       uint32_t firstNode);

// One transform of the walk below a root (depth first, parent before children): its path
// hash (0 for the root, else the CRC-32 of the names below the root joined by '/'), and its
// avatar skeleton node (-1 without one).
struct TransformWalkEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t index;
};

// avatar (no skeleton, no human pose) and controller may be null.
SceneBindings* BindClipSetToHierarchy(const ClipSetBindings& clipSet, Transform& root, const AvatarConstant* avatar,
                                      const ControllerConstant* controller, bool trimConstants,
                                      memory::Allocator& alloc);
// Optimised hierarchy: transforms are the avatar skeleton's nodes (no transform records,
// root slots -1); trimming compares with the avatar's default pose.
SceneBindings* BindClipSetToSkeleton(const ClipSetBindings& clipSet, Transform& root, const AvatarConstant& avatar,
                                     const ControllerConstant* controller,
                                     const SkeletonTransformBindings& skeletonBindings, bool trimConstants,
                                     memory::Allocator& alloc);
void DestroySceneBindings(SceneBindings* bindings, memory::Allocator& alloc);

// One past the last constant transform binding whose default differs from the scene (by
// more than 0.00001 in a component); animatedTransformCount when all match.
uint32_t CountTransformBindingsToKeep(const ClipSetBindings& clipSet, const TransformWalkEntry* walk,
                                      const int32_t* walkIndexPerBinding);

} // namespace velmora::animation
