#include "Runtime/camera/BaseRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/renderers/MaterialDataHooks.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/PageAllocator.h"
#include "Runtime/lighting/RendererProbeServices.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

// A new renderer computes its transform info on first use.
BaseRenderer::BaseRenderer(uint32_t rendererType)
    : m_TransformDirty(true), m_BoundsDirty(true), m_TransformInfo(), m_SortingKey(MakeSortingKey(0, 0)),
      m_CustomProperties(nullptr), m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f),
      m_LightmapTilingOffsetDynamic(1.0f, 1.0f, 0.0f, 0.0f), m_LightmapIndex(0xFFFF), m_LightmapIndexDynamic(0xFFFF),
      m_LastLightProbeTetIndex(-1), m_RendererFlags((rendererType & kRendererFlagTypeMask) | kRendererFlagsDefault),
      m_LightProbeVolumeOverride(0), m_ProbeAnchor(0)
{
}

BaseRenderer::~BaseRenderer() = default;

const AABB& BaseRenderer::GetWorldAABB()
{
    // The update recomputes everything either flag asks for, so both are clean afterwards.
    if (m_TransformDirty || m_BoundsDirty) {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo.worldAABB;
}

void BaseRenderer::GetWorldAABB(AABB& out)
{
    out = GetWorldAABB();
}

const AABB& BaseRenderer::GetLocalAABB()
{
    GetWorldAABB();
    return m_TransformInfo.localAABB;
}

uint32_t BaseRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry)
{
    return FillRenderNode(nodes, entry);
}

const GameObject* BaseRenderer::GetProbeVolumeGameObject() const
{
    Object* object = Object::IDToPointer(m_LightProbeVolumeOverride);
    return object != nullptr && IsDerivedFrom(object, GameObject::kClassID) ? static_cast<GameObject*>(object)
                                                                            : nullptr;
}

void BaseRenderer::InvokeTypeCallbacks()
{
    const uint32_t type = GetRendererType();
    if (type >= 10)
        return;
    Camera* camera = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCamera() : nullptr;
    const Matrix4x4f identity;
    BaseRenderer* self = this;
    GetEngineCallbacks().visibleRenderers[type].Invoke(&self, 1, camera,
                                                       camera != nullptr ? camera->GetWorldToCameraMatrix() : identity);
}

void BaseRenderer::FillRenderNodeCommon(RenderNode& node, float lodFade)
{
    FillRenderNodeCommon(node, lodFade, GetLayer());
}

void BaseRenderer::FillRenderNodeCommon(RenderNode& node, float lodFade, int32_t layer)
{
    node.worldMatrix = m_TransformInfo.worldMatrix;
    node.prevWorldMatrix = m_TransformInfo.prevWorldMatrix;
    node.worldAABB = m_TransformInfo.worldAABB;
    node.localAABB = m_TransformInfo.localAABB;
    node.transformType = m_TransformInfo.transformType;
    node.sortingKey = m_SortingKey;
    node.customProperties = m_CustomProperties;
    if (m_CustomProperties != nullptr) {
        m_CustomProperties->AddRef();
        node.propertiesHash = m_CustomProperties->GetHash();
        node.propertiesLayoutHash = m_CustomProperties->GetLayoutHash();
    } else {
        node.propertiesHash = 0;
        node.propertiesLayoutHash = 0;
    }
    node.lightmapST = m_LightmapTilingOffset;
    node.lightmapSTDynamic = m_LightmapTilingOffsetDynamic;
    node.lightmapIndex = m_LightmapIndex;
    node.lightmapIndexDynamic = m_LightmapIndexDynamic;
    node.lastLightProbeTetIndex = m_LastLightProbeTetIndex;
    node.rendererFlags = m_RendererFlags;
    node.lodFade = lodFade;
    node.layer = layer;
    node.instanceID = GetRendererType() <= kRendererTypeLastComponent ? GetRendererInstanceID() : 0;
    node.renderer = this;
}

void BaseRenderer::FillProbeData(RenderNode& node, const LightProbeContext& context)
{
    // Resolved without loading: an anchor that is not in memory counts as none.
    Object* anchorObject = Object::IDToPointer(m_ProbeAnchor);
    const Transform* anchor = anchorObject != nullptr && IsDerivedFrom(anchorObject, Transform::kClassID)
                                  ? static_cast<const Transform*>(anchorObject)
                                  : nullptr;
    FindReflectionProbes(anchor, m_TransformInfo.worldAABB, node.reflectionProbeBounds, node.reflectionProbeIndex0,
                         node.reflectionProbeIndex1);

    const uint32_t usage = (node.rendererFlags & kRendererFlagLightProbeMask) >> kRendererFlagLightProbeShift;
    int32_t volume = -1;
    if (usage == kLightProbeUsageProxyVolume)
        volume = FindLightProbeProxyVolume(GetProbeVolumeGameObject());
    node.lightProbeProxyVolumeIndex = static_cast<int16_t>(volume);
    uint32_t nodeUsage = usage;
    if (volume == -1 && usage == kLightProbeUsageProxyVolume) {
        nodeUsage = kLightProbeUsageBlendProbes;
        node.rendererFlags = (node.rendererFlags & ~kRendererFlagLightProbeMask) |
                             (kLightProbeUsageBlendProbes << kRendererFlagLightProbeShift);
    }
    if (nodeUsage == kLightProbeUsageBlendProbes || nodeUsage == kLightProbeUsageProxyVolume) {
        const Vector3f position = anchor != nullptr ? anchor->GetPosition() : m_TransformInfo.worldAABB.m_Center;
        m_LastLightProbeTetIndex =
            FindLightProbeCoords(context, position, m_LastLightProbeTetIndex, node.lightProbeCoords);
    }
}

void* AllocateFromPageBuffer(PageBuffer& buffer, size_t size)
{
    const uint32_t rounded = static_cast<uint32_t>((size + 7) & ~size_t(7));
    if (buffer.page == nullptr || buffer.capacity - buffer.used < rounded) {
        if (buffer.allocator == nullptr)
            return nullptr;
        const uint32_t pageSize = rounded > PageAllocator::kDefaultPageSize
                                      ? rounded
                                      : static_cast<uint32_t>(PageAllocator::kDefaultPageSize);
        buffer.NewPage(pageSize);
        if (buffer.page == nullptr)
            return nullptr;
    }
    void* result = buffer.page + buffer.used;
    buffer.used += rounded;
    return result;
}

namespace {

// The material entries and sub-set indices of the node, or false without memory.
bool ReserveMaterialArrays(PageBuffer& allocator, RenderNode& node, int32_t count)
{
    node.materialCount = count < 1 ? 0 : count;
    node.materials = nullptr;
    node.subsetIndices = nullptr;
    if (count < 1)
        return true;
    node.materials = static_cast<RenderNodeMaterial*>(
        AllocateFromPageBuffer(allocator, sizeof(RenderNodeMaterial) * static_cast<size_t>(count)));
    node.subsetIndices =
        static_cast<int32_t*>(AllocateFromPageBuffer(allocator, sizeof(int32_t) * static_cast<size_t>(count)));
    if (node.materials == nullptr || node.subsetIndices == nullptr) {
        node.materialCount = 0;
        node.materials = nullptr;
        node.subsetIndices = nullptr;
        return false;
    }
    return true;
}

} // namespace

bool BaseRenderer::FlattenMaterials(PageBuffer& allocator, RenderNode& node)
{
    if (!ReserveMaterialArrays(allocator, node, GetMaterialCount()))
        return true;
    const MaterialDataHooks& hooks = GetMaterialDataHooks();
    for (int32_t i = 0; i < node.materialCount; ++i) {
        RenderNodeMaterial& material = node.materials[i];
        material.customRenderQueue = -1;
        material.holdsReference = 1;
        material.sharedMaterialData = hooks.acquireSharedMaterialData != nullptr
                                          ? hooks.acquireSharedMaterialData(GetMaterial(i), &material.customRenderQueue)
                                          : nullptr;
        node.subsetIndices[i] = GetSubsetIndex(i);
    }
    return true;
}

bool BaseRenderer::FlattenMaterialsThreaded(PageBuffer& allocator, RenderNode& node)
{
    if (!ReserveMaterialArrays(allocator, node, GetMaterialCount()))
        return false;
    const MaterialDataHooks& hooks = GetMaterialDataHooks();
    RenderNodeMaterialShare* share = GetPreparingMaterialShare();
    const RenderNodeMaterialShare shareBefore = share != nullptr ? *share : RenderNodeMaterialShare();
    for (int32_t i = 0; i < node.materialCount; ++i) {
        RenderNodeMaterial& material = node.materials[i];
        material.sharedMaterialData = nullptr;
        material.customRenderQueue = -1;
        material.holdsReference = 0;
        const int32_t id = GetMaterial(i);
        node.subsetIndices[i] = GetSubsetIndex(i);
        RenderNodeMaterialShare::Entry* shared =
            share != nullptr && i < RenderNodeMaterialShare::kSlots ? &share->slots[i] : nullptr;
        if (shared != nullptr && shared->data != nullptr && shared->materialID == id) {
            material.sharedMaterialData = shared->data;
            material.customRenderQueue = shared->customRenderQueue;
            continue;
        }
        // Only what is in memory and current: a material that would have to be loaded or
        // rebuilt sends the node to the main thread.
        bool ok = id == 0 || Object::IDToPointer(id) != nullptr;
        if (ok && hooks.acquireSharedMaterialDataThreaded != nullptr)
            ok = hooks.acquireSharedMaterialDataThreaded(id, &material.sharedMaterialData, &material.customRenderQueue);
        else if (ok && id != 0)
            ok = false;
        if (!ok) {
            for (int32_t j = 0; j < i; ++j)
                if (node.materials[j].sharedMaterialData != nullptr && node.materials[j].holdsReference != 0 &&
                    hooks.releaseSharedMaterialData != nullptr)
                    hooks.releaseSharedMaterialData(node.materials[j].sharedMaterialData);
            // A reference this node took and dropped again must not be lent out.
            if (share != nullptr)
                *share = shareBefore;
            node.materialCount = 0;
            node.materials = nullptr;
            node.subsetIndices = nullptr;
            return false;
        }
        material.holdsReference = 1;
        if (shared != nullptr && material.sharedMaterialData != nullptr)
            *shared = RenderNodeMaterialShare::Entry{id, material.sharedMaterialData, material.customRenderQueue};
    }
    return true;
}

uint32_t BaseRenderer::FillRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry)
{
    GetWorldAABB();
    RenderNode& node = nodes[entry.nodeIndex];
    node.nodeKind = kRenderNodeKindRenderer;
    node.meshSortID = 0;
    node.staticBatchIndex = 0;
    node.typeValue = 0.0f;
    node.drawOrder = 0;
    node.lightProbeProxyVolumeIndex = -1;
    node.reflectionProbeIndex0 = -1;
    node.reflectionProbeIndex1 = -1;
    FillRenderNodeCommon(node, entry.lodFade);
    FillProbeData(node, MakeLightProbeContext());
    FlattenMaterials(*entry.allocator, node);
    node.rendererData = nullptr;
    node.drawCallback = nullptr;
    node.drawMotionVectorsCallback = nullptr;
    node.drawBatchedCallback = nullptr;
    node.cleanupCallback = nullptr;
    node.typeFlags = 0;
    return entry.nodeIndex;
}

void ClearRenderNodeProbes(RenderNode& node)
{
    node.rendererFlags &= ~(kRendererFlagLightProbeMask | kRendererFlagReflectionProbeMask);
    node.reflectionProbeIndex0 = -1;
    node.reflectionProbeIndex1 = -1;
}

uint32_t ComputeTransformType(const Matrix4x4f& m, float tolerance)
{
    float lengths[3];
    for (int c = 0; c < 3; ++c)
        lengths[c] = std::sqrt(m.Get(0, c) * m.Get(0, c) + m.Get(1, c) * m.Get(1, c) + m.Get(2, c) * m.Get(2, c));
    uint32_t type = kTransformTypeNoScale;
    const bool uniform =
        std::fabs(lengths[0] - lengths[1]) <= tolerance && std::fabs(lengths[0] - lengths[2]) <= tolerance;
    if (!uniform)
        type = kTransformTypeNonUniformScale;
    else if (std::fabs(lengths[0] - 1.0f) > tolerance)
        type = kTransformTypeUniformScale;
    const float det = m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
                      m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
                      m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
    if (det < 0.0f)
        type |= kTransformTypeOddNegativeScale;
    return type;
}

MaterialDataHooks& GetMaterialDataHooks()
{
    static MaterialDataHooks hooks = {};
    return hooks;
}
