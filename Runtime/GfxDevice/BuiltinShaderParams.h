// Built-in shader parameters that the engine sets itself: 123 vectors, 19 matrices and 25
// default-texture records, addressed by the indices of the built-in name tables. A
// vector's property id is 0x40000000 plus its index.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector4.h"

enum BuiltinShaderVectorParam : int32_t
{
    kShaderVecLightColor0 = 0,
    kShaderVecLightPosition0 = 8,
    kShaderVecProjectionParams = 38,
    // Spherical-harmonics ambient lighting: "vorla_SHAr" ... "vorla_SHC".
    kShaderVecSHAr = 63,
    kShaderVecSHAg,
    kShaderVecSHAb,
    kShaderVecSHBr,
    kShaderVecSHBg,
    kShaderVecSHBb,
    kShaderVecSHC,
    kBuiltinShaderVectorParamCount = 123
};

enum BuiltinShaderMatrixParam : int32_t
{
    kShaderMatProj = 0,
    kShaderMatView = 1,
    kShaderMatInvView = 2,
    kShaderMatViewProj = 3,
    // "vorla_GUIClipTextureMatrix": GUI positions to clip-texture coordinates.
    kShaderMatGUIClipTexture = 14,
    kBuiltinShaderMatrixParamCount = 19
};

const int32_t kBuiltinShaderInstanceMatrixParamCount = 6;
const int32_t kBuiltinShaderTexEnvParamCount = 25;

constexpr int32_t kBuiltinShaderVectorIDBase = 0x40000000;

constexpr int32_t GetBuiltinShaderVectorID(BuiltinShaderVectorParam param)
{
    return kBuiltinShaderVectorIDBase + static_cast<int32_t>(param);
}

// The parameter's primary shader name, or null for an index out of range.
const char* GetBuiltinShaderVectorParamName(int32_t index);

// One default-texture slot: texture id, dimension, declared dimension, and a spare word.
struct BuiltinTexEnvParam
{
    int32_t textureID;
    int32_t dimension;
    int32_t declaredDimension;
    int32_t reserved;
};

class BuiltinShaderParamValues
{
public:
    // Vectors and matrices zero except the first component of the eight light positions;
    // texture records 0, 0, 6, -1.
    BuiltinShaderParamValues();

    const Vector4f& GetVectorParam(BuiltinShaderVectorParam param) const { return m_Vectors[param]; }
    void SetVectorParam(BuiltinShaderVectorParam param, const Vector4f& value) { m_Vectors[param] = value; }
    Vector4f& AccessVectorParam(BuiltinShaderVectorParam param) { return m_Vectors[param]; }

    const Matrix4x4f& GetMatrixParam(BuiltinShaderMatrixParam param) const { return m_Matrices[param]; }
    void SetMatrixParam(BuiltinShaderMatrixParam param, const Matrix4x4f& value) { m_Matrices[param] = value; }
    Matrix4x4f& AccessMatrixParam(BuiltinShaderMatrixParam param) { return m_Matrices[param]; }

    const BuiltinTexEnvParam& GetTexEnvParam(int32_t index) const { return m_TexEnvs[index]; }
    BuiltinTexEnvParam& AccessTexEnvParam(int32_t index) { return m_TexEnvs[index]; }

private:
    Vector4f m_Vectors[kBuiltinShaderVectorParamCount];
    Matrix4x4f m_Matrices[kBuiltinShaderMatrixParamCount];
    BuiltinTexEnvParam m_TexEnvs[kBuiltinShaderTexEnvParamCount];
};

// The global block of built-in values (main thread).
BuiltinShaderParamValues& GetGlobalBuiltinShaderParams();
