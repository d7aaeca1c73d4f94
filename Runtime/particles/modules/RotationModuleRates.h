// The per-step loop the two rotation modules share (module sources only).
#pragma once

#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/modules/ParticleModuleForms.h"
#include "Runtime/particles/modules/RotationModule.h"

template <class Time>
void AddRotationRates(const MinMaxCurve* const (&curves)[3], bool separateAxes, ParticleArrays& p, uint64_t first,
                      uint64_t end, float randomize, uint32_t offset, const Time& time)
{
    if (!p.angularVelocityPresent)
        return;
    // x and y only with separate axes and the 3D channels that hold them.
    for (int axis = separateAxes && p.rotation3D ? 0 : 2; axis < 3; ++axis) {
        const MinMaxCurve& c = *curves[axis];
        float* rates = p.angularVelocity[axis].data();
        WithCurveForm(ChooseCurveForm(c), [&](auto form) {
            constexpr int kForm = decltype(form)::value;
            for (uint64_t i = first; i < end; ++i) {
                const float sign = ParticleRotationSign(p.randomSeed[i], randomize);
                if constexpr (kForm == kCurveFormConstant)
                    rates[i] += sign * c.scalar; // no curve time needed
                else
                    rates[i] += sign * EvaluateCurveFormFor<kForm>(c, time(i), p.randomSeed[i], offset);
            }
        });
    }
}
