// VorlaEngine.Vector3: three floats, bit for bit the engine's Vector3f.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {

struct Vector3
{
    TARNIC_STRUCT(Vector3)
    float x;
    float y;
    float z;
};

} // namespace VorlaEngine
