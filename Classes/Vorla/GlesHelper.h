// The OpenGL ES side of a display surface: the EAGL context utilities every shell routine
// that touches GL uses, the build, rebuild, resolve and present of a surface's system,
// target and multisampled framebuffers, and the glue that wraps those GL objects as the
// engine's render surfaces. Main thread (the OpenGL ES device is not threaded here).
#pragma once

#include <cstdint>

struct RenderSurface;
struct RenderBufferDesc;
struct VorlaDisplaySurfaceBase;
struct VorlaDisplaySurfaceGLES;
class EAGLContext;

// Written once by InitRenderingGLES after the device exists.
struct GLESSurfaceSupport
{
    bool discard = false;
    bool multisample = false;
    bool packedDepthStencil = false;
};
GLESSurfaceSupport& GetGLESSurfaceSupport();

// A new context in the parent's API and share group; without parent, of the API alone.
EAGLContext* CreateSharedContextEAGL(EAGLContext* parent, int api);
void SetCurrentContextEAGL(EAGLContext* context);
EAGLContext* GetCurrentContextEAGL();

// Makes a context current for a scope and restores the previous one.
class EAGLCurrentContextScope
{
public:
    explicit EAGLCurrentContextScope(EAGLContext* context);
    // The surface's context; nothing for a Metal surface.
    explicit EAGLCurrentContextScope(const VorlaDisplaySurfaceBase* surface);
    ~EAGLCurrentContextScope();
    EAGLCurrentContextScope(const EAGLCurrentContextScope&) = delete;
    EAGLCurrentContextScope& operator=(const EAGLCurrentContextScope&) = delete;

private:
    EAGLContext* m_Previous = nullptr;
    bool m_Changed = false;
};

// Prints "OpenGLES error 0x%04X in %s:%i" for a pending GL error.
void CheckGLESError(const char* file, int line);
#define CHECK_GLES_ERROR() CheckGLESError(__FILE__, __LINE__)

void InitRenderingGLES();
void CreateSystemRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(VorlaDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(VorlaDisplaySurfaceGLES* surface);
void CreateEngineRenderBuffersGLES(VorlaDisplaySurfaceGLES* surface);
void DestroyEngineRenderBuffersGLES(VorlaDisplaySurfaceGLES* surface);
void PreparePresentGLES(VorlaDisplaySurfaceGLES* surface);
void PresentGLES(VorlaDisplaySurfaceGLES* surface);

// Render-surface glue: a null handle allocates a surface, an existing one is refilled.
RenderSurface* ShellCreateRenderSurfaceGLES(RenderSurface* handle, bool color, uint32_t texture, uint32_t renderbuffer,
                                            uint32_t format, const RenderBufferDesc& desc);
RenderSurface* ShellCreateDummyRenderSurface(RenderSurface* handle, bool color, const RenderBufferDesc& desc);
void ShellDestroyRenderSurface(RenderSurface* surface);
void ShellSetRenderTarget(RenderSurface* color, RenderSurface* depth);
void ShellSetSurfaceFramebuffer(RenderSurface* color, RenderSurface* depth, uint32_t framebuffer);
// Target 0 draw (or both), 1 read; the device's binding record follows.
void ShellBindFramebuffer(int target, uint32_t framebuffer);
// Waits for the GPU and clears the target texture of every camera rendering into either.
void ShellDisplayBuffersGone(RenderSurface* color, RenderSurface* depth);
// Copies a rendering of another size onto the screen buffers.
void ShellBlitToSystemBuffers(RenderSurface* source, RenderSurface* systemColor, RenderSurface* systemDepth);
void ShellSetBackBufferSurfaces(RenderSurface* color, RenderSurface* depth);
bool ShellHasExtensionGLES(const char* name);

// After the device exists: the support flags, the main display's surface at screen size
// as the device's back buffer, screenshots allowed, the deferred events in the player loop.
void ShellCreateMainDisplaySurfaceGLES();

// What the render delegate hears of the main display (set by the application delegate).
typedef void (*ShellFrameResolvedCallback)();
void ShellSetFrameResolvedCallback(ShellFrameResolvedCallback callback);
// Runs the callback when one is set (the Metal surface's present).
void ShellNotifyFrameResolved();
