// Spherical-harmonics ambient lighting as the seven built-in shader vectors
// "vorla_SHAr" ... "vorla_SHC". The 27 coefficients are three channels (r, g, b) of 9.
#pragma once

#include "Runtime/foundation/math/Vector4.h"

class ShaderPropertySheet;
class BuiltinShaderParamValues;

constexpr int kSphericalHarmonicsCoefficientCount = 27;
constexpr int kSphericalHarmonicsVectorCount = 7;

// SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC from the coefficients c[channel * 9 + k].
void ComputeSphericalHarmonicsVectors(const float* coefficients, Vector4f out[kSphericalHarmonicsVectorCount]);

// The seven vectors by their built-in ids into a property sheet (its vector section
// prepared for seven first), or into a built-in value block.
void ApplySphericalHarmonics(ShaderPropertySheet& sheet, const float* coefficients);
void ApplySphericalHarmonics(BuiltinShaderParamValues& params, const float* coefficients);

// Lighting state of a renderer: two pointers of its owner and two sets of coefficients.
struct SphericalHarmonicsState
{
    const void* first;
    const void* second;
    float coefficients[2][kSphericalHarmonicsCoefficientCount];
};

// Stores the two pointers, zeroes both sets and writes the zero vectors to the global block.
void ResetSphericalHarmonics(SphericalHarmonicsState& state, const void* first, const void* second);
