// Built-in shader parameters that the engine sets itself. A built-in vector parameter's
// property id is 0x40000000 plus its index; the global block holds the current values
// that every draw sees.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector4.h"

enum BuiltinShaderVectorParam : int32_t
{
    // Spherical-harmonics ambient lighting: "vorla_SHAr" ... "vorla_SHC".
    kShaderVecSHAr = 63,
    kShaderVecSHAg,
    kShaderVecSHAb,
    kShaderVecSHBr,
    kShaderVecSHBg,
    kShaderVecSHBb,
    kShaderVecSHC,
    kBuiltinShaderVectorParamCount
};

constexpr int32_t kBuiltinShaderVectorIDBase = 0x40000000;

constexpr int32_t GetBuiltinShaderVectorID(BuiltinShaderVectorParam param)
{
    return kBuiltinShaderVectorIDBase + static_cast<int32_t>(param);
}

// The parameter's shader name, or null for indices without a name here.
const char* GetBuiltinShaderVectorParamName(int32_t index);

class BuiltinShaderParamValues
{
public:
    const Vector4f& GetVectorParam(BuiltinShaderVectorParam param) const { return m_Vectors[param]; }
    void SetVectorParam(BuiltinShaderVectorParam param, const Vector4f& value) { m_Vectors[param] = value; }

private:
    Vector4f m_Vectors[kBuiltinShaderVectorParamCount];
};

// The global block of built-in values (main thread).
BuiltinShaderParamValues& GetGlobalBuiltinShaderParams();
