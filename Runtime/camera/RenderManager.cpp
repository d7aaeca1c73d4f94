#include "Runtime/camera/RenderManager.h"

#include <algorithm>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/behaviour/BehaviourListNode.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"

namespace {

RenderManager* gRenderManager = nullptr;
CameraRenderHooks gHooks = {};

// The camera of an id, or null when the id no longer names a live camera.
Camera* ResolveCamera(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr || !IsDerivedFrom(object, Camera::kClassID))
        return nullptr;
    return static_cast<Camera*>(object);
}

void RemoveID(RenderManager::CameraList& list, int32_t instanceID)
{
    list.remove(instanceID);
}

// The screen's size changed: cameras that follow its aspect take the new one.
void OnScreenSizeChanged()
{
    if (gRenderManager != nullptr)
        gRenderManager->ResetScreenCameraAspects();
}

// Only display 0 exists on this platform.
bool IsDisplayActive(int display)
{
    return display == 0;
}

} // namespace

CameraRenderHooks& GetCameraRenderHooks()
{
    return gHooks;
}

RenderManager::RenderManager() = default;
RenderManager::~RenderManager() = default;

template <class Function> void RenderManager::ForEachCamera(const CameraList& list, Function function)
{
    // The list may change under the call (a camera released by the callee): walk a copy.
    const CameraList ids = list;
    for (int32_t id : ids) {
        if (Camera* camera = ResolveCamera(id))
            function(*camera);
    }
}

void RenderManager::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    if (m_InsideRenderOrCull) {
        RemoveID(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    RemoveID(m_CamerasToAdd, id);
    RemoveID(m_CamerasToRemove, id);
    RemoveID(m_Cameras, id);
    RemoveID(m_OffscreenCameras, id);

    CameraList& target = camera.GetTargetTexture() != nullptr ? m_OffscreenCameras : m_Cameras;
    const float depth = camera.GetDepth();
    auto position = std::find_if(target.begin(), target.end(), [depth](int32_t entry) {
        const Camera* other = ResolveCamera(entry);
        return other != nullptr && other->GetDepth() > depth;
    });
    target.insert(position, id);
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    RemoveID(m_CamerasToAdd, id);
    RemoveID(m_CamerasToRemove, id);
    if (m_InsideRenderOrCull) {
        m_CamerasToRemove.push_back(id);
    } else {
        RemoveID(m_Cameras, id);
        RemoveID(m_OffscreenCameras, id);
    }
    if (ResolveCamera(m_CurrentCamera) == &camera)
        m_CurrentCamera = m_Cameras.empty() ? 0 : m_Cameras.front();
}

Camera* RenderManager::GetCurrentCamera() const
{
    return ResolveCamera(m_CurrentCamera);
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

void RenderManager::CullAndRender(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    m_CurrentCamera = id;
    // One camera's cull results live for its cull and render; the shared renderer scene
    // made from them may stay alive in render jobs.
    CullResults results;
    if (camera.GetEnabled() && gHooks.cull != nullptr)
        gHooks.cull(camera, results);
    // A camera its own pre-cull callback destroyed or disabled is not rendered this frame.
    if (Camera::IsAlive(&camera, id) && camera.GetEnabled()) {
        camera.UpdateVelocity();
        if (gHooks.render != nullptr)
            gHooks.render(camera, results, Camera::kRenderFlagSetRenderTarget);
    }
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    // Additions are queued while the loop runs, so the list itself does not change.
    for (int32_t id : m_OffscreenCameras) {
        if (gHooks.rendererSceneEndRendering != nullptr)
            gHooks.rendererSceneEndRendering();
        Camera* camera = ResolveCamera(id);
        if (camera != nullptr) {
            CullAndRender(*camera);
            // The render may have destroyed it.
            camera = ResolveCamera(id);
        } else {
            m_CurrentCamera = 0;
        }
        if (camera != nullptr && gHooks.clearCameraIntermediateRenderers != nullptr)
            gHooks.clearCameraIntermediateRenderers(*camera);
        if (gHooks.rendererSceneApplyPendingRemovals != nullptr)
            gHooks.rendererSceneApplyPendingRemovals();
    }
    if (gHooks.updateReflectionProbes != nullptr)
        gHooks.updateReflectionProbes();
    m_InsideRenderOrCull = false;
    ProcessPendingCameras();
}

void RenderManager::RenderCameras(int display, CameraRenderedCallback callback)
{
    m_InsideRenderOrCull = true;
    for (int32_t id : m_Cameras) {
        Camera* camera = ResolveCamera(id);
        if (camera == nullptr || camera->GetTargetDisplay() != display || !IsDisplayActive(display))
            continue;
        if (gHooks.rendererSceneEndRendering != nullptr)
            gHooks.rendererSceneEndRendering();
        CullAndRender(*camera);
        camera = ResolveCamera(id);
        if (camera != nullptr && gHooks.clearCameraIntermediateRenderers != nullptr)
            gHooks.clearCameraIntermediateRenderers(*camera);
        if (gHooks.rendererSceneApplyPendingRemovals != nullptr)
            gHooks.rendererSceneApplyPendingRemovals();
        if (callback != nullptr)
            callback(GetRendererScenePtr());
    }
    m_InsideRenderOrCull = false;
    ProcessPendingCameras();
}

void RenderManager::ProcessPendingCameras()
{
    const CameraList removals = m_CamerasToRemove;
    for (int32_t id : removals) {
        if (Camera* camera = ResolveCamera(id)) {
            RemoveCamera(*camera);
        } else {
            // A destroyed camera leaves the lists by id.
            RemoveID(m_Cameras, id);
            RemoveID(m_OffscreenCameras, id);
        }
    }
    m_CamerasToRemove.clear();
    const CameraList additions = m_CamerasToAdd;
    for (int32_t id : additions) {
        if (Camera* camera = ResolveCamera(id))
            AddCamera(*camera);
    }
    m_CamerasToAdd.clear();
}

void RenderManager::RegisterRenderNodeProvider(int32_t renderQueue, RenderNodeProvider& provider)
{
    m_RenderNodeProviders[renderQueue] = &provider;
}

void RenderManager::AddProjector(Projector& projector, int32_t renderQueue)
{
    for (ProjectorEntry& entry : m_Projectors) {
        if (entry.projector == &projector) {
            entry.renderQueue = renderQueue;
            return;
        }
    }
    m_Projectors.push_back(ProjectorEntry{&projector, renderQueue});
}

void RenderManager::RemoveProjector(Projector& projector)
{
    for (auto it = m_Projectors.begin(); it != m_Projectors.end(); ++it) {
        if (it->projector == &projector) {
            m_Projectors.erase(it);
            return;
        }
    }
}

void RenderManager::UnregisterRenderNodeProvider(int32_t renderQueue)
{
    m_RenderNodeProviders.erase(renderQueue);
}

bool RenderManager::AnyCameraWantsMotionVectors() const
{
    for (const CameraList* list : {&m_Cameras, &m_OffscreenCameras}) {
        for (int32_t id : *list) {
            const Camera* camera = ResolveCamera(id);
            if (camera != nullptr && camera->GetEnabled() &&
                (camera->GetDepthTextureMode() & Camera::kDepthTextureMotionVectors) != 0)
                return true;
        }
    }
    return false;
}

void RenderManager::UpdatePreviousViewProjections()
{
    ForEachCamera(m_Cameras, [](Camera& camera) { camera.UpdatePreviousViewProjection(); });
    ForEachCamera(m_OffscreenCameras, [](Camera& camera) { camera.UpdatePreviousViewProjection(); });
}

void RenderManager::ClearIntermediateRenderers()
{
    if (gHooks.clearSceneIntermediateRenderers != nullptr)
        gHooks.clearSceneIntermediateRenderers();
    if (gHooks.clearCameraIntermediateRenderers != nullptr) {
        ForEachCamera(m_OffscreenCameras, [](Camera& camera) { gHooks.clearCameraIntermediateRenderers(camera); });
        ForEachCamera(m_Cameras, [](Camera& camera) { gHooks.clearCameraIntermediateRenderers(camera); });
    }
    GetGraphicsResetCallbacks().Invoke();
}

EngineCallbackList<void()>& GetGraphicsResetCallbacks()
{
    // Zero-initialised static storage: usable from any static initialiser.
    static EngineCallbackList<void()> s_Callbacks;
    return s_Callbacks;
}

void RenderManager::InvokeOnRenderObject()
{
    BehaviourListNode& list = GetRenderObjectBehaviourList();
    if (list.next == &list)
        return;
    // Move the entries to a local ring; each goes back to the end of the list just before
    // it runs, so a behaviour that leaves (or joins) meanwhile is handled by its own links.
    BehaviourListNode local;
    local.next = list.next;
    local.prev = list.prev;
    local.next->prev = &local;
    local.prev->next = &local;
    list.next = list.prev = &list;
    while (local.next != &local) {
        BehaviourListNode* node = local.next;
        node->RemoveFromList();
        node->prev = list.prev;
        node->next = &list;
        list.prev->next = node;
        list.prev = node;
        static_cast<ScriptBehaviour*>(node->owner)->RenderObject();
    }
    local.next = local.prev = nullptr;
}

void RenderManager::ResetScreenCameraAspects()
{
    ForEachCamera(m_Cameras, [](Camera& camera) {
        if (camera.IsImplicitAspect())
            camera.ResetAspect();
    });
}

void RenderManager::OnRenderSurfaceReleased(RenderSurfaceHandle surface, Texture* texture)
{
    ForEachCamera(m_OffscreenCameras, [&](Camera& camera) { camera.OnTargetSurfaceReleased(surface, texture); });
    ForEachCamera(m_Cameras, [&](Camera& camera) { camera.OnTargetSurfaceReleased(surface, texture); });
}

void RenderManager::OnRenderTextureReleased(Texture* texture)
{
    ForEachCamera(m_OffscreenCameras, [&](Camera& camera) { camera.OnTargetTextureReleased(texture); });
}

RenderManager& GetRenderManager()
{
    return *gRenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return gRenderManager;
}

void CreateRenderManager()
{
    if (gRenderManager == nullptr) {
        gRenderManager = VorlaNew<RenderManager>(kMemLabelNewDelete);
        GetEngineCallbacks().onScreenSizeChanged.Register(&OnScreenSizeChanged);
    }
}

void DestroyRenderManager()
{
    if (gRenderManager != nullptr)
        GetEngineCallbacks().onScreenSizeChanged.Unregister(&OnScreenSizeChanged);
    VorlaDelete(gRenderManager, kMemLabelNewDelete);
    gRenderManager = nullptr;
}

void PrepareSceneForRender()
{
    if (gHooks.prepareSceneForRender != nullptr)
        gHooks.prepareSceneForRender();
}
