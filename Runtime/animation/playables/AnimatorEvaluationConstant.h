// The record the Animator hands to every animation playable it evaluates: the value layout
// and defaults of its scene bindings, its avatar, the clip entries of its animation set and
// the pose flags of this evaluation. Playables only read it.
#pragma once

#include <cstdint>

namespace velmora::animation {

struct AvatarConstant;
struct ClipBindingMaps;
struct NodeSlots;
struct ValueArray;
struct ValueArrayConstant;

struct AnimatorEvaluationConstant
{
    const ValueArrayConstant* valuesConstant = nullptr;
    const ValueArray* defaultValues = nullptr;
    const AvatarConstant* avatarConstant = nullptr;
    const NodeSlots* nodeSlots = nullptr;
    const ClipBindingMaps* clips = nullptr;
    uint32_t clipCount = 0;
    int32_t gravityWeightIndex = -1;
    // Bytes between the object-reference keys an int value is read from.
    uint32_t keyStride = 0;
    uint8_t allConstantsMatch = 0;
    bool genericWithRootMotion = false;
    bool human = false;
    bool skipSecondPose = false;
};

} // namespace velmora::animation
