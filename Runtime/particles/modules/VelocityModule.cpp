#include "Runtime/particles/modules/VelocityModule.h"

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

VelocityModule::VelocityModule() : ParticleSystemModule(false), inWorldSpace(false)
{
    x.SetConstant(0.0f);
    y.SetConstant(0.0f);
    z.SetConstant(0.0f);
}

void VelocityModule::Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& p,
                            uint64_t from, uint64_t to) const
{
    Matrix4x4f m;
    const bool convert = GetModuleToSimulationMatrix(m, !settings.moveWithTransform, inWorldSpace, state.localToWorld,
                                                     state.worldToLocal);
    WithCurveForm(ChooseAxesForm(x, y, z), [&](auto form) {
        constexpr int kForm = decltype(form)::value;
        for (uint64_t i = from; i < to; ++i) {
            Vector3f v = EvaluateAxesForm<kForm>(x, y, z, p.agePercent[i] * 0.01f, p.randomSeed[i], kRandomOffset);
            if (convert)
                v = m.MultiplyVector3(v);
            p.animatedVelocity[0][i] += v.x;
            p.animatedVelocity[1][i] += v.y;
            p.animatedVelocity[2][i] += v.z;
        }
    });
}

void VelocityModule::UpdateProcedural(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                                      ParticleArrays& p) const
{
    const bool optimized = x.isOptimized && y.isOptimized && z.isOptimized;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    IntegratedCurvePair integrals[3];
    for (int axis = 0; axis < 3; ++axis)
        integrals[axis].Build(*curves[axis], optimized, false);
    Matrix4x4f m;
    const bool convert = GetModuleToSimulationMatrix(m, !settings.moveWithTransform, inWorldSpace, state.localToWorld,
                                                     state.worldToLocal);
    const uint64_t count = p.GetParticleCount();
    for (uint64_t i = 0; i < count; ++i) {
        const float t = p.agePercent[i] * 0.01f;
        const ParticleDraws<3> r(p.randomSeed[i], kRandomOffset);
        Vector3f d, v;
        for (int axis = 0; axis < 3; ++axis) {
            d[axis] = integrals[axis].Integral(t, r.r[axis]) / p.inverseStartLifetime[i];
            v[axis] = curves[axis]->Evaluate(t, r.r[axis]);
        }
        if (convert) {
            d = m.MultiplyVector3(d);
            v = m.MultiplyVector3(v);
        }
        for (int axis = 0; axis < 3; ++axis) {
            p.position[axis][i] += d[axis];
            p.animatedVelocity[axis][i] += v[axis];
        }
    }
}

void VelocityModule::CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& worldToLocal,
                                               float maxLifetime) const
{
    const FloatRange ranges[3] = {x.GetIntegralRange(), y.GetIntegralRange(), z.GetIntegralRange()};
    MakeDisplacementBox(minimum, maximum, ranges, maxLifetime, inWorldSpace, worldToLocal);
}

template <class TransferFunction> void VelocityModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves hold no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(VelocityModule)
