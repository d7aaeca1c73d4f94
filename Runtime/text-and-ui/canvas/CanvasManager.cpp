#include "Runtime/text-and-ui/canvas/CanvasManager.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"

namespace UI {

namespace {

CanvasManager* gCanvasManager = nullptr;
WillRenderCanvasesFunction gWillRenderCanvases = nullptr;

// Depth test of the UI shaders: 4 less-or-equal (inside cameras), 8 always (overlays).
const float kGUIZTestLessEqual = 4.0f;
const float kGUIZTestAlways = 8.0f;
const uint32_t kClearStencil = 4;

void SetGUIZTestMode(float mode)
{
    static const FastPropertyName s_Name("vorla_GUIZTestMode");
    if (ShaderPassState* state = GetGlobalShaderPassStatePtr())
        state->properties.SetFloat(s_Name.GetIndex(), 0, mode);
}

// The sorting order that places a canvas: that of the first canvas, from this one up, with
// override sorting on or without a parent.
int EffectiveSortingOrder(const Canvas& canvas)
{
    return canvas.GetSortingRoot().GetSortingOrder();
}

bool SortsBefore(const Canvas* a, const Canvas* b)
{
    const int modeA = a->GetRenderMode();
    const int modeB = b->GetRenderMode();
    if (modeA != modeB)
        return modeA < modeB;
    if (modeA == Canvas::kScreenSpaceCamera && a->GetPlaneDistance() != b->GetPlaneDistance())
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (modeA == Canvas::kScreenSpaceOverlay) {
        const int orderA = EffectiveSortingOrder(*a);
        const int orderB = EffectiveSortingOrder(*b);
        if (orderA != orderB)
            return orderA < orderB;
    }
    return a->GetInstanceID() < b->GetInstanceID();
}

// Copies of the render manager's lists, resolved to cameras.
void CollectCameras(const RenderManager::CameraList& list, dynamic_array<Camera*>& out)
{
    for (int32_t id : list) {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && IsDerivedFrom(object, Camera::kClassID))
            out.push_back(static_cast<Camera*>(object));
    }
}

void HookUpdateRootCanvasRects()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->UpdateRootCanvasRects();
}

void HookAlignCameraCanvases()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->AlignCameraCanvases();
}

void HookStandaloneAlign(void*)
{
    HookAlignCameraCanvases();
}

void HookWillRenderCanvases()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->WillRenderCanvases();
}

void HookRenderWorldSpaceCanvases()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->RenderWorldSpaceCanvases();
}

void HookRenderCameraCanvases()
{
    if (gCanvasManager != nullptr)
        gCanvasManager->RenderCameraCanvases();
}

void HookRenderOverlays(int display)
{
    if (gCanvasManager != nullptr)
        gCanvasManager->RenderOverlays(display);
}

void CallbackRenderCanvasesForCamera(Camera* camera)
{
    if (gCanvasManager != nullptr)
        gCanvasManager->RenderCanvasesForCamera(camera);
}

// The UI module registers its three callbacks, none of which has work to do: the canvas
// classes set themselves up through their class callbacks.
void UnusedUIModuleCallback() {}

void RegisterUIModule(GlobalCallbacks& block)
{
    block.unused.Register(&UnusedUIModuleCallback);
    block.onModulesInitialize.Register(&UnusedUIModuleCallback);
    block.onModulesCleanup.Register(&UnusedUIModuleCallback);
}

[[maybe_unused]] const bool s_UIModuleRegistered = [] {
    SetEngineModuleRegistration(kEngineModuleUI, &RegisterUIModule);
    return true;
}();

} // namespace

CanvasManager* GetCanvasManagerPtr()
{
    return gCanvasManager;
}

void SetWillRenderCanvasesFunction(WillRenderCanvasesFunction function)
{
    gWillRenderCanvases = function;
}

CanvasManager::CanvasManager()
    : m_RootCanvases(kMemLabelRenderer), m_Pending(PendingMap::allocator_type()), m_OverlayVisits(kMemLabelRenderer)
{
}

CanvasManager::~CanvasManager()
{
    while (!m_Pending.empty())
        DropPending(m_Pending.begin());
}

void CanvasManager::DropPending(PendingMap::iterator it)
{
    for (CanvasRenderer* renderer : it->second)
        renderer->m_PendingIn = nullptr;
    m_Pending.erase(it);
}

void CanvasManager::Create()
{
    if (gCanvasManager != nullptr)
        return;
    gCanvasManager = VorlaNew<CanvasManager>(kMemLabelRenderer);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.slots[6] = &HookUpdateRootCanvasRects;
    loop.slots[30] = &HookUpdateRootCanvasRects;
    loop.slots[39] = &HookAlignCameraCanvases;
    loop.slots[40] = &HookWillRenderCanvases;
    loop.slots[41] = &HookRenderWorldSpaceCanvases;
    loop.slots[42] = &HookRenderCameraCanvases;
    loop.displayHook = &HookRenderOverlays;
    loop.standaloneCameraFirst = &HookStandaloneAlign;
    loop.standaloneCameraSecond = &HookWillRenderCanvases;
    GetEngineCallbacks().onStandaloneRender.Register(&CallbackRenderCanvasesForCamera);
}

void CanvasManager::Destroy()
{
    VorlaDelete(gCanvasManager, kMemLabelRenderer);
    gCanvasManager = nullptr;
    GetEngineCallbacks().onStandaloneRender.Unregister(&CallbackRenderCanvasesForCamera);
}

void CanvasManager::AddRootCanvas(Canvas& canvas)
{
    if (std::find(m_RootCanvases.begin(), m_RootCanvases.end(), &canvas) != m_RootCanvases.end())
        return;
    if (canvas.GetRenderMode() != Canvas::kScreenSpaceOverlay) {
        m_RootCanvases.push_back(&canvas);
        return;
    }
    const int order = EffectiveSortingOrder(canvas);
    size_t at = 0;
    while (at < m_RootCanvases.size() && EffectiveSortingOrder(*m_RootCanvases[at]) <= order)
        ++at;
    m_RootCanvases.insert(m_RootCanvases.begin() + at, &canvas);
}

void CanvasManager::RemoveRootCanvas(Canvas& canvas)
{
    auto it = std::find(m_RootCanvases.begin(), m_RootCanvases.end(), &canvas);
    if (it == m_RootCanvases.end())
        return;
    m_RootCanvases.erase(it);
    RemoveCanvasEntry(&canvas);
}

void CanvasManager::SortRootCanvases()
{
    std::sort(m_RootCanvases.begin(), m_RootCanvases.end(), &SortsBefore);
}

int CanvasManager::GetRenderOrder(const Canvas& canvas) const
{
    for (size_t i = 0; i < m_RootCanvases.size(); ++i) {
        if (m_RootCanvases[i] == &canvas)
            return static_cast<int>(i);
    }
    return static_cast<int>(m_RootCanvases.size());
}

void CanvasManager::SetAllCanvasesOrderDirty()
{
    for (Canvas* canvas : m_RootCanvases)
        canvas->SetOrderDirtyRecursive();
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr || renderer->m_PendingIn == canvas)
        return;
    GameObject* gameObject = canvas->GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // A renderer is pending in one canvas at a time (it leaves the old one's list when its
    // canvas changes).
    if (renderer->m_PendingIn != nullptr)
        RemoveDirtyRenderer(renderer->m_PendingIn, renderer);
    auto it = m_Pending.find(canvas);
    if (it == m_Pending.end())
        it = m_Pending.emplace(canvas, RendererList(kMemLabelRenderer)).first;
    it->second.push_back(renderer);
    renderer->m_PendingIn = canvas;
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer* renderer)
{
    if (canvas == nullptr || renderer->m_PendingIn != canvas)
        return;
    renderer->m_PendingIn = nullptr;
    auto it = m_Pending.find(canvas);
    if (it == m_Pending.end())
        return;
    RendererList& list = it->second;
    auto at = std::find(list.begin(), list.end(), renderer);
    if (at != list.end())
        list.erase(at);
}

void CanvasManager::RemoveCanvasEntry(Canvas* canvas)
{
    if (canvas == nullptr)
        return;
    auto it = m_Pending.find(canvas);
    if (it != m_Pending.end())
        DropPending(it);
}

bool CanvasManager::IsDirtyRenderer(const Canvas* canvas, const CanvasRenderer* renderer) const
{
    return canvas != nullptr && renderer->m_PendingIn == canvas;
}

void CanvasManager::TakeDirtyRenderers(Canvas* canvas, RendererList& taken)
{
    auto it = m_Pending.find(canvas);
    if (it == m_Pending.end())
        return;
    taken.swap(it->second);
    for (CanvasRenderer* renderer : taken)
        renderer->m_PendingIn = nullptr;
}

void CanvasManager::SyncDirtyRenderers(Canvas& canvas)
{
    // Taken first: a synchronisation may record renderers again (left for next time).
    RendererList pending(kMemLabelRenderer);
    TakeDirtyRenderers(&canvas, pending);
    for (CanvasRenderer* renderer : pending)
        renderer->SyncDirtyState();
    // The memory goes back to the canvas's list when that is still empty, for the next frame.
    pending.clear();
    auto it = m_Pending.find(&canvas);
    if (it != m_Pending.end() && it->second.empty())
        it->second.swap(pending);
}

void CanvasManager::UpdateRootCanvasRects()
{
    // A refit may notify scripts, which may add or remove canvases: walk by index. A canvas
    // its refit destroyed has left the list, so the next one is at the same index.
    for (size_t i = 0; i < m_RootCanvases.size();) {
        const Canvas* canvas = m_RootCanvases[i];
        if (m_RootCanvases[i]->UpdateCanvasRectTransform(false) || i >= m_RootCanvases.size() ||
            m_RootCanvases[i] == canvas)
            ++i;
    }
}

void CanvasManager::AlignCameraCanvases()
{
    for (size_t i = 0; i < m_RootCanvases.size(); ++i) {
        Canvas& canvas = *m_RootCanvases[i];
        if (canvas.GetRenderMode() != Canvas::kScreenSpaceCamera)
            continue;
        const uint32_t changed = canvas.AlignToCamera();
        if (changed != 0)
            if (Transform* transform = canvas.GetTransformPtr())
                transform->NotifyTransformChanged(changed);
    }
}

void CanvasManager::WillRenderCanvases()
{
    if (gWillRenderCanvases != nullptr)
        gWillRenderCanvases();
    for (size_t i = 0; i < m_RootCanvases.size(); ++i)
        m_RootCanvases[i]->UpdateBatches(false);
}

void CanvasManager::RenderWorldSpaceCanvases()
{
    SetGUIZTestMode(kGUIZTestLessEqual);
    int counter = 0;
    RenderManager* renderManager = GetRenderManagerPtr();
    if (renderManager == nullptr)
        return;
    dynamic_array<Camera*> cameras(kMemLabelTempAlloc);
    CollectCameras(renderManager->GetOffscreenCameras(), cameras);
    CollectCameras(renderManager->GetOnscreenCameras(), cameras);
    for (size_t i = 0; i < m_RootCanvases.size(); ++i) {
        Canvas* canvas = m_RootCanvases[i];
        if (canvas->GetRenderMode() != Canvas::kWorldSpace)
            continue;
        for (Camera* camera : cameras)
            canvas->RenderForCamera(camera, counter, false);
    }
}

void CanvasManager::RenderCameraCanvases()
{
    SetGUIZTestMode(kGUIZTestLessEqual);
    int counter = 0;
    for (size_t i = 0; i < m_RootCanvases.size(); ++i) {
        Canvas* canvas = m_RootCanvases[i];
        if (canvas->GetRenderMode() == Canvas::kScreenSpaceCamera)
            canvas->RenderForCamera(canvas->GetCamera(), counter, false);
    }
}

void CanvasManager::RenderCanvasesForCamera(Camera* camera)
{
    SetGUIZTestMode(kGUIZTestLessEqual);
    int counter = 0;
    for (size_t i = 0; i < m_RootCanvases.size(); ++i) {
        Canvas* canvas = m_RootCanvases[i];
        const int mode = canvas->GetRenderMode();
        if (mode == Canvas::kWorldSpace || (mode == Canvas::kScreenSpaceCamera && canvas->GetCamera() == camera))
            canvas->RenderForCamera(camera, counter, true);
    }
}

void CanvasManager::RenderOverlays(int display)
{
    if (display == 0)
        m_OverlayVisits.clear();
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    device.Clear(kClearStencil, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    float width = 0.0f, height = 0.0f;
    Canvas::GetDisplaySize(display, width, height);
    const RectInt viewport = {0, 0, static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
    device.SetViewport(viewport);
    static int32_t s_ScreenParams = -1;
    if (s_ScreenParams < 0)
        FindBuiltinVectorParam("_ScreenParams", &s_ScreenParams);
    if (s_ScreenParams >= 0) {
        const float w = static_cast<float>(viewport.width);
        const float h = static_cast<float>(viewport.height);
        device.GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(s_ScreenParams),
                                                      Vector4f(w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h));
    }
    SetGUIZTestMode(kGUIZTestAlways);
    for (size_t i = 0; i < m_RootCanvases.size(); ++i) {
        Canvas* canvas = m_RootCanvases[i];
        if (canvas->GetTargetDisplay() != display || canvas->GetRenderMode() != Canvas::kScreenSpaceOverlay)
            continue;
        m_OverlayVisits.push_back(OverlayVisit{display, canvas->GetInstanceID()});
        canvas->RenderOverlay();
    }
}

} // namespace UI

namespace UI {

void Canvas::GetDisplaySize(int display, float& width, float& height)
{
    int displayWidth = 0, displayHeight = 0;
    if (display > 0 && display < GetPlatformDisplayCount() &&
        GetPlatformDisplaySize(display, &displayWidth, &displayHeight)) {
        width = static_cast<float>(displayWidth);
        height = static_cast<float>(displayHeight);
        return;
    }
    ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

} // namespace UI
