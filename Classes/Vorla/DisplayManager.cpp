#include "Classes/Vorla/DisplayManager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Classes/Vorla/DeferredEvents.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/Vorla/MetalHelper.h"
#include "Classes/VorlaAppController.h"
#include "Platform/eagl/EAGLContext.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/ios/PlatformServices.h"

namespace {
DisplayManager* s_Instance = nullptr;
bool s_DisableDepthAndStencilSetting = false;

// The render thread may walk the connections or use a surface: it finishes first.
void FinishRendering()
{
    if (IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
}

bool IsMetal(const VorlaDisplaySurfaceBase* surface)
{
    return surface->api == apiMetal;
}

bool HasSystemSurface(const VorlaDisplaySurfaceBase* surface)
{
    return !IsMetal(surface) && static_cast<const VorlaDisplaySurfaceGLES*>(surface)->systemFB != 0;
}
// The engine's display list follows a display whose size changed (none while the manager
// is being made or after it was destroyed).
void RepublishDisplays()
{
    if (s_Instance != nullptr)
        s_Instance->PublishDisplays();
}
} // namespace

DisplayConnection::DisplayConnection(UIScreen* screen) : m_Screen(screen)
{
    m_Screen->currentMode = m_Screen->preferredMode;
    m_Screen->overscanCompensation = 2;
    m_ScreenSize = m_Screen->currentMode;
}

DisplayConnection::~DisplayConnection()
{
    DestroySurface();
    m_OwnedView.reset();
    m_OwnedWindow.reset();
}

void DisplayConnection::DestroySurface()
{
    if (m_Surface == nullptr)
        return;
    FinishRendering();
    if (!IsMetal(m_Surface)) {
        VorlaDisplaySurfaceGLES* surface = GetSurfaceGLES();
        if (IsGfxDevicePresent()) {
            EAGLCurrentContextScope scope(surface);
            DestroySystemRenderingSurfaceGLES(surface);
            DestroyRenderingSurfaceGLES(surface);
            DestroySharedDepthbufferGLES(surface);
            DestroyEngineRenderBuffersGLES(surface);
        }
        if (surface->ownsContext) {
            if (EAGLContext::CurrentContext() == surface->context)
                EAGLContext::SetCurrentContext(ShellMainContextGLES());
            delete surface->context;
        }
        std::free(surface);
    } else {
        ReleaseSurfaceMTL(static_cast<VorlaDisplaySurfaceMTL*>(m_Surface));
        std::free(m_Surface);
    }
    m_Surface = nullptr;
}

void DisplayConnection::CreateWithWindowAndView(UIWindow* window, UIView* view)
{
    m_Window = window;
    m_View = view;
    const double scale = view->GetContentScaleFactor();
    const CGSize bounds = view->GetBounds();
    m_ScreenSize = {scale * std::nearbyint(static_cast<float>(bounds.width)),
                    scale * std::nearbyint(static_cast<float>(bounds.height))};
    RepublishDisplays();
}

void DisplayConnection::CreateView(bool renderingView, bool showRightAway)
{
    if (m_Screen == &UIScreen::Main())
        NSAssertionFailure("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View != nullptr)
        return;
    m_OwnedWindow.reset(new UIWindow(m_Screen->bounds));
    m_OwnedWindow->screen = m_Screen;
    m_OwnedView.reset(new UIView(m_Screen->bounds, renderingView));
    m_OwnedView->SetContentScaleFactor(ScreenScaleFactor(m_Screen));
    CreateWithWindowAndView(m_OwnedWindow.get(), m_OwnedView.get());
    if (showRightAway) {
        m_OwnedWindow->AddSubview(nullptr);
        m_OwnedWindow->hidden = false;
        m_OwnedWindow->keyWindow = true;
    }
}

void DisplayConnection::ShouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    m_Window->hidden = !show;
    m_Window->screen = show ? m_Screen : nullptr;
}

VorlaDisplaySurfaceGLES* DisplayConnection::GetSurfaceGLES() const
{
    if (m_Surface != nullptr && IsMetal(m_Surface))
        NSAssertionFailure("_surface->api != apiMetal");
    return static_cast<VorlaDisplaySurfaceGLES*>(m_Surface);
}

void DisplayConnection::InitRendering()
{
    if (m_Surface != nullptr)
        return;
    const int api = VorlaSelectedRenderingAPI();
    if (api == apiMetal) {
        VorlaDisplaySurfaceMTL* surface =
            static_cast<VorlaDisplaySurfaceMTL*>(std::calloc(1, sizeof(VorlaDisplaySurfaceMTL)));
        surface->api = api;
        InitRenderingMTL(surface);
        m_Surface = surface;
        return;
    }
    VorlaDisplaySurfaceGLES* surface =
        static_cast<VorlaDisplaySurfaceGLES*>(std::calloc(1, sizeof(VorlaDisplaySurfaceGLES)));
    surface->layer = m_View != nullptr ? m_View->GetEAGLLayer() : nullptr;
    if (m_Screen == &UIScreen::Main() && ShellMainContextGLES() != nullptr) {
        surface->context = ShellMainContextGLES();
    } else {
        surface->context = CreateSharedContextEAGL(ShellMasterContextGLES(), api);
        surface->ownsContext = true;
    }
    surface->api = api;
    m_Surface = surface;
}

void DisplayConnection::RecreateSurface(const RenderingSurfaceParams& params)
{
    FinishRendering();
    InitRendering();
    VorlaDisplaySurfaceBase* s = m_Surface;
    const double scale = ScreenScaleFactor(m_Screen);
    const CGSize bounds = m_View->GetBounds();
    const CGSize system{bounds.width * scale, bounds.height * scale};
    m_ScreenSize = system;
    RepublishDisplays();

    const bool msaaSupported = IsMetal(s) || GetGLESSurfaceSupport().multisample;
    const bool systemChanged = system.width != s->systemW || system.height != s->systemH;
    const bool msaaChanged = msaaSupported && s->msaaSamples != params.msaaSampleCount;
    const bool renderChanged = (params.renderW > 0 && s->targetW != static_cast<uint32_t>(params.renderW)) ||
                               (params.renderH > 0 && s->targetH != static_cast<uint32_t>(params.renderH)) ||
                               (params.renderW <= 0 && s->targetW != s->systemW) ||
                               (params.renderH <= 0 && s->targetH != s->systemH);
    const bool cvChanged = s->useCVTextureCache != params.useCVTextureCache;
    const bool depthChanged = s->disableDepthAndStencil != params.disableDepthAndStencil;
    // A colour-space change needs new colour storage, like a change of the CV use.
    const bool srgbChanged = s->srgb != params.srgb;

    s->disableDepthAndStencil = params.disableDepthAndStencil;
    s->systemW = static_cast<uint32_t>(system.width);
    s->systemH = static_cast<uint32_t>(system.height);
    s->targetW = params.renderW > 0 ? static_cast<uint32_t>(params.renderW) : s->systemW;
    s->targetH = params.renderH > 0 ? static_cast<uint32_t>(params.renderH) : s->systemH;
    s->msaaSamples = msaaSupported ? params.msaaSampleCount : 0;
    s->useCVTextureCache = params.useCVTextureCache;
    s->srgb = params.srgb;

    if (IsMetal(s)) {
        // Between frames a Metal display has no drawable: its system surface is always
        // rebuilt, and with it the engine buffers.
        VorlaDisplaySurfaceMTL* metal = static_cast<VorlaDisplaySurfaceMTL*>(s);
        CreateSystemRenderingSurfaceMTL(metal);
        ++m_Rebuilds.systemSurface;
        if (systemChanged || renderChanged || msaaChanged || cvChanged || srgbChanged) {
            CreateRenderingSurfaceMTL(metal);
            ++m_Rebuilds.renderingSurface;
        }
        if (systemChanged || renderChanged || msaaChanged || depthChanged) {
            CreateSharedDepthbufferMTL(metal);
            ++m_Rebuilds.depthBuffer;
        }
        CreateEngineRenderBuffersMTL(metal);
        ++m_Rebuilds.engineBuffers;
        return;
    }
    VorlaDisplaySurfaceGLES* surface = GetSurfaceGLES();
    EAGLCurrentContextScope scope(surface);
    const bool rebuildSystem = systemChanged || surface->systemFB == 0;
    const bool rebuildRendering = systemChanged || renderChanged || msaaChanged || cvChanged || srgbChanged;
    if (rebuildSystem) {
        CreateSystemRenderingSurfaceGLES(surface);
        ++m_Rebuilds.systemSurface;
    }
    if (rebuildRendering) {
        CreateRenderingSurfaceGLES(surface);
        ++m_Rebuilds.renderingSurface;
    }
    if (systemChanged || renderChanged || msaaChanged || depthChanged) {
        CreateSharedDepthbufferGLES(surface);
        ++m_Rebuilds.depthBuffer;
    }
    if (rebuildSystem || rebuildRendering) {
        CreateEngineRenderBuffersGLES(surface);
        ++m_Rebuilds.engineBuffers;
    }
}

void DisplayConnection::Present()
{
    if (m_Surface == nullptr)
        return;
    if (IsMetal(m_Surface)) {
        PreparePresentMTL(static_cast<VorlaDisplaySurfaceMTL*>(m_Surface));
        PresentMTL(static_cast<VorlaDisplaySurfaceMTL*>(m_Surface));
        return;
    }
    VorlaDisplaySurfaceGLES* surface = GetSurfaceGLES();
    PreparePresentGLES(surface);
    PresentGLES(surface);
    if (m_NeedRecreateSurface) {
        RenderingSurfaceParams params = {};
        params.msaaSampleCount = surface->msaaSamples;
        params.renderW = static_cast<int32_t>(m_RequestedRenderingSize.width);
        params.renderH = static_cast<int32_t>(m_RequestedRenderingSize.height);
        params.srgb = surface->srgb;
        params.disableDepthAndStencil = surface->disableDepthAndStencil;
        params.useCVTextureCache = surface->cvTextureCache != nullptr;
        RecreateSurface(params);
        m_NeedRecreateSurface = false;
        m_RequestedRenderingSize = {static_cast<double>(surface->targetW), static_cast<double>(surface->targetH)};
    }
}

void DisplayConnection::RequestRenderingResolution(CGSize size)
{
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayManager::Initialize()
{
    // A second call is a programming error: the existing instance stays and the caller gets
    // the assertion's exception.
    if (s_Instance != nullptr)
        NSAssertionFailure("[DisplayManager Initialize] called after creating handler");
    s_Instance = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return *s_Instance;
}

void DisplayManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
    // Without a display manager the engine sees one display of the screen's size again.
    SetPlatformDisplays(-1, nullptr, nullptr);
}

DisplayManager::DisplayManager()
{
    NSNotificationCenter& center = NSNotificationCenter::Default();
    center.AddObserver(this, kUIScreenDidConnectNotification,
                       [this](void* object) { ScreenDidConnect(static_cast<UIScreen*>(object)); });
    center.AddObserver(this, kUIScreenDidDisconnectNotification,
                       [this](void* object) { ScreenDidDisconnect(static_cast<UIScreen*>(object)); });
    for (UIScreen* screen : UIScreen::Screens())
        RegisterScreen(screen);
    m_MainDisplay = Display(&UIScreen::Main());
}

DisplayManager::~DisplayManager()
{
    NSNotificationCenter::Default().RemoveObserver(this);
    FinishRendering();
    m_Connections.clear();
}

void DisplayManager::RegisterScreen(UIScreen* screen)
{
    if (screen == nullptr || Display(screen) != nullptr)
        return;
    FinishRendering();
    m_Connections.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
    PublishDisplays();
}

void DisplayManager::PublishDisplays() const
{
    int widths[kMaxPlatformDisplays] = {};
    int heights[kMaxPlatformDisplays] = {};
    int count = 0;
    for (const auto& connection : m_Connections) {
        if (count == kMaxPlatformDisplays)
            break;
        const CGSize size = connection.second->GetScreenSize();
        widths[count] = static_cast<int>(size.width);
        heights[count] = static_cast<int>(size.height);
        ++count;
    }
    SetPlatformDisplays(count, widths, heights);
}

DisplayConnection* DisplayManager::Display(UIScreen* screen) const
{
    for (const auto& entry : m_Connections) {
        if (entry.first == screen)
            return entry.second.get();
    }
    return nullptr;
}

void DisplayManager::EnumerateDisplays(const std::function<void(DisplayConnection&)>& block) const
{
    for (const auto& entry : m_Connections) {
        if (entry.second->GetSurface() != nullptr)
            block(*entry.second);
    }
}

void DisplayManager::StartFrameRendering()
{
    // Only Metal surfaces have start-of-frame work.
    EnumerateDisplays([](DisplayConnection& connection) {
        if (IsMetal(connection.GetSurface()))
            StartFrameRenderingMTL(static_cast<VorlaDisplaySurfaceMTL*>(connection.GetSurface()));
    });
}

void DisplayManager::EndFrameRendering()
{
    EnumerateDisplays([](DisplayConnection& connection) {
        if (IsMetal(connection.GetSurface()))
            EndFrameRenderingMTL(static_cast<VorlaDisplaySurfaceMTL*>(connection.GetSurface()));
    });
}

void DisplayManager::Present()
{
    EnumerateDisplays([](DisplayConnection& connection) { connection.Present(); });
}

void DisplayManager::ScreenDidConnect(UIScreen* screen)
{
    RegisterScreen(screen);
    UpdateDisplayListInVorla();
}

void DisplayManager::ScreenDidDisconnect(UIScreen* screen)
{
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it) {
        if (it->first != screen)
            continue;
        FinishRendering();
        if (VorlaDisplaySurfaceBase* surface = it->second->GetSurface())
            ShellDisplayBuffersGone(surface->engineColorBuffer, surface->engineDepthBuffer);
        if (m_MainDisplay == it->second.get())
            m_MainDisplay = nullptr;
        m_Connections.erase(it);
        break;
    }
    UpdateDisplayListInVorla();
}

void DisplayManager::UpdateDisplayListInVorla()
{
    PublishDisplays();
    ShellUpdateDisplayList();
}

int GetDisplayCount()
{
    return DisplayManager::Instance().DisplayCount();
}

bool ShellIsDisplayAvailable(UIScreen* screen)
{
    return DisplayManager::Instance().DisplayAvailable(screen);
}

namespace {
VorlaDisplaySurfaceBase* EnsuredSurface(UIScreen* screen)
{
    DisplayConnection* connection = DisplayManager::Instance().Display(screen);
    if (connection == nullptr)
        return nullptr;
    EnsureDisplaySurface(connection);
    return connection->GetSurface();
}
} // namespace

void DisplayGetSystemExtImpl(UIScreen* screen, int* width, int* height)
{
    VorlaDisplaySurfaceBase* surface = EnsuredSurface(screen);
    *width = surface != nullptr ? static_cast<int>(surface->systemW) : 0;
    *height = surface != nullptr ? static_cast<int>(surface->systemH) : 0;
}

void DisplayGetRenderingExtImpl(UIScreen* screen, int* width, int* height)
{
    VorlaDisplaySurfaceBase* surface = EnsuredSurface(screen);
    *width = surface != nullptr ? static_cast<int>(surface->targetW) : 0;
    *height = surface != nullptr ? static_cast<int>(surface->targetH) : 0;
}

void EnsureDisplaySurface(DisplayConnection* connection)
{
    if (connection->GetView() == nullptr)
        connection->CreateView(true);
    VorlaDisplaySurfaceBase* surface = connection->GetSurface();
    // A Metal record made by the device's set-up has no surfaces until its first rebuild.
    if (surface != nullptr &&
        ((IsMetal(surface) && surface->engineColorBuffer != nullptr) || HasSystemSurface(surface)))
        return;
    RenderingSurfaceParams params = {};
    params.renderW = params.renderH = -1;
    params.disableDepthAndStencil = s_DisableDepthAndStencilSetting ? 1 : 0;
    connection->RecreateSurface(params);
    if (VorlaSelectedRenderingAPI() != apiMetal)
        EAGLContext::SetCurrentContext(ShellMainDisplayContextGLES());
}

EAGLContext* ShellMainDisplayContextGLES()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (main == nullptr || main->GetSurface() == nullptr)
        return nullptr;
    return main->GetSurfaceGLES()->context;
}

void ShellStartFrameRendering()
{
    DisplayManager::Instance().StartFrameRendering();
}

void ShellEndFrameRendering()
{
    DisplayManager::Instance().EndFrameRendering();
}

bool ShellDisplayRenderedByPlayerLoop(int displayIndex)
{
    // The player loop renders the main display; other displays are the application's own.
    return displayIndex == 0;
}

void ShellDestroyDisplayRenderBuffers()
{
    DisplayManager::Instance().EnumerateDisplays([](DisplayConnection& connection) {
        if (!IsMetal(connection.GetSurface()))
            DestroyEngineRenderBuffersGLES(connection.GetSurfaceGLES());
        else
            DestroyEngineRenderBuffersMTL(static_cast<VorlaDisplaySurfaceMTL*>(connection.GetSurface()));
    });
}

RenderSurface* ShellMainDisplayEngineColorBuffer()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr && main->GetSurface() != nullptr ? main->GetSurface()->engineColorBuffer : nullptr;
}

RenderSurface* ShellMainDisplayEngineDepthBuffer()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    return main != nullptr && main->GetSurface() != nullptr ? main->GetSurface()->engineDepthBuffer : nullptr;
}

void ShellBindMainDisplayBuffers()
{
    ShellSetRenderTarget(ShellMainDisplayEngineColorBuffer(), ShellMainDisplayEngineDepthBuffer());
}

float ScreenScaleFactor(UIScreen* screen)
{
    if (screen->nativeScale != 0.0) {
        const float scale = static_cast<float>(screen->nativeScale);
        return std::isnan(scale) ? 1.0f : scale;
    }
    return static_cast<float>(screen->scale);
}

void ShellSetDisableDepthAndStencilSetting(bool disable)
{
    s_DisableDepthAndStencilSetting = disable;
}
