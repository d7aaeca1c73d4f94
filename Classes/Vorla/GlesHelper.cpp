#include "Classes/Vorla/GlesHelper.h"

#include <cstdio>
#include <cstring>

#include "Classes/GameCenter/GameCenter.h"
#include "Classes/Vorla/CVTextureCache.h"
#include "Classes/Vorla/DeferredEvents.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/VorlaAppController.h"
#include "Platform/eagl/EAGLContext.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESBlitHelper.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/containers/dynamic_array.h"

namespace {
GLESSurfaceSupport s_Support;
ShellFrameResolvedCallback s_FrameResolved = nullptr;

GfxDeviceGLES& Device()
{
    return static_cast<GfxDeviceGLES&>(GetGfxDevice());
}

GLESFunctionTable& GL()
{
    return Device().GetApi().gl;
}

bool IsES3(const VorlaDisplaySurfaceGLES* surface)
{
    return surface->context != nullptr && surface->context->GetAPI() > kEAGLRenderingAPIOpenGLES2;
}

typedef void (*MultisampleStorageAPPLE)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*DiscardFramebufferEXT)(GLenum, GLsizei, const GLenum*);
typedef void (*ResolveMultisampleAPPLE)();

// Multisampled storage of the bound renderbuffer, by the context's API.
void MultisampleStorage(const VorlaDisplaySurfaceGLES* surface, GLenum format)
{
    if (IsES3(surface)) {
        GL().glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->msaaSamples, format, surface->targetW,
                                              surface->targetH);
    } else if (auto storage = reinterpret_cast<MultisampleStorageAPPLE>(
                   LookupGLESSymbol("glRenderbufferStorageMultisampleAPPLE", false))) {
        // Allocated whenever the extension is there: without discard support the buffer
        // would otherwise have no storage at all.
        storage(GL_RENDERBUFFER, surface->msaaSamples, format, surface->targetW, surface->targetH);
    }
    CHECK_GLES_ERROR();
}

// Discards attachments of the framebuffer bound at `target`.
void Discard(const VorlaDisplaySurfaceGLES* surface, GLenum target, const GLenum* attachments, int count)
{
    if (IsES3(surface)) {
        GL().glInvalidateFramebuffer(target, count, attachments);
    } else if (s_Support.discard) {
        if (auto discard = reinterpret_cast<DiscardFramebufferEXT>(LookupGLESSymbol("glDiscardFramebufferEXT", false)))
            discard(target, count, attachments);
    }
    CHECK_GLES_ERROR();
}

const GLenum kDepthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
const GLenum kColorDepthStencil[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};

RenderBufferDesc Desc(uint32_t width, uint32_t height, int samples)
{
    RenderBufferDesc desc;
    desc.width = static_cast<int>(width);
    desc.height = static_cast<int>(height);
    desc.depth = 1;
    desc.samples = samples;
    desc.backBuffer = true;
    return desc;
}

void DestroyAndClear(RenderSurface*& surface)
{
    if (surface != nullptr)
        ShellDestroyRenderSurface(surface);
    surface = nullptr;
}
} // namespace

GLESSurfaceSupport& GetGLESSurfaceSupport()
{
    return s_Support;
}

EAGLContext* CreateSharedContextEAGL(EAGLContext* parent, int api)
{
    if (parent != nullptr)
        return EAGLContext::Create(parent->GetAPI(), parent->GetSharegroup());
    return EAGLContext::Create(api == apiOpenGLES2 ? kEAGLRenderingAPIOpenGLES2 : kEAGLRenderingAPIOpenGLES3);
}

void SetCurrentContextEAGL(EAGLContext* context)
{
    EAGLContext::SetCurrentContext(context);
}

EAGLContext* GetCurrentContextEAGL()
{
    return EAGLContext::CurrentContext();
}

EAGLCurrentContextScope::EAGLCurrentContextScope(EAGLContext* context) : m_Previous(EAGLContext::CurrentContext())
{
    if (context != nullptr && context != m_Previous) {
        EAGLContext::SetCurrentContext(context);
        m_Changed = true;
    }
}

EAGLCurrentContextScope::EAGLCurrentContextScope(const VorlaDisplaySurfaceBase* surface)
    : EAGLCurrentContextScope(surface != nullptr && surface->api != apiMetal
                                  ? static_cast<const VorlaDisplaySurfaceGLES*>(surface)->context
                                  : nullptr)
{
}

EAGLCurrentContextScope::~EAGLCurrentContextScope()
{
    if (m_Changed && EAGLContext::CurrentContext() != m_Previous)
        EAGLContext::SetCurrentContext(m_Previous);
}

void CheckGLESError(const char* file, int line)
{
    if (!IsGfxDevicePresent())
        return;
    const GLenum error = GL().glGetError();
    if (error != GL_NO_ERROR) {
        const char* slash = std::strrchr(file, '/');
        std::printf("OpenGLES error 0x%04X in %s:%i\n", error, slash != nullptr ? slash + 1 : file, line);
    }
}

void InitRenderingGLES()
{
    const int api = VorlaSelectedRenderingAPI();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
        NSAssertionFailure("api == apiOpenGLES2 || api == apiOpenGLES3");
    if (api == apiOpenGLES2) {
        s_Support.discard = ShellHasExtensionGLES("GL_EXT_discard_framebuffer");
        s_Support.multisample = ShellHasExtensionGLES("GL_APPLE_framebuffer_multisample");
        s_Support.packedDepthStencil = ShellHasExtensionGLES("GL_OES_packed_depth_stencil");
    } else {
        s_Support = {true, true, true};
    }
}

void CreateSystemRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    DestroySystemRenderingSurfaceGLES(surface);
    surface->layer->opaque = true;
    surface->layer->retainedBacking = false;
    surface->layer->colorFormat = "kEAGLColorFormatRGBA8";
    surface->colorFormat = GL_RGBA8;

    GL().glGenRenderbuffers(1, &surface->systemColorRB);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    EAGLRenderbufferStorageFromDrawable(surface->context, surface->layer);
    CHECK_GLES_ERROR();

    surface->systemFB = Device().GetApi().GenFramebuffer();
    ShellBindFramebuffer(0, surface->systemFB);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRB);
    CHECK_GLES_ERROR();
}

void DestroySystemRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, 0);
    ShellBindFramebuffer(0, 0);
    if (surface->systemColorRB != 0) {
        GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
        EAGLRenderbufferStorageFromDrawable(surface->context, nullptr);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, 0);
        GL().glDeleteRenderbuffers(1, &surface->systemColorRB);
        surface->systemColorRB = 0;
    }
    // The depth buffer hangs on the system framebuffer when there is no other.
    if (surface->targetFB == 0 && surface->msaaFB == 0 && surface->depthRB != 0) {
        GL().glDeleteRenderbuffers(1, &surface->depthRB);
        surface->depthRB = 0;
    }
    if (surface->systemFB != 0)
        Device().GetApi().DeleteFramebuffer(surface->systemFB, 0);
    surface->systemFB = 0;
    CHECK_GLES_ERROR();
}

void CreateRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    DestroyRenderingSurfaceGLES(surface);
    if (surface->targetW != surface->systemW || surface->targetH != surface->systemH || surface->useCVTextureCache) {
        if (surface->useCVTextureCache) {
            surface->cvTextureCache = CreateCVTextureCache();
            if (surface->cvTextureCache != nullptr) {
                surface->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(
                    surface->cvTextureCache, surface->targetW, surface->targetH, &surface->cvPixelBuffer);
                surface->targetColorRT = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
            }
        }
        if (surface->cvTextureCache == nullptr) {
            GL().glGenTextures(1, &surface->targetColorRT);
            CHECK_GLES_ERROR();
        }
        GLint previous = 0;
        GL().glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GL().glBindTexture(GL_TEXTURE_2D, surface->targetColorRT);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        GL().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        CHECK_GLES_ERROR();
        if (surface->cvTextureCache == nullptr) {
            GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->targetW, surface->targetH, 0, GL_RGBA,
                              GL_UNSIGNED_BYTE, nullptr);
            CHECK_GLES_ERROR();
        }
        surface->targetFB = Device().GetApi().GenFramebuffer();
        ShellBindFramebuffer(0, surface->targetFB);
        GL().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorRT, 0);
        GL().glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        CHECK_GLES_ERROR();
    }
    if (s_Support.multisample && surface->msaaSamples > 1) {
        GL().glGenRenderbuffers(1, &surface->msaaColorRB);
        GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB);
        surface->msaaFB = Device().GetApi().GenFramebuffer();
        ShellBindFramebuffer(0, surface->msaaFB);
        MultisampleStorage(surface, surface->colorFormat);
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRB);
        CHECK_GLES_ERROR();
    }
}

void DestroyRenderingSurfaceGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    if (surface->targetColorRT != 0 && surface->cvTextureCacheTexture == nullptr)
        GL().glDeleteTextures(1, &surface->targetColorRT);
    surface->targetColorRT = 0;
    ShellBindFramebuffer(0, 0);
    ShellBindFramebuffer(1, 0);
    ReleaseCVTextureCacheObjects(&surface->cvTextureCacheTexture, &surface->cvPixelBuffer, &surface->cvTextureCache);
    if (surface->targetFB != 0)
        Device().GetApi().DeleteFramebuffer(surface->targetFB, 0);
    surface->targetFB = 0;
    if (surface->msaaColorRB != 0)
        GL().glDeleteRenderbuffers(1, &surface->msaaColorRB);
    surface->msaaColorRB = 0;
    if (surface->msaaFB != 0)
        Device().GetApi().DeleteFramebuffer(surface->msaaFB, 0);
    surface->msaaFB = 0;
    CHECK_GLES_ERROR();
}

void CreateSharedDepthbufferGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    DestroySharedDepthbufferGLES(surface);
    if (surface->disableDepthAndStencil)
        return;
    surface->depthFormat = s_Support.packedDepthStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    GL().glGenRenderbuffers(1, &surface->depthRB);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB);
    if (!s_Support.multisample || surface->msaaSamples <= 1)
        GL().glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, surface->targetW, surface->targetH);
    else
        MultisampleStorage(surface, surface->depthFormat);
    CHECK_GLES_ERROR();
    const uint32_t framebuffer =
        surface->msaaFB != 0 ? surface->msaaFB : (surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
    ShellBindFramebuffer(0, framebuffer);
    GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
    if (s_Support.packedDepthStencil)
        GL().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
    CHECK_GLES_ERROR();
}

void DestroySharedDepthbufferGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    if (surface->depthRB != 0)
        GL().glDeleteRenderbuffers(1, &surface->depthRB);
    surface->depthRB = 0;
    CHECK_GLES_ERROR();
}

void CreateEngineRenderBuffersGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    const RenderBufferDesc target = Desc(surface->targetW, surface->targetH, surface->msaaSamples);
    const RenderBufferDesc system = Desc(surface->systemW, surface->systemH, 1);

    uint32_t texture = 0, renderbuffer = 0, framebuffer = 0;
    if (surface->msaaFB != 0) {
        renderbuffer = surface->msaaColorRB;
        framebuffer = surface->msaaFB;
    } else if (surface->targetFB != 0) {
        texture = surface->targetColorRT;
        framebuffer = surface->targetFB;
    } else {
        renderbuffer = surface->systemColorRB;
        framebuffer = surface->systemFB;
    }
    surface->engineColorBuffer = ShellCreateRenderSurfaceGLES(surface->engineColorBuffer, true, texture, renderbuffer,
                                                              surface->colorFormat, target);
    if (surface->depthRB != 0)
        surface->engineDepthBuffer = ShellCreateRenderSurfaceGLES(surface->engineDepthBuffer, false, 0,
                                                                  surface->depthRB, surface->depthFormat, target);
    else
        surface->engineDepthBuffer = ShellCreateDummyRenderSurface(surface->engineDepthBuffer, false, target);
    ShellSetSurfaceFramebuffer(surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);

    DestroyAndClear(surface->systemColorBuffer);
    DestroyAndClear(surface->systemDepthBuffer);
    if (surface->msaaFB != 0 || surface->targetFB != 0) {
        surface->systemColorBuffer =
            ShellCreateRenderSurfaceGLES(nullptr, true, 0, surface->systemColorRB, surface->colorFormat, system);
        surface->systemDepthBuffer = ShellCreateDummyRenderSurface(nullptr, false, system);
        ShellSetSurfaceFramebuffer(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
    }
    DestroyAndClear(surface->resolvedColorBuffer);
    if (surface->msaaFB != 0 && surface->targetFB != 0)
        surface->resolvedColorBuffer =
            ShellCreateRenderSurfaceGLES(nullptr, true, surface->targetColorRT, 0, surface->colorFormat, target);
}

void DestroyEngineRenderBuffersGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    DestroyAndClear(surface->engineColorBuffer);
    DestroyAndClear(surface->systemColorBuffer);
    DestroyAndClear(surface->engineDepthBuffer);
    DestroyAndClear(surface->systemDepthBuffer);
    DestroyAndClear(surface->resolvedColorBuffer);
}

void PreparePresentGLES(VorlaDisplaySurfaceGLES* surface)
{
    EAGLCurrentContextScope scope(surface);
    const bool multisampled = s_Support.multisample && surface->msaaSamples > 1;
    if (multisampled) {
        ShellBindFramebuffer(1, surface->msaaFB);
        ShellBindFramebuffer(2, surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
        Discard(surface, GL_READ_FRAMEBUFFER, kDepthStencil, 2);
        if (IsES3(surface)) {
            const GLint w = static_cast<GLint>(surface->targetW), h = static_cast<GLint>(surface->targetH);
            GL().glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else if (auto resolve = reinterpret_cast<ResolveMultisampleAPPLE>(
                       LookupGLESSymbol("glResolveMultisampleFramebufferAPPLE", false))) {
            resolve();
        }
        CHECK_GLES_ERROR();
    }
    if (s_FrameResolved != nullptr)
        s_FrameResolved();
    if (surface->targetColorRT != 0) {
        EAGLCurrentContextScope mainScope(ShellMainDisplayContextGLES());
        if (surface->systemColorBuffer == nullptr || surface->systemDepthBuffer == nullptr)
            NSAssertionFailure("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        ShellBlitToSystemBuffers(surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer
                                                                         : surface->engineColorBuffer,
                                 surface->systemColorBuffer, surface->systemDepthBuffer);
    }
    if (s_Support.discard) {
        if (surface->msaaFB != 0) {
            ShellBindFramebuffer(1, surface->msaaFB);
            Discard(surface, GL_READ_FRAMEBUFFER, kColorDepthStencil, 3);
        }
        if (surface->targetFB != 0) {
            ShellBindFramebuffer(0, surface->targetFB);
            Discard(surface, GL_FRAMEBUFFER, kColorDepthStencil, 3);
        }
        ShellBindFramebuffer(0, surface->systemFB);
        Discard(surface, GL_FRAMEBUFFER, kDepthStencil, 2);
    }
}

void PresentGLES(VorlaDisplaySurfaceGLES* surface)
{
    if (surface->context == nullptr || surface->systemColorRB == 0)
        return;
    EAGLCurrentContextScope scope(surface);
    GL().glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    EAGLPresentRenderbuffer(surface->context);
    CHECK_GLES_ERROR();
}

RenderSurface* ShellCreateRenderSurfaceGLES(RenderSurface* handle, bool color, uint32_t texture, uint32_t renderbuffer,
                                            uint32_t format, const RenderBufferDesc& desc)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceGLES* surface = static_cast<RenderSurfaceGLES*>(handle);
    if (surface == nullptr)
        surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(color));
    const TextureID id = texture != 0 ? RegisterSurfaceTextureGLES(device, surface, texture) : 0;
    return WrapPlatformSurfaceGLES(device, surface, color, 2, id, renderbuffer, format, 0, desc);
}

RenderSurface* ShellCreateDummyRenderSurface(RenderSurface* handle, bool color, const RenderBufferDesc& desc)
{
    GfxDevice& device = GetGfxDevice();
    if (handle == nullptr)
        return CreateRenderSurfaceFromDesc(device, color, desc);
    if (handle->textureID != 0)
        device.DeleteTexture(handle->textureID);
    InitDummyRenderSurface(*static_cast<RenderSurfaceGLES*>(handle), color, desc);
    return handle;
}

void ShellDestroyRenderSurface(RenderSurface* surface)
{
    if (surface == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurface* real = device.GetRealRenderSurface(surface);
    if (real != nullptr && real->textureID != 0) {
        EraseTextureGLES(real->textureID);
        real->textureID = 0;
    }
    if (IsGfxDevicePresent() && VorlaSelectedRenderingAPI() != apiMetal)
        Device().GetFramebuffer().ForgetSurface(static_cast<RenderSurfaceGLES*>(real));
    device.DeallocRenderSurface(surface);
}

namespace {
FramebufferAttachments Attachments(RenderSurface* color, RenderSurface* depth)
{
    FramebufferAttachments setup = {};
    setup.color[0] = static_cast<RenderSurfaceGLES*>(color);
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = static_cast<RenderSurfaceGLES*>(depth);
    setup.face = -1;
    setup.layer = -1;
    return setup;
}
} // namespace

void ShellSetRenderTarget(RenderSurface* color, RenderSurface* depth)
{
    Device().GetFramebuffer().SetTargets(Attachments(color, depth));
}

void ShellSetSurfaceFramebuffer(RenderSurface* color, RenderSurface* depth, uint32_t framebuffer)
{
    Device().GetFramebuffer().RegisterFramebuffer(Attachments(color, depth), framebuffer);
}

void ShellBindFramebuffer(int target, uint32_t framebuffer)
{
    GLESApi& api = Device().GetApi();
    if (target == 2) {
        // The draw binding alone (the resolve's destination).
        api.gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        return;
    }
    api.BindFramebuffer(target, framebuffer);
}

void ShellDisplayBuffersGone(RenderSurface* color, RenderSurface* depth)
{
    if (VorlaSelectedRenderingAPI() != apiMetal && IsGfxDevicePresent())
        GL().glFinish();
    dynamic_array<Object*> cameras(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Camera::kClassID, cameras, false);
    for (Object* object : cameras) {
        Camera* camera = static_cast<Camera*>(object);
        if ((color != nullptr && camera->GetTargetColorBuffer(0) == color) ||
            (depth != nullptr && camera->GetTargetDepthBuffer() == depth))
            camera->SetTargetTexture(nullptr);
    }
}

void ShellBlitToSystemBuffers(RenderSurface* source, RenderSurface* systemColor, RenderSurface* systemDepth)
{
    GfxDeviceGLES& device = Device();
    RenderSurface* real = device.GetRealRenderSurface(source);
    if (real == nullptr || real->textureID == 0)
        return;
    RenderTargetSetup setup = {};
    setup.color[0] = systemColor;
    setup.colorCount = 1;
    setup.depth = systemDepth;
    setup.cubemapFace = -1;
    setup.colorLoadAction[0] = kGLESLoadActionDontCare;
    setup.depthLoadAction = kGLESLoadActionDontCare;
    device.SetRenderTargets(setup);
    device.GetFramebuffer().ApplyPending();
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.ClearWithState(true, false, false, clear, 1.0f, 0);
    ShellGetBlitHelperGLES().Blit(device, real->textureID);
}

void ShellSetBackBufferSurfaces(RenderSurface* color, RenderSurface* depth)
{
    if (color == nullptr || depth == nullptr)
        return;
    FramebufferGLES& framebuffers = Device().GetFramebuffer();
    const FramebufferAttachments setup = Attachments(color, depth);
    framebuffers.SetDefaultSurfaces(*setup.color[0], *setup.depth, framebuffers.GetFramebuffer(setup));
    ShellSetRenderTarget(color, depth);
}

bool ShellHasExtensionGLES(const char* name)
{
    return IsGfxDevicePresent() && Device().GetApi().HasExtension(name);
}

void ShellNotifyFrameResolved()
{
    if (s_FrameResolved != nullptr)
        s_FrameResolved();
}

void ShellSetFrameResolvedCallback(ShellFrameResolvedCallback callback)
{
    s_FrameResolved = callback;
}

void ShellCreateMainDisplaySurfaceGLES()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (main == nullptr || main->GetView() == nullptr || !IsGfxDevicePresent())
        return;
    InitRenderingGLES();
    RenderingSurfaceParams params = {};
    params.renderW = params.renderH = -1;
    main->RecreateSurface(params);
    VorlaDisplaySurfaceBase* surface = main->GetSurface();
    ShellSetBackBufferSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    surface->allowScreenshot = 1;
    ShellInstallDeferredEventsHook();
    GameCenterInstallDispatchHook();
}
