#include "Runtime/particles/modules/ForceModule.h"

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

ForceModule::ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false)
{
    x.SetConstant(0.0f);
    y.SetConstant(0.0f);
    z.SetConstant(0.0f);
}

void ForceModule::Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& p,
                         uint64_t from, uint64_t to, float dt)
{
    Matrix4x4f m;
    const bool convert = GetModuleToSimulationMatrix(m, !settings.moveWithTransform, inWorldSpace, state.localToWorld,
                                                     state.worldToLocal);
    auto apply = [&](uint64_t i, Vector3f f) {
        if (convert)
            f = m.MultiplyVector3(f);
        p.velocity[0][i] += f.x * dt;
        p.velocity[1][i] += f.y * dt;
        p.velocity[2][i] += f.z * dt;
    };
    if (randomizePerFrame) {
        for (uint64_t i = from; i < to; ++i) {
            const float t = p.agePercent[i] * 0.01f;
            const float rx = random.GetFloat();
            const float ry = random.GetFloat();
            const float rz = random.GetFloat();
            apply(i, Vector3f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz)));
        }
        return;
    }
    WithCurveForm(ChooseAxesForm(x, y, z), [&](auto form) {
        constexpr int kForm = decltype(form)::value;
        for (uint64_t i = from; i < to; ++i)
            apply(i, EvaluateAxesForm<kForm>(x, y, z, p.agePercent[i] * 0.01f, p.randomSeed[i], kRandomOffset));
    });
}

void ForceModule::UpdateProcedural(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                                   ParticleArrays& p) const
{
    const bool optimized = x.isOptimized && y.isOptimized && z.isOptimized;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    IntegratedCurvePair velocityForms[3], displacementForms[3];
    for (int axis = 0; axis < 3; ++axis) {
        velocityForms[axis].Build(*curves[axis], optimized, false);
        displacementForms[axis].Build(*curves[axis], optimized, true);
    }
    Matrix4x4f m;
    const bool convert = GetModuleToSimulationMatrix(m, !settings.moveWithTransform, inWorldSpace, state.localToWorld,
                                                     state.worldToLocal);
    const uint64_t count = p.GetParticleCount();
    for (uint64_t i = 0; i < count; ++i) {
        const float t = p.agePercent[i] * 0.01f;
        const float lifetime = 1.0f / p.inverseStartLifetime[i];
        const ParticleDraws<3> r(p.randomSeed[i], kRandomOffset);
        Vector3f dv, dp;
        for (int axis = 0; axis < 3; ++axis) {
            dv[axis] = lifetime * velocityForms[axis].Integral(t, r.r[axis]);
            dp[axis] = lifetime * lifetime * displacementForms[axis].DoubleIntegral(t, r.r[axis]);
        }
        if (convert) {
            dv = m.MultiplyVector3(dv);
            dp = m.MultiplyVector3(dp);
        }
        for (int axis = 0; axis < 3; ++axis) {
            p.position[axis][i] += dp[axis];
            p.velocity[axis][i] += dv[axis];
        }
    }
}

void ForceModule::CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Matrix4x4f& worldToLocal,
                                            float maxLifetime) const
{
    const FloatRange ranges[3] = {x.GetDoubleIntegralRange(), y.GetDoubleIntegralRange(), z.GetDoubleIntegralRange()};
    MakeDisplacementBox(minimum, maximum, ranges, maxLifetime * maxLifetime, inWorldSpace, worldToLocal);
}

template <class TransferFunction> void ForceModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves hold no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    transfer.Align();
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(ForceModule)
