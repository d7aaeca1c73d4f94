// The render-target manager of one GL context: one framebuffer object per distinct set of
// attachments, made on first use and cached by the attachments' GL objects; the default
// (back-buffer), current and pending setups, with the pending one bound lazily before the
// next draw, clear, copy or read-back; viewport and scissor applied with it.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class GLESApi;
class GLESBlitHelper;
class ContextManagerGLES;

struct FramebufferAttachments
{
    RenderSurfaceGLES* color[kMaxColorRenderTargets];
    RenderSurfaceGLES* depth;
    int colorCount;
    int mipLevel;
    int face;  // -1 none
    int layer; // -1 all layers
    uint8_t colorLoadAction;
    uint8_t depthLoadAction;
    bool UsesSurface(const RenderSurfaceGLES* surface) const;
};

struct FramebufferKey
{
    int colorCount = 0;
    TextureID colorTextures[kMaxColorRenderTargets] = {};
    GLESName colorRenderbuffers[kMaxColorRenderTargets] = {};
    bool hasDepth = false;
    TextureID depthTexture = 0;
    GLESName depthRenderbuffer = 0;
    GLESName stencilRenderbuffer = 0;
    int mipLevel = 0, layer = 0, face = 0;

    static FramebufferKey From(const FramebufferAttachments& setup);
    bool operator<(const FramebufferKey& other) const;
    bool operator==(const FramebufferKey& other) const { return !(*this < other) && !(other < *this); }
    bool Uses(TextureID texture, GLESName renderbuffer, GLESName stencil) const;
};

// What the framebuffer manager needs of its device.
class FramebufferDeviceGLES
{
public:
    virtual ~FramebufferDeviceGLES() = default;
    virtual void ClearWithState(bool color, bool depth, bool stencil, const float colorValue[4], float depthValue,
                                int stencilValue) = 0;
    virtual void QueueMipmapGeneration(RenderSurfaceGLES* surface) = 0;
    virtual void FlushPendingMipmaps() = 0;
    virtual void RemovePendingMipmaps(RenderSurfaceGLES* surface) = 0;
};

class FramebufferGLES
{
public:
    FramebufferGLES(GLESApi& api, FramebufferDeviceGLES* device);
    ~FramebufferGLES();
    FramebufferGLES(const FramebufferGLES&) = delete;
    FramebufferGLES& operator=(const FramebufferGLES&) = delete;

    void SetDevice(FramebufferDeviceGLES* device) { m_Device = device; }

    GLESName GetFramebuffer(const FramebufferAttachments& setup);
    GLESName GetFramebufferForColor(RenderSurfaceGLES* surface);
    GLESName GetFramebufferForDepth(RenderSurfaceGLES* surface);
    void RegisterFramebuffer(const FramebufferAttachments& setup, GLESName framebuffer);
    void SetDefaultFramebuffer(GLESName framebuffer, RenderSurfaceGLES** color, RenderSurfaceGLES** depth);
    void SetDefaultSurfaces(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth, GLESName framebuffer);
    void SetDefaultSurfacesOffscreen(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth);
    void SetTargets(const FramebufferAttachments& setup);
    // 0 default, 1 pending, 2 current.
    void SelectSetup(int which, bool contentsNotNeeded);
    void MakeCurrent(int which);
    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    // Makes a pending render-target change current (nothing when none is pending).
    void ApplyPending()
    {
        if (m_Dirty)
            ApplyPendingNow();
    }
    void Clear(uint32_t flags, const float color[4], int stencil, float depth);
    void MarkDiscard(RenderSurfaceGLES* surface);
    void DiscardDefaultDepth();
    void Invalidate();
    void Activate();
    void OnSurfaceDestroyed(RenderSurfaceGLES* surface, ContextManagerGLES& contexts);
    void ForgetSurface(RenderSurfaceGLES* surface);
    void ReleaseAll();
    GLESBlitHelper& GetBlitHelper();
    void InvalidateAttachments(uint32_t colorFlags, bool depth);
    void ApplyPendingNow();

    const FramebufferAttachments& GetCurrentSetup() const { return m_Current; }
    const FramebufferAttachments& GetPendingSetup() const { return m_Pending; }
    const FramebufferAttachments& GetDefaultSetup() const { return m_Default; }
    GLESName GetCurrentFramebuffer() const { return m_CurrentFBO; }
    GLESName GetDefaultFramebuffer() const { return m_DefaultFBO; }
    bool IsDirty() const { return m_Dirty; }
    bool IsPendingValid() const { return m_PendingValid; }
    bool IsCurrentValid() const { return m_CurrentValid; }
    size_t GetCachedCount() const { return m_Cache.size(); }
    RenderSurfaceGLES& DefaultColor() { return m_DefaultColor; }
    RenderSurfaceGLES& DefaultDepth() { return m_DefaultDepth; }

private:
    void ApplyViewport(const RectInt& rect);
    void ApplyScissor(const RectInt& rect);
    void RebuildDefaultSetup();
    void DeleteCachedFramebuffers(TextureID texture, GLESName renderbuffer, GLESName stencil, bool requireName);
    void ProcessDeferredDeletions();
    void FallBackAfterLoss(bool pendingUsed);
    // The attachments' common label, when they all have the same one, on the framebuffer.
    void LabelFramebuffer(GLESName framebuffer, const FramebufferAttachments& setup);

    GLESApi& m_Api;
    FramebufferDeviceGLES* m_Device;
    std::map<FramebufferKey, GLESName> m_Cache;
    FramebufferAttachments m_Default;
    // Read by every draw: the pending flag next to the current attachments.
    bool m_Dirty = true;
    FramebufferAttachments m_Current;
    FramebufferAttachments m_Pending;
    GLESName m_CurrentFBO = 0;
    RectInt m_AppliedViewport;
    RectInt m_AppliedScissor;
    bool m_CurrentValid = false;
    GLESName m_PendingFBO = 0;
    RectInt m_RequestedViewport;
    RectInt m_RequestedScissor;
    bool m_PendingValid = false;
    GLESBlitHelper* m_BlitHelper;
    GLESName m_DefaultFBO = 0;
    RenderSurfaceGLES m_DefaultColor;
    RenderSurfaceGLES m_DefaultDepth;
    dynamic_array<TextureID> m_DeletedTextures{kMemLabelDynamicArray};
    dynamic_array<GLESName> m_DeletedRenderbuffers{kMemLabelDynamicArray};
};
