// The merged bindings of a controller's clips: one slot per distinct animated thing, grouped
// by kind (floats, object references, transform positions, rotations, scales), the value
// layout of the set and, per clip, maps from the set's slots to the clip's curve indices.
// Transform bindings that hold one constant in every clip go last, with their values kept
// as defaults, so a scene binding can drop those the scene already holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/animation/AnimationClip.h"

namespace velmora::memory {
class Allocator;
}

namespace velmora::animation {

struct ValueArrayConstant;
struct ValueArrayMask;

constexpr uint16_t kTransformClassID = 4;

struct ClipBindingMaps
{
    const AnimationClip* clip = nullptr;
    uint32_t curveCount = 0;
    int16_t* positionMap = nullptr;
    int16_t* quaternionMap = nullptr;
    int16_t* eulerMap = nullptr;
    int16_t* eulerOrder = nullptr;
    int16_t* scaleMap = nullptr;
    int16_t* floatMap = nullptr;
    int16_t* pptrMap = nullptr;
    // Borrowed from the clip.
    const PPtrKeyframe* pptrKeys = nullptr;
    uint32_t pptrKeyCount = 0;
};

struct AnimationSet
{
    uint32_t layerCount = 0;
    uint32_t clipCount = 0;
    ClipBindingMaps* clips = nullptr;
    uint32_t controllerValueCount = 0;
    int32_t* controllerValueToFloatBinding = nullptr;
    ValueArrayConstant* values = nullptr;
    ValueArrayMask** layerMasks = nullptr;
    int32_t gravityWeightIndex = -1;
    uint8_t hasRootMotionCurves = 0;
};

struct TransformBinding
{
    uint32_t path;
    uint32_t attribute;
};

struct ClipSetBindings
{
    uint64_t floatBindingCount = 0;
    CurveBinding* floatBindings = nullptr;
    uint64_t pptrBindingCount = 0;
    CurveBinding* pptrBindings = nullptr;
    uint64_t animatedTransformCount = 0;
    uint64_t transformBindingCount = 0;
    TransformBinding* transformBindings = nullptr;
    uint64_t defaultValueCount = 0;
    float* defaultValues = nullptr;
    AnimationSet* animationSet = nullptr;
};

// clips may hold nulls; a clip without a runtime constant contributes nothing.
ClipSetBindings* CreateClipSetBindings(const AnimationClip* const* clips, size_t clipCount, memory::Allocator& alloc);
void DestroyClipSetBindings(ClipSetBindings* bindings, memory::Allocator& alloc);

AnimationSet* CreateAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t controllerValueCount,
                                 memory::Allocator& alloc);
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& alloc);

// Curves one binding takes: 3 for transform position, scale and Euler rotation, 4 for a
// quaternion, else 1.
uint32_t BindingCurveCount(const CurveBinding& binding);
// The same for a transform attribute.
uint32_t TransformCurveCount(uint32_t attribute);

} // namespace velmora::animation
