// The client-side records through which the main thread names objects that exist only on
// the render thread. The client owns them; the worker fills in the real object (and, for
// surfaces, reads the description) and never touches another field. Records that the
// worker frees (buffers, surfaces) are allocated by the client with VorlaNew on
// kMemLabelGfxThread.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;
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
// then the real surface.
struct ClientDeviceRenderSurface : RenderSurface
{
    RenderSurface* realSurface = nullptr;
};

// A vertex layout whose real declaration the worker makes on its first draw.
struct ThreadedVertexDeclaration
{
    VertexDeclaration* realDeclaration = nullptr;
    VertexChannelsInfo channels;
};

// The real declaration of a client declaration (null stays null), made on first use.
VertexDeclaration* ResolveRealDeclaration(ThreadedVertexDeclaration* declaration, GfxDevice& realDevice);
