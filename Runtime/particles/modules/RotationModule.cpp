#include "Runtime/particles/modules/RotationModule.h"

#include <bit>

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/particles/modules/RotationModuleRates.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

RotationModule::RotationModule() : ParticleSystemModule(false), separateAxes(false)
{
    x.SetConstant(0.0f);
    y.SetConstant(0.0f);
    curve.SetConstant(std::bit_cast<float>(0x3F490FDBu)); // pi / 4
}

float ParticleRotationSign(uint32_t seed, float randomize)
{
    return ParticleDraws<1>(seed, InitialModule::kRotationDirectionOffset).r[0] > randomize ? 1.0f : -1.0f;
}

void RotationModule::Update(const ParticleMainSettings&, const ParticleRuntimeState&, ParticleArrays& p, uint64_t first,
                            uint64_t end, float randomize) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &curve};
    AddRotationRates(curves, separateAxes, p, first, end, randomize, kRandomOffset,
                     [&p](uint64_t i) { return p.agePercent[i] * 0.01f; });
}

void RotationModule::UpdateProcedural(const ParticleRuntimeState&, ParticleArrays& p, float randomize) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &curve};
    const uint64_t count = p.GetParticleCount();
    for (int axis = separateAxes && p.rotation3D ? 0 : 2; axis < 3; ++axis) {
        const MinMaxCurve& c = *curves[axis];
        IntegratedCurvePair integral;
        integral.Build(c, c.isOptimized, false);
        for (uint64_t i = 0; i < count; ++i) {
            const float w = ParticleDraws<1>(p.randomSeed[i], kRandomOffset).r[0];
            const float sign = ParticleRotationSign(p.randomSeed[i], randomize);
            p.rotation[axis][i] += sign * integral.Integral(p.agePercent[i] * 0.01f, w) / p.inverseStartLifetime[i];
        }
    }
}

template <class TransferFunction> void RotationModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves hold no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(curve, "curve");
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(RotationModule)
