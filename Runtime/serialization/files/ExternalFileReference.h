// One entry of a serialized file's list of the files its objects refer to.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

struct ExternalFileReference
{
    EngineString pathName;
    uint8_t guid[16] = {};
    int32_t type = 0;
};
