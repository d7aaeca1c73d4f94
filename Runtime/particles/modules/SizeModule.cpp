#include "Runtime/particles/modules/SizeModule.h"

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

SizeModule::SizeModule() : ParticleSystemModule(false), separateAxes(false)
{
    curve.minMaxState = kMinMaxCurve;
    y.minMaxState = kMinMaxCurve;
    z.minMaxState = kMinMaxCurve;
}

void SizeModule::Update(const ParticleArrays& p, float* const (&sizes)[3], int axes, uint64_t count) const
{
    const MinMaxCurve* const curves[3] = {&curve, &y, &z};
    const float* age = p.agePercent.data();
    ScaleSizesByCurves(curves, separateAxes, sizes, axes, p.randomSeed.data(), count, kRandomOffset,
                       [age](uint64_t i) { return age[i] * 0.01f; });
}

template <class TransferFunction> void SizeModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves hold no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(SizeModule)
