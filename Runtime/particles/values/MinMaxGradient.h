// MinMaxGradient: the colour of a particle-module setting. A colour (state 0), a gradient
// over normalized time (1), a random blend between two colours (2) or between two
// gradients (3); the blend takes a random byte rb that the caller derives from the
// particle's seed. The colour modules evaluate gradients through tables: the
// OptimizedGradient of Gradient.h, called GradientTable here.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Gradient.h"
#include "Runtime/particles/values/ParticleTransfer.h"

typedef OptimizedGradient GradientTable;

// The table's colour at t: t16 = t·65535 + 0.5 (0 below 0, 65535 above 1) clamped to the
// table's times, the fraction in 1/256 steps from the step's reciprocal. Fewer than two
// colours give white.
ColorRGBA32 EvaluateGradientTable(const GradientTable& table, float t);
// Per channel a + ((b - a) · rb) >> 8 of the tables a and b at t.
ColorRGBA32 EvaluateGradientTableBlend(const GradientTable& a, const GradientTable& b, uint32_t rb, float t);
// Per channel a + ((b - a) · f) >> 8, signed differences, the shift rounding down.
ColorRGBA32 BlendColorBytes(ColorRGBA32 a, ColorRGBA32 b, uint32_t f);

struct MinMaxGradient
{
    GradientNEW maxGradient;
    GradientNEW minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;

    // Both gradients the GradientNEW default, both colours opaque white, state 0.
    MinMaxGradient();

    // The table of maxGradient into maxTable and, in state 3 only, that of minGradient.
    void BuildTables(GradientTable& maxTable, GradientTable& minTable) const;
    // The value at t for the random byte rb: maxColor, the max table, the colour blend,
    // the table blend, or (any other state) the blend of both gradients evaluated directly.
    ColorRGBA32 Evaluate(float t, uint32_t rb) const;
    ColorRGBA32 EvaluateTwoGradients(uint32_t rb, float t) const;
    // The start colour's 8-bit evaluation: maxColor; maxGradient's keys read directly (white
    // with fewer than two colour keys; the alpha keys redo A when there are two or more);
    // the colour blend; or the blend of both gradients.
    ColorRGBA32 EvaluateColor32(float t, uint32_t rb) const;

    // Version 2: "maxGradient", "minGradient", "minColor" and "maxColor" (four floats, each
    // byte / 255), "minMaxState" (then aligned). Version 1 data (checked reader) holds the
    // colours packed as one "rgba" word each. After a read a state outside 0..3 becomes 0.
    static const char* GetTypeString() { return "MinMaxGradient"; }
    VORLA_DECLARE_PARTICLE_TRANSFER

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
};
