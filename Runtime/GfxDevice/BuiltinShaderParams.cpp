#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

namespace {
BuiltinShaderParamValues g_GlobalBuiltinShaderParams;
}

BuiltinShaderParamValues::BuiltinShaderParamValues()
{
    for (Vector4f& v : m_Vectors)
        v = Vector4f(0, 0, 0, 0);
    for (int i = 0; i < 8; ++i)
        m_Vectors[kShaderVecLightPosition0 + i].x = 1.0f;
    for (Matrix4x4f& m : m_Matrices)
        m.SetZero();
    for (BuiltinTexEnvParam& t : m_TexEnvs)
        t = BuiltinTexEnvParam{0, 0, 6, -1};
}

const char* GetBuiltinShaderVectorParamName(int32_t index)
{
    if (index < 0 || index >= kBuiltinShaderVectorParamCount)
        return nullptr;
    return GetBuiltinVectorParamName(index);
}

BuiltinShaderParamValues& GetGlobalBuiltinShaderParams()
{
    return g_GlobalBuiltinShaderParams;
}
