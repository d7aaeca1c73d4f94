#include "Runtime/animation/runtime/HumanNames.h"

namespace velmora::human {

namespace {

enum
{
    kFirstFinger = 0,
    kFirstPhalange = kFirstFinger + kFingerCount,
    kFirstFingerDoF = kFirstPhalange + kPhalangeCount,
    kFirstBone = kFirstFingerDoF + kFingerDoFCount,
    kFirstMuscle = kFirstBone + kHumanBoneCount,
    kNameCount = kFirstMuscle + kBodyMuscleCount,
};

const char* const kNames[kNameCount] = {
    // Fingers, phalanges, finger degrees of freedom.
    "Thumb",
    "Index",
    "Middle",
    "Ring",
    "Little",
    "Proximal",
    "Intermediate",
    "Distal",
    "1 Stretched",
    "Spread",
    "2 Stretched",
    "3 Stretched",
    // Human bones.
    "Hips",
    "LeftUpperLeg",
    "RightUpperLeg",
    "LeftLowerLeg",
    "RightLowerLeg",
    "LeftFoot",
    "RightFoot",
    "Spine",
    "Chest",
    "Neck",
    "Head",
    "LeftShoulder",
    "RightShoulder",
    "LeftUpperArm",
    "RightUpperArm",
    "LeftLowerArm",
    "RightLowerArm",
    "LeftHand",
    "RightHand",
    "LeftToes",
    "RightToes",
    "LeftEye",
    "RightEye",
    "Jaw",
    // Body muscles.
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

const char* NameAt(int32_t first, int32_t count, int32_t index)
{
    return index >= 0 && index < count ? kNames[first + index] : nullptr;
}

} // namespace

const char* GetFingerName(int32_t index)
{
    return NameAt(kFirstFinger, kFingerCount, index);
}

const char* GetPhalangeName(int32_t index)
{
    return NameAt(kFirstPhalange, kPhalangeCount, index);
}

const char* GetFingerDoFName(int32_t index)
{
    return NameAt(kFirstFingerDoF, kFingerDoFCount, index);
}

const char* HumanBoneName(int32_t index)
{
    return NameAt(kFirstBone, kHumanBoneCount, index);
}

const char* BodyMuscleName(int32_t index)
{
    return NameAt(kFirstMuscle, kBodyMuscleCount, index);
}

} // namespace velmora::human
