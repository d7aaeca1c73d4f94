// Engine codes to GL values. The per-context part (targets, format records, format maps,
// vertex types, buffer targets, label types) is filled by Init from the capabilities;
// the rest are constant tables shared by every layer.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct GraphicsCaps;

// An entry the context cannot express.
const uint32_t kGLESInvalidEnum = 0xbeefbeefu;

enum GLESFormatFlags : uint32_t
{
    kGLESFormatCompressed = 1 << 0,
    kGLESFormatBlock4x4 = 1 << 1,
    kGLESFormatImmutable = 1 << 2,
    kGLESFormatDepth = 1 << 3,
    kGLESFormatStencil = 1 << 4,
    kGLESFormatFloat32 = 1 << 5,
    kGLESFormatHalf = 1 << 6,
    kGLESFormatInteger = 1 << 7,
};

struct GLESFormatDesc
{
    uint32_t internalFormat;
    uint32_t externalFormat;
    uint32_t type;
    uint32_t flags;
    uint32_t swizzle;
    uint32_t blockBytes;
};

const int kGLESFormatCount = 74;
const int kGLESBufferTargetCount = 14;
const int kGLESLabelTypeCount = 11;
const int kGLESCapabilityCount = 27;

enum GLESBufferTarget
{
    kGLESBufferElementArray = 0,
    kGLESBufferArray = 1,
    kGLESBufferCopyWrite = 2,
    kGLESBufferCopyRead = 3,
    kGLESBufferPixelPack = 4,
    kGLESBufferPixelUnpack = 5,
    kGLESBufferDispatchIndirect = 6,
    kGLESBufferDrawIndirect = 7,
    kGLESBufferParameter = 8,
    kGLESBufferQuery = 9,
    kGLESBufferUniform = 10,
    kGLESBufferTransformFeedback = 11,
    kGLESBufferShaderStorage = 12,
    kGLESBufferAtomicCounter = 13,
};

enum GLESCapability
{
    kGLESCapBlend = 0,
    kGLESCapCullFace = 2,
    kGLESCapDepthTest = 6,
    kGLESCapDither = 7,
    kGLESCapFramebufferSRGB = 8,
    kGLESCapMultisample = 10,
    kGLESCapPolygonOffsetFill = 11,
    kGLESCapPolygonOffsetLine = 12,
    kGLESCapRasterizerDiscard = 17,
    kGLESCapAlphaToCoverage = 18,
    kGLESCapScissorTest = 23,
    kGLESCapStencilTest = 24,
    kGLESCapSeamlessCubeMap = 25,
    kGLESCapProgramPointSize = 26,
};

// The GL form of an engine stencil description.
struct GLESStencilState
{
    GfxStencilState source;
    uint16_t funcFront, passFront, failFront, zFailFront;
    uint16_t funcBack, passBack, failBack, zFailBack;
};

class GLESTranslateTable
{
public:
    void Init(const GraphicsCaps& caps, int level);

    // Framebuffer index 0 (draw) and 1 (read), and dimension codes 2-5.
    uint32_t GetTarget(int index) const { return index >= 0 && index < 6 ? m_Targets[index] : kGLESInvalidEnum; }
    const GLESFormatDesc& GetFormatDesc(int formatIndex) const;
    // Format index of an engine format; codes out of range (and format 21 of render
    // textures, which has no GL form) give 0, no format.
    int LookupTextureFormat(int textureFormat, bool sRGB) const;
    int LookupRenderTextureFormat(int renderTextureFormat, bool sRGB) const;
    const GLESFormatDesc& GetTextureFormatDesc(int textureFormat, bool sRGB) const;
    int LookupDepthFormat(int depthFormat) const;
    uint32_t GetVertexType(int channelFormat) const;
    uint32_t GetBufferTarget(int index) const;
    uint32_t GetLabelType(int index) const;

    bool IsDepthStencilFormat(int formatIndex) const;
    bool IsFloatFormat(int formatIndex) const;
    bool IsIntegerFormat(int formatIndex) const;
    static int MapGLFormatToFormat(uint32_t internalFormat);

private:
    uint32_t m_Targets[6];
    GLESFormatDesc m_Formats[kGLESFormatCount];
    int32_t m_TextureFormats[62];
    int32_t m_RenderTextureFormats[23];
    int32_t m_DepthFormats[3];
    uint32_t m_VertexTypes[5];
    uint32_t m_BufferTargets[kGLESBufferTargetCount];
    uint32_t m_LabelTypes[kGLESLabelTypeCount];
};

// Constant tables.
namespace GLESTables {
int GetSRGBTwin(int formatIndex);
const uint32_t* GetSwizzle(int row); // four GL swizzle sources
uint32_t GetSRGBDecode(int index);
uint32_t GetCapability(int index);
uint32_t GetCompareFunction(int code);
uint32_t GetStencilOperation(int code);
uint32_t GetBlendFactor(int code);
uint32_t GetBlendEquation(int code);
uint32_t GetShaderType(int stage);
int GetShaderStage(uint32_t glShaderType); // -1 when unknown
uint32_t GetTopology(int topology);
uint32_t GetReadBuffer(int index);
uint32_t GetMinFilter(int filterMode, bool hasMipMaps);
uint32_t GetMagFilter(int filterMode);
uint32_t GetWrapMode(int mode);
uint32_t GetBlitMask(int index);
uint8_t GetVertexAttribKeyBits(int kind, int components, int channelFormat);
uint32_t GetMemoryBarrierBits(int index);
GLESStencilState ConvertStencilState(const GfxStencilState& state);
} // namespace GLESTables
