// The client-side records through which the main thread names objects that exist only on
// the render thread. The client owns them; the worker fills in the real object (and, for
// surfaces, reads the description) and never touches another field. Records that the
// worker frees (buffers, surfaces) are allocated by the client with VorlaNew on
// kMemLabelGfxThread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class GpuProgram;
class ImageView;
class GfxDevice;

// State records: the description first (its bytes are the client's lookup key), then the
// state the real device made from it.
struct ClientDeviceBlendState
{
    GfxBlendState description;
    DeviceBlendState* realState = nullptr;
};
struct ClientDeviceDepthState
{
    GfxDepthState description;
    DeviceDepthState* realState = nullptr;
};
struct ClientDeviceStencilState
{
    GfxStencilState description;
    DeviceStencilState* realState = nullptr;
};
struct ClientDeviceRasterState
{
    GfxRasterState description;
    DeviceRasterState* realState = nullptr;
};

// The client's buffer: a GfxBuffer of its own (linked into the client's buffer lists), the
// real buffer and the staging block of a buffer write in progress.
class ThreadedBuffer : public GfxBuffer
{
public:
    explicit ThreadedBuffer(GfxBufferKind kind) : GfxBuffer(kind) {}

    GfxBuffer* m_RealBuffer = nullptr;
    void* m_Staging = nullptr;
    size_t m_StagingOffset = 0;
    size_t m_StagingSize = 0;
};

// A client surface: the 32-byte description laid out as every back-end's surface begins,
// then the real surface and the main thread's usage state (0 untouched, 1 cleared, 2 drawn
// into, 3 left behind). The real surface is stored by the worker and read by the main
// thread: a release store and an acquire load.
struct ClientDeviceRenderSurface : RenderSurface
{
    RenderSurface* GetReal() const { return realSurface.load(std::memory_order_acquire); }
    void SetReal(RenderSurface* real) { realSurface.store(real, std::memory_order_release); }

    std::atomic<RenderSurface*> realSurface{nullptr};
    int32_t usageState = 0;
};

// A vertex layout whose real declaration the worker makes on its first draw.
class ThreadedVertexDeclaration : public VertexDeclaration
{
public:
    VertexDeclaration* realDeclaration = nullptr;
    VertexChannelsInfo channels;
};

// The client's pose buffer: the bone count of its last update (answered on the main thread)
// and the real pose buffer once it was made.
class ThreadedGPUSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int GetBoneCount() const override { return boneCount; }

    int32_t boneCount = 0;
    GPUSkinPoseBuffer* realBuffer = nullptr;
};

// A compute program named from the main thread: its address is the engine's handle.
struct ClientDeviceComputeProgram
{
    void* realProgram = nullptr;
};

// A compute constant buffer named from the main thread: the real handle (null until it was
// made) and its size.
struct ClientDeviceConstantBuffer
{
    void* realHandle = nullptr;
    uint32_t size = 0;
};
static_assert(sizeof(ClientDeviceConstantBuffer) == 16, "");

// The real declaration of a client declaration (null stays null), made on first use.
VertexDeclaration* ResolveRealDeclaration(ThreadedVertexDeclaration* declaration, GfxDevice& realDevice);
