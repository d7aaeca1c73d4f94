#include "Runtime/particles/modules/ColorModule.h"

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

ColorModule::ColorModule() : ParticleSystemModule(false)
{
    gradient.minMaxState = kMinMaxCurve;
}

void ColorModule::Update(const ParticleArrays& p, ColorRGBA32* colors, uint64_t count) const
{
    const float* age = p.agePercent.data();
    ModulateColorsByGradient(gradient, p.randomSeed.data(), colors, count, kRandomOffset,
                             [age](uint64_t i) { return age[i] * 0.01f; });
}

template <class TransferFunction> void ColorModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the gradient holds no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(gradient, "gradient");
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(ColorModule)
