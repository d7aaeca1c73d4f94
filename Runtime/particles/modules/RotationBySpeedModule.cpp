#include "Runtime/particles/modules/RotationBySpeedModule.h"

#include <bit>

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/particles/modules/RotationModuleRates.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

RotationBySpeedModule::RotationBySpeedModule() : ParticleSystemModule(false), separateAxes(false), range(0.0f, 1.0f)
{
    x.SetConstant(0.0f);
    y.SetConstant(0.0f);
    curve.SetConstant(std::bit_cast<float>(0x3F490FDBu)); // pi / 4
}

void RotationBySpeedModule::Update(const ParticleMainSettings&, const ParticleRuntimeState&, ParticleArrays& p,
                                   uint64_t first, uint64_t end, float randomize) const
{
    const MinMaxCurve* const curves[3] = {&x, &y, &curve};
    const SpeedCurveTime speedTime(range.x, range.y);
    AddRotationRates(curves, separateAxes, p, first, end, randomize, kRandomOffset,
                     [&p, &speedTime](uint64_t i) { return speedTime(ParticleSpeed(p, i)); });
}

void RotationBySpeedModule::CheckConsistency()
{
    const float lowest = range.x + 0.001f;
    if (!(range.y > lowest))
        range.y = lowest;
}

template <class TransferFunction> void RotationBySpeedModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves hold no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(curve, "curve");
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    transfer.Transfer(range, "range", kSpeedRangeMetaFlags);
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(RotationBySpeedModule)
