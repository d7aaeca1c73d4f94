// RendererScene: the engine-wide registry of everything that can be culled, one node per
// enabled renderer with its world box in a parallel array. Adds are refused and removals
// deferred while a camera renders; per-node visibility bytes tell renderers when they
// became visible or invisible. Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/camera/renderers/IntermediateRenderer.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/AABB.h"

class BaseRenderer;
class Renderer;

// What the renderer scene reads of the scene's occlusion settings, the manager in the
// scene-settings slot of the manager context: the occlusion data and, by position in it,
// the instance ids of the renderers it holds in the static part. No class of this player
// provides it, so the static part stays empty unless one is installed.
class SceneOcclusionSettings
{
public:
    virtual ~SceneOcclusionSettings() = default;
    virtual const void* GetOcclusionData() const = 0;
    virtual const int32_t* GetStaticRendererIDs() const = 0;
    virtual int32_t GetStaticRendererCount() const = 0;
};

// Visibility byte bits.
constexpr uint8_t kSceneVisibleThisFrame = 1;
constexpr uint8_t kSceneVisiblePreviousFrame = 2;
constexpr uint8_t kSceneBecameVisibleSent = 4;

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new handle, or -1 (logged) while a camera renders.
    int32_t AddRenderer(Renderer& renderer);
    // The node's renderer; null (logged) for a bad handle. Deferred while rendering.
    BaseRenderer* RemoveRenderer(int32_t handle);
    void SetPreventAddRemoveRenderer(bool prevent);
    bool IsPreventingAddRemove() const { return m_PreventAddRemoveRenderer > 0; }
    void ApplyPendingRemovals();
    // The pending removals, then the static part's rebuild when one was requested.
    void EndRendering();
    // The static part is rebuilt from the scene's occlusion settings at the next
    // EndRendering (a scene's occlusion data came or went).
    void RequestStaticRebuild() { m_StaticRebuildRequested = true; }
    bool IsStaticRebuildRequested() const { return m_StaticRebuildRequested; }
    void UpdateDirtyBounds();
    void QueueBoundsUpdate(int32_t handle);
    void UpdateAllPreviousWorldMatrices();
    void NotifyInvisible();
    // After each cull: the visible static and dynamic node indices (dynamic ones counted
    // from the static count).
    void OnCullingDone(const int32_t* visibleStatic, int32_t staticCount, const int32_t* visibleDynamic,
                       int32_t dynamicCount);

    // Handles below it are the static part: each renderer at its place in the occlusion data
    // (cleared slots for those not in the scene); 0 without occlusion data.
    int32_t GetStaticCount() const { return m_StaticCount; }
    const void* GetOcclusionData() const { return m_OcclusionData; }
    int32_t GetDynamicCount() const { return GetNodeCount() - GetStaticCount(); }
    int32_t GetNodeCount() const { return static_cast<int32_t>(m_RendererNodes.size()); }
    SceneNode* GetNodes() { return m_RendererNodes.data(); }
    SceneNode* GetDynamicNodes() { return m_RendererNodes.data() + GetStaticCount(); }
    const AABB* GetBounds() const { return m_BoundingBoxes.data(); }
    const AABB* GetDynamicBounds() const { return m_BoundingBoxes.data() + GetStaticCount(); }
    SceneNode& GetNode(int32_t handle) { return m_RendererNodes[static_cast<size_t>(handle)]; }
    uint8_t GetVisibilityBits(int32_t handle) const { return m_VisibilityBits[static_cast<size_t>(handle)]; }
    void SetBounds(int32_t handle, const AABB& bounds) { m_BoundingBoxes[static_cast<size_t>(handle)] = bounds; }
    size_t GetPendingRemovalCount() const { return m_PendingRemoval.size(); }

    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }

private:
    // Removes the node now (no deferral).
    void RemoveRendererNow(int32_t handle);
    // Drops the old static part and places the renderers the occlusion settings list at
    // their positions before the dynamic ones; every renderer hears its new handle.
    void RebuildStaticPart();

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int32_t> m_PendingRemoval;
    dynamic_array<SceneNode> m_RendererNodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<uint8_t> m_VisibilityBits;
    dynamic_array<int32_t> m_DirtyBounds;
    void* m_OcclusionVisibility;
    const void* m_OcclusionData;
    int32_t m_StaticCount;
    int32_t m_PreventAddRemoveRenderer;
    bool m_StaticRebuildRequested;
};

// The engine's scene (made by the start-up callbacks); null outside them.
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
// The intermediate renderers one camera draws besides the scene's; made on first use.
IntermediateRenderers& GetCameraIntermediateRenderers(int32_t cameraInstanceID);
