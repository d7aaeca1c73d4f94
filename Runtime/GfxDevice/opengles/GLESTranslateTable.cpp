#include "Runtime/GfxDevice/opengles/GLESTranslateTable.h"

#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESHeaders.h"

namespace {
const int32_t kTextureFormatMap[62] = {0,  13, 18, 1,  3,  9,  25, 15, 5,  14, 34, 36, 38, 17, 7,  19,
                                       20, 21, 22, 23, 25, 0,  0,  24, 0,  0,  0,  0,  0,  0,  40, 44,
                                       42, 46, 50, 48, 49, 0,  0,  0,  0,  58, 59, 60, 61, 52, 54, 56,
                                       62, 64, 66, 68, 70, 72, 62, 64, 66, 68, 70, 72, 0,  0};
// Format 21 has no GL form: -1 in the map, looked up as no format.
const int32_t kRenderTextureFormatMap[23] = {3,  0,  21, 0,  15, 17, 16, 0,  11, 0,  0, 25,
                                             23, 20, 22, 19, 12, 29, 28, 27, 7,  -1, 26};

const uint32_t kSwizzles[9][4] = {
    {GL_ZERO, GL_ZERO, GL_ZERO, GL_ONE},   {GL_RED, GL_ZERO, GL_ZERO, GL_ONE},    {GL_RED, GL_GREEN, GL_ZERO, GL_ONE},
    {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},   {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, {GL_BLUE, GL_GREEN, GL_RED, GL_ONE},
    {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA}, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED},   {GL_ALPHA, GL_RED, GL_GREEN, GL_BLUE},
};

const uint32_t kCapabilities[kGLESCapabilityCount] = {
    GL_BLEND,
    GL_COLOR_LOGIC_OP,
    GL_CULL_FACE,
    GL_DEBUG_OUTPUT,
    GL_DEBUG_OUTPUT_SYNCHRONOUS,
    GL_DEPTH_CLAMP,
    GL_DEPTH_TEST,
    GL_DITHER,
    GL_FRAMEBUFFER_SRGB,
    GL_LINE_SMOOTH,
    GL_MULTISAMPLE,
    GL_POLYGON_OFFSET_FILL,
    GL_POLYGON_OFFSET_LINE,
    GL_POLYGON_OFFSET_POINT,
    GL_POLYGON_SMOOTH,
    GL_PRIMITIVE_RESTART,
    GL_PRIMITIVE_RESTART_FIXED_INDEX,
    GL_RASTERIZER_DISCARD,
    GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SAMPLE_ALPHA_TO_ONE,
    GL_SAMPLE_COVERAGE,
    GL_SAMPLE_SHADING,
    GL_SAMPLE_MASK,
    GL_SCISSOR_TEST,
    GL_STENCIL_TEST,
    GL_TEXTURE_CUBE_MAP_SEAMLESS,
    GL_PROGRAM_POINT_SIZE,
};

const uint32_t kCompareFunctions[9] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const uint32_t kStencilOperations[8] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                        GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
const uint32_t kBlendFactors[11] = {GL_ZERO,
                                    GL_ONE,
                                    GL_DST_COLOR,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_ONE_MINUS_SRC_ALPHA};
const uint32_t kAdvancedBlendEquations[15] = {
    GL_MULTIPLY_KHR,   GL_SCREEN_KHR,    GL_OVERLAY_KHR,        GL_DARKEN_KHR,    GL_LIGHTEN_KHR,
    GL_COLORDODGE_KHR, GL_COLORBURN_KHR, GL_HARDLIGHT_KHR,      GL_SOFTLIGHT_KHR, GL_DIFFERENCE_KHR,
    GL_EXCLUSION_KHR,  GL_HSL_HUE_KHR,   GL_HSL_SATURATION_KHR, GL_HSL_COLOR_KHR, GL_HSL_LUMINOSITY_KHR};
const uint32_t kShaderTypes[6] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                  GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
const uint32_t kTopologies[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGLESInvalidEnum, GL_LINES, GL_LINE_STRIP, GL_POINTS};
const uint32_t kMinFilters[6] = {GL_NEAREST,
                                 GL_LINEAR,
                                 kGLESInvalidEnum,
                                 GL_NEAREST_MIPMAP_NEAREST,
                                 GL_LINEAR_MIPMAP_NEAREST,
                                 GL_LINEAR_MIPMAP_LINEAR};
const uint32_t kMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const uint32_t kBlitMasks[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
const uint32_t kBarrierBits[13] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};

template <class T, size_t N> T At(const T (&table)[N], int index, T fallback)
{
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : fallback;
}

// ASTC LDR block sizes 4x4 to 12x12, linear and sRGB.
const uint32_t kASTC[6] = {GL_COMPRESSED_RGBA_ASTC_4x4_KHR,   GL_COMPRESSED_RGBA_ASTC_5x5_KHR,
                           GL_COMPRESSED_RGBA_ASTC_6x6_KHR,   GL_COMPRESSED_RGBA_ASTC_8x8_KHR,
                           GL_COMPRESSED_RGBA_ASTC_10x10_KHR, GL_COMPRESSED_RGBA_ASTC_12x12_KHR};
const uint32_t kASTCSRGB[6] = {GL_COMPRESSED_SRGB8_ALPHA8_ASTC_4x4_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_5x5_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_6x6_KHR,   GL_COMPRESSED_SRGB8_ALPHA8_ASTC_8x8_KHR,
                               GL_COMPRESSED_SRGB8_ALPHA8_ASTC_10x10_KHR, GL_COMPRESSED_SRGB8_ALPHA8_ASTC_12x12_KHR};

const GLESFormatDesc kNoFormat = {0, 0, 0, 0, 0, 0};

GLESFormatDesc Desc(uint32_t internalFormat, uint32_t externalFormat, uint32_t type, uint32_t flags, uint32_t swizzle,
                    uint32_t blockBytes)
{
    return GLESFormatDesc{internalFormat, externalFormat, type, flags, swizzle, blockBytes};
}
} // namespace

void GLESTranslateTable::Init(const GraphicsCaps& caps, int level)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const bool es2 = level == 1;
    const bool desktop = level >= 5;
    const bool storage = gles.hasTextureStorage;
    const bool S = !es2 || storage;
    const uint32_t st = storage ? uint32_t(kGLESFormatImmutable) : 0u;
    const bool srgb = gles.hasSRGB;
    const uint32_t bgraMode = gles.textureSwizzleMode;
    const uint32_t half = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    const uint32_t D = gles.dxtImmutableStorageWorkaround ? 1u : 1u + st;
    const uint32_t E = gles.vivanteWorkaround ? 3u : 3u + st;
    const uint32_t P = 1u + st;
    const uint32_t stencil = gles.hasPackedDepthStencil ? uint32_t(kGLESFormatStencil) : 0u;

    const bool separateFramebuffers = !es2 || gles.hasBlitFramebuffer;
    m_Targets[0] = separateFramebuffers ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_Targets[1] = separateFramebuffers ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    m_Targets[2] = GL_TEXTURE_2D;
    m_Targets[3] = caps.has3DTextures ? GL_TEXTURE_3D : kGLESInvalidEnum;
    m_Targets[4] = GL_TEXTURE_CUBE_MAP;
    m_Targets[5] = caps.has2DArrayTextures ? GL_TEXTURE_2D_ARRAY : kGLESInvalidEnum;

    GLESFormatDesc* f = m_Formats;
    f[0] = kNoFormat;
    f[1] = Desc(GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, st, 3, 3);
    f[2] = Desc(srgb ? (S ? GL_SRGB8 : GL_SRGB_EXT) : (S ? GL_RGB8 : GL_RGB),
                srgb ? (S ? GL_RGB : GL_SRGB_EXT) : GL_RGB, GL_UNSIGNED_BYTE, st, 3, 3);
    f[3] = Desc(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, st, 4, 4);
    f[4] = Desc(srgb ? (S ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT) : (S ? GL_RGBA8 : GL_RGBA),
                srgb ? (S ? GL_RGBA : GL_SRGB_ALPHA_EXT) : GL_RGBA, GL_UNSIGNED_BYTE, st, 4, 4);
    f[5] = f[1];
    f[5].swizzle = 5;
    f[6] = f[2];
    f[6].swizzle = 5;
    if (bgraMode == 1)
        f[7] =
            Desc(desktop ? GL_RGBA8 : (storage ? GL_BGRA8_EXT : GL_BGRA_EXT), GL_BGRA_EXT, GL_UNSIGNED_BYTE, st, 6, 4);
    else
        f[7] = Desc(S ? GL_RGBA8 : GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, st, 6, 4);
    f[8] = Desc(f[4].internalFormat, f[7].externalFormat, GL_UNSIGNED_BYTE, st, 6, 4);
    f[9] = Desc(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, st, 8, 4);
    f[10] = Desc(S ? GL_SRGB8_ALPHA8 : GL_SRGB_ALPHA_EXT, GL_RGBA, GL_UNSIGNED_BYTE, st, 8, 4);
    f[11] = Desc(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, st, 4, 4);
    f[12] = Desc(GL_R8, GL_RED, GL_UNSIGNED_BYTE, st, 1, 1);
    f[13] = Desc(bgraMode == 2 ? GL_R8 : GL_ALPHA, bgraMode == 2 ? GL_RED : GL_ALPHA, GL_UNSIGNED_BYTE,
                 (!es2 && storage && bgraMode != 0) ? uint32_t(kGLESFormatImmutable) : 0u, 7, 1);
    f[14] = Desc(GL_R16, GL_RED, GL_UNSIGNED_SHORT, st, 7, 2);
    f[15] = Desc(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, st, 3, 2);
    f[16] = Desc(GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, st, 4, 2);
    f[17] = Desc(GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, st, 4, 2);
    f[18] = Desc(GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, st, 6, 2);
    f[19] = Desc(GL_R16F, GL_RED, half, st + kGLESFormatHalf, 1, 2);
    f[20] = Desc(GL_RG16F, GL_RG, half, st + kGLESFormatHalf, 2, 4);
    f[21] = Desc(GL_RGBA16F, GL_RGBA, half, st + kGLESFormatHalf, 4, 8);
    f[22] = Desc(GL_R32F, GL_RED, GL_FLOAT, st + kGLESFormatFloat32, 1, 4);
    f[23] = Desc(GL_RG32F, GL_RG, GL_FLOAT, st + kGLESFormatFloat32, 2, 8);
    f[24] = Desc(GL_RGB32F, GL_RGB, GL_FLOAT, st + kGLESFormatFloat32, 3, 12);
    f[25] = Desc(GL_RGBA32F, GL_RGBA, GL_FLOAT, st + kGLESFormatFloat32, 4, 16);
    f[26] = Desc(GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, st, 3, 4);
    f[27] = Desc(GL_R32I, GL_RED_INTEGER, GL_INT, st + kGLESFormatInteger, 1, 4);
    f[28] = Desc(GL_RG32I, GL_RG_INTEGER, GL_INT, st + kGLESFormatInteger, 2, 8);
    f[29] = Desc(GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, st + kGLESFormatInteger, 4, 16);
    f[30] = Desc(gles.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, st + kGLESFormatDepth, 4, 2);
    if (gles.hasPackedDepthStencil)
        f[31] =
            Desc(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, st + kGLESFormatDepth + stencil, 4, 3);
    else if (gles.hasDepth24)
        f[31] = Desc(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, st + kGLESFormatDepth, 4, 3);
    else
        f[31] = Desc(f[30].internalFormat, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, st + kGLESFormatDepth, 4, 3);
    f[32] = Desc(GL_STENCIL_INDEX8, 0, 0, st + stencil, 4, 1);
    f[33] = Desc(GL_COVERAGE_COMPONENT4_NV, 0, 0, st, 4, 0);
    const bool dxtSRGB = gles.hasSRGBCompressedDXT;
    f[34] = Desc(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, D, 3, 8);
    f[35] = Desc(dxtSRGB ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, D, 3, 8);
    f[36] = Desc(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, D, 4, 16);
    f[37] = Desc(dxtSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, D, 4, 16);
    f[38] = Desc(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, D, 4, 16);
    f[39] = Desc(dxtSRGB ? GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, D, 4, 16);
    const bool pvrSRGB = gles.hasSRGBCompressedPVRTC;
    const uint32_t pvrtc[4] = {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG,
                               GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG};
    const uint32_t pvrtcSRGB[4] = {GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT, GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT,
                                   GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT,
                                   GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT};
    for (int i = 0; i < 4; ++i) {
        const uint32_t swizzle = i < 2 ? 3 : 4;
        f[40 + i * 2] = Desc(pvrtc[i], 0, 0, P, swizzle, 32);
        f[41 + i * 2] = Desc(pvrSRGB ? pvrtcSRGB[i] : pvrtc[i], 0, 0, P, swizzle, 32);
    }
    f[48] = Desc(GL_ATC_RGB_AMD, 0, 0, P, 3, 8);
    f[49] = Desc(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, P, 4, 16);
    f[50] = Desc(es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 16);
    f[51] = Desc(es2 ? GL_ETC1_RGB8_OES : GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 16);
    f[52] = Desc(GL_COMPRESSED_RGB8_ETC2, 0, 0, E, 3, 8);
    f[53] = Desc(GL_COMPRESSED_SRGB8_ETC2, 0, 0, E, 3, 8);
    f[54] = Desc(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8);
    f[55] = Desc(GL_COMPRESSED_SRGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, E, 4, 8);
    f[56] = Desc(GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, E, 4, 16);
    f[57] = Desc(GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC, 0, 0, E, 4, 16);
    f[58] = Desc(GL_COMPRESSED_R11_EAC, 0, 0, E, 1, 8);
    f[59] = Desc(GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, E, 1, 8);
    f[60] = Desc(GL_COMPRESSED_RG11_EAC, 0, 0, E, 2, 16);
    f[61] = Desc(GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, E, 2, 16);
    for (int i = 0; i < 6; ++i) {
        f[62 + i * 2] = Desc(kASTC[i], 0, 0, P, 4, 16);
        f[63 + i * 2] = Desc(kASTCSRGB[i], 0, 0, P, 4, 16);
    }

    for (int i = 0; i < 62; ++i)
        m_TextureFormats[i] = kTextureFormatMap[i];
    for (int i = 0; i < 23; ++i)
        m_RenderTextureFormats[i] = kRenderTextureFormatMap[i];
    m_DepthFormats[0] = 0;
    m_DepthFormats[1] = 30;
    m_DepthFormats[2] = 31;

    const uint32_t vertexTypes[5] = {GL_FLOAT, half, GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
    for (int i = 0; i < 5; ++i)
        m_VertexTypes[i] = vertexTypes[i];
    const uint32_t bufferTargets[kGLESBufferTargetCount] = {
        GL_ELEMENT_ARRAY_BUFFER,  GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER,        GL_COPY_READ_BUFFER,
        GL_PIXEL_PACK_BUFFER,     GL_PIXEL_UNPACK_BUFFER,  GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER,
        GL_PARAMETER_BUFFER_ARB,  GL_QUERY_BUFFER,         GL_UNIFORM_BUFFER,           GL_TRANSFORM_FEEDBACK_BUFFER,
        GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};
    for (int i = 0; i < kGLESBufferTargetCount; ++i)
        m_BufferTargets[i] = bufferTargets[i];
    const uint32_t khrLabels[6] = {GL_BUFFER, GL_SHADER, GL_PROGRAM, GL_VERTEX_ARRAY, GL_QUERY, GL_PROGRAM_PIPELINE};
    const uint32_t extLabels[6] = {GL_BUFFER_OBJECT_EXT,       GL_SHADER_OBJECT_EXT, GL_PROGRAM_OBJECT_EXT,
                                   GL_VERTEX_ARRAY_OBJECT_EXT, GL_QUERY_OBJECT_EXT,  GL_PROGRAM_PIPELINE_OBJECT_EXT};
    for (int i = 0; i < 6; ++i)
        m_LabelTypes[i] = gles.hasKHRDebug ? khrLabels[i] : extLabels[i];
    m_LabelTypes[6] = GL_TRANSFORM_FEEDBACK;
    m_LabelTypes[7] = GL_SAMPLER;
    m_LabelTypes[8] = GL_TEXTURE;
    m_LabelTypes[9] = GL_RENDERBUFFER;
    m_LabelTypes[10] = GL_FRAMEBUFFER;
}

const GLESFormatDesc& GLESTranslateTable::GetFormatDesc(int formatIndex) const
{
    return formatIndex >= 0 && formatIndex < kGLESFormatCount ? m_Formats[formatIndex] : m_Formats[0];
}

int GLESTranslateTable::LookupTextureFormat(int textureFormat, bool sRGB) const
{
    const int index = At(m_TextureFormats, textureFormat, 0);
    return sRGB ? GLESTables::GetSRGBTwin(index) : index;
}

int GLESTranslateTable::LookupRenderTextureFormat(int renderTextureFormat, bool sRGB) const
{
    int index = At(m_RenderTextureFormats, renderTextureFormat, 0);
    if (index < 0)
        index = 0;
    return sRGB ? GLESTables::GetSRGBTwin(index) : index;
}

const GLESFormatDesc& GLESTranslateTable::GetTextureFormatDesc(int textureFormat, bool sRGB) const
{
    return GetFormatDesc(LookupTextureFormat(textureFormat, sRGB));
}

int GLESTranslateTable::LookupDepthFormat(int depthFormat) const
{
    return At(m_DepthFormats, depthFormat, 0);
}

uint32_t GLESTranslateTable::GetVertexType(int channelFormat) const
{
    return At(m_VertexTypes, channelFormat, kGLESInvalidEnum);
}

uint32_t GLESTranslateTable::GetBufferTarget(int index) const
{
    return At(m_BufferTargets, index, kGLESInvalidEnum);
}

uint32_t GLESTranslateTable::GetLabelType(int index) const
{
    return At(m_LabelTypes, index, kGLESInvalidEnum);
}

bool GLESTranslateTable::IsDepthStencilFormat(int formatIndex) const
{
    const uint32_t both = kGLESFormatDepth | kGLESFormatStencil;
    return (GetFormatDesc(formatIndex).flags & both) == both;
}

bool GLESTranslateTable::IsFloatFormat(int formatIndex) const
{
    return (GetFormatDesc(formatIndex).flags & (kGLESFormatFloat32 | kGLESFormatHalf)) != 0;
}

bool GLESTranslateTable::IsIntegerFormat(int formatIndex) const
{
    return (GetFormatDesc(formatIndex).flags & kGLESFormatInteger) != 0;
}

int GLESTranslateTable::MapGLFormatToFormat(uint32_t f)
{
    switch (f) {
    case GL_ALPHA:
    case GL_ALPHA8:
        return 13;
    case GL_ALPHA16:
        return 14;
    case GL_RGB8:
        return 1;
    case GL_RGBA4:
        return 17;
    case GL_RGB5_A1:
        return 16;
    case GL_RGB10_A2:
        return 11;
    case GL_DEPTH_COMPONENT16:
    case GL_DEPTH_COMPONENT16_NONLINEAR_NV:
        return 30;
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH24_STENCIL8:
        return 31;
    case GL_R16:
    case GL_R16F:
        return 19;
    case GL_R32F:
        return 22;
    case GL_RG16F:
        return 20;
    case GL_RG32F:
        return 23;
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
        return 34;
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT:
        return 36;
    case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
        return 38;
    case GL_RGBA32F:
        return 25;
    case GL_RGB32F:
        return 24;
    case GL_RGBA16F:
        return 21;
    case GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD:
        return 49;
    case GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT:
        return 41;
    case GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT:
        return 43;
    case GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT:
        return 45;
    case GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT:
        return 47;
    case GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG:
        return 40;
    case GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG:
        return 42;
    case GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG:
        return 44;
    case GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG:
        return 46;
    case GL_R11F_G11F_B10F:
        return 26;
    case GL_SRGB8:
        return 2;
    case GL_SRGB_ALPHA_EXT:
    case GL_SRGB8_ALPHA8:
        return 4;
    case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT:
        return 35;
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT:
        return 37;
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT:
        return 39;
    case GL_ATC_RGB_AMD:
        return 48;
    case GL_RGB565:
        return 15;
    case GL_ETC1_RGB8_OES:
        return 50;
    case GL_COMPRESSED_R11_EAC:
        return 58;
    case GL_COMPRESSED_SIGNED_R11_EAC:
        return 59;
    case GL_COMPRESSED_RG11_EAC:
        return 60;
    case GL_COMPRESSED_SIGNED_RG11_EAC:
        return 61;
    case GL_COMPRESSED_RGB8_ETC2:
        return 52;
    case GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2:
        return 54;
    case GL_COMPRESSED_RGBA8_ETC2_EAC:
        return 56;
    case GL_BGRA8_EXT:
        return 7;
    default:
        break;
    }
    for (int i = 0; i < 6; ++i) {
        if (f == kASTC[i])
            return 62 + i * 2;
        if (f == kASTCSRGB[i])
            return 63 + i * 2;
    }
    return 3;
}

int GLESTables::GetSRGBTwin(int formatIndex)
{
    if (formatIndex < 0 || formatIndex >= kGLESFormatCount)
        return 0;
    const bool paired = (formatIndex >= 1 && formatIndex <= 10) || (formatIndex >= 34 && formatIndex <= 47) ||
                        (formatIndex >= 50 && formatIndex <= 57) || formatIndex >= 62;
    if (!paired)
        return formatIndex;
    // Pairs start at odd indices below 11 and at even indices from 34 on.
    const bool firstOfPair = formatIndex < 11 ? (formatIndex % 2 == 1) : (formatIndex % 2 == 0);
    return firstOfPair ? formatIndex + 1 : formatIndex;
}

const uint32_t* GLESTables::GetSwizzle(int row)
{
    return kSwizzles[row >= 0 && row < 9 ? row : 4];
}

uint32_t GLESTables::GetSRGBDecode(int index)
{
    return index == 1 ? GL_SKIP_DECODE_EXT : GL_DECODE_EXT;
}

uint32_t GLESTables::GetCapability(int index)
{
    return At(kCapabilities, index, kGLESInvalidEnum);
}

uint32_t GLESTables::GetCompareFunction(int code)
{
    return At(kCompareFunctions, code, static_cast<uint32_t>(GL_ALWAYS));
}

uint32_t GLESTables::GetStencilOperation(int code)
{
    return At(kStencilOperations, code, static_cast<uint32_t>(GL_KEEP));
}

uint32_t GLESTables::GetBlendFactor(int code)
{
    return At(kBlendFactors, code, static_cast<uint32_t>(GL_ONE));
}

uint32_t GLESTables::GetBlendEquation(int code)
{
    if (code >= 0 && code <= 4) {
        const uint32_t basic[5] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
        return basic[code];
    }
    if (code >= 21 && code <= 35)
        return kAdvancedBlendEquations[code - 21];
    return kGLESInvalidEnum;
}

uint32_t GLESTables::GetShaderType(int stage)
{
    return At(kShaderTypes, stage, kGLESInvalidEnum);
}

int GLESTables::GetShaderStage(uint32_t glShaderType)
{
    for (int i = 0; i < 6; ++i) {
        if (kShaderTypes[i] == glShaderType)
            return i;
    }
    return -1;
}

VORLA_DRAW_PATH uint32_t GLESTables::GetTopology(int topology)
{
    return At(kTopologies, topology, kGLESInvalidEnum);
}

uint32_t GLESTables::GetReadBuffer(int index)
{
    if (index == 0)
        return GL_NONE;
    if (index == 2)
        return GL_BACK;
    if (index >= 3 && index <= 10)
        return GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(index - 3);
    return kGLESInvalidEnum;
}

uint32_t GLESTables::GetMinFilter(int filterMode, bool hasMipMaps)
{
    return At(kMinFilters, filterMode + (hasMipMaps ? 3 : 0), kGLESInvalidEnum);
}

uint32_t GLESTables::GetMagFilter(int filterMode)
{
    return At(kMagFilters, filterMode, static_cast<uint32_t>(GL_LINEAR));
}

uint32_t GLESTables::GetWrapMode(int mode)
{
    return mode == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

uint32_t GLESTables::GetBlitMask(int index)
{
    return At(kBlitMasks, index, static_cast<uint32_t>(GL_COLOR_BUFFER_BIT));
}

uint8_t GLESTables::GetVertexAttribKeyBits(int kind, int components, int channelFormat)
{
    const uint8_t kinds[3] = {0, 1, 2};
    const uint8_t counts[5] = {3, 0, 4, 8, 12};
    const uint8_t formats[5] = {0, 16, 48, 32, 64};
    return static_cast<uint8_t>(At(kinds, kind, uint8_t(0)) | At(counts, components, uint8_t(0)) |
                                At(formats, channelFormat, uint8_t(0)));
}

uint32_t GLESTables::GetMemoryBarrierBits(int index)
{
    return At(kBarrierBits, index, 0u);
}

GLESStencilState GLESTables::ConvertStencilState(const GfxStencilState& s)
{
    GLESStencilState gl;
    gl.source = s;
    gl.funcFront = static_cast<uint16_t>(GetCompareFunction(s.stencilFuncFront));
    gl.passFront = static_cast<uint16_t>(GetStencilOperation(s.stencilPassOpFront));
    gl.failFront = static_cast<uint16_t>(GetStencilOperation(s.stencilFailOpFront));
    gl.zFailFront = static_cast<uint16_t>(GetStencilOperation(s.stencilZFailOpFront));
    gl.funcBack = static_cast<uint16_t>(GetCompareFunction(s.stencilFuncBack));
    gl.passBack = static_cast<uint16_t>(GetStencilOperation(s.stencilPassOpBack));
    gl.failBack = static_cast<uint16_t>(GetStencilOperation(s.stencilFailOpBack));
    gl.zFailBack = static_cast<uint16_t>(GetStencilOperation(s.stencilZFailOpBack));
    return gl;
}
