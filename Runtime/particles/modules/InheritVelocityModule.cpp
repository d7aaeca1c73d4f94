#include "Runtime/particles/modules/InheritVelocityModule.h"

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

InheritVelocityModule::InheritVelocityModule() : ParticleSystemModule(false), m_Mode(0)
{
    m_Curve.SetConstant(0.0f);
}

void InheritVelocityModule::Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                                   ParticleArrays& p, uint64_t from, uint64_t to) const
{
    if (settings.moveWithTransform)
        return;
    const int curveState = m_Curve.minMaxState;
    const bool current = m_Mode == 1;
    // Initial mode with a constant factor was applied once at birth.
    if (m_Mode == 0 && (curveState == kMinMaxConstant || curveState == kMinMaxRandomBetweenConstants))
        return;
    // Other modes read each particle's birth velocity, kept only while that channel exists.
    if (!current && !p.emitterVelocityPresent)
        return;
    const Vector3f emitter = state.emitterVelocity;
    auto source = [&](uint64_t i, int axis) { return current ? emitter[axis] : p.emitterVelocity[axis][i]; };
    WithCurveForm(ChooseCurveForm(m_Curve), [&](auto form) {
        constexpr int kForm = decltype(form)::value;
        for (uint64_t i = from; i < to; ++i) {
            const float k =
                EvaluateCurveFormFor<kForm>(m_Curve, p.agePercent[i] * 0.01f, p.randomSeed[i], kRandomOffset);
            for (int axis = 0; axis < 3; ++axis)
                p.animatedVelocity[axis][i] += source(i, axis) * k;
        }
    });
}

void InheritVelocityModule::CheckConsistency()
{
    m_Curve.scalar = ClampFloat(m_Curve.scalar, -100000.0f, 100000.0f);
    m_Curve.BuildOptimized();
}

template <class TransferFunction> void InheritVelocityModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curve holds no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Curve, "m_Curve");
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(InheritVelocityModule)
