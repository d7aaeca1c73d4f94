// The constant names of the human body: fingers, phalanges, finger degrees of freedom, the
// 24 human bones and the 52 body muscles, all in one table of texts.
#pragma once

#include <cstdint>

namespace velmora::human {

enum
{
    kFingerCount = 5,
    kPhalangeCount = 3,
    kFingerDoFCount = 4,
    kHumanBoneCount = 24,
    kBodyMuscleCount = 52,
};

// Null outside the lists' ranges.
const char* GetFingerName(int32_t index);
const char* GetPhalangeName(int32_t index);
const char* GetFingerDoFName(int32_t index);
const char* HumanBoneName(int32_t index);
const char* BodyMuscleName(int32_t index);

} // namespace velmora::human
