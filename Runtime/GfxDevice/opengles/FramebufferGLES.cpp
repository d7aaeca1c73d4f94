#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESBlitHelper.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// Labels are read up to this many bytes.
const int kLabelLength = 128;

bool IsPlaceholder(const RenderSurfaceGLES* surface)
{
    return surface == nullptr || (surface->flags & kSurfaceCreateNeverUsed) != 0;
}

void ClearSetup(FramebufferAttachments& setup)
{
    std::memset(static_cast<void*>(&setup), 0, sizeof(setup));
}

GLESName TextureNameOf(const RenderSurfaceGLES* surface)
{
    const TextureGLES* record = surface->textureID != 0 ? FindTextureGLES(surface->textureID) : nullptr;
    return record != nullptr ? record->name : 0;
}

bool SurfaceUses(const RenderSurfaceGLES* surface, const RenderSurfaceGLES* other)
{
    return surface != nullptr && surface == other;
}
} // namespace

bool FramebufferAttachments::UsesSurface(const RenderSurfaceGLES* surface) const
{
    for (int i = 0; i < colorCount && i < kMaxColorRenderTargets; ++i) {
        if (SurfaceUses(color[i], surface))
            return true;
    }
    return SurfaceUses(depth, surface);
}

FramebufferKey FramebufferKey::From(const FramebufferAttachments& setup)
{
    FramebufferKey key;
    key.colorCount = std::clamp(setup.colorCount, 0, kMaxColorRenderTargets);
    if (key.colorCount == 1 && IsPlaceholder(setup.color[0]))
        key.colorCount = 0;
    for (int i = 0; i < key.colorCount; ++i) {
        const RenderSurfaceGLES* surface = setup.color[i];
        if (surface == nullptr)
            continue;
        key.colorTextures[i] = surface->textureID;
        key.colorRenderbuffers[i] = surface->renderbuffer;
    }
    key.hasDepth = !IsPlaceholder(setup.depth);
    if (key.hasDepth) {
        key.depthTexture = setup.depth->textureID;
        key.depthRenderbuffer = setup.depth->renderbuffer;
        key.stencilRenderbuffer = setup.depth->stencilRenderbuffer;
    }
    key.mipLevel = setup.mipLevel;
    key.layer = setup.layer;
    key.face = setup.face;
    return key;
}

bool FramebufferKey::operator<(const FramebufferKey& o) const
{
    if (colorCount != o.colorCount)
        return static_cast<uint32_t>(colorCount) < static_cast<uint32_t>(o.colorCount);
    for (int i = 0; i < colorCount; ++i) {
        if (colorTextures[i] != o.colorTextures[i])
            return static_cast<uint32_t>(colorTextures[i]) < static_cast<uint32_t>(o.colorTextures[i]);
        if (colorRenderbuffers[i] != o.colorRenderbuffers[i])
            return colorRenderbuffers[i] < o.colorRenderbuffers[i];
    }
    if (hasDepth != o.hasDepth)
        return !hasDepth;
    if (hasDepth) {
        if (depthRenderbuffer != o.depthRenderbuffer)
            return depthRenderbuffer < o.depthRenderbuffer;
        if (depthTexture != o.depthTexture)
            return static_cast<uint32_t>(depthTexture) < static_cast<uint32_t>(o.depthTexture);
        if (stencilRenderbuffer != o.stencilRenderbuffer)
            return stencilRenderbuffer < o.stencilRenderbuffer;
    }
    if (mipLevel != o.mipLevel)
        return static_cast<uint32_t>(mipLevel) < static_cast<uint32_t>(o.mipLevel);
    if (layer != o.layer)
        return static_cast<uint32_t>(layer) < static_cast<uint32_t>(o.layer);
    return static_cast<uint32_t>(face) < static_cast<uint32_t>(o.face);
}

bool FramebufferKey::Uses(TextureID texture, GLESName renderbuffer, GLESName stencil) const
{
    auto hit = [](uint32_t value, uint32_t wanted) { return wanted != 0 && value == wanted; };
    for (int i = 0; i < colorCount; ++i) {
        if (hit(static_cast<uint32_t>(colorTextures[i]), static_cast<uint32_t>(texture)) ||
            hit(colorRenderbuffers[i], renderbuffer) || hit(colorRenderbuffers[i], stencil))
            return true;
    }
    if (!hasDepth)
        return false;
    return hit(static_cast<uint32_t>(depthTexture), static_cast<uint32_t>(texture)) ||
           hit(depthRenderbuffer, renderbuffer) || hit(stencilRenderbuffer, stencil) ||
           hit(depthRenderbuffer, stencil) || hit(stencilRenderbuffer, renderbuffer);
}

FramebufferGLES::FramebufferGLES(GLESApi& api, FramebufferDeviceGLES* device) : m_Api(api), m_Device(device)
{
    m_BlitHelper = VorlaNew<GLESBlitHelper>(kMemLabelGfxDevice);
    std::memset(static_cast<void*>(&m_DefaultColor), 0, sizeof(m_DefaultColor));
    std::memset(static_cast<void*>(&m_DefaultDepth), 0, sizeof(m_DefaultDepth));
    ClearSetup(m_Current);
    ClearSetup(m_Pending);
    RebuildDefaultSetup();
}

FramebufferGLES::~FramebufferGLES()
{
    VorlaDelete(m_BlitHelper, kMemLabelGfxDevice);
}

void FramebufferGLES::RebuildDefaultSetup()
{
    ClearSetup(m_Default);
    m_Default.color[0] = &m_DefaultColor;
    m_Default.depth = &m_DefaultDepth;
    m_Default.colorCount = 1;
    m_Default.face = -1;
}

GLESName FramebufferGLES::GetFramebuffer(const FramebufferAttachments& setup)
{
    const FramebufferKey key = FramebufferKey::From(setup);
    auto found = m_Cache.find(key);
    if (found != m_Cache.end())
        return found->second;

    const GraphicsCaps& caps = Caps();
    const GraphicsCapsGLES& gles = caps.gles;
    GLESFunctionTable& gl = m_Api.gl;
    const GLESName framebuffer = m_Api.GenFramebuffer();
    const GLESName previous = m_Api.GetBoundFramebuffer(0);
    m_Api.BindFramebuffer(0, framebuffer);
    const GLenum target = gles.drawFramebufferTarget != 0 ? gles.drawFramebufferTarget : GL_FRAMEBUFFER;

    const int count = std::clamp(setup.colorCount, 0, kMaxColorRenderTargets);
    for (int i = 0; i < count; ++i) {
        const RenderSurfaceGLES* surface = setup.color[i];
        if (IsPlaceholder(surface))
            continue;
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        const TextureGLES* record = FindTextureGLES(surface->textureID);
        if (record == nullptr || record->name == 0 || surface->format == 0) {
            gl.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface->renderbuffer);
            continue;
        }
        int level = setup.mipLevel;
        if (level != 0 && !gles.notES2) {
            WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
            level = 0;
        }
        if (surface->dimension == 3 || surface->dimension == 5) {
            if (setup.layer == -1 && gl.glFramebufferTexture != nullptr)
                gl.glFramebufferTexture(target, attachment, record->name, level);
            else
                gl.glFramebufferTextureLayer(target, attachment, record->name, level, std::max(setup.layer, 0));
        } else if (surface->dimension == 4) {
            const GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(std::clamp(setup.face, 0, 5));
            gl.glFramebufferTexture2D(target, attachment, face, record->name, level);
        } else if (surface->samples > 1 && caps.hasMultiSampleAutoResolve &&
                   gl.glFramebufferTexture2DMultisampleEXT != nullptr) {
            gl.glFramebufferTexture2DMultisampleEXT(target, attachment, GL_TEXTURE_2D, record->name, level,
                                                    surface->samples);
        } else {
            gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, record->name, level);
        }
    }

    const RenderSurfaceGLES* depth = setup.depth;
    if (!IsPlaceholder(depth)) {
        const bool wantStencil = gles.hasPackedDepthStencil && m_Api.Translate().IsDepthStencilFormat(depth->format);
        const GLESName texture = TextureNameOf(depth);
        if (texture != 0) {
            gl.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            if (wantStencil) {
                if (depth->stencilRenderbuffer != 0)
                    gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                 depth->stencilRenderbuffer);
                else
                    gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            } else {
                gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            }
        } else {
            gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            const GLESName stencil =
                wantStencil ? (depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->renderbuffer) : 0;
            gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        }
    }

    if (count > 0 && gles.hasDrawBuffers) {
        uint32_t buffers[kMaxColorRenderTargets];
        for (int i = 0; i < count; ++i)
            buffers[i] = IsPlaceholder(setup.color[i]) ? GL_NONE : GL_COLOR_ATTACHMENT0 + static_cast<uint32_t>(i);
        m_Api.DrawBuffers(count, buffers);
    }
    if (gles.hasDebugLabel)
        LabelFramebuffer(framebuffer, setup);

    m_Api.BindFramebuffer(0, previous == kGLInvalidName ? 0 : previous);
    m_Cache[key] = framebuffer;
    return framebuffer;
}

void FramebufferGLES::LabelFramebuffer(GLESName framebuffer, const FramebufferAttachments& setup)
{
    // An attachment's label: its texture's (type 8), else its renderbuffer's (type 9), else empty.
    auto labelOf = [this](const RenderSurfaceGLES* surface, std::string& label) {
        char text[kLabelLength + 1] = {};
        int length = 0;
        const GLESName texture = TextureNameOf(surface);
        if (texture != 0)
            m_Api.GetObjectLabel(8, texture, sizeof(text), &length, text);
        else if (surface->renderbuffer != 0)
            m_Api.GetObjectLabel(9, surface->renderbuffer, sizeof(text), &length, text);
        label.assign(text, static_cast<size_t>(std::clamp(length, 0, kLabelLength)));
    };
    // The framebuffer takes the label only when every attachment has the same one.
    std::string common, label;
    bool first = true;
    auto agrees = [&](const RenderSurfaceGLES* surface) {
        labelOf(surface, label);
        if (first) {
            common = label;
            first = false;
        }
        return label == common;
    };
    const int count = std::clamp(setup.colorCount, 0, kMaxColorRenderTargets);
    for (int i = 0; i < count; ++i) {
        if (!IsPlaceholder(setup.color[i]) && !agrees(setup.color[i]))
            return;
    }
    if (!IsPlaceholder(setup.depth) && !agrees(setup.depth))
        return;
    if (!common.empty())
        m_Api.ObjectLabel(10, framebuffer, common.c_str());
}

GLESName FramebufferGLES::GetFramebufferForColor(RenderSurfaceGLES* surface)
{
    FramebufferAttachments setup;
    ClearSetup(setup);
    setup.color[0] = surface;
    setup.colorCount = surface != nullptr ? 1 : 0;
    setup.face = -1;
    return GetFramebuffer(setup);
}

GLESName FramebufferGLES::GetFramebufferForDepth(RenderSurfaceGLES* surface)
{
    FramebufferAttachments setup;
    ClearSetup(setup);
    setup.depth = surface;
    setup.face = -1;
    return GetFramebuffer(setup);
}

void FramebufferGLES::RegisterFramebuffer(const FramebufferAttachments& setup, GLESName framebuffer)
{
    m_Cache[FramebufferKey::From(setup)] = framebuffer;
}

void FramebufferGLES::SetDefaultFramebuffer(GLESName framebuffer, RenderSurfaceGLES** color, RenderSurfaceGLES** depth)
{
    std::memset(static_cast<void*>(&m_DefaultColor), 0, sizeof(m_DefaultColor));
    std::memset(static_cast<void*>(&m_DefaultDepth), 0, sizeof(m_DefaultDepth));
    for (RenderSurfaceGLES* surface : {&m_DefaultColor, &m_DefaultDepth}) {
        surface->samples = 1;
        surface->dimension = 2;
        surface->backBuffer = 1;
    }
    m_DefaultColor.colorSurface = 1;
    RebuildDefaultSetup();
    RegisterFramebuffer(m_Default, framebuffer);
    m_DefaultFBO = framebuffer;
    if (color != nullptr)
        *color = &m_DefaultColor;
    if (depth != nullptr)
        *depth = &m_DefaultDepth;
}

void FramebufferGLES::SetDefaultSurfaces(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth,
                                         GLESName framebuffer)
{
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    RebuildDefaultSetup();
    RegisterFramebuffer(m_Default, framebuffer);
    m_DefaultFBO = framebuffer;
}

void FramebufferGLES::SetDefaultSurfacesOffscreen(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth)
{
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    RebuildDefaultSetup();
    m_DefaultFBO = GetFramebuffer(m_Default);
}

void FramebufferGLES::SetTargets(const FramebufferAttachments& setup)
{
    uint32_t discardColors = 0;
    bool discardDepth = false;
    if (m_CurrentValid) {
        for (int i = 0; i < m_Current.colorCount && i < kMaxColorRenderTargets; ++i) {
            RenderSurfaceGLES* surface = m_Current.color[i];
            if (surface != nullptr && surface->discardAfterUse) {
                surface->discardAfterUse = 0;
                discardColors |= 1u << i;
            }
        }
        if (m_Current.depth != nullptr && m_Current.depth->discardAfterUse) {
            m_Current.depth->discardAfterUse = 0;
            discardDepth = true;
        }
        if (discardColors != 0 || discardDepth)
            InvalidateAttachments(discardColors, discardDepth);
        // Surfaces with generated mipmaps get them once they leave the target.
        for (int i = 0; i < m_Current.colorCount && i < kMaxColorRenderTargets; ++i) {
            RenderSurfaceGLES* surface = m_Current.color[i];
            if (surface != nullptr && !setup.UsesSurface(surface) &&
                (surface->flags & (kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips)) ==
                    (kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips) &&
                m_Device != nullptr)
                m_Device->QueueMipmapGeneration(surface);
        }
    }
    m_Pending = setup;
    m_PendingValid = true;
    m_Dirty = true;
    // Without a first colour surface the depth surface gives the size, else nothing does.
    const RenderSurfaceGLES* sized = setup.color[0] != nullptr ? setup.color[0] : setup.depth;
    const RectInt full = sized != nullptr ? RectInt{0, 0, sized->width, sized->height} : RectInt{};
    m_RequestedViewport = full;
    m_RequestedScissor = full;
    m_PendingFBO = GetFramebuffer(m_Pending);
}

void FramebufferGLES::SelectSetup(int which, bool contentsNotNeeded)
{
    FramebufferAttachments setup = which == 0 ? m_Default : which == 1 ? m_Pending : m_Current;
    if (contentsNotNeeded) {
        setup.colorLoadAction = kGLESLoadActionDontCare;
        setup.depthLoadAction = kGLESLoadActionDontCare;
        if (setup.color[0] != nullptr)
            setup.color[0]->backendByte = kGLESLoadActionDontCare;
        if (setup.depth != nullptr)
            setup.depth->backendByte = kGLESLoadActionDontCare;
    }
    SetTargets(setup);
}

void FramebufferGLES::MakeCurrent(int which)
{
    if (which == 0) {
        m_Current = m_Default;
        m_CurrentFBO = m_DefaultFBO;
    } else if (which == 1) {
        m_Current = m_Pending;
        m_CurrentFBO = m_PendingFBO;
    }
    m_CurrentValid = true;
    m_Api.BindFramebuffer(0, m_CurrentFBO);
    ApplyViewport(m_RequestedViewport);
    ApplyScissor(m_RequestedScissor);
}

void FramebufferGLES::ApplyViewport(const RectInt& rect)
{
    if (rect == m_AppliedViewport)
        return;
    m_AppliedViewport = rect;
    m_Api.gl.glViewport(rect.x, rect.y, rect.width, rect.height);
}

void FramebufferGLES::ApplyScissor(const RectInt& rect)
{
    if (rect == m_AppliedScissor)
        return;
    m_AppliedScissor = rect;
    m_Api.gl.glScissor(rect.x, rect.y, rect.width, rect.height);
}

void FramebufferGLES::SetViewport(const RectInt& rect)
{
    m_RequestedViewport = rect;
    if (!m_Dirty)
        ApplyViewport(rect);
}

void FramebufferGLES::SetScissor(const RectInt& rect)
{
    m_RequestedScissor = rect;
    if (!m_Dirty)
        ApplyScissor(rect);
}

void FramebufferGLES::ApplyPendingNow()
{
    MakeCurrent(1);
    if (m_Device != nullptr)
        m_Device->FlushPendingMipmaps();
    bool depthDontCare = false;
    if (m_Current.depth != nullptr) {
        depthDontCare = m_Current.depth->backendByte == kGLESLoadActionDontCare;
        m_Current.depth->backendByte = kGLESLoadActionLoad;
    }
    uint32_t colorDontCare = 0;
    for (int i = 0; i < m_Current.colorCount && i < kMaxColorRenderTargets; ++i) {
        RenderSurfaceGLES* surface = m_Current.color[i];
        if (surface == nullptr)
            continue;
        if (surface->backendByte == kGLESLoadActionDontCare)
            colorDontCare |= 1u << i;
        surface->backendByte = kGLESLoadActionLoad;
    }
    if (Caps().gles.hasInvalidateFramebuffer && (colorDontCare != 0 || depthDontCare))
        InvalidateAttachments(colorDontCare, depthDontCare);
    m_Dirty = false;
}

void FramebufferGLES::Clear(uint32_t flags, const float color[4], int stencil, float depth)
{
    ApplyPending();
    if (m_Device == nullptr)
        return;
    const RenderSurfaceGLES* first = m_Current.colorCount > 0 ? m_Current.color[0] : nullptr;
    const RenderSurfaceGLES* depthSurface = m_Current.depth;
    const bool clearColor = (flags & 1) && !IsPlaceholder(first);
    const bool clearDepth = (flags & 2) && !IsPlaceholder(depthSurface);
    const bool clearStencil =
        (flags & 4) && !IsPlaceholder(depthSurface) &&
        (depthSurface->backBuffer || m_Api.Translate().IsDepthStencilFormat(depthSurface->format));
    m_Device->ClearWithState(clearColor, clearDepth, clearStencil, color, depth, stencil);
}

void FramebufferGLES::MarkDiscard(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    const bool inPending = m_Pending.UsesSurface(surface);
    surface->discardAfterUse = (inPending && Caps().gles.hasInvalidateFramebuffer) ? 1 : 0;
    // No capability grants load-action control on this platform.
    surface->backendByte = kGLESLoadActionLoad;
}

void FramebufferGLES::DiscardDefaultDepth()
{
    if (Caps().gles.hasInvalidateFramebuffer && m_CurrentFBO == m_DefaultFBO)
        InvalidateAttachments(0, true);
}

void FramebufferGLES::InvalidateAttachments(uint32_t colorFlags, bool depth)
{
    const GraphicsCapsGLES& gles = Caps().gles;
    if (!gles.hasInvalidateFramebuffer || m_Api.gl.glInvalidateFramebuffer == nullptr)
        return;
    const bool defaultFramebuffer = m_CurrentFBO == 0;
    GLenum list[kMaxColorRenderTargets + 2];
    int count = 0;
    for (int i = 0; i < kMaxColorRenderTargets; ++i) {
        if (colorFlags & (1u << i))
            list[count++] = defaultFramebuffer ? GL_COLOR : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    }
    if (depth) {
        if (!defaultFramebuffer) {
            list[count++] = GL_DEPTH_ATTACHMENT;
            list[count++] = GL_STENCIL_ATTACHMENT;
        } else if (m_Current.depth != nullptr &&
                   (m_Api.Translate().GetFormatDesc(static_cast<int>(m_Current.depth->format)).flags &
                    kGLESFormatDepth)) {
            list[count++] = GL_DEPTH;
            list[count++] = GL_STENCIL;
        }
    }
    if (count > 0)
        m_Api.gl.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
}

void FramebufferGLES::Invalidate()
{
    m_Dirty = true;
    const GLESName bound = m_Api.GetBoundFramebuffer(0);
    m_CurrentFBO = bound == kGLInvalidName ? 0 : bound;
    m_AppliedViewport = RectInt();
    m_AppliedScissor = RectInt();
}

void FramebufferGLES::Activate()
{
    const RenderSurfaceGLES color = m_DefaultColor;
    const RenderSurfaceGLES depth = m_DefaultDepth;
    const GLESName framebuffer = m_DefaultFBO;
    SetDefaultFramebuffer(framebuffer, nullptr, nullptr);
    // The records keep what the shell filled in.
    m_DefaultColor = color;
    m_DefaultDepth = depth;
    RebuildDefaultSetup();
    Invalidate();
    FallBackAfterLoss(false);
    ProcessDeferredDeletions();
}

void FramebufferGLES::FallBackAfterLoss(bool)
{
    if (!m_CurrentValid && m_PendingValid) {
        MakeCurrent(1);
    } else if (!m_CurrentValid && !m_PendingValid) {
        MakeCurrent(0);
        SetTargets(m_Default);
    } else if (m_CurrentValid && !m_PendingValid) {
        SetTargets(m_Default);
    }
}

void FramebufferGLES::DeleteCachedFramebuffers(TextureID texture, GLESName renderbuffer, GLESName stencil,
                                               bool requireName)
{
    const GLESName previous = m_Api.GetBoundFramebuffer(0);
    bool deletedPrevious = false;
    GLESFunctionTable& gl = m_Api.gl;
    for (auto it = m_Cache.begin(); it != m_Cache.end();) {
        const FramebufferKey& key = it->first;
        GLESName framebuffer = it->second;
        if (!key.Uses(texture, renderbuffer, stencil) || (requireName && framebuffer == 0)) {
            ++it;
            continue;
        }
        if (framebuffer != 0 && framebuffer != m_DefaultFBO) {
            m_Api.BindFramebuffer(0, framebuffer);
            for (int i = 0; i < key.colorCount; ++i)
                gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D,
                                          0, 0);
            if (key.hasDepth) {
                gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
                gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            }
            deletedPrevious = deletedPrevious || framebuffer == previous;
            m_Api.DeleteFramebuffer(framebuffer, m_DefaultFBO);
        }
        it = m_Cache.erase(it);
    }
    if (!deletedPrevious && previous != kGLInvalidName)
        m_Api.BindFramebuffer(0, previous);
}

void FramebufferGLES::OnSurfaceDestroyed(RenderSurfaceGLES* surface, ContextManagerGLES& contexts)
{
    if (surface == nullptr)
        return;
    contexts.ForgetSurfaceInOtherContexts(surface);
    if (m_Device != nullptr)
        m_Device->RemovePendingMipmaps(surface);
    DeleteCachedFramebuffers(surface->textureID, surface->renderbuffer, surface->stencilRenderbuffer, false);

    const GLESName bound = m_Api.GetBoundFramebuffer(0);
    m_CurrentFBO = bound == kGLInvalidName ? 0 : bound;
    const bool pendingUsed = m_PendingValid && m_Pending.UsesSurface(surface);
    m_PendingValid = m_PendingValid && !pendingUsed;
    m_CurrentValid = m_CurrentValid && !m_Current.UsesSurface(surface);
    if (pendingUsed)
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    FallBackAfterLoss(pendingUsed);
}

void FramebufferGLES::ForgetSurface(RenderSurfaceGLES* surface)
{
    for (FramebufferAttachments* setup : {&m_Pending, &m_Current}) {
        bool lost = false;
        int kept = 0;
        for (int i = 0; i < setup->colorCount && i < kMaxColorRenderTargets; ++i) {
            if (setup->color[i] == surface) {
                lost = true;
                continue;
            }
            setup->color[kept++] = setup->color[i];
        }
        for (int i = kept; i < kMaxColorRenderTargets; ++i)
            setup->color[i] = nullptr;
        setup->colorCount = kept;
        if (setup->depth == surface) {
            setup->depth = nullptr;
            lost = true;
        }
        if (lost) {
            if (setup == &m_Pending)
                m_PendingValid = false;
            else
                m_CurrentValid = false;
        }
    }
    if (surface->textureID != 0)
        m_DeletedTextures.push_back(surface->textureID);
    if (surface->renderbuffer != 0)
        m_DeletedRenderbuffers.push_back(surface->renderbuffer);
    if (surface->stencilRenderbuffer != 0)
        m_DeletedRenderbuffers.push_back(surface->stencilRenderbuffer);
}

void FramebufferGLES::ProcessDeferredDeletions()
{
    for (TextureID texture : m_DeletedTextures)
        DeleteCachedFramebuffers(texture, 0, 0, false);
    for (GLESName renderbuffer : m_DeletedRenderbuffers)
        DeleteCachedFramebuffers(0, renderbuffer, renderbuffer, true);
    dynamic_array<TextureID> noTextures(kMemLabelDynamicArray);
    dynamic_array<GLESName> noRenderbuffers(kMemLabelDynamicArray);
    m_DeletedTextures.swap(noTextures);
    m_DeletedRenderbuffers.swap(noRenderbuffers);
}

void FramebufferGLES::ReleaseAll()
{
    m_Cache.clear();
    m_BlitHelper->Destroy();
}

GLESBlitHelper& FramebufferGLES::GetBlitHelper()
{
    m_BlitHelper->Create(1, false);
    return *m_BlitHelper;
}
