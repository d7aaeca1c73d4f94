// RenderManager: the engine-wide owner of the camera lists. On-screen cameras and those
// with a target texture are kept apart, each list in ascending depth (equal depths in the
// order they were added). The per-frame loops cull and render the off-screen cameras,
// then the on-screen ones of a display; cameras added or removed while a loop runs are
// queued and applied when it ends. Lists hold instance ids: an id that no longer resolves
// is passed over. Main thread only.
#pragma once

#include <cstdint>
#include <list>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class Camera;
class Texture;

class RenderManager
{
public:
    typedef std::list<int32_t, LabelledStlAllocator<int32_t, kMemLabelRenderer>> CameraList;
    // Called after each on-screen camera with the renderer scene (null until it exists).
    typedef void (*CameraRenderedCallback)(void* rendererScene);

    RenderManager();
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);

    void RenderOffscreenCameras();
    void RenderCameras(int display, CameraRenderedCallback callback = nullptr);
    void ProcessPendingCameras();

    bool AnyCameraWantsMotionVectors() const;
    void UpdatePreviousViewProjections();
    void ClearIntermediateRenderers();
    // "OnRenderObject" of the script behaviours that define it, in joining order; one that
    // leaves the list while the others run is not called.
    void InvokeOnRenderObject();
    void ResetScreenCameraAspects();
    void OnRenderSurfaceReleased(RenderSurfaceHandle surface, Texture* texture);
    void OnRenderTextureReleased(Texture* texture);

    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffscreenCameras; }
    // Both lists' sizes added (Camera.allCamerasCount).
    int GetCameraCount() const { return static_cast<int>(m_Cameras.size() + m_OffscreenCameras.size()); }
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

private:
    // Culls and renders one resolved camera as the loops do.
    void CullAndRender(Camera& camera);
    // Calls the function on every camera of the list that resolves.
    template <class Function> static void ForEachCamera(const CameraList& list, Function function);

    int32_t m_CurrentCamera = 0;
    CameraList m_Cameras;
    CameraList m_OffscreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRenderOrCull = false;
};

// The instance made by the graphics settings' class set-up; null before and after.
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
void CreateRenderManager();
void DestroyRenderManager();

// Once per frame and before a stand-alone render: particles, light-probe proxies and the
// renderers' pending updates.
void PrepareSceneForRender();
