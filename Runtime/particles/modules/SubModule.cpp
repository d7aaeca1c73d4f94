#include "Runtime/particles/modules/SubModule.h"

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/SubEmitterParams.h"
#include "Runtime/particles/modules/StoredReference.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {
const char kParticleSystemReference[] = "PPtr<ParticleSystem>";
}

SubModule::SubModule()
    : ParticleSystemModule(false), subEmitterBirth(0), subEmitterBirth1(0), subEmitterCollision(0),
      subEmitterCollision1(0), subEmitterDeath(0), subEmitterDeath1(0)
{
}

void SubModule::Update(ParticleSystem& system, uint64_t from, uint64_t to, float dt) const
{
    if (from >= to)
        return;
    ParticleRuntimeState& state = system.GetState();
    ParticleArrays& p = system.GetParticles();
    const int32_t births = state.subEmitterCounts[kSubEmitterBirth];
    for (int32_t i = 0; i < births && i < p.subEmitterAccumulatorCount; ++i) {
        const SubEmitterParams& sub = state.subEmitters[kSubEmitterBirth][i];
        for (uint64_t j = from; j < to; ++j) {
            const float age = p.agePercent[j] * 0.01f / p.inverseStartLifetime[j] - sub.startDelay;
            if (!(age >= 0.0f && age < sub.duration))
                continue;
            EmissionState accumulator;
            accumulator.fraction = p.subEmitterAccumulators[i][j];
            system.AddSubEmitterRequest(kSubEmitterBirth, i, j, age, dt, sub.duration, accumulator);
            p.subEmitterAccumulators[i][j] = accumulator.fraction;
        }
    }
}

template <class TransferFunction> void SubModule::TransferFields(TransferFunction& transfer)
{
    int32_t* const ids[] = {&subEmitterBirth,     &subEmitterBirth1, &subEmitterCollision,
                            &subEmitterCollision1, &subEmitterDeath,  &subEmitterDeath1};
    static const char* const kNames[] = {"subEmitterBirth",      "subEmitterBirth1", "subEmitterCollision",
                                         "subEmitterCollision1", "subEmitterDeath",  "subEmitterDeath1"};
    if constexpr (!TransferFunction::IsRemapping())
        ParticleSystemModule::Transfer(transfer);
    TransferReferences<kParticleSystemReference>(transfer, ids, kNames, 6);
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(SubModule)
