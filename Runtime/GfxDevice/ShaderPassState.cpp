#include "Runtime/GfxDevice/ShaderPassState.h"

#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
ShaderPassState* s_Global = nullptr;
}

void ShaderPassState::CopyFrom(const ShaderPassState& other)
{
    keywords = other.keywords;
    properties = other.properties;
    applyStencilState = other.applyStencilState;
    jobifiedRendering = other.jobifiedRendering;
}

void CreateGlobalShaderPassState()
{
    if (s_Global == nullptr)
        s_Global = VorlaNew<ShaderPassState>(kMemLabelShader);
}

void DestroyGlobalShaderPassState()
{
    if (s_Global == nullptr)
        return;
    VorlaDelete(s_Global, kMemLabelShader);
    s_Global = nullptr;
}

ShaderPassState* GetGlobalShaderPassStatePtr()
{
    return s_Global;
}

ShaderPassState& GetGlobalShaderPassState()
{
    return *s_Global;
}
