// RenderManager: the engine-wide owner of the camera lists. On-screen cameras and those
// with a target texture are kept apart, each list in ascending depth (equal depths in the
// order they were added). The per-frame loops cull and render the off-screen cameras,
// then the on-screen ones of a display; cameras added or removed while a loop runs are
// queued and applied when it ends. Lists hold instance ids: an id that no longer resolves
// is passed over. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/callbacks/EngineCallbackList.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"

class Camera;
class RendererScene;
struct Projector;
class Texture;
struct PageBuffer;
struct RenderNode;

// Draws something of its own at one render queue of every camera: it fills one callback
// node per camera render node queue, which the forward loop draws by calling the node's
// drawCallback when it reaches that queue.
class RenderNodeProvider
{
public:
    virtual ~RenderNodeProvider() = default;
    // The node comes cleared, with nodeKind 1 and the provider's render queue in `layer`;
    // per-node data comes from the allocator section and is released by the node's
    // cleanupCallback. False adds no node.
    virtual bool FillCallbackNode(RenderNode& node, PageBuffer& allocator) = 0;
};

class RenderManager
{
public:
    typedef std::list<int32_t, LabelledStlAllocator<int32_t, kMemLabelRenderer>> CameraList;
    // Called after each on-screen camera with the renderer scene (null until it exists).
    typedef void (*CameraRenderedCallback)(RendererScene* rendererScene);
    // Providers by the render queue they draw at, in ascending order.
    typedef std::map<int32_t, RenderNodeProvider*, std::less<int32_t>,
                     LabelledStlAllocator<std::pair<const int32_t, RenderNodeProvider*>, kMemLabelRenderer>>
        RenderNodeProviderMap;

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

    // One provider per render queue: a later registration at the same queue replaces the
    // earlier one. The provider stays the caller's.
    void RegisterRenderNodeProvider(int32_t renderQueue, RenderNodeProvider& provider);
    void UnregisterRenderNodeProvider(int32_t renderQueue);
    const RenderNodeProviderMap& GetRenderNodeProviders() const { return m_RenderNodeProviders; }
    // The projectors each camera's render nodes get a node of, with the render queue their
    // node draws at (the projector stays the caller's; a second add changes the queue).
    struct ProjectorEntry
    {
        Projector* projector;
        int32_t renderQueue;
    };
    typedef std::vector<ProjectorEntry, LabelledStlAllocator<ProjectorEntry, kMemLabelRenderer>> ProjectorList;
    void AddProjector(Projector& projector, int32_t renderQueue);
    void RemoveProjector(Projector& projector);
    const ProjectorList& GetProjectors() const { return m_Projectors; }

    // How many callback nodes the providers and projectors may add to one queue.
    uint32_t GetProviderNodeCapacity() const
    {
        return static_cast<uint32_t>(m_RenderNodeProviders.size() + m_Projectors.size());
    }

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
    RenderNodeProviderMap m_RenderNodeProviders;
    ProjectorList m_Projectors;
};

// The instance made by the graphics settings' class set-up; null before and after.
RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();

// Raised by RenderManager::ClearIntermediateRenderers after every camera's intermediate
// renderers were dropped: whoever made them from shared device buffers releases those
// buffers there (the graphics-reset list). Static storage, so it exists before and after
// the render manager.
EngineCallbackList<void()>& GetGraphicsResetCallbacks();
void CreateRenderManager();
void DestroyRenderManager();

// Once per frame and before a stand-alone render: particles, light-probe proxies and the
// renderers' pending updates.
void PrepareSceneForRender();
