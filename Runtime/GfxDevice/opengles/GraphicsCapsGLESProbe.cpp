#include "Runtime/GfxDevice/opengles/GraphicsCapsGLESProbe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/CommandLine.h"

namespace {
const GraphicsCapsGLES* s_CapsGLES = nullptr;

bool Contains(const char* text, const char* part)
{
    return text != nullptr && std::strstr(text, part) != nullptr;
}

struct Rules
{
    const GLESApi& api;
    int level;
    bool clamped;

    bool Ext(const char* name) const { return api.HasExtension(name); }
    bool Any(std::initializer_list<const char*> names) const
    {
        for (const char* name : names) {
            if (Ext(name))
                return true;
        }
        return false;
    }
    // Extensions that grant a capability unless force-clamped is given.
    bool Unclamped(std::initializer_list<const char*> names) const { return !clamped && Any(names); }
    bool ES2() const { return level == 1; }
    bool ES3Plus() const { return level >= 2 && level <= 4; }
    bool ES31Plus() const { return level >= 3 && level <= 4; }
    bool Desktop() const { return level >= 6; }
    bool GL41Plus() const { return level >= 9; }
    bool GL43Plus() const { return level >= 11; }
    bool GL44Plus() const { return level >= 12; }
};

bool MultisampleAutoResolve(const Rules& r)
{
    return r.Unclamped({"GL_EXT_multisampled_render_to_texture", "GL_IMG_multisampled_render_to_texture"});
}

bool S3TC(const Rules& r)
{
    return r.Any(
        {"GL_EXT_texture_compression_s3tc", "WEBGL_compressed_texture_s3tc", "WEBKIT_WEBGL_compressed_texture_s3tc"});
}

bool TextureStorage(const Rules& r, int level, int esVersion)
{
    if (level >= 10 || (level >= 2 && level <= 4))
        return true;
    if (r.clamped)
        return false;
    if (r.Ext("GL_ARB_texture_storage"))
        return true;
    if (!r.Ext("GL_EXT_texture_storage"))
        return false;
    if (level == 1 && !r.Ext("GL_APPLE_texture_max_level"))
        return esVersion > 2;
    return true;
}

bool DrawBuffers(const Rules& r)
{
    if (r.level == 5)
        return false;
    if (r.level >= 2)
        return true;
    return r.Ext("WEBGL_draw_buffers") || (r.Ext("GL_NV_draw_buffers") && r.Ext("GL_NV_fbo_color_attachments"));
}

bool DisjointTimerQuery(const Rules& r, const GraphicsCapsGLES& g)
{
    return r.Ext("GL_EXT_disjoint_timer_query") && !g.isNvidia && !g.isTegra && !g.isAdreno;
}

bool HalfFloatTextures(const Rules& r)
{
    return r.Desktop() || r.ES3Plus() || r.Unclamped({"GL_OES_texture_half_float", "GL_ARB_texture_float"});
}

bool FloatTextures(const Rules& r)
{
    return r.Desktop() || r.ES3Plus() || r.Unclamped({"GL_OES_texture_float", "GL_ARB_texture_float"});
}

void SplitVersion(const char* version, std::string pieces[4], int& count)
{
    count = 0;
    const char* p = version != nullptr ? version : "";
    while (*p != '\0' && count < 4) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        if (count == 3) {
            pieces[count++] = p;
            break;
        }
        const char* end = std::strchr(p, ' ');
        const size_t length = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        pieces[count++] = std::string(p, length);
        p += length;
    }
}
} // namespace

const GraphicsCapsGLES* GetGraphicsCapsGLES()
{
    return s_CapsGLES;
}

int ComputeGLContextLevel(int requested, int major, int minor)
{
    if (requested == 1)
        return 1;
    int maximum;
    if (requested > 5) {
        if (major == 4)
            maximum = 8 + minor;
        else if (major == 3)
            maximum = minor <= 2 ? 6 : 7;
        else
            maximum = 13;
    } else {
        if (major == 2)
            maximum = 1;
        else if (major == 3 && minor == 0)
            maximum = 2;
        else
            maximum = 13;
    }
    return std::min(requested, maximum);
}

float ComputeVideoMemoryMB(uint32_t physicalMemoryMB)
{
    uint32_t power = 1;
    while (power < physicalMemoryMB && power < 0x80000000u)
        power <<= 1;
    return static_cast<float>(power / 4);
}

int ComputeActiveTier(int deviceGeneration)
{
    return deviceGeneration > 17 ? 1 : 0;
}

bool HasTextureRG(const GLESApi& api, int level, bool forceClamped)
{
    if (level >= 6 || (level >= 2 && level <= 4))
        return true;
    if (forceClamped)
        return false;
    return api.HasExtension("GL_EXT_texture_rg") || api.HasExtension("GL_ARB_texture_rg");
}

void InitGraphicsCapsGLES(GLESApi& api, GraphicsCaps& caps, int& level)
{
    GraphicsCapsGLES& g = caps.gles;
    s_CapsGLES = &g;
    std::memset(static_cast<void*>(&g), 0, sizeof(g));

    // Feature level.
    const int requested = level;
    if (requested == 1) {
        g.majorVersion = 2;
        g.minorVersion = 0;
    } else {
        g.majorVersion = static_cast<uint32_t>(api.GetInteger(GL_MAJOR_VERSION));
        g.minorVersion = static_cast<uint32_t>(api.GetInteger(GL_MINOR_VERSION));
    }
    level = ComputeGLContextLevel(requested, static_cast<int>(g.majorVersion), static_cast<int>(g.minorVersion));
    g.level = static_cast<uint32_t>(level);
    api.SetLevel(level);

    // Strings.
    const char* vendor = api.GetString(0);
    const char* renderer = api.GetString(1);
    const char* version = api.GetString(2);
    caps.vendorString = vendor != nullptr ? vendor : "";
    caps.rendererString = renderer != nullptr ? renderer : "";
    caps.versionString = version != nullptr ? version : "";
    g.forceClamped = HasCommandLineArgument("force-clamped");
    caps.driverVersionString = "n/a";
    g.esVersion = 0;
    std::string pieces[4];
    int pieceCount = 0;
    SplitVersion(caps.versionString.c_str(), pieces, pieceCount);
    if (pieceCount >= 3 && pieces[0] == "OpenGL" && pieces[1] == "ES") {
        g.esVersion = std::atoi(pieces[2].c_str());
        if (pieceCount == 4)
            caps.driverVersionString = pieces[3].c_str();
    }
    if (pieceCount >= 1 && pieces[0] == "OpenGL")
        caps.fixedVersionString = caps.versionString;
    else
        caps.fixedVersionString = (std::string("OpenGL ") + caps.versionString.c_str()).c_str();

    const Rules r{api, level, g.forceClamped};

    // Vendor and renderer.
    const char* rend = caps.rendererString.c_str();
    g.isPowerVR = Contains(rend, "PowerVR");
    g.isMali = Contains(rend, "Mali");
    g.isAdreno = Contains(rend, "Adreno");
    g.isTegra = Contains(rend, "Tegra");
    g.isIntel = Contains(rend, "Intel");
    g.isNvidia = Contains(rend, "NVIDIA");
    g.isAMD = Contains(rend, "AMD") || Contains(rend, "ATI");
    g.isVivante = Contains(caps.vendorString.c_str(), "Vivante");
    if (level == 1) {
        const char* const es2Class[] = {"Mali-200",       "Mali-300",      "Mali-400",  "Mali-450",
                                        "PowerVR SGX",    "Adreno (TM) 2", "Tegra 3",   "Tegra 4",
                                        "Vivante GC1000", "VideoCore IV",  "Bluestacks"};
        for (const char* name : es2Class)
            g.isES2ClassGPU = g.isES2ClassGPU || Contains(rend, name);
    }
    // This platform's GPUs are all of the tile-based family.
    g.isPowerVR = true;
    g.adrenoWorkaround = g.isAdreno;
    g.powerVROrMaliWorkaround = g.isPowerVR || g.isMali;

    caps.videoMemoryMB = ComputeVideoMemoryMB(GetPhysicalMemoryMB());
    caps.hasStereo = r.Desktop() && api.GetInteger(GL_STEREO) == 1;
    g.hasDebugLabel = r.Ext("GL_EXT_debug_label");
    g.hasKHRDebug = r.GL43Plus() || r.Ext("GL_KHR_debug");
    g.hasNVDepthNonlinear = r.Ext("GL_NV_depth_nonlinear");
    g.hasNVCoverageSample = r.Ext("GL_NV_coverage_sample");
    caps.hasComputeShaders = r.GL43Plus() || r.ES31Plus() ||
                             (r.Ext("GL_ARB_compute_shader") && r.Ext("GL_ARB_shader_image_load_store") &&
                              r.Ext("GL_ARB_shader_storage_buffer_object"));
    if (caps.hasComputeShaders) {
        g.maxStorageBufferBindings = std::min(api.GetInteger(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        g.maxAtomicCounterBufferBindings = std::min(api.GetInteger(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
    }
    g.hasDrawIndirect = level >= 8 || r.ES31Plus() || r.Ext("GL_ARB_draw_indirect");
    g.hasMultiDrawIndirect = r.GL43Plus() || r.Any({"GL_EXT_multi_draw_indirect", "GL_ARB_multi_draw_indirect"});
    g.hasIndirectParameters = r.Ext("GL_ARB_indirect_parameters");
    g.hasBaseVertex = r.Desktop() || r.Any({"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex",
                                            "GL_ARB_draw_elements_base_vertex"});

    // Start-up lines.
    LogFormat("Renderer: %s\n", caps.rendererString.c_str());
    LogFormat("Vendor:   %s\n", caps.vendorString.c_str());
    LogFormat("Version:  %s\n", caps.versionString.c_str());
    LogFormat("GLES:     %d\n", g.esVersion);
    const std::string extensions = api.GetExtensionsString();
    if (extensions.empty())
        LogString("glGetString(GL_EXTENSIONS) - failure");
    else
        LogFormat("%s\n", extensions.c_str());

    // The OpenGL ES block.
    g.maxVertexAttribs = static_cast<uint32_t>(std::min(api.GetInteger(GL_MAX_VERTEX_ATTRIBS), 11));
    g.hasVertexTextures = api.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0;
    g.hasUniformBuffers = r.Desktop() || r.ES3Plus() || r.Ext("GL_ARB_uniform_buffer_object");
    if (g.hasUniformBuffers) {
        g.maxUniformBufferBindings = std::min(api.GetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
        g.maxUniformBlockSize = api.GetInteger(GL_MAX_UNIFORM_BLOCK_SIZE);
    }
    if (level == 1) {
        g.maxTransformFeedbackBuffers = 0;
    } else if (r.Desktop() || r.ES3Plus()) {
        g.maxTransformFeedbackBuffers = 1;
        if (level >= 8 || (!g.forceClamped && r.Ext("GL_ARB_transform_feedback3")))
            g.maxTransformFeedbackBuffers = std::min(api.GetInteger(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    }
    g.maxVertexUniformComponents = level == 1 ? api.GetInteger(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4
                                              : api.GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    g.bufferCopyMode = (r.Desktop() || r.ES3Plus() || r.Unclamped({"GL_ARB_copy_buffer"})) ? 2 : 1;
    g.hasSRGB = r.Desktop() || r.ES3Plus() || r.Any({"GL_EXT_sRGB", "GL_EXT_texture_sRGB"});
    g.hasSRGBDecode = r.Ext("GL_EXT_texture_sRGB_decode");
    caps.hasS3TCCompression = S3TC(r);
    g.hasSRGBCompressedDXT = (r.Desktop() && caps.hasS3TCCompression) || r.Ext("GL_NV_sRGB_formats");
    g.hasSRGBCompressedPVRTC = level >= 1 && level <= 4 && r.Ext("GL_EXT_pvrtc_sRGB");
    g.hasES3Compatibility = r.Desktop() && r.Ext("GL_ARB_ES3_compatibility");
    g.hasES31Compatibility = r.Desktop() && r.Ext("GL_ARB_ES3_1_compatibility");
    const bool extensionShaders = level == 4 || !g.forceClamped;
    g.hasGeometryShaders =
        r.Desktop() ||
        (extensionShaders && r.Any({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"}));
    g.hasTessellation =
        level >= 8 || (extensionShaders && r.Any({"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader",
                                                  "GL_EXT_tessellation_shader"}));
    g.hasBufferStorage = r.GL44Plus() || r.Any({"GL_ARB_buffer_storage", "GL_EXT_buffer_storage"});
    g.hasBlitFramebuffer = r.Desktop() || r.ES3Plus() ||
                           (r.Ext("GL_NV_framebuffer_blit") && r.Ext("GL_NV_read_buffer")) ||
                           r.Ext("GL_ARB_framebuffer_blit");
    g.hasMSAAResolve = r.Desktop() || r.ES3Plus() || g.hasBlitFramebuffer || r.Ext("GL_APPLE_framebuffer_multisample");
    g.drawFramebufferTarget = (g.hasMSAAResolve && g.isVivante) ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    g.hasSRGBWriteControl = r.Desktop() || r.Any({"GL_EXT_sRGB_write_control", "GL_ARB_framebuffer_sRGB"});
    g.hasBlitScaled = r.Ext("GL_EXT_framebuffer_multisample_blit_scaled");
    g.hasInvalidateFramebuffer =
        r.GL43Plus() || r.ES3Plus() || r.Any({"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"});
    g.hasDrawBuffers = DrawBuffers(r);
    g.desktopWithoutES2Compat = r.Desktop() && (!r.Ext("GL_ARB_ES2_compatibility") || g.isIntel || g.isAMD);
    g.hasDepth24 = level != 1 || r.Ext("GL_OES_depth24");
    if (Contains(rend, "Radeon HD 2") || Contains(rend, "Radeon HD 3") || Contains(rend, "Radeon HD 4"))
        g.textureSwizzleMode = 0;
    else if (r.ES3Plus() || level >= 7)
        g.textureSwizzleMode = 2;
    else if (r.Any({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"}))
        g.textureSwizzleMode = 2;
    else if (r.Any({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888"}))
        g.textureSwizzleMode = 1;
    else
        g.textureSwizzleMode = r.Ext("GL_IMG_texture_format_BGRA8888") ? 1 : 0;
    g.hasTextureStorage = TextureStorage(r, level, g.esVersion);
    g.isES = !r.Desktop() && level != 5;
    g.hasMultisampleTextures = r.Desktop() || r.ES31Plus() || r.Ext("GL_ARB_texture_multisample");
    g.notES2 = level != 1;
    g.hasCopyImage =
        r.GL43Plus() || level == 4 || r.Any({"GL_ARB_copy_image", "GL_OES_copy_image", "GL_EXT_copy_image"});
    g.isDesktopContext = r.Desktop() || HasCommandLineArgument("force-desktop-glcontext");
    g.hasES2TextureStorage = level == 1 && TextureStorage(r, 1, g.esVersion);
    g.hasSamplerObjects = level >= 7 || r.ES3Plus() || r.Ext("GL_ARB_sampler_objects");
    g.hasMapBuffer = r.Desktop() || r.Any({"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"});
    g.hasMapBufferRange = r.Desktop() || r.ES3Plus() || r.Any({"GL_EXT_map_buffer_range", "GL_ARB_map_buffer_range"});
    // Dynamic geometry packs its chunks into a few large buffers written through unsynchronized
    // mapped ranges; without range mapping each chunk keeps a buffer of its own.
    g.useDynamicGeometryMapping = g.hasMapBufferRange;
    g.hasQueryBuffer = r.GL44Plus() || r.Any({"GL_ARB_query_buffer_object", "GL_AMD_query_buffer_object"});
    g.hasCopyBuffer = r.Desktop() || r.ES3Plus() || r.Ext("GL_ARB_copy_buffer");
    g.hasClearBuffer = r.GL44Plus() || r.Ext("GL_ARB_clear_buffer_object");
    g.isDesktopOrES31 = r.Desktop() || r.ES31Plus();
    g.hasPackedDepthStencil =
        level != 5 && (level >= 2 || r.Any({"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"}));
    g.hasStencilTexturing = r.GL43Plus() || r.ES31Plus() || r.Ext("GL_ARB_stencil_texturing");
    g.isDesktopOrES3 = r.Desktop() || r.ES3Plus();
    g.isDesktopOrES3Copy = g.isDesktopOrES3;
    g.amdGL45Workaround = g.majorVersion * 10 + g.minorVersion >= 45 && g.isAMD;
    if (level == 1) {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (api.gl.glGetShaderPrecisionFormat != nullptr)
            api.gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        g.hasHighpFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    } else {
        g.hasHighpFragment = true;
    }
    g.hasShaderTextureLod = level != 1 || r.Ext("GL_EXT_shader_texture_lod");
    g.vivanteWorkaround = g.isVivante;
    g.hasTextureMaxLevel = level != 1 || r.Ext("GL_APPLE_texture_max_level");
    g.maliWorkaround = g.isMali;
    g.isDesktop = r.Desktop();
    g.hasES2Compatibility = r.GL41Plus() || (level >= 1 && level <= 4) || r.Ext("GL_ARB_ES2_compatibility");
    g.hasDisjointTimerQuery = DisjointTimerQuery(r, g);
    g.hasES2CompatFormats =
        (level >= 1 && level <= 4) || ((r.GL41Plus() || r.Ext("GL_ARB_ES2_compatibility")) && !g.isIntel);
    g.hasInternalFormatQuery2 = r.GL43Plus() || r.Ext("GL_ARB_internalformat_query2");
    g.hasDirectStateAccess = level == 13 || r.Ext("GL_ARB_direct_state_access");
    g.hasVertexArrayObject = level != 1 || r.Ext("GL_OES_vertex_array_object");
    g.initialised = true;

    // The engine-wide record.
    if (r.GL43Plus())
        caps.shaderCapsLevel = 50;
    else if (level == 9 || level == 10)
        caps.shaderCapsLevel = 41;
    else if (level >= 6 && level <= 8)
        caps.shaderCapsLevel = 40;
    else if (r.ES31Plus())
        caps.shaderCapsLevel = 50;
    else if (level == 2)
        caps.shaderCapsLevel = 40;
    else
        caps.shaderCapsLevel = 30;
    caps.activeTier = ComputeActiveTier(GetDeviceGenerationCode());
    caps.requiredVertexChannels = 134;
    caps.maxAnisotropy = 1;
    if (r.Unclamped({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"}))
        caps.maxAnisotropy = api.GetInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    caps.hasAnisoFilter = caps.maxAnisotropy > 1;
    const int units = std::min(api.GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    caps.maxTextureUnits = units;
    caps.maxTextureImageUnitsVS = units;
    caps.maxTextureImageUnitsCombined = units;
    caps.maxTextureSize = api.GetInteger(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = api.GetInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    if (caps.hasRenderTextures)
        caps.maxRenderTextureSize = api.GetInteger(GL_MAX_RENDERBUFFER_SIZE);
    caps.has3DTextures = level != 1 || r.Ext("GL_OES_texture_3D");
    caps.has2DArrayTextures = level != 1 && !g.isVivante;
    caps.maxTextureArraySlices = caps.has2DArrayTextures ? api.GetInteger(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    caps.maxRenderTargets = 1;
    if (g.hasDrawBuffers)
        caps.maxRenderTargets = std::clamp(api.GetInteger(GL_MAX_COLOR_ATTACHMENTS), 1, 8);
    caps.notES2 = level != 1;
    caps.isDesktopGL = r.Desktop();
    caps.hasMipMaxLevel = level != 1 || r.Ext("GL_APPLE_texture_max_level");

    caps.hasMultiSampleAutoResolve = MultisampleAutoResolve(r);
    if (level != 1 && level != 5) {
        caps.hasMultiSample = true;
    } else if (!g.forceClamped && !caps.hasMultiSampleAutoResolve) {
        if (r.Any({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}))
            caps.hasMultiSample = true;
        else if (r.Ext("GL_NV_framebuffer_multisample"))
            caps.hasMultiSample = r.Ext("GL_NV_framebuffer_blit");
        else
            caps.hasMultiSample = false;
    } else {
        caps.hasMultiSample = caps.hasMultiSampleAutoResolve;
    }
    g.maxSamples = 1;
    if (caps.hasMultiSample) {
        g.maxSamples =
            api.GetInteger(r.Ext("GL_IMG_multisampled_render_to_texture") ? GL_MAX_SAMPLES_IMG : GL_MAX_SAMPLES);
        if (g.maxSamples == 0) {
            caps.hasMultiSample = false;
            caps.hasMultiSampleAutoResolve = false;
            g.maxSamples = 1;
        }
    }

    caps.hasBlendMinMax = level != 1 || r.Ext("GL_EXT_blend_minmax");
    caps.hasBlendAdvanced =
        extensionShaders && r.Any({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    caps.hasBlendAdvancedCoherent =
        r.Any({"GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent"});
    caps.hasTimerQuery = level >= 7 || r.Any({"GL_ARB_timer_query", "GL_NV_timer_query"}) || DisjointTimerQuery(r, g);
    caps.hasFloatTextureFilteringHalf =
        level != 1 || r.Any({"GL_OES_texture_half_float_linear", "GL_ARB_texture_float"});
    caps.hasFloatTextureFiltering = r.Desktop() || r.Any({"GL_OES_texture_float_linear", "GL_ARB_texture_float"});
    caps.isESLevel = level >= 1 && level <= 4;
    caps.npotSupport =
        (r.Desktop() || r.ES3Plus() || r.Any({"GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"})) ? 2 : 1;
    caps.npotRenderTextureSupport = caps.npotSupport;
    caps.hasInstancing = g.hasUniformBuffers &&
                         (r.Desktop() ? level >= 9
                                      : (r.ES3Plus() || r.Any({"GL_NV_draw_instanced", "GL_EXT_draw_instanced",
                                                               "GL_ARB_draw_instanced", "ANGLE_instanced_arrays"})));
    // Depth-compare samplers are core in ES 3, which lists no extension for them.
    caps.hasShadowSamplers = r.ES3Plus() || r.Ext("GL_EXT_shadow_samplers");
    caps.hasShadowSamplersDepth = caps.hasShadowSamplers;
    caps.hasShadowSamplersCompare = caps.hasShadowSamplers;
    const bool depthTextures =
        level >= 2 || r.Any({"GL_OES_depth_texture", "GL_GOOGLE_depth_texture", "WEBGL_depth_texture",
                             "GL_WEBGL_depth_texture", "GL_ARB_depth_texture"});
    caps.hasNativeDepthTexture = depthTextures;
    caps.hasDepthRenderTextures = depthTextures;
    if (level == 5)
        caps.hasDepthCubeTextures = false;
    else if (level == 1)
        caps.hasDepthCubeTextures = !g.isAdreno || r.Ext("GL_OES_depth_texture_cube_map");
    else
        caps.hasDepthCubeTextures = true;
    caps.hasPackedDepthStencilRenderTextures = depthTextures && caps.hasDepthCubeTextures && g.hasPackedDepthStencil;
    caps.hasGPUSkinning = g.maxTransformFeedbackBuffers > 0;
    // Skinning jobs write their buffers through mapped streaming buffers here.
    caps.hasDynamicSkinnedBuffers = false;
    caps.hasHalfFloatVertices = r.Desktop() || r.ES3Plus() || r.Ext("GL_OES_vertex_half_float");
    caps.hasSNorm8Vertices = r.Desktop() || r.ES3Plus();
    caps.hasColorsInDeviceOrder = true;
    caps.hasSparseTextures = r.Any({"GL_ARB_sparse_texture", "GL_EXT_sparse_texture"});
    caps.copyTextureSupport = g.hasCopyImage ? 31 : 0;
    caps.isES2Class = level == 1;
    caps.clearRenderTargetsOnBind = true;
    caps.hasFrontToBackSortOnRequest = true;

    // Shader platforms.
    g.shaderPlatformCount = 0;
    if (r.Desktop())
        g.shaderPlatforms[g.shaderPlatformCount++] = "glcore ";
    else if (level == 1)
        g.shaderPlatforms[g.shaderPlatformCount++] = "gles ";
    else if (r.ES3Plus())
        g.shaderPlatforms[g.shaderPlatformCount++] = "gles3 ";
    g.backbufferFormat = 0;
    if (!r.Desktop() && api.GetInteger(GL_RED_BITS) == 5 && api.GetInteger(GL_GREEN_BITS) == 6 &&
        api.GetInteger(GL_BLUE_BITS) == 5)
        g.backbufferFormat = 4;

    // Texture formats.
    bool* tf = caps.textureFormatSupported;
    tf[2] = tf[5] = tf[6] = false;
    tf[7] = true;
    tf[8] = r.Desktop();
    const bool norm16 = (level >= 1 && level <= 4) ? r.Ext("GL_EXT_texture_norm16") : true;
    tf[9] = g.textureSwizzleMode == 2 && norm16;
    tf[10] = !g.forceClamped && (caps.hasS3TCCompression ||
                                 r.Any({"GL_EXT_texture_compression_dxt1", "GL_ANGLE_texture_compression_dxt1"}));
    tf[11] = !g.forceClamped && (caps.hasS3TCCompression ||
                                 r.Any({"GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"}));
    tf[12] = !g.forceClamped && (caps.hasS3TCCompression ||
                                 r.Any({"GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"}));
    tf[14] = g.textureSwizzleMode != 0;
    const bool rg = HasTextureRG(api, level, g.forceClamped);
    const bool halfTextures = HalfFloatTextures(r);
    const bool floatTextures = FloatTextures(r);
    tf[15] = tf[16] = halfTextures && rg;
    tf[17] = halfTextures;
    tf[18] = tf[19] = floatTextures && rg;
    tf[20] = floatTextures;
    const bool pvrtc = r.Unclamped({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    for (int i = 30; i <= 33; ++i)
        tf[i] = pvrtc;
    bool etc2;
    if (g.isAMD)
        etc2 = false;
    else
        etc2 = r.GL43Plus() || r.ES3Plus() || r.Unclamped({"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"});
    tf[34] = r.Unclamped({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"}) || etc2;
    tf[35] = tf[36] = r.Unclamped(
        {"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc", "WEBGL_compressed_texture_atc"});
    for (int i = 41; i <= 47; ++i)
        tf[i] = etc2;
    const bool astc =
        extensionShaders && r.Any({"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    for (int i = 48; i <= 59; ++i)
        tf[i] = astc;

    for (bool& format : caps.randomWriteFormatSupported)
        format = false;
    if (caps.hasComputeShaders) {
        for (int f : {0, 2, 11, 14, 17, 19})
            caps.randomWriteFormatSupported[f] = true;
        if (r.Desktop()) {
            for (int f : {8, 12, 13, 15, 16, 18})
                caps.randomWriteFormatSupported[f] = true;
        }
    }
}

bool ProbeRenderTextureFormat(GLESApi& api, int renderTextureFormat)
{
    const int formatIndex = api.Translate().LookupRenderTextureFormat(renderTextureFormat, false);
    if (formatIndex == 0)
        return false;
    GLESName texture = api.CreateTexture(2, formatIndex, 1, 16, 16, 1);
    const GLESName previous = api.GetBoundFramebuffer(0);
    GLESName framebuffer = api.GenFramebuffer();
    api.BindFramebuffer(0, framebuffer);
    api.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = api.CheckFramebufferStatus(0) == GL_FRAMEBUFFER_COMPLETE;
    api.BindFramebuffer(0, previous == kGLInvalidName ? 0 : previous);
    api.BindTexture(0, 0, 2);
    api.DeleteTexture(texture);
    api.DeleteFramebuffer(framebuffer);
    return complete;
}

void InitRenderTextureFormatSupportGLES(GLESApi& api, GraphicsCaps& caps)
{
    const GraphicsCapsGLES& g = caps.gles;
    const int level = static_cast<int>(g.level);
    const Rules r{api, level, g.forceClamped};
    const bool desktopOrES3 = r.Desktop() || r.ES3Plus();
    const bool rg = HasTextureRG(api, level, g.forceClamped);
    const bool floatRenderable =
        desktopOrES3 || r.Unclamped({"GL_EXT_color_buffer_float", "GL_ARB_texture_float", "WEBGL_color_buffer_float"});
    const bool halfRenderable = desktopOrES3 || r.Unclamped({"GL_EXT_color_buffer_half_float", "GL_ARB_texture_float"});
    bool packedRenderable = desktopOrES3;
    if (!packedRenderable && !g.forceClamped)
        packedRenderable = (r.Ext("GL_APPLE_color_buffer_packed_float") && r.Ext("GL_APPLE_texture_packed_float")) ||
                           r.Ext("GL_EXT_packed_float");
    const bool tenBit = level != 1 || r.Ext("GL_EXT_texture_type_2_10_10_10_REV");

    bool* rt = caps.renderTextureFormatSupported;
    rt[0] = true;
    rt[1] = caps.hasDepthRenderTextures;
    rt[3] = caps.hasShadowSamplers;
    for (int f : {4, 5, 6})
        rt[f] = ProbeRenderTextureFormat(api, f);
    rt[2] = halfRenderable && ProbeRenderTextureFormat(api, 2);
    rt[8] = tenBit && ProbeRenderTextureFormat(api, 8);
    rt[11] = floatRenderable && ProbeRenderTextureFormat(api, 11);
    rt[12] = rg && floatRenderable && ProbeRenderTextureFormat(api, 12);
    rt[14] = rg && floatRenderable && ProbeRenderTextureFormat(api, 14);
    rt[13] = rg && halfRenderable && ProbeRenderTextureFormat(api, 13);
    rt[15] = rg && halfRenderable && ProbeRenderTextureFormat(api, 15);
    rt[16] = rg;
    for (int f : {17, 18, 19})
        rt[f] = level != 1 && ProbeRenderTextureFormat(api, f);
    rt[22] = packedRenderable && ProbeRenderTextureFormat(api, 22);
}
