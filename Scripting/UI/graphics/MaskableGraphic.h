// VorlaEngine.UI.MaskableGraphic: a graphic that takes part in both kinds of masking. Under
// n stencil masks it draws with a derived material that passes only where the lowest n
// stencil bits are set; below a rect mask it takes that mask's clip rectangle and culls
// itself while its rectangle lies wholly outside.
#pragma once

#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/MaskingInterfaces.h"
#include "Scripting/UI/graphics/MeshModifiers.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine::UI {

class RectMask2D;

class MaskableGraphic : public Graphic,
                        public virtual IRectClippable,
                        public virtual IStencilMaskable,
                        public virtual IRenderMaterialModifier
{
    TARNIC_CLASS_WITH_CTORS(MaskableGraphic, Graphic)
    MaskableGraphic();

    typedef EngineEventOf<bool> CullChangedEvent;

    bool get_maskable() const { return m_Maskable; }
    void set_maskable(bool value);
    Ref<CullChangedEvent> get_onCullChanged() const { return m_OnCullChanged; }
    void set_onCullChanged(Ref<CullChangedEvent> value) { m_OnCullChanged = value; }
    // The stencil-test material for the masks above, else the base material unchanged.
    Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial) override;
    void CullByClipRect(Rect clipRect, bool validRect) override;
    void ApplyClipRect(Rect clipRect, bool validRect) override;
    void RefreshClipping() override { RefreshClipParent(); }
    void RefreshMasking() override;
    Ref<GameObject> get_gameObject() override { return Component::get_gameObject(); }
    Ref<RectTransform> get_rectTransform() override { return Graphic::get_rectTransform(); }
    // Kept for older callers: a parent mask's change reaches the graphic through RefreshMasking.
    virtual void ParentMaskStateChanged() {}

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    bool m_StencilDirty;
    Ref<Material> m_StencilMaterial;
    Ref<RectMask2D> m_ClipParent;
    bool m_Maskable;
    Ref<CullChangedEvent> m_OnCullChanged;
    int32_t m_StencilDepth;
    Ref<Array<Vector3>> m_CornerScratch;

private:
    Rect GetRootCanvasRect();
    void ApplyCull(bool cull);
    void RefreshClipParent();
    bool HasMaskOnObject();
};

} // namespace VorlaEngine::UI
