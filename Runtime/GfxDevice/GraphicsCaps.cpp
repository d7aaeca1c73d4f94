#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <cstdio>
#include <cstring>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/platform/DeviceQueries.h"

GraphicsCaps::GraphicsCaps()
{
    ResetToDefaults();
}

void GraphicsCaps::ResetToDefaults()
{
    rendererString = EngineString();
    vendorString = EngineString();
    versionString = EngineString();
    driverVersionString = EngineString();
    apiString = EngineString();
    fixedVersionString = EngineString();

    // Every field after the strings is plain data: zero it, then set the non-zero defaults.
    char* first = reinterpret_cast<char*>(&reserved);
    std::memset(first, 0, reinterpret_cast<char*>(this + 1) - first);

    shaderCapsLevel = 20;
    activeTier = 2;
    requiredVertexChannels = 4;
    videoMemoryMB = 16.0f;
    maxAnisotropy = 1;
    maxTextureUnits = 8;
    maxTextureImageUnitsVS = 1;
    maxTextureImageUnitsCombined = 1;
    maxTextureSize = 256;
    maxCubeMapSize = 64;
    maxRenderTextureSize = 128;
    maxTextureArraySlices = 1;
    maxRenderTargets = 1;
    hasBlendColorFactors = true;
    hasTimerQueryReport = true;
    for (int i = 0; i <= 21; ++i)
        textureFormatSupported[i] = true;
    renderTextureFormatSupported[7] = true;
    renderTextureFormatSupported[9] = true;
    for (int i = 0; i < kRenderTextureFormatCount; ++i) {
        sampleCountMasks[i] = -1;
        sampleCountMasksSRGB[i] = -1;
    }
    for (int i = 0; i < kDepthFormatCount; ++i)
        depthSampleCountMasks[i] = -1;
    hasFloatTextureFilteringHalf = true;
    hasFloatTextureFiltering = true;
    hasDepthTextureFiltering = true;
    canClearPartialViewport = true;
    hasRenderTextures = true;
    hasCubeRenderTextures = true;
    hasDepthCubeTextures = true;
    hasDepthRenderTextures = true;
    hasPackedDepthStencilRenderTextures = true;
    hasNativeShadowMap = true;
    deferredRequirementB = true;
    wantsFullClearWithSkybox = true;
    hasHDRDeferred = true;
}

GraphicsCaps& GetGraphicsCapabilities()
{
    // Made on first use, so static initialisers of any unit may read it.
    static GraphicsCaps caps;
    return caps;
}

void ClearGraphicsCapsStrings()
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.rendererString = EngineString();
    caps.vendorString = EngineString();
    caps.versionString = EngineString();
    caps.driverVersionString = EngineString();
    caps.apiString = EngineString();
    caps.fixedVersionString = EngineString();
}

void FinishGraphicsCapsInit(GraphicsCaps& caps)
{
    FinishGraphicsCapsInit(caps, GetPhysicalMemoryMB());
}

void FinishGraphicsCapsInit(GraphicsCaps& caps, uint32_t physicalMemoryMB)
{
    // Deferred shading needs the features and, where the memory size is known, enough of it.
    caps.hasDeferredShading = caps.shaderCapsLevel >= 30 && caps.hasRenderTextures &&
                              caps.renderTextureFormatSupported[1] && caps.deferredRequirementA &&
                              caps.deferredRequirementB && (physicalMemoryMB >= 450 || physicalMemoryMB == 0);
    caps.hasLegacyDeferredLighting = false;
    GetEngineCallbacks().onGraphicsCapsReady.Invoke();
}

EngineString CheckGraphicsAPIVersion(const GraphicsCaps& caps, int rendererCode)
{
    const int major = static_cast<int>(caps.gles.majorVersion);
    const int minor = static_cast<int>(caps.gles.minorVersion);
    const int version = major * 10 + minor;
    const char* renderer = caps.rendererString.c_str();
    char message[512];
    message[0] = '\0';
    if (rendererCode == 8 || rendererCode == 11) {
        switch (caps.gles.level) {
        case 3:
        case 4:
            if (version <= 30)
                std::snprintf(
                    message, sizeof(message),
                    "OpenGL ES 3.1 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                    renderer, major, minor);
            break;
        case 1:
            if (version <= 19)
                std::snprintf(
                    message, sizeof(message),
                    "OpenGL ES 2.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                    renderer, major, minor);
            break;
        case 2:
            if (version == 0)
                std::snprintf(message, sizeof(message), "Your GPU (%s) or driver doesn't support OpenGL ES 3",
                              renderer);
            else if (version <= 29)
                std::snprintf(
                    message, sizeof(message),
                    "OpenGL ES 3.0 is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i",
                    renderer, major, minor);
            break;
        default:
            break;
        }
    } else if (rendererCode == 17 && version < 32) {
        std::snprintf(message, sizeof(message),
                      "OpenGL 3.2 is required. Your GPU (%s) or OpenGL drivers only supports OpenGL %i.%i", renderer,
                      major, minor);
    }
    return EngineString(message);
}
