#include "Runtime/particles/modules/ClampVelocityModule.h"

#include <cmath>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

namespace {

// A non-negative amount s against the limit: kept at or below it, else d·L + (1 - d)·s.
inline float ClampAmount(float s, float limit, float d)
{
    return s <= limit ? s : d * limit + (1.0f - d) * s;
}

inline float ClampSigned(float c, float limit, float d)
{
    return c < 0.0f ? -ClampAmount(-c, limit, d) : ClampAmount(c, limit, d);
}

void RaiseScalar(MinMaxCurve& curve)
{
    curve.scalar = curve.scalar > 0.0f ? curve.scalar : 0.0f;
    curve.BuildOptimized();
}

} // namespace

ClampVelocityModule::ClampVelocityModule()
    : ParticleSystemModule(false), inWorldSpace(false), separateAxis(false), dampen(1.0f)
{
}

void ClampVelocityModule::Update(const ParticleMainSettings& settings, const ParticleRuntimeState& state,
                                 ParticleArrays& p, uint64_t from, uint64_t to, float dt) const
{
    const float d = 1.0f - std::pow(1.0f - dampen, dt * 30.0f);
    if (separateAxis) {
        // toSimulation brings module vectors into simulation space; toModule goes back.
        Matrix4x4f toSimulation, toModule;
        const bool convert = GetModuleSpaceMatrices(toSimulation, toModule, !settings.moveWithTransform, inWorldSpace,
                                                    state.localToWorld, state.worldToLocal);
        for (uint64_t i = from; i < to; ++i) {
            const float t = p.agePercent[i] * 0.01f;
            const ParticleDraws<3> r(p.randomSeed[i], kRandomOffset);
            const Vector3f animated(p.animatedVelocity[0][i], p.animatedVelocity[1][i], p.animatedVelocity[2][i]);
            Vector3f v = Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]) + animated;
            if (convert)
                v = toModule.MultiplyVector3(v);
            const Vector3f limits(x.Evaluate(t, r.r[0]), y.Evaluate(t, r.r[1]), z.Evaluate(t, r.r[2]));
            bool over[3];
            for (int axis = 0; axis < 3; ++axis) {
                over[axis] = std::fabs(v[axis]) > limits[axis];
                v[axis] = ClampSigned(v[axis], limits[axis], d);
            }
            if (convert)
                v = toSimulation.MultiplyVector3(v);
            for (int axis = 0; axis < 3; ++axis) {
                // Without a conversion an axis below its limit keeps its velocity exactly.
                if (convert || over[axis])
                    p.velocity[axis][i] = v[axis] - animated[axis];
            }
        }
        return;
    }
    WithCurveForm(ChooseCurveForm(magnitude), [&](auto form) {
        constexpr int kForm = decltype(form)::value;
        for (uint64_t i = from; i < to; ++i) {
            const float limit =
                EvaluateCurveFormFor<kForm>(magnitude, p.agePercent[i] * 0.01f, p.randomSeed[i], kRandomOffset);
            const Vector3f animated(p.animatedVelocity[0][i], p.animatedVelocity[1][i], p.animatedVelocity[2][i]);
            const Vector3f v = Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]) + animated;
            const float s = Magnitude(v);
            Vector3f clamped(0.0f, 0.0f, 0.0f); // a particle at rest keeps no direction
            if (s > 0.00001f) {
                if (s <= limit)
                    continue; // below the limit the velocity stays exactly as it is
                clamped = v * (ClampAmount(s, limit, d) / s);
            }
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] = clamped[axis] - animated[axis];
        }
    });
}

void ClampVelocityModule::CheckConsistency()
{
    dampen = ClampFloat(dampen, 0.0f, 1.0f);
    RaiseScalar(x);
    RaiseScalar(y);
    RaiseScalar(z);
    RaiseScalar(magnitude);
}

template <class TransferFunction> void ClampVelocityModule::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping())
        return; // the curves hold no object references
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(magnitude, "magnitude");
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
}

VORLA_IMPLEMENT_PARTICLE_TRANSFER(ClampVelocityModule)
