#include "Runtime/particles/modules/ColorBySpeedModule.h"

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

ColorBySpeedModule::ColorBySpeedModule() : ParticleSystemModule(false), range(0.0f, 1.0f)
{
    gradient.minMaxState = kMinMaxCurve;
}

void ColorBySpeedModule::Update(const ParticleArrays& p, ColorRGBA32* colors, uint64_t count) const
{
    const SpeedCurveTime speedTime(range.x, range.y);
    ModulateColorsByGradient(gradient, p.randomSeed.data(), colors, count, kRandomOffset,
                             [&p, &speedTime](uint64_t i) { return speedTime(ParticleSpeed(p, i)); });
}

void ColorBySpeedModule::CheckConsistency()
{
    KeepSpeedRangeStartBelowEnd(range.x, range.y);
}

template <class TransferFunction> void ColorBySpeedModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the gradient holds no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(gradient, "gradient");
    transfer.Transfer(range, "range", kSpeedRangeMetaFlags);
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(ColorBySpeedModule)
