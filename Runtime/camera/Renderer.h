// Renderer: the abstract component base of every renderer that lives on a GameObject. It
// owns the material slots and sub-set indices, the stored renderer settings, the sorting
// layer and order and the property block, and keeps its membership in the renderer scene
// in step with its enabled state, its GameObject's activity and its transform.
#pragma once

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/gameobject/Component.h"

class LODGroup;
class ShaderPropertySheet;
class Transform;

// A stored material reference (the Material class is not linked here).
struct MaterialReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Material>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class Renderer : public Component, public BaseRenderer
{
    VORLA_OBJECT_CLASS(Renderer, Component, 25)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Renderer(MemoryLabel label, CreationMode mode, uint32_t rendererType = kRendererTypeDefault);
    ~Renderer() override;

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // Object and Component slots.
    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void CallbackMaskChanged(uint32_t mask) override;
    void Deactivate(int mode) override;

    // BaseRenderer slots.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int32_t GetLayer() const override;
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(m_Materials.size()); }
    int32_t GetMaterial(int32_t index) const override
    {
        return index == 0 ? m_FirstMaterialID : m_Materials[static_cast<size_t>(index)].instanceID;
    }
    int32_t GetSubsetIndex(int32_t index) const override;
    void UpdateTransformInfo() override;
    int32_t GetRendererInstanceID() const override { return GetInstanceID(); }

    // Renderer slots.
    virtual void UpdateLocalAABB() {}
    virtual void SetSubsetIndex(int32_t index, int32_t value);
    virtual void UpdateRenderer();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetVisible(bool visible);
    bool ShouldBeInScene() const;
    void SetPendingUpdate(bool pending);
    bool IsPendingUpdate() const { return m_PendingUpdateNode.list != nullptr; }
    // The pending renderers join or leave the scene; with includeDeferred also those
    // queued during the previous pass.
    static void ProcessPendingUpdates(bool includeDeferred);
    void BoundsChanged();
    void TransformChanged();
    void LayerChanged();
    void UpdateSceneNode();
    void SetSceneHandle(int32_t handle) { m_SceneHandle = handle; }
    int32_t GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }

    void SetMaterialCount(int32_t count);
    void SetMaterial(int32_t index, int32_t materialID)
    {
        m_Materials[static_cast<size_t>(index)].instanceID = materialID;
        MaterialsChanged();
    }
    void FixSubsetIndices();
    void ClearSubsetIndices();
    const dynamic_array<uint32_t>& GetSubsetIndices() const { return m_SubsetIndices; }
    void SetStaticBatchRoot(int32_t transformID) { m_StaticBatchRoot = transformID; }

    // The LOD group object the renderer belongs to (null: none); the scene node takes the
    // group's index and the renderer's level mask from it.
    void SetLODGroup(LODGroup* group);
    LODGroup* GetLODGroup() const { return m_LODGroup; }

    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingOrder(int16_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    bool IsVisible() const { return (m_RendererFlags & kRendererFlagVisible) != 0; }

    void SetPropertyBlock(const ShaderPropertySheet& sheet);
    void ClearPropertyBlock();
    ShaderPropertySheet& GetOrCreateCustomProperties();

    Transform& GetTransformToUse() const;
    // A new renderer component gets one material slot.
    void SecondaryReset();

    // The scripting API's shared material: slot 0 (count kept, at least 1).
    void SetSharedMaterial(int32_t materialID);

    // The hidden identity transform of statically batched renderers without a root.
    static Transform* GetIdentityTransform();

private:
    // An intrusive list entry, linked in the pending or the deferred list.
    struct PendingList;
    struct PendingNode
    {
        PendingNode* previous = nullptr;
        PendingNode* next = nullptr;
        Renderer* owner = nullptr;
        PendingList* list = nullptr; // null when unlinked
    };
    static PendingList& GetPendingList();
    static PendingList& GetDeferredList();
    void UnlinkPendingNode();
    void RecomputeSortingKey() { m_SortingKey = MakeSortingKey(m_SortingLayer, m_SortingOrder); }
    // Every change of the material array ends here: slot 0's material is kept beside the
    // array, so that preparing a node of one material reads no line of the array.
    void MaterialsChanged() { m_FirstMaterialID = m_Materials.empty() ? 0 : m_Materials[0].instanceID; }
    const GameObject* GetProbeVolumeGameObject() const override { return GetGameObjectPtr(); }

    int32_t m_SceneHandle;
    dynamic_array<MaterialReference> m_Materials;
    int32_t m_FirstMaterialID = 0;
    dynamic_array<uint32_t> m_SubsetIndices;
    int32_t m_StaticBatchRoot; // PPtr<Transform>
    LODGroup* m_LODGroup;
    PendingNode m_PendingUpdateNode;
    bool m_Enabled;
    bool m_Visible;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayer;
};
