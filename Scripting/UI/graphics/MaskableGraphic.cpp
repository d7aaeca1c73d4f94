#include "Scripting/UI/graphics/MaskableGraphic.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/graphics/Mask.h"
#include "Scripting/UI/graphics/MaskQueries.h"
#include "Scripting/UI/graphics/RectMask2D.h"
#include "Scripting/UI/graphics/StencilMaterialCache.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace VorlaEngine::UI {

MaskableGraphic::MaskableGraphic() : m_StencilDirty(true), m_Maskable(true), m_StencilDepth(0)
{
    if (!m_OnCullChanged)
        m_OnCullChanged = TarnicNew<CullChangedEvent>();
    m_CornerScratch = Array<Vector3>::New(4);
}

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    m_StencilDirty = true;
    SetMaterialDirty();
}

bool MaskableGraphic::HasMaskOnObject()
{
    return Object::op_Implicit(GetComponent<Mask>());
}

Ref<Material> MaskableGraphic::GetModifiedMaterial(Ref<Material> baseMaterial)
{
    if (m_StencilDirty) {
        Ref<Transform> root = MaskQueries::FindSortingRoot(get_transform());
        m_StencilDepth = m_Maskable ? MaskQueries::CountStencilDepth(get_transform(), root) : 0;
        m_StencilDirty = false;
    }
    if (m_StencilDepth > 0 && !HasMaskOnObject()) {
        const int32_t bits = (1 << m_StencilDepth) - 1;
        Ref<Material> material = StencilMaterialCache::Add(baseMaterial, bits, 0, 3, 15, bits, 0);
        StencilMaterialCache::Remove(m_StencilMaterial);
        m_StencilMaterial = material;
        return m_StencilMaterial;
    }
    return baseMaterial;
}

void MaskableGraphic::RefreshMasking()
{
    m_StencilDirty = true;
    SetMaterialDirty();
}

Rect MaskableGraphic::GetRootCanvasRect()
{
    get_rectTransform()->GetWorldCorners(m_CornerScratch);
    Ref<Canvas> canvas = get_canvas();
    if (Object::op_Implicit(canvas)) {
        Ref<Transform> root = canvas->get_rootCanvas()->get_transform();
        for (int32_t i = 0; i < 4; ++i)
            m_CornerScratch[i] = root->InverseTransformPoint(m_CornerScratch[i]);
    }
    const Vector3 c0 = m_CornerScratch[0], c2 = m_CornerScratch[2];
    return Rect(c0.x, c0.y, c2.x - c0.x, c2.y - c0.y);
}

void MaskableGraphic::CullByClipRect(Rect clipRect, bool validRect)
{
    if (!get_canvasRenderer()->get_hasMoved())
        return;
    const bool cull = !validRect || !clipRect.Overlaps(GetRootCanvasRect(), true);
    ApplyCull(cull);
}

void MaskableGraphic::ApplyCull(bool cull)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    const bool changed = renderer->get_cull() != cull;
    renderer->set_cull(cull);
    if (!changed)
        return;
    m_OnCullChanged->Invoke(cull);
    SetVerticesDirty();
}

void MaskableGraphic::ApplyClipRect(Rect clipRect, bool validRect)
{
    if (validRect)
        get_canvasRenderer()->EnableRectClipping(clipRect);
    else
        get_canvasRenderer()->DisableRectClipping();
}

void MaskableGraphic::RefreshClipParent()
{
    Ref<RectMask2D> parent = (m_Maskable && IsActive()) ? MaskQueries::FindClipParent(this) : nullptr;
    if (Object::op_Implicit(m_ClipParent) &&
        (Object::op_Inequality(parent, m_ClipParent) || !Object::op_Implicit(parent) || !parent->IsActive())) {
        m_ClipParent->RemoveTarget(this);
        ApplyCull(false);
    }
    if (Object::op_Implicit(parent) && parent->IsActive())
        parent->AddTarget(this);
    m_ClipParent = parent;
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_StencilDirty = true;
    RefreshClipParent();
    SetMaterialDirty();
    if (HasMaskOnObject())
        MaskQueries::NotifyStencilChanged(this);
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    m_StencilDirty = true;
    SetMaterialDirty();
    RefreshClipParent();
    StencilMaterialCache::Remove(m_StencilMaterial);
    m_StencilMaterial = nullptr;
    if (HasMaskOnObject())
        MaskQueries::NotifyStencilChanged(this);
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    if (!get_isActiveAndEnabled())
        return;
    m_StencilDirty = true;
    RefreshClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged();
    if (!get_isActiveAndEnabled())
        return;
    m_StencilDirty = true;
    RefreshClipParent();
    SetMaterialDirty();
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::IRectClippable;
using VorlaEngine::UI::IStencilMaskable;
using VorlaEngine::UI::MaskableGraphic;

TARNIC_DEFINE_INTERFACE(VorlaEngine::UI::IStencilMaskable, "VorlaEngine.UI", "IStencilMaskable",
                        [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, IStencilMaskable, RefreshMasking); })
TARNIC_DEFINE_INTERFACE(VorlaEngine::UI::IRectClippable, "VorlaEngine.UI", "IRectClippable", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IRectClippable, get_gameObject);
    TARNIC_VIRTUAL_METHOD(b, IRectClippable, RefreshClipping);
    TARNIC_VIRTUAL_METHOD(b, IRectClippable, get_rectTransform);
    TARNIC_VIRTUAL_METHOD(b, IRectClippable, CullByClipRect);
    TARNIC_VIRTUAL_METHOD(b, IRectClippable, ApplyClipRect);
})
TARNIC_DEFINE_CLASS(VorlaEngine::UI::MaskableGraphic, "VorlaEngine.UI", "MaskableGraphic", [](TarnicClassBuilder& b) {
    b.Field("m_StencilDirty", &MaskableGraphic::m_StencilDirty, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_StencilMaterial", &MaskableGraphic::m_StencilMaterial, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_ClipParent", &MaskableGraphic::m_ClipParent, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_Maskable", &MaskableGraphic::m_Maskable);
    b.Field("m_OnCullChanged", &MaskableGraphic::m_OnCullChanged);
    b.Field("m_StencilDepth", &MaskableGraphic::m_StencilDepth, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_CornerScratch", &MaskableGraphic::m_CornerScratch, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_IMPLEMENTS(b, MaskableGraphic, VorlaEngine::UI::IRectClippable);
    TARNIC_IMPLEMENTS(b, MaskableGraphic, VorlaEngine::UI::IStencilMaskable);
    TARNIC_IMPLEMENTS(b, MaskableGraphic, VorlaEngine::UI::IRenderMaterialModifier);
    TARNIC_METHOD(b, MaskableGraphic, get_maskable);
    TARNIC_METHOD(b, MaskableGraphic, set_maskable);
    TARNIC_METHOD(b, MaskableGraphic, get_onCullChanged);
    TARNIC_METHOD(b, MaskableGraphic, set_onCullChanged);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, GetModifiedMaterial);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, CullByClipRect);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, ApplyClipRect);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, RefreshClipping);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, RefreshMasking);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, get_gameObject);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, get_rectTransform);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, ParentMaskStateChanged);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, OnTransformParentChanged);
    TARNIC_VIRTUAL_METHOD(b, MaskableGraphic, OnCanvasHierarchyChanged);
})
