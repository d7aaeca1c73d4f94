#include "Runtime/camera/renderers/RendererScene.h"

#include <algorithm>
#include <unordered_map>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/lighting/LightProbeProxyVolume.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"

namespace {

RendererScene* gRendererScene = nullptr;

// Per-camera lists by instance id; destroyed with the scene.
std::unordered_map<int32_t, IntermediateRenderers*>* gCameraIntermediateRenderers = nullptr;

void CullingDone(const int32_t* visibleStatic, int32_t staticCount, const int32_t* visibleDynamic, int32_t dynamicCount)
{
    if (gRendererScene != nullptr)
        gRendererScene->OnCullingDone(visibleStatic, staticCount, visibleDynamic, dynamicCount);
}

void SceneEndRendering()
{
    if (gRendererScene != nullptr)
        gRendererScene->EndRendering();
}

void SceneApplyPendingRemovals()
{
    if (gRendererScene != nullptr)
        gRendererScene->ApplyPendingRemovals();
}

void ClearSceneIntermediateRenderers()
{
    if (gRendererScene != nullptr)
        gRendererScene->GetIntermediateRenderers().Clear(0);
}

void ClearCameraIntermediateRenderers(Camera& camera)
{
    if (gCameraIntermediateRenderers == nullptr)
        return;
    auto found = gCameraIntermediateRenderers->find(camera.GetInstanceID());
    if (found != gCameraIntermediateRenderers->end())
        found->second->Clear(0);
}

// Once per frame before the cameras: the light-probe proxy volumes, then the renderers'
// pending updates, deferred ones too.
void PrepareScene()
{
    UpdateLightProbeProxyVolumes();
    Renderer::ProcessPendingUpdates(true);
}

void StorePreviousTransforms()
{
    if (gRendererScene != nullptr)
        gRendererScene->UpdateAllPreviousWorldMatrices();
}

void CreateRendererScene(void*)
{
    CreateIntermediateRendererPools();
    gRendererScene = VorlaNew<RendererScene>(kMemLabelRenderer);
    gCameraIntermediateRenderers = new std::unordered_map<int32_t, IntermediateRenderers*>();
    CameraRenderHooks& hooks = GetCameraRenderHooks();
    hooks.rendererSceneEndRendering = &SceneEndRendering;
    hooks.rendererSceneApplyPendingRemovals = &SceneApplyPendingRemovals;
    hooks.clearSceneIntermediateRenderers = &ClearSceneIntermediateRenderers;
    hooks.clearCameraIntermediateRenderers = &ClearCameraIntermediateRenderers;
    hooks.prepareSceneForRender = &PrepareScene;
    hooks.storePreviousTransforms = &StorePreviousTransforms;
}

void DestroyRendererScene(void*)
{
    if (gCameraIntermediateRenderers != nullptr) {
        for (auto& entry : *gCameraIntermediateRenderers)
            delete entry.second;
        delete gCameraIntermediateRenderers;
        gCameraIntermediateRenderers = nullptr;
    }
    VorlaDelete(gRendererScene, kMemLabelRenderer);
    gRendererScene = nullptr;
    DestroyIntermediateRendererPools();
}

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &CreateRendererScene, &DestroyRendererScene, 0, nullptr);

} // namespace

RendererScene& GetRendererScene()
{
    return *gRendererScene;
}

RendererScene* GetRendererScenePtr()
{
    return gRendererScene;
}

IntermediateRenderers& GetCameraIntermediateRenderers(int32_t cameraInstanceID)
{
    IntermediateRenderers*& list = (*gCameraIntermediateRenderers)[cameraInstanceID];
    if (list == nullptr)
        list = new IntermediateRenderers();
    return *list;
}

RendererScene::RendererScene()
    : m_PendingRemoval(kMemLabelDynamicArray), m_RendererNodes(kMemLabelDynamicArray),
      m_BoundingBoxes(kMemLabelDynamicArray), m_VisibilityBits(kMemLabelDynamicArray),
      m_DirtyBounds(kMemLabelDynamicArray), m_OcclusionVisibility(nullptr), m_OcclusionData(nullptr), m_StaticCount(0),
      m_PreventAddRemoveRenderer(0), m_StaticRebuildRequested(false)
{
    GetEngineCallbacks().onCullingFinished.Register(&CullingDone);
}

RendererScene::~RendererScene()
{
    m_IntermediateRenderers.Clear(0);
    if (m_OcclusionVisibility != nullptr)
        LabelledFree(m_OcclusionVisibility, kMemLabelCulling);
    m_OcclusionVisibility = nullptr;
    m_OcclusionData = nullptr;
    m_StaticCount = 0;
    // Nothing of the static part survives; only cleared slots are dropped, so renderers
    // still registered keep their handles until they leave.
    for (size_t i = m_RendererNodes.size(); i-- > 0;) {
        m_RendererNodes[i].staticIndex = -1;
        if (m_RendererNodes[i].renderer == nullptr) {
            m_RendererNodes.erase(m_RendererNodes.begin() + i);
            m_BoundingBoxes.erase(m_BoundingBoxes.begin() + i);
            m_VisibilityBits.erase(m_VisibilityBits.begin() + i);
        }
    }
    GetEngineCallbacks().onCullingFinished.Unregister(&CullingDone);
}

int32_t RendererScene::AddRenderer(Renderer& renderer)
{
    if (m_PreventAddRemoveRenderer > 0) {
        GameObject* gameObject = renderer.GetGameObjectPtr();
        ErrorFormatObject(renderer.GetInstanceID(),
                          "Enabling or adding a Renderer during rendering; this is not allowed. Renderer '%s' will "
                          "not be added.",
                          gameObject != nullptr ? gameObject->GetName() : "<null>");
        return -1;
    }
    // The first frame shows no motion.
    const AABB bounds = renderer.GetWorldAABB();
    renderer.UpdatePreviousWorldMatrix();

    const int32_t handle = GetNodeCount();
    SceneNode node;
    node.renderer = &renderer;
    node.layer = renderer.GetLayer();
    m_RendererNodes.push_back(node);
    m_BoundingBoxes.push_back(bounds);
    m_VisibilityBits.push_back(0);
    return handle;
}

BaseRenderer* RendererScene::RemoveRenderer(int32_t handle)
{
    if (handle < 0 || handle >= GetNodeCount()) {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    SceneNode& node = m_RendererNodes[static_cast<size_t>(handle)];
    BaseRenderer* renderer = node.renderer;
    if (m_PreventAddRemoveRenderer > 0) {
        if (!node.pendingRemoval) {
            m_PendingRemoval.push_back(handle);
            node.pendingRemoval = true;
        }
        return renderer;
    }
    RemoveRendererNow(handle);
    return renderer;
}

void RendererScene::RemoveRendererNow(int32_t handle)
{
    const size_t index = static_cast<size_t>(handle);
    if (handle < GetStaticCount()) {
        m_VisibilityBits[index] = 0;
        m_RendererNodes[index].renderer = nullptr;
        m_RendererNodes[index].boundsUpdateQueued = false;
        return;
    }
    // The last node always fills the hole, so no slot keeps a removed renderer.
    const size_t last = m_RendererNodes.size() - 1;
    if (index != last) {
        m_RendererNodes[index] = m_RendererNodes[last];
        m_BoundingBoxes[index] = m_BoundingBoxes[last];
        m_VisibilityBits[index] = m_VisibilityBits[last] != 0 ? 1 : 0;
        if (m_RendererNodes[index].boundsUpdateQueued)
            m_DirtyBounds.push_back(handle);
        BaseRenderer* moved = m_RendererNodes[index].renderer;
        if (moved != nullptr && moved->GetRendererType() <= kRendererTypeLastComponent)
            static_cast<Renderer*>(moved)->SetSceneHandle(handle);
    }
    m_RendererNodes.pop_back();
    m_BoundingBoxes.pop_back();
    m_VisibilityBits.pop_back();
}

void RendererScene::SetPreventAddRemoveRenderer(bool prevent)
{
    m_PreventAddRemoveRenderer += prevent ? 1 : -1;
}

void RendererScene::ApplyPendingRemovals()
{
    if (m_PendingRemoval.empty())
        return;
    // Largest first: a move into a removed slot never invalidates a handle still queued.
    std::sort(m_PendingRemoval.begin(), m_PendingRemoval.end());
    dynamic_array<int32_t> pending(kMemLabelDynamicArray);
    pending.swap(m_PendingRemoval);
    for (size_t i = pending.size(); i-- > 0;) {
        const int32_t handle = pending[i];
        if (handle < GetNodeCount()) {
            m_RendererNodes[static_cast<size_t>(handle)].pendingRemoval = false;
            RemoveRendererNow(handle);
        }
    }
}

void RendererScene::EndRendering()
{
    ApplyPendingRemovals();
    if (m_StaticRebuildRequested) {
        m_StaticRebuildRequested = false;
        RebuildStaticPart();
    }
}

void RendererScene::RebuildStaticPart()
{
    // The settings may be missing (no scene yet, or no class of this player provides them);
    // without data or a table the static part stays empty.
    const SceneOcclusionSettings* settings =
        dynamic_cast<const SceneOcclusionSettings*>(GetManagerPtrFromContext(ManagerContext::kSceneSettings));
    const void* data = settings != nullptr ? settings->GetOcclusionData() : nullptr;
    const int32_t* ids = settings != nullptr ? settings->GetStaticRendererIDs() : nullptr;
    const int32_t tableCount = settings != nullptr ? settings->GetStaticRendererCount() : 0;
    const int32_t staticCount = data != nullptr && ids != nullptr && tableCount > 0 ? tableCount : 0;

    // Each renderer's place in the occlusion data; the first listing of an id wins.
    std::unordered_map<int32_t, int32_t> positions;
    for (int32_t i = 0; i < staticCount; ++i)
        if (ids[i] != 0)
            positions.emplace(ids[i], i);
    for (SceneNode& node : m_RendererNodes) {
        node.staticIndex = -1;
        if (node.renderer == nullptr)
            continue;
        auto found = positions.find(node.renderer->GetRendererInstanceID());
        if (found != positions.end()) {
            node.staticIndex = found->second;
            positions.erase(found);
        }
    }

    // Cleared slots for the static renderers not in the scene, then the dynamic renderers in
    // their present order; cleared slots of the old static part are dropped.
    dynamic_array<SceneNode> nodes(kMemLabelDynamicArray);
    dynamic_array<AABB> bounds(kMemLabelDynamicArray);
    dynamic_array<uint8_t> visibility(kMemLabelDynamicArray);
    nodes.resize(static_cast<size_t>(staticCount));
    bounds.resize(static_cast<size_t>(staticCount));
    visibility.resize(static_cast<size_t>(staticCount));
    for (size_t i = 0; i < m_RendererNodes.size(); ++i) {
        SceneNode& node = m_RendererNodes[i];
        if (node.renderer == nullptr)
            continue;
        size_t slot = static_cast<size_t>(node.staticIndex);
        if (node.staticIndex < 0) {
            slot = nodes.size();
            nodes.push_back(node);
            bounds.push_back(m_BoundingBoxes[i]);
            visibility.push_back(m_VisibilityBits[i]);
        } else {
            nodes[slot] = node;
            bounds[slot] = m_BoundingBoxes[i];
            visibility[slot] = m_VisibilityBits[i];
        }
        nodes[slot].staticIndex = -1;
    }
    m_RendererNodes.swap(nodes);
    m_BoundingBoxes.swap(bounds);
    m_VisibilityBits.swap(visibility);
    m_OcclusionData = staticCount > 0 ? data : nullptr;
    m_StaticCount = staticCount;

    m_DirtyBounds.clear();
    for (int32_t handle = 0; handle < GetNodeCount(); ++handle) {
        const SceneNode& node = m_RendererNodes[static_cast<size_t>(handle)];
        if (node.renderer == nullptr)
            continue;
        if (node.boundsUpdateQueued)
            m_DirtyBounds.push_back(handle);
        if (node.renderer->GetRendererType() <= kRendererTypeLastComponent)
            static_cast<Renderer*>(node.renderer)->SetSceneHandle(handle);
    }
}

void RendererScene::UpdateDirtyBounds()
{
    for (int32_t handle : m_DirtyBounds) {
        if (handle < 0 || handle >= GetNodeCount())
            continue;
        SceneNode& node = m_RendererNodes[static_cast<size_t>(handle)];
        if (!node.boundsUpdateQueued || node.renderer == nullptr)
            continue;
        m_BoundingBoxes[static_cast<size_t>(handle)] = node.renderer->GetWorldAABB();
        node.boundsUpdateQueued = false;
    }
    m_DirtyBounds.clear();
}

void RendererScene::QueueBoundsUpdate(int32_t handle)
{
    if (handle < 0 || handle >= GetNodeCount())
        return;
    SceneNode& node = m_RendererNodes[static_cast<size_t>(handle)];
    if (!node.boundsUpdateQueued) {
        m_DirtyBounds.push_back(handle);
        node.boundsUpdateQueued = true;
    }
}

void RendererScene::UpdateAllPreviousWorldMatrices()
{
    for (SceneNode& node : m_RendererNodes)
        if (node.renderer != nullptr)
            node.renderer->UpdatePreviousWorldMatrix();
}

void RendererScene::NotifyInvisible()
{
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_RendererNodes.size(); ++i) {
        uint8_t& bits = m_VisibilityBits[i];
        if (bits == kSceneVisiblePreviousFrame && m_RendererNodes[i].renderer != nullptr &&
            !m_RendererNodes[i].pendingRemoval)
            m_RendererNodes[i].renderer->RendererBecameInvisible();
        bits = static_cast<uint8_t>((bits & kSceneVisibleThisFrame) << 1);
    }
    SetPreventAddRemoveRenderer(false);
    ApplyPendingRemovals();
}

void RendererScene::OnCullingDone(const int32_t* visibleStatic, int32_t staticCount, const int32_t* visibleDynamic,
                                  int32_t dynamicCount)
{
    const int32_t nodeCount = GetNodeCount();
    for (int32_t i = 0; i < staticCount; ++i)
        if (visibleStatic[i] >= 0 && visibleStatic[i] < nodeCount)
            m_VisibilityBits[static_cast<size_t>(visibleStatic[i])] |= kSceneVisibleThisFrame;
    for (int32_t i = 0; i < dynamicCount; ++i) {
        const int32_t handle = visibleDynamic[i] + GetStaticCount();
        if (handle >= 0 && handle < nodeCount)
            m_VisibilityBits[static_cast<size_t>(handle)] |= kSceneVisibleThisFrame;
    }
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_RendererNodes.size(); ++i) {
        if (m_VisibilityBits[i] != kSceneVisibleThisFrame || m_RendererNodes[i].renderer == nullptr ||
            m_RendererNodes[i].pendingRemoval)
            continue;
        m_RendererNodes[i].renderer->RendererBecameVisible();
        m_VisibilityBits[i] |= kSceneBecameVisibleSent;
    }
    SetPreventAddRemoveRenderer(false);
}
