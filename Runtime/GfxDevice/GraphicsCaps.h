// The engine-wide record of what the graphics device can do. The device back-end fills it
// while the device is created; everything else only reads it through
// GetGraphicsCapabilities.
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"

const int kTextureFormatCount = 62;
const int kRenderTextureFormatCount = 23;
const int kDepthFormatCount = 3;
const int kMaxShaderPlatforms = 10;

// The OpenGL ES device's own block: written and read by that device only.
struct GraphicsCapsGLES
{
    uint32_t level; // GLContextLevel: 1 ES 2.0, 2 ES 3.0, 3 ES 3.1, 4 ES 3.1 AEP, 5-13 desktop
    bool forceClamped;
    uint32_t maxVertexAttribs;
    int32_t maxSamples;
    int32_t hasVertexTextures;
    int32_t maxUniformBufferBindings;
    int32_t maxTransformFeedbackBuffers;
    int32_t maxStorageBufferBindings;
    int32_t maxAtomicCounterBufferBindings;
    int32_t maxUniformBlockSize;
    int32_t maxVertexUniformComponents;
    int32_t esVersion;
    const char* shaderPlatforms[kMaxShaderPlatforms];
    int32_t shaderPlatformCount;
    uint32_t backbufferFormat;
    uint32_t bufferCopyMode;
    bool isPowerVR, isMali, isAdreno, isTegra, isIntel, isNvidia, isAMD;
    bool isVivante;
    bool isES2ClassGPU;
    bool adrenoWorkaround;
    bool powerVROrMaliWorkaround;
    bool hasSRGB;
    bool hasSRGBDecode;
    bool hasSRGBCompressedDXT;
    bool hasSRGBCompressedPVRTC;
    bool hasES3Compatibility;
    bool hasES31Compatibility;
    bool hasGeometryShaders;
    bool hasTessellation;
    bool hasUniformBuffers;
    bool hasBufferStorage;
    bool hasDebugLabel;
    bool hasBlitFramebuffer;
    bool hasMSAAResolve;
    uint32_t drawFramebufferTarget;
    bool hasSRGBWriteControl;
    bool hasBlitScaled;
    bool hasInvalidateFramebuffer;
    bool hasDrawBuffers;
    bool desktopWithoutES2Compat;
    bool hasDepth24;
    uint32_t textureSwizzleMode;
    bool hasTextureStorage;
    bool isES;
    bool hasMultisampleTextures;
    bool notES2;
    bool hasCopyImage;
    bool isDesktopContext;
    bool hasES2TextureStorage;
    bool hasSamplerObjects;
    bool hasMapBuffer;
    bool hasMapBufferRange;
    bool hasQueryBuffer;
    bool hasCopyBuffer;
    bool hasIndirectParameters;
    bool hasClearBuffer;
    bool isDesktopOrES31;
    bool hasDrawIndirect;
    bool hasMultiDrawIndirect;
    bool hasBaseVertex;
    bool hasPackedDepthStencil;
    bool hasStencilTexturing;
    bool isDesktopOrES3;
    bool isDesktopOrES3Copy;
    bool amdGL45Workaround;
    bool hasHighpFragment;
    bool hasShaderTextureLod;
    bool vivanteWorkaround;
    bool hasTextureMaxLevel;
    bool maliWorkaround;
    bool isDesktop;
    bool hasES2Compatibility;
    bool hasDisjointTimerQuery;
    // Allows rebuilding a failed fragment shader without the buggy textureCube*EXT calls;
    // the probe never sets it.
    bool cubeLodWorkaround;
    bool hasES2CompatFormats;
    bool hasInternalFormatQuery2;
    bool hasDirectStateAccess;
    bool hasNVDepthNonlinear;
    bool hasNVCoverageSample;
    bool initialised;
    // Workarounds no probe sets; tests and device options may.
    bool dxtImmutableStorageWorkaround;
    bool elementArrayBindingWorkaround;
    bool clearBeforePresent;
    bool flushAfterTextureUpload;
    bool reapplyRenderTargets;
    // Packs dynamic geometry into large mapped buffers reused every frame.
    bool useDynamicGeometryMapping;
    // Extension flags the probe does not set but the layer reads (vertex arrays).
    bool hasVertexArrayObject;
    bool hasKHRDebug;
    uint32_t majorVersion;
    uint32_t minorVersion;
};

struct GraphicsCaps
{
    EngineString rendererString;
    EngineString vendorString;
    EngineString versionString;
    EngineString driverVersionString;
    EngineString apiString;
    // The version string as "OpenGL ..." (OpenGL ES device).
    EngineString fixedVersionString;
    uint64_t reserved;

    int32_t shaderCapsLevel;
    int32_t activeTier;
    int32_t requiredVertexChannels;
    float videoMemoryMB;
    bool usesOpenGLTextureCoords;
    bool needsHalfTexelOffset;
    int32_t deviceValue0;
    int32_t maxAnisotropy;
    int32_t maxTextureUnits;
    int32_t maxTextureImageUnitsVS;
    int32_t maxTextureImageUnitsCombined;
    int32_t maxTextureSize;
    int32_t maxCubeMapSize;
    int32_t maxRenderTextureSize;
    int32_t maxTextureArraySlices;
    int32_t maxRenderTargets;
    bool hasFrontToBackSortOnRequest;
    bool hasAnisoFilter;
    bool hasMipLevelBias;
    bool hasMipMaxLevel;
    bool hasStereo;
    bool hasMultiSample;
    bool hasMultiSampleAutoResolve;
    bool hasMultiSampleBackBuffer;
    bool hasMultiSampleResolvedContinue;
    bool hasMultiSampleDepthResolve;
    bool hasBlendColorFactors;
    bool hasSeparateAlphaBlend;
    bool hasBlendSubtract;
    bool hasBlendMinMax;
    bool hasBlendLogicOps;
    bool hasBlendAdvanced;
    bool hasBlendAdvancedCoherent;
    bool hasS3TCCompression;
    bool hasTimerQueryReport;
    bool hasTimerQuery;
    bool hasMipMappedRenderTextures;
    bool textureFormatSupported[kTextureFormatCount];
    bool renderTextureFormatSupported[kRenderTextureFormatCount];
    bool randomWriteFormatSupported[kRenderTextureFormatCount];
    int32_t sampleCountMasks[kRenderTextureFormatCount];
    int32_t sampleCountMasksSRGB[kRenderTextureFormatCount];
    int32_t depthSampleCountMasks[kDepthFormatCount];
    bool hasFloatTextureFilteringHalf;
    bool hasFloatTextureFiltering;
    bool hasDepthTextureFiltering;
    bool hasShadowSamplers;
    bool hasQuads;
    bool has3DTextures;
    bool has2DArrayTextures;
    int32_t npotSupport;
    int32_t npotRenderTextureSupport;
    bool compressedNeedsPOT;
    bool hasLinearColorSpace;
    bool hasComputeShaders;
    bool hasInstancing;
    bool canClearPartialViewport;
    bool hasGPUSkinning;
    // Job-written skinned vertex buffers may be dynamic buffers (mode 2) on the GL devices.
    bool hasDynamicSkinnedBuffers;
    bool hasHalfFloatVertices;
    // Signed normalised 8-bit vertex input, and 8-bit vertex colours taken in the device's
    // own byte order (an identity swizzle here).
    bool hasSNorm8Vertices;
    bool hasColorsInDeviceOrder;
    bool hasSparseTextures;
    bool hasRenderTextures;
    bool hasCubeRenderTextures;
    bool has3DRenderTextures;
    bool hasDepthCubeTextures;
    bool hasDepthRenderTextures;
    bool hasPackedDepthStencilRenderTextures;
    bool vertexInputsFrom12;
    bool deferredRequirementA;
    bool hasNativeDepthTexture;
    bool hasReadableDepthBuffer;
    bool hasNativeShadowMap;
    bool hasShadowSamplersDepth;
    bool hasShadowSamplersCompare;
    // Point-light shadow maps: cube maps can be drawn at all; their distances go to the 8-bit
    // format instead of a float one.
    bool hasCubeShadowMaps;
    bool encodesPointShadows;
    // Shadow map filtering: bilinear whatever the conditions; never filtered; no soft shadows;
    // twice the spot and point light bias.
    bool shadowFilterConditionsOff;
    bool noShadowFiltering;
    bool noSoftShadows;
    bool doubleShadowBias;
    bool hasHiddenSurfaceRemoval;
    bool deferredRequirementB;
    bool wantsFullClearWithSkybox;
    bool isDesktopGL;
    bool isES2Class;
    bool notES2;
    bool isESLevel;
    bool srgbUnusableForGBuffer;
    bool wantsGlobalDepthBiasForDepthPass;
    bool hasHDRDeferred;
    bool clearsLimitedToViewport;
    bool hasDeferredShading;
    bool hasLegacyDeferredLighting;
    int32_t copyTextureSupport;
    bool hasShadowCascadeWorkaround;
    bool forbidDepthBufferSampling;
    bool noMipMapsOnCubeRenderTextures;
    bool noMipMapsOnVolumeRenderTextures;
    bool clearWithShader;
    bool buggyMipmapGeneration;
    bool buggyTextureCopy;
    // Textures change through their CPU copy of the pixels, uploaded whole, instead of
    // sub-rectangle uploads (font glyphs).
    bool updatesTexturesThroughCPUCopy;
    // Back-end workarounds: a render target is cleared before it is drawn into. The OpenGL ES
    // back-end sets the first, with which every bound render target also starts cleared.
    bool clearRenderTargetsOnBind;
    bool clearRenderTargetsBeforeDrawing;
    // Immediate mode writes into the dynamic vertex buffer instead of its own buffer.
    bool useDynamicVBOForImmediate;
    // GLSL programs accepted outside their context levels: type 5, type 4, types 3 and 2.
    bool acceptsGLSLType5;
    bool acceptsGLSLType4;
    bool acceptsGLSLType3And2;

    GraphicsCapsGLES gles;

    GraphicsCaps();
    // Gives every field its value before a back-end fills the record (strings emptied).
    void ResetToDefaults();
};

GraphicsCaps& GetGraphicsCapabilities();
void ClearGraphicsCapsStrings();

// Derived flags after the back-end's capability pass, then the capability-ready callbacks.
// The first form asks the platform for the physical memory; physicalMemoryMB is 0 when
// it is not known.
void FinishGraphicsCapsInit(GraphicsCaps& caps);
void FinishGraphicsCapsInit(GraphicsCaps& caps, uint32_t physicalMemoryMB);

// Empty when the device's API version is acceptable, else the message.
EngineString CheckGraphicsAPIVersion(const GraphicsCaps& caps, int rendererCode);
