// Feeds arbitrary bytes to the shader language's scanner and grammar as a shader text, with
// the null device's renderer code; an odd first byte parses as an OpenGL ES 3 device instead,
// which runs the sub-program platform filter on its platform names.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/shaders/ShaderErrors.h"
#include "Runtime/shaders/parser/ParserStructures.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    SetGfxDevice(VorlaNew<GfxDeviceNull>(kMemLabelGfxDevice));
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.gles.shaderPlatformCount = 1;
    caps.gles.shaderPlatforms[0] = "gles3 ";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t renderer = size > 0 && (data[0] & 1) != 0 ? kGfxRendererOpenGLES3x : GetGfxDevice().GetRenderer();
    ShaderErrors errors;
    ShaderDesc::ParserShader* shader =
        ShaderDesc::ParseShaderText(reinterpret_cast<const char*>(data), size, renderer, errors);
    // A parsed shader or a refusal with an error: never a crash and never silence.
    if (shader == nullptr && !errors.HasErrors())
        __builtin_trap();
    ShaderDesc::DestroyParsedShader(shader);
    return 0;
}
