// SubModule: up to two other systems per event (birth, collision, death) that emit where it happens.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/particles/modules/ParticleSystemModule.h"

class SubModule : public ParticleSystemModule
{
public:
    static const char* GetTypeString() { return "SubModule"; }
    SubModule();

    int32_t subEmitterBirth; // PPtr<ParticleSystem>
    int32_t subEmitterBirth1;
    int32_t subEmitterCollision;
    int32_t subEmitterCollision1;
    int32_t subEmitterDeath;
    int32_t subEmitterDeath1;
};
