#include "Runtime/lighting/SphericalHarmonicsParams.h"

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

void ComputeSphericalHarmonicsVectors(const float* c, Vector4f out[kSphericalHarmonicsVectorCount])
{
    for (int ch = 0; ch < 3; ++ch) {
        const float* k = c + ch * 9;
        out[ch] = Vector4f(k[3], k[1], k[2], k[0] - k[6]);
        out[3 + ch] = Vector4f(k[4], k[5], 3.0f * k[6], k[7]);
    }
    out[6] = Vector4f(c[8], c[9 + 8], c[18 + 8], 1.0f);
}

void ApplySphericalHarmonics(ShaderPropertySheet& sheet, const float* coefficients)
{
    Vector4f vectors[kSphericalHarmonicsVectorCount];
    ComputeSphericalHarmonicsVectors(coefficients, vectors);
    sheet.ReserveProperties(kSphericalHarmonicsVectorCount);
    for (int i = 0; i < kSphericalHarmonicsVectorCount; ++i)
        sheet.SetVector(GetBuiltinShaderVectorID(static_cast<BuiltinShaderVectorParam>(kShaderVecSHAr + i)), vectors[i],
                        0);
}

void ApplySphericalHarmonics(BuiltinShaderParamValues& params, const float* coefficients)
{
    Vector4f vectors[kSphericalHarmonicsVectorCount];
    ComputeSphericalHarmonicsVectors(coefficients, vectors);
    for (int i = 0; i < kSphericalHarmonicsVectorCount; ++i)
        params.SetVectorParam(static_cast<BuiltinShaderVectorParam>(kShaderVecSHAr + i), vectors[i]);
}

void ResetSphericalHarmonics(SphericalHarmonicsState& state, const void* first, const void* second)
{
    state.first = first;
    state.second = second;
    std::memset(state.coefficients, 0, sizeof(state.coefficients));
    ApplySphericalHarmonics(GetGlobalBuiltinShaderParams(), state.coefficients[0]);
}
