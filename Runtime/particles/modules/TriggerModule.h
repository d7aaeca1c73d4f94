// TriggerModule: reactions of particles to trigger colliders.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"

class TriggerModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "TriggerModule"; }
    TriggerModule();

    static const int kMaxShapes = 6;
    int32_t inside; // action: 0 ignore, 1 kill, 2 callback
    int32_t outside;
    int32_t enter;
    int32_t exit;
    float radiusScale;
    int32_t collisionShapes[kMaxShapes]; // PPtr<Component>
};
