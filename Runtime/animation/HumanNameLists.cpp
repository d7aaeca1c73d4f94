#include "Runtime/animation/HumanNameLists.h"

#include "Runtime/animation/runtime/HumanNames.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {

dynamic_array<EngineString>* s_MuscleNames = nullptr;
dynamic_array<EngineString>* s_BoneNames = nullptr;

EngineString Join(const char* side, const char* finger, const char* part)
{
    EngineString name(side);
    name += finger;
    name += ' ';
    name += part;
    return name;
}

// side + finger + " " + part for the five fingers of each side, parts of a finger in order.
void AppendFingerNames(dynamic_array<EngineString>& names, const char* (*part)(int32_t), int32_t partCount)
{
    for (const char* side : {"Left ", "Right "})
        for (int32_t f = 0; f < velmora::human::kFingerCount; ++f)
            for (int32_t p = 0; p < partCount; ++p)
                names.push_back(Join(side, velmora::human::GetFingerName(f), part(p)));
}

} // namespace

void BuildHumanNameLists()
{
    if (s_MuscleNames != nullptr)
        return;
    s_MuscleNames = VorlaNew<dynamic_array<EngineString>>(kMemLabelAnimation, kMemLabelAnimation);
    s_MuscleNames->Reserve(kHumanMuscleNameCount);
    for (int32_t m = 0; m < velmora::human::kBodyMuscleCount; ++m)
        s_MuscleNames->push_back(EngineString(velmora::human::BodyMuscleName(m)));
    AppendFingerNames(*s_MuscleNames, &velmora::human::GetFingerDoFName, velmora::human::kFingerDoFCount);

    s_BoneNames = VorlaNew<dynamic_array<EngineString>>(kMemLabelAnimation, kMemLabelAnimation);
    s_BoneNames->Reserve(kHumanBoneNameCount);
    for (int32_t b = 0; b < velmora::human::kHumanBoneCount; ++b)
        s_BoneNames->push_back(EngineString(velmora::human::HumanBoneName(b)));
    AppendFingerNames(*s_BoneNames, &velmora::human::GetPhalangeName, velmora::human::kPhalangeCount);
}

void ReleaseHumanNameLists()
{
    VorlaDelete(s_MuscleNames, kMemLabelAnimation);
    VorlaDelete(s_BoneNames, kMemLabelAnimation);
    s_MuscleNames = nullptr;
    s_BoneNames = nullptr;
}

const dynamic_array<EngineString>* GetHumanMuscleNames()
{
    return s_MuscleNames;
}

const dynamic_array<EngineString>* GetHumanBoneNames()
{
    return s_BoneNames;
}
