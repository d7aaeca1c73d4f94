// Value types of the graphics device interface: texture and buffer handles, render
// surfaces, render-state descriptions, render-target setups and the arguments of draws.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t TextureID;
typedef int32_t ComputeBufferID;

struct RectInt
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// Renderer codes of the back-ends.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};

enum RenderSurfaceFlags : int32_t
{
    kSurfaceCreateMipmap = 1 << 1,
    kSurfaceCreateSRGB = 1 << 2,
    kSurfaceCreateNeverUsed = 1 << 6, // no texture of its own, or the platform could not create it
    kSurfaceCreateAutoGenMips = 1 << 7,
};

// The 32-byte description every back-end's render-surface record begins with.
struct RenderSurface
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    int32_t flags;
    int32_t dimension;
    uint8_t backendByte; // pending load action
    uint8_t clientByte;  // pending store action
    uint8_t colorSurface;
    uint8_t backBuffer;
};
static_assert(sizeof(RenderSurface) == 32, "render-surface description is 32 bytes");

typedef RenderSurface* RenderSurfaceHandle;

const int kMaxColorRenderTargets = 8;

struct RenderTargetSetup
{
    RenderSurfaceHandle color[kMaxColorRenderTargets];
    RenderSurfaceHandle depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubemapFace; // -1 none
    int32_t depthSlice;
    int32_t flags;
    uint8_t colorLoadAction[kMaxColorRenderTargets];
    uint8_t colorStoreAction[kMaxColorRenderTargets];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
    uint8_t padding[2];
};

// Render-state descriptions (as given) and the device's state objects made from them.
struct GfxBlendState
{
    int32_t renderTargetWriteMask = 15;
    uint8_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
    uint8_t blendOp = 0, blendOpAlpha = 0;
    uint8_t alphaToMask = 0, padding = 0;
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 4; // less or equal
};

struct GfxStencilState
{
    uint8_t stencilEnable = 0, readMask = 0xFF, writeMask = 0xFF, padding = 0;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
};
static_assert(sizeof(GfxStencilState) == 12, "stencil description is 12 bytes");

struct GfxRasterState
{
    int32_t cullMode = 2; // 0 off, 1 front, 2 back
    float depthBias = 0.0f;
    float slopeScaledDepthBias = 0.0f;
};

struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// One vertex channel of a layout: stream, byte offset, format, component count.
struct ChannelInfo
{
    uint8_t stream = 0, offset = 0, format = 0, dimension = 0;

    // The stored form of one channel entry (a mesh's vertex data).
    static const char* GetTypeString() { return "ChannelInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};
const int kShaderChannelCount = 8;
struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];
};

// Which vertex channel feeds each shader input: a mask of used inputs, a mask of channels
// read, and one channel per input (-1 none).
const int kMaxVertexInputs = 28;
struct ChannelAssigns
{
    uint32_t inputMask = 0;
    uint32_t channelMask = 0;
    int8_t channels[kMaxVertexInputs];

    ChannelAssigns()
    {
        for (int8_t& c : channels)
            c = -1;
    }
    // Input -1 only marks the channel as read.
    void Bind(int channel, int input)
    {
        channelMask |= 1u << channel;
        if (input >= 0 && input < kMaxVertexInputs) {
            channels[input] = static_cast<int8_t>(channel);
            inputMask |= 1u << input;
        }
    }
};
static_assert(sizeof(ChannelAssigns) == 36, "channel assignment is 36 bytes");

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// Primitives a draw of n indices or vertices counts in the frame statistics (a quad as two
// triangles; 0 for unknown topologies).
inline uint32_t CountDrawnPrimitives(int topology, uint32_t n)
{
    switch (topology) {
    case kPrimitiveTriangles:
        return n / 3;
    case kPrimitiveTriangleStrip:
        return n >= 2 ? n - 2 : 0;
    case kPrimitiveQuads:
        return (n / 4) * 2;
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return n >= 1 ? n - 1 : 0;
    case kPrimitivePoints:
        return n;
    default:
        return 0;
    }
}

struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    uint32_t padding = 0;
};
static_assert(sizeof(DrawBuffersRange) == 32, "draw range is 32 bytes");

class GfxBuffer;
struct VertexStreamSource
{
    GfxBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

// Element of the device's intrusive circular lists of live buffers.
struct GfxBufferListNode
{
    GfxBufferListNode* prev = this;
    GfxBufferListNode* next = this;
    bool IsInList() const { return next != this; }
    void RemoveFromList()
    {
        prev->next = next;
        next->prev = prev;
        prev = next = this;
    }
    void InsertAfter(GfxBufferListNode* head)
    {
        next = head->next;
        prev = head;
        head->next->prev = this;
        head->next = this;
    }
};

enum GfxBufferKind : int32_t
{
    kGfxBufferKindVertex = 0,
    kGfxBufferKindIndex = 1,
};

class GfxBuffer : public GfxBufferListNode
{
public:
    explicit GfxBuffer(GfxBufferKind kind) : m_Kind(kind) {}
    virtual ~GfxBuffer() = default;
    GfxBufferKind GetKind() const { return m_Kind; }
    int32_t GetUsageMode() const { return m_UsageMode; }
    int32_t GetLabel() const { return m_Label; }
    size_t GetSize() const { return m_Size; }
    void SetDescription(int32_t usageMode, int32_t label, size_t size)
    {
        m_UsageMode = usageMode;
        m_Label = label;
        m_Size = size;
    }

private:
    GfxBufferKind m_Kind;
    int32_t m_UsageMode = 0;
    int32_t m_Label = 0;
    size_t m_Size = 0;
};

class VertexBuffer : public GfxBuffer
{
public:
    VertexBuffer() : GfxBuffer(kGfxBufferKindVertex) {}
};

class IndexBuffer : public GfxBuffer
{
public:
    IndexBuffer() : GfxBuffer(kGfxBufferKindIndex) {}
};
