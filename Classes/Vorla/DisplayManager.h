// The shell's displays: one connection per screen owning the screen's window, view and
// display surface (the platform drawing objects and the engine render surfaces that wrap
// them), and the process-wide manager that follows screens being attached and detached and
// fans the frame operations out to every connection with a surface. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/uikit/UIKit.h"

class CAEAGLLayer;
class EAGLContext;
class UIView;
struct RenderSurface;
struct CVPixelBuffer;

// The common head of every display surface record.
struct VorlaDisplaySurfaceBase
{
    RenderSurface* engineColorBuffer;
    RenderSurface* engineDepthBuffer;
    RenderSurface* systemColorBuffer;
    RenderSurface* systemDepthBuffer;
    // CoreVideo objects of the selected API (Classes/Vorla/CVTextureCache.h).
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    CVPixelBuffer* cvPixelBuffer;
    uint32_t targetW, targetH;
    uint32_t systemW, systemH;
    int32_t msaaSamples;
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t allowScreenshot;
    int32_t api;
};

struct VorlaDisplaySurfaceGLES : VorlaDisplaySurfaceBase
{
    CAEAGLLayer* layer;
    EAGLContext* context; // owned
    uint32_t systemFB, systemColorRB;
    uint32_t targetFB, targetColorRT;
    uint32_t msaaFB, msaaColorRB;
    RenderSurface* resolvedColorBuffer;
    uint32_t depthRB;
    uint32_t colorFormat, depthFormat;
    // The main display draws on the device's own context, which it does not own; the
    // framebuffers the engine renders into must live in that context.
    bool ownsContext;
};

struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;
    int32_t renderW; // 0 or less: the screen's own size
    int32_t renderH;
    int32_t srgb;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};

// How often each rebuild step of recreateSurface: ran (tests and diagnostics).
struct SurfaceRebuildCounts
{
    int systemSurface = 0;
    int renderingSurface = 0;
    int depthBuffer = 0;
    int engineBuffers = 0;
};

class DisplayConnection
{
public:
    // init: the screen switches to its preferred mode with overscan compensation 2.
    explicit DisplayConnection(UIScreen* screen);
    // dealloc: the surface's platform and engine objects go, then view and window.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // createWithWindow:andView: (the main screen); the objects stay the caller's.
    void CreateWithWindowAndView(UIWindow* window, UIView* view);
    // createView:showRightAway: for a secondary screen; the connection owns what it makes.
    void CreateView(bool renderingView, bool showRightAway = true);
    void ShouldShowWindow(bool show);
    // The surface record of the selected API, on first use.
    void InitRendering();
    void RecreateSurface(const RenderingSurfaceParams& params);
    void Present();
    // Applied at the next present.
    void RequestRenderingResolution(CGSize size);

    UIScreen* GetScreen() const { return m_Screen; }
    UIWindow* GetWindow() const { return m_Window; }
    UIView* GetView() const { return m_View; }
    CGSize GetScreenSize() const { return m_ScreenSize; }
    VorlaDisplaySurfaceBase* GetSurface() const { return m_Surface; }
    // Programming errors on a surface of the other back-end.
    VorlaDisplaySurfaceGLES* GetSurfaceGLES() const;
    bool NeedsRecreateSurface() const { return m_NeedRecreateSurface; }
    CGSize GetRequestedRenderingSize() const { return m_RequestedRenderingSize; }
    const SurfaceRebuildCounts& GetRebuildCounts() const { return m_Rebuilds; }

private:
    void DestroySurface();

    bool m_NeedRecreateSurface = false;
    CGSize m_RequestedRenderingSize{-1.0, -1.0};
    UIScreen* m_Screen;
    UIWindow* m_Window = nullptr;
    UIView* m_View = nullptr;
    std::unique_ptr<UIWindow> m_OwnedWindow;
    std::unique_ptr<UIView> m_OwnedView;
    CGSize m_ScreenSize;
    VorlaDisplaySurfaceBase* m_Surface = nullptr;
    SurfaceRebuildCounts m_Rebuilds;
};

class DisplayManager
{
public:
    // Creates the instance; a second call reports the misuse and keeps the first.
    static void Initialize();
    // The instance, made on first use.
    static DisplayManager& Instance();
    // Drops the instance and its connections (shut-down, tests).
    static void Destroy();

    DisplayManager();
    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    void RegisterScreen(UIScreen* screen);
    // The screen's connection (null when it has none).
    DisplayConnection* Display(UIScreen* screen) const;
    DisplayConnection* operator[](UIScreen* screen) const { return Display(screen); }
    bool DisplayAvailable(UIScreen* screen) const { return Display(screen) != nullptr; }
    int DisplayCount() const { return static_cast<int>(m_Connections.size()); }
    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    // Every connection with a surface, in registration order.
    void EnumerateDisplays(const std::function<void(DisplayConnection&)>& block) const;

    void StartFrameRendering();
    void EndFrameRendering();
    void Present();

    void ScreenDidConnect(UIScreen* screen);
    void ScreenDidDisconnect(UIScreen* screen);
    void UpdateDisplayListInVorla();
    // Hands the connected displays' sizes to the engine's display list (also when a
    // display's size changes).
    void PublishDisplays() const;

private:
    std::vector<std::pair<UIScreen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

// Plain entry points over the instance.
int GetDisplayCount();
bool ShellIsDisplayAvailable(UIScreen* screen);
void DisplayGetSystemExtImpl(UIScreen* screen, int* width, int* height);
void DisplayGetRenderingExtImpl(UIScreen* screen, int* width, int* height);
void EnsureDisplaySurface(DisplayConnection* connection);
EAGLContext* ShellMainDisplayContextGLES();
void ShellStartFrameRendering();
void ShellEndFrameRendering();
// True for display 0 only: the player loop renders the main display and no other.
bool ShellDisplayRenderedByPlayerLoop(int displayIndex);
void ShellDestroyDisplayRenderBuffers();
void ShellBindMainDisplayBuffers();
RenderSurface* ShellMainDisplayEngineColorBuffer();
RenderSurface* ShellMainDisplayEngineDepthBuffer();
// nativeScale when the screen has one (1 for NaN), else scale.
float ScreenScaleFactor(UIScreen* screen);
// The player setting disableDepthAndStencilBuffers, which secondary displays follow.
void ShellSetDisableDepthAndStencilSetting(bool disable);
