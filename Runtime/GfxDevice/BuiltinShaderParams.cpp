#include "Runtime/GfxDevice/BuiltinShaderParams.h"

namespace {
BuiltinShaderParamValues g_GlobalBuiltinShaderParams;

const char* const kSphericalHarmonicsNames[] = {"vorla_SHAr", "vorla_SHAg", "vorla_SHAb", "vorla_SHBr",
                                                "vorla_SHBg", "vorla_SHBb", "vorla_SHC"};
} // namespace

const char* GetBuiltinShaderVectorParamName(int32_t index)
{
    if (index >= kShaderVecSHAr && index <= kShaderVecSHC)
        return kSphericalHarmonicsNames[index - kShaderVecSHAr];
    return nullptr;
}

BuiltinShaderParamValues& GetGlobalBuiltinShaderParams()
{
    return g_GlobalBuiltinShaderParams;
}
