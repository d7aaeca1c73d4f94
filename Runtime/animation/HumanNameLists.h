// The lists of human muscle names (92) and bone names (54) that the Animator's class
// initialisation builds and its clean-up releases.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"

enum
{
    kHumanMuscleNameCount = 92,
    kHumanBoneNameCount = 54,
};

// Building twice keeps the lists already built.
void BuildHumanNameLists();
void ReleaseHumanNameLists();
// Null while the lists are not built.
const dynamic_array<EngineString>* GetHumanMuscleNames();
const dynamic_array<EngineString>* GetHumanBoneNames();
