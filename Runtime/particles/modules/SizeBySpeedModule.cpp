#include "Runtime/particles/modules/SizeBySpeedModule.h"

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

SizeBySpeedModule::SizeBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f), separateAxes(false)
{
    curve.minMaxState = kMinMaxCurve;
    y.minMaxState = kMinMaxCurve;
    z.minMaxState = kMinMaxCurve;
}

void SizeBySpeedModule::Update(const ParticleArrays& p, float* const (&sizes)[3], int axes, uint64_t count) const
{
    const MinMaxCurve* const curves[3] = {&curve, &y, &z};
    const SpeedCurveTime speedTime(range.x, range.y);
    ScaleSizesByCurves(curves, separateAxes, sizes, axes, p.randomSeed.data(), count, kRandomOffset,
                       [&p, &speedTime](uint64_t i) { return speedTime(ParticleSpeed(p, i)); });
}

void SizeBySpeedModule::CheckConsistency()
{
    KeepSpeedRangeStartBelowEnd(range.x, range.y);
}

template <class TransferFunction> void SizeBySpeedModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves hold no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(curve, "curve");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(range, "range", kSpeedRangeMetaFlags);
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(SizeBySpeedModule)
