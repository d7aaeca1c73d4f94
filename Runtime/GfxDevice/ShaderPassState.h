// What a draw carries into pass application besides the material: the keywords that pick
// program variants, the property sheet searched after the material's, and two options.
// One global instance holds the global keywords and properties between graphics start-up
// and shut-down.
#pragma once

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"

class ShaderPassState
{
public:
    ShaderPassState() = default;
    // A state whose sheet allocates with the label (per-draw values of a render loop).
    explicit ShaderPassState(MemoryLabel label) : properties(label) {}

    ShaderKeywordSet keywords;
    ShaderPropertySheet properties{kMemLabelShader};
    // Set: pass application sends the full stencil state; clear: only the reference.
    bool applyStencilState = true;
    // Rendering is prepared for jobs: unsupported programs are kept and reported.
    bool jobifiedRendering = false;

    // A deep copy: the sheet's bytes go into this state's own storage.
    void CopyFrom(const ShaderPassState& other);
};

void CreateGlobalShaderPassState();
void DestroyGlobalShaderPassState();
// Never null between CreateGlobalShaderPassState and DestroyGlobalShaderPassState.
ShaderPassState* GetGlobalShaderPassStatePtr();
ShaderPassState& GetGlobalShaderPassState();
