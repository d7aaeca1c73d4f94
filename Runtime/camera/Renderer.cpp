#include "Runtime/camera/Renderer.h"

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/RendererAnimationBinding.h"
#include "Runtime/camera/lod/LODGroup.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/gameobject/HiddenGameObject.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Renderer)
VORLA_REGISTER_ENGINE_CLASS(Renderer, &Renderer::InitializeClass, &Renderer::PostInitializeClass,
                            &Renderer::CleanupClass);

template <class TransferFunction> void MaterialReference::Transfer(TransferFunction& transfer)
{
    TransferPPtr(instanceID, transfer);
}

namespace {

// A reference field the renderer keeps as a bare instance id.
template <int32_t kClass> struct StoredReference
{
    int32_t& instanceID;
    static const char* GetTypeString()
    {
        return kClass == Transform::kClassID ? "PPtr<Transform>" : "PPtr<GameObject>";
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

int32_t gIdentityTransform = 0;

void OnTransformChanged(Object* receiver, int, MessagePayload*)
{
    static_cast<Renderer*>(receiver)->TransformChanged();
}

void OnLayersChanged(Object* receiver, int, MessagePayload*)
{
    static_cast<Renderer*>(receiver)->LayerChanged();
}

// "OnWillRenderObject" is bit 4 of the supported-message bits.
bool WantsWillRenderObject(uint32_t mask)
{
    return (mask & (1u << 4)) != 0;
}

} // namespace

// Head and tail of a list of pending renderers; each node knows the list it is in.
struct Renderer::PendingList
{
    PendingNode* first = nullptr;
    PendingNode* last = nullptr;

    void PushFront(PendingNode& node)
    {
        node.list = this;
        node.previous = nullptr;
        node.next = first;
        if (first != nullptr)
            first->previous = &node;
        else
            last = &node;
        first = &node;
    }
    void PushBack(PendingNode& node)
    {
        node.list = this;
        node.next = nullptr;
        node.previous = last;
        if (last != nullptr)
            last->next = &node;
        else
            first = &node;
        last = &node;
    }
    void Remove(PendingNode& node)
    {
        if (node.previous != nullptr)
            node.previous->next = node.next;
        else
            first = node.next;
        if (node.next != nullptr)
            node.next->previous = node.previous;
        else
            last = node.previous;
        node.previous = node.next = nullptr;
        node.list = nullptr;
    }
};

Renderer::PendingList& Renderer::GetPendingList()
{
    static PendingList list;
    return list;
}

Renderer::PendingList& Renderer::GetDeferredList()
{
    static PendingList list;
    return list;
}

Renderer::Renderer(MemoryLabel label, CreationMode mode, uint32_t rendererType)
    : Component(label, mode), BaseRenderer(rendererType), m_SceneHandle(-1), m_Materials(label), m_SubsetIndices(label),
      m_StaticBatchRoot(0), m_LODGroup(nullptr), m_Enabled(true), m_Visible(true), m_SortingLayerID(0),
      m_SortingOrder(0), m_SortingLayer(0)
{
    m_PendingUpdateNode.owner = this;
    SetReflectionProbeUsage(1);
    SetLightProbeUsage(kLightProbeUsageBlendProbes);
}

Renderer::~Renderer()
{
    UnlinkPendingNode();
    ClearPropertyBlock();
}

void Renderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChanged, kOnTransformChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &OnLayersChanged, kOnLayersChanged.parameterClassID);
    RegisterRendererAnimationBindings();
}

namespace {
// The hidden identity transform goes with the engine's modules, while objects can still be
// destroyed; the class clean-up covers programs whose modules never clean up.
void DestroyIdentityTransform()
{
    Object* transform = Object::IDToPointer(gIdentityTransform);
    gIdentityTransform = 0;
    if (transform != nullptr && static_cast<Transform*>(transform)->GetGameObjectPtr() != nullptr)
        DestroyObjectImmediate(static_cast<Transform*>(transform)->GetGameObjectPtr());
}
} // namespace

void Renderer::PostInitializeClass()
{
    GameObject* hidden = CreateHiddenGameObjectWithTransform("Identity Transform");
    gIdentityTransform =
        hidden != nullptr && hidden->GetTransform() != nullptr ? hidden->GetTransform()->GetInstanceID() : 0;
    static bool s_CleanupRegistered = false;
    if (!s_CleanupRegistered) {
        s_CleanupRegistered = true;
        GetGlobalCallbacks().onModulesCleanup.Register(&DestroyIdentityTransform);
    }
}

void Renderer::CleanupClass()
{
    DestroyIdentityTransform();
    UnregisterRendererAnimationBindings();
}

Transform* Renderer::GetIdentityTransform()
{
    Object* object = Object::IDToPointer(gIdentityTransform);
    return object != nullptr ? static_cast<Transform*>(object) : nullptr;
}

template <class TransferFunction> void Renderer::TransferFields(TransferFunction& transfer)
{
    Component::TransferFields(transfer);
    StoredReference<Transform::kClassID> staticBatchRoot{m_StaticBatchRoot};
    StoredReference<Transform::kClassID> probeAnchor{m_ProbeAnchor};
    StoredReference<GameObject::kClassID> volumeOverride{m_LightProbeVolumeOverride};
    if constexpr (TransferFunction::IsRemapping()) {
        transfer.Transfer(m_Materials, "m_Materials");
        MaterialsChanged();
        transfer.Transfer(staticBatchRoot, "m_StaticBatchRoot", 1);
        transfer.Transfer(probeAnchor, "m_ProbeAnchor");
        transfer.Transfer(volumeOverride, "m_LightProbeVolumeOverride");
    } else {
        transfer.Transfer(m_Enabled, "m_Enabled", 1);
        // Each flag field is one byte; reading keeps only the field's own bits.
        uint8_t castShadows = static_cast<uint8_t>(GetCastShadows());
        uint8_t receiveShadows = GetReceiveShadows() ? 1 : 0;
        uint8_t motionVectors = GetMotionVectors() ? 1 : 0;
        uint8_t lightProbeUsage = static_cast<uint8_t>(GetLightProbeUsage());
        uint8_t reflectionProbeUsage = static_cast<uint8_t>(GetReflectionProbeUsage());
        transfer.Transfer(castShadows, "m_CastShadows");
        transfer.Transfer(receiveShadows, "m_ReceiveShadows", 0x100);
        transfer.Transfer(motionVectors, "m_MotionVectors", 0x100);
        transfer.Transfer(lightProbeUsage, "m_LightProbeUsage");
        transfer.Transfer(reflectionProbeUsage, "m_ReflectionProbeUsage");
        SetCastShadows(castShadows);
        SetFlagField(8, 1u, receiveShadows);
        SetFlagField(10, 1u, motionVectors);
        SetLightProbeUsage(lightProbeUsage);
        SetReflectionProbeUsage(reflectionProbeUsage);
        transfer.Align();
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
        transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
        transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x800001);
        transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", 0x800001);
        transfer.Transfer(m_Materials, "m_Materials");
        MaterialsChanged();
        transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
        transfer.Transfer(staticBatchRoot, "m_StaticBatchRoot", 1);
        transfer.Transfer(probeAnchor, "m_ProbeAnchor");
        transfer.Transfer(volumeOverride, "m_LightProbeVolumeOverride");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
        transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
        transfer.Align();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Renderer)
// The renderers derived in other files call these: emitted here, since an optimised build
// may inline every use in this file and emit none.
template void Renderer::TransferFields(StreamWriteTransfer&);
template void Renderer::TransferFields(StreamReadTransfer&);
template void Renderer::TransferFields(SwappedStreamReadTransfer&);
template void Renderer::TransferFields(PPtrRemapTransfer&);
template void Renderer::TransferFields(TypeTreeGenerator&);
template void Renderer::TransferFields(CheckedReadTransfer&);

void Renderer::CleanupOnMainThread()
{
    UnlinkPendingNode();
    // Destroyed without a deactivation: the scene must not keep the pointer.
    if (IsInScene() && GetRendererScenePtr() != nullptr)
        GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveRenderer(this);
    m_LODGroup = nullptr;
    Component::CleanupOnMainThread();
}

void Renderer::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    if ((mode & 1) == 0)
        SetVisible(m_Visible);
    if ((mode & (1 | 4 | 8)) != 0) {
        TagManager* tags = GetTagManagerPtr();
        m_SortingLayer = static_cast<int16_t>(
            tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)) : 0);
    }
    SetPendingUpdate(m_GameObject != nullptr && m_GameObject->IsActive());
    RecomputeSortingKey();
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    FixSubsetIndices();
}

void Renderer::SecondaryReset()
{
    SetMaterialCount(1);
}

void Renderer::CallbackMaskChanged(uint32_t mask)
{
    if (IsInScene())
        GetRendererScene().GetNode(m_SceneHandle).needsWillRenderCallback = WantsWillRenderObject(mask);
}

void Renderer::Deactivate(int mode)
{
    Component::Deactivate(mode);
    RemoveFromScene();
    UnlinkPendingNode();
}

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(0);
    if (m_GameObject != nullptr)
        SendMessage(kOnBecameVisible, nullptr);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    if (m_GameObject != nullptr)
        SendMessage(kOnBecameInvisible, nullptr);
    InvokeEvent(1);
}

int32_t Renderer::GetLayer() const
{
    return m_GameObject != nullptr ? static_cast<int32_t>(m_GameObject->GetLayer()) : 0;
}

int32_t Renderer::GetSubsetIndex(int32_t index) const
{
    if (m_SubsetIndices.empty())
        return index;
    return index >= 0 && static_cast<size_t>(index) < m_SubsetIndices.size()
               ? static_cast<int32_t>(m_SubsetIndices[static_cast<size_t>(index)])
               : index;
}

void Renderer::SetSubsetIndex(int32_t index, int32_t value)
{
    if (m_SubsetIndices.empty())
        for (int32_t i = 0; i < GetMaterialCount(); ++i)
            m_SubsetIndices.push_back(static_cast<uint32_t>(i));
    if (index >= 0 && static_cast<size_t>(index) < m_SubsetIndices.size())
        m_SubsetIndices[static_cast<size_t>(index)] = static_cast<uint32_t>(value);
    BoundsChanged();
}

void Renderer::UpdateTransformInfo()
{
    if (m_TransformDirty) {
        Transform& transform = GetTransformToUse();
        m_TransformInfo.worldMatrix = transform.GetLocalToWorldMatrix();
        m_TransformInfo.transformType = ComputeTransformType(m_TransformInfo.worldMatrix, 1e-5f);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

Transform& Renderer::GetTransformToUse() const
{
    if (!m_SubsetIndices.empty()) {
        Object* root = PPtrToObject(m_StaticBatchRoot);
        if (root != nullptr && IsDerivedFrom(root, Transform::kClassID))
            return *static_cast<Transform*>(root);
        if (Transform* identity = GetIdentityTransform())
            return *identity;
    }
    return *m_GameObject->GetTransform();
}

void Renderer::UpdateRenderer()
{
    if (ShouldBeInScene()) {
        AddToScene();
        // Refused while a camera renders: queued again, so it joins at a later pass.
        if (!IsInScene())
            SetPendingUpdate(true);
        UpdateSceneNode();
    } else {
        RemoveFromScene();
    }
}

void Renderer::AddToScene()
{
    if (m_SceneHandle == -1 && GetRendererScenePtr() != nullptr)
        m_SceneHandle = GetRendererScene().AddRenderer(*this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    if (GetRendererScenePtr() != nullptr)
        GetRendererScene().RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (IsVisible())
        RendererBecameInvisible();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    SetVisible(m_Visible);
}

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_Visible && m_GameObject != nullptr && m_GameObject->IsActive();
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool should = ShouldBeInScene();
    if (should == IsInScene())
        return;
    if (!should) {
        RemoveFromScene();
        UnlinkPendingNode();
        InvokeEvent(1);
    } else if (!IsPendingUpdate()) {
        GetPendingList().PushFront(m_PendingUpdateNode);
    }
}

void Renderer::SetPendingUpdate(bool pending)
{
    if (pending == IsPendingUpdate())
        return;
    if (pending)
        GetPendingList().PushFront(m_PendingUpdateNode);
    else
        UnlinkPendingNode();
}

void Renderer::UnlinkPendingNode()
{
    if (m_PendingUpdateNode.list != nullptr)
        m_PendingUpdateNode.list->Remove(m_PendingUpdateNode);
}

void Renderer::ProcessPendingUpdates(bool includeDeferred)
{
    PendingList& pending = GetPendingList();
    PendingList& deferred = GetDeferredList();
    if (includeDeferred)
        while (deferred.first != nullptr) {
            PendingNode& node = *deferred.first;
            deferred.Remove(node);
            pending.PushBack(node);
        }
    // The walk takes the list as it is; renderers queued by an update land in the emptied
    // pending list and wait in the deferred list for the next pass.
    PendingList walk;
    while (pending.first != nullptr) {
        PendingNode& node = *pending.first;
        pending.Remove(node);
        walk.PushBack(node);
    }
    while (walk.first != nullptr) {
        Renderer* renderer = walk.first->owner;
        walk.Remove(*walk.first);
        renderer->UpdateRenderer();
    }
    while (pending.first != nullptr) {
        PendingNode& node = *pending.first;
        pending.Remove(node);
        deferred.PushBack(node);
    }
}

void Renderer::BoundsChanged()
{
    m_BoundsDirty = true;
    if (IsInScene() && GetRendererScenePtr() != nullptr)
        GetRendererScene().QueueBoundsUpdate(m_SceneHandle);
}

void Renderer::TransformChanged()
{
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::LayerChanged()
{
    if (IsInScene())
        GetRendererScene().GetNode(m_SceneHandle).layer = GetLayer();
}

void Renderer::UpdateSceneNode()
{
    if (!IsInScene())
        return;
    RendererScene& scene = GetRendererScene();
    scene.SetBounds(m_SceneHandle, GetWorldAABB());
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.boundsUpdateQueued = false;
    node.needsWillRenderCallback = m_GameObject != nullptr && WantsWillRenderObject(m_GameObject->GetCallbackMask());
    node.layer = GetLayer();
    // The global LOD manager's group; without a group object no group and no mask.
    node.lodDataIndex = 0;
    node.lodGroupIndex = 0;
    node.lodMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetRendererLODMask(*this, node.lodGroupIndex, node.lodMask);
}

void Renderer::SetLODGroup(LODGroup* group)
{
    m_LODGroup = group;
    UpdateSceneNode();
}

void Renderer::SetMaterialCount(int32_t count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    MaterialsChanged();
    FixSubsetIndices();
    BoundsChanged();
}

void Renderer::SetSharedMaterial(int32_t materialID)
{
    SetMaterialCount(GetMaterialCount() > 1 ? GetMaterialCount() : 1);
    SetMaterial(0, materialID);
}

void Renderer::FixSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t oldSize = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = oldSize; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    BoundsChanged();
}

void Renderer::SetSortingLayerID(int32_t id)
{
    if (id == m_SortingLayerID)
        return;
    TagManager* tags = GetTagManagerPtr();
    const bool valid = id == 0 || (tags != nullptr && tags->IsSortingLayerIDValid(static_cast<uint32_t>(id)));
    if (!valid) {
        ErrorString(
            "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the "
            "list).");
        return;
    }
    m_SortingLayerID = id;
    m_SortingLayer =
        static_cast<int16_t>(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0);
    RecomputeSortingKey();
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    RecomputeSortingKey();
}

void Renderer::SetPropertyBlock(const ShaderPropertySheet& sheet)
{
    if (m_CustomProperties != nullptr && m_CustomProperties->GetHash() == sheet.GetHash())
        return;
    GetOrCreateCustomProperties() = sheet;
}

void Renderer::ClearPropertyBlock()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = nullptr;
}

ShaderPropertySheet& Renderer::GetOrCreateCustomProperties()
{
    if (m_CustomProperties == nullptr) {
        m_CustomProperties = new ShaderPropertySheet(GetMemoryLabel());
    } else if (m_CustomProperties->GetRefCount() > 1) {
        // Render nodes still hold the shared sheet: write into a copy.
        ShaderPropertySheet* copy = new ShaderPropertySheet(GetMemoryLabel(), *m_CustomProperties);
        m_CustomProperties->Release();
        m_CustomProperties = copy;
    }
    return *m_CustomProperties;
}
