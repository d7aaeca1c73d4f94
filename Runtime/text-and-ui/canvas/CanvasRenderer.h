// UI::CanvasRenderer: the per-element component through which UI graphics hand geometry
// and render state to their canvas. Each setter stores the value, raises dirty flags and
// records the renderer with the canvas manager; when its canvas is batched the pending
// changes are copied into the renderer's element records (the main draw and the optional
// pop draw), which the batching reads. Serializes only the Component fields. Main thread.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/meshes/SharedMeshData.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/text-and-ui/canvas/CanvasElementList.h"

class Material;
class Mesh;
class Texture;

namespace UI {

class Canvas;

class CanvasRenderer : public Component
{
    VORLA_OBJECT_CLASS(CanvasRenderer, Component, 222)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    // Dirty flags, in the order they are applied.
    enum DirtyFlags : uint16_t
    {
        kDirtyOrder = 0x100,
        kDirtyTransform = 0x002,
        kDirtyCull = 0x200,
        kDirtyMesh = 0x020,
        kDirtyLocalBounds = 0x004,
        kDirtyBounds = 0x001,
        kDirtyClip = 0x010,
        kDirtyColor = 0x040,
        kDirtyGroupAlpha = 0x080,
        kDirtyMaterials = 0x008,
        kDirtyEvenIfInactive = 0x400,
        kDirtyRebatch = 0x800,
        kDirtyAll = 0xbff,
        kDirtyMoved = 0x407,
    };

    CanvasRenderer(MemoryLabel label, CreationMode mode);
    ~CanvasRenderer() override;

    static void InitializeClass();

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;

    void SetColor(const ColorRGBA& color);
    ColorRGBA GetColor() const { return m_Color; }
    void SetMesh(Mesh* mesh);
    void SetMaterialCount(int count);
    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    void SetMaterial(Material* material, int index);
    void SetPopMaterialCount(int count);
    int GetPopMaterialCount() const { return static_cast<int>(m_PopMaterials.size()); }
    void SetPopMaterial(Material* material, int index);
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    void SetCull(bool on);
    bool GetCull() const { return m_Cull; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    void SetHasPopInstruction(bool on);
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    // No mesh, white, no materials, no textures; applied even while inactive.
    void Clear();

    // The main slot's absolute depth, -1 when unregistered.
    int32_t GetAbsoluteDepth() const { return m_MainSlot.absoluteDepth; }
    // Any of the dirty bits 0x407 set.
    bool GetHasMoved() const { return (m_DirtyFlags & kDirtyMoved) != 0; }
    uint16_t GetDirtyFlags() const { return m_DirtyFlags; }
    int32_t GetVertexTotal() const { return m_VertexTotal; }
    int32_t GetIndexTotal() const { return m_IndexTotal; }
    TextureID GetTextureID() const { return m_Texture; }
    const Vector4f& GetTextureSize() const { return m_TextureSize; }
    Canvas* GetCanvas() const { return m_Canvas; }
    const CanvasElementSlot& GetMainSlot() const { return m_MainSlot; }
    const CanvasElementSlot& GetPopSlot() const { return m_PopSlot; }
    void SetCanvasMoved() { m_CanvasMoved = true; }

    void SetParentCanvas(Canvas* canvas);
    // Registers the main (or pop) draw with the canvas's element list.
    void RegisterWithCanvas(Canvas& canvas, bool pop);
    // Forgets the slot (the list clears it itself when it is cleared as a whole).
    void ResetSlot(bool pop);
    // Applies the pending changes to the registered records.
    void SyncDirtyState();

    // Message handlers.
    void OnTransformChanged(uint32_t flags);
    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();

private:
    void Raise(uint16_t flags);
    void Notify();
    void UnregisterSlots();
    void ApplyTo(CanvasElementRecord& record, bool pop, uint16_t flags);
    void UpdateTotals();
    // Order-dirty on the canvas and up to and including the first ancestor with records.
    void SetOrderDirtyUpward(Canvas* canvas);
    float ComputeInheritedAlpha() const;

    ColorRGBA m_Color;
    SharedMeshData* m_MeshData;
    Vector3f m_LocalMin;
    Vector3f m_LocalMax;
    dynamic_array<SubMesh> m_Submeshes;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_PopMaterials;
    TextureID m_Texture;
    Vector4f m_TextureSize;
    bool m_TextureIsAlphaOnly;
    TextureID m_AlphaTexture;
    bool m_Cull;
    bool m_RectClipping;
    Rectf m_ClipRect;
    bool m_HasPopInstruction;
    Canvas* m_Canvas;
    int32_t m_VertexTotal;
    int32_t m_IndexTotal;
    bool m_CanvasMoved;
    uint16_t m_DirtyFlags;
    CanvasElementSlot m_MainSlot;
    CanvasElementSlot m_PopSlot;
    // The canvas whose pending list holds this renderer (the manager's bookkeeping).
    Canvas* m_PendingIn = nullptr;
    friend class CanvasManager;
};

} // namespace UI
