#include "Scripting/UI/graphics/Mask.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/MaskQueries.h"
#include "Scripting/UI/graphics/StencilMaterialCache.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

namespace {
// Eight stencil bits: the eighth nested mask has no bit left.
constexpr int32_t kMaxStencilDepth = 8;
} // namespace

Mask::Mask() : m_ShowMaskGraphic(true) {}

Ref<RectTransform> Mask::get_rectTransform()
{
    if (!m_RectTransform)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

Ref<Graphic> Mask::get_graphic()
{
    if (!m_Graphic)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void Mask::set_showMaskGraphic(bool value)
{
    if (m_ShowMaskGraphic == value)
        return;
    m_ShowMaskGraphic = value;
    if (Object::op_Implicit(get_graphic()))
        get_graphic()->SetMaterialDirty();
}

bool Mask::IsMasking()
{
    return IsActive() && Object::op_Implicit(get_graphic());
}

Ref<Material> Mask::GetModifiedMaterial(Ref<Material> baseMaterial)
{
    if (!IsMasking())
        return baseMaterial;
    Ref<Transform> root = MaskQueries::FindSortingRoot(get_transform());
    const int32_t depth = MaskQueries::CountStencilDepth(get_transform(), root);
    if (depth >= kMaxStencilDepth) {
        Debug::LogError(tarnic_string_new("Stencil masks nest deeper than 8 levels: this mask does not mask"),
                        get_gameObject());
        return baseMaterial;
    }
    const int32_t colour = m_ShowMaskGraphic ? 15 : 0;
    Ref<Material> mask;
    Ref<Material> unmask;
    if (depth == 0) {
        mask = StencilMaterialCache::Add(baseMaterial, 1, 2, 8, colour);
        unmask = StencilMaterialCache::Add(baseMaterial, 1, 1, 8, 0);
    } else {
        const int32_t bit = 1 << depth;
        const int32_t both = bit | (bit - 1);
        mask = StencilMaterialCache::Add(baseMaterial, both, 2, 3, colour, bit - 1, both);
        get_graphic()->get_canvasRenderer()->set_hasPopInstruction(true);
        unmask = StencilMaterialCache::Add(baseMaterial, bit - 1, 2, 3, 0, bit - 1, both);
    }
    StencilMaterialCache::Remove(m_StencilMaterial);
    m_StencilMaterial = mask;
    StencilMaterialCache::Remove(m_PopMaterial);
    m_PopMaterial = unmask;
    Ref<CanvasRenderer> renderer = get_graphic()->get_canvasRenderer();
    renderer->set_popMaterialCount(1);
    renderer->SetPopMaterial(m_PopMaterial, 0);
    return m_StencilMaterial;
}

bool Mask::IsLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

void Mask::OnEnable()
{
    UIComponent::OnEnable();
    if (Object::op_Implicit(get_graphic())) {
        get_graphic()->get_canvasRenderer()->set_hasPopInstruction(true);
        get_graphic()->SetMaterialDirty();
    }
    MaskQueries::NotifyStencilChanged(this);
}

void Mask::OnDisable()
{
    UIComponent::OnDisable();
    if (Object::op_Implicit(get_graphic())) {
        get_graphic()->SetMaterialDirty();
        get_graphic()->get_canvasRenderer()->set_hasPopInstruction(false);
        get_graphic()->get_canvasRenderer()->set_popMaterialCount(0);
    }
    StencilMaterialCache::Remove(m_StencilMaterial);
    m_StencilMaterial = nullptr;
    StencilMaterialCache::Remove(m_PopMaterial);
    m_PopMaterial = nullptr;
    MaskQueries::NotifyStencilChanged(this);
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::Mask;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::Mask, "VorlaEngine.UI", "Mask", [](TarnicClassBuilder& b) {
    b.Field("m_RectTransform", &Mask::m_RectTransform, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_ShowMaskGraphic", &Mask::m_ShowMaskGraphic);
    b.FieldAttribute("m_ShowMaskGraphic", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass,
                     []() -> TarnicObject* {
                         return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(
                             tarnic_string_new("m_ShowGraphic"));
                     });
    b.Field("m_Graphic", &Mask::m_Graphic, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_StencilMaterial", &Mask::m_StencilMaterial, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_PopMaterial", &Mask::m_PopMaterial, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_IMPLEMENTS(b, Mask, VorlaEngine::UI::IRenderMaterialModifier);
    TARNIC_IMPLEMENTS(b, Mask, VorlaEngine::IRaycastLocationFilter);
    TARNIC_METHOD(b, Mask, get_rectTransform);
    TARNIC_METHOD(b, Mask, get_graphic);
    TARNIC_METHOD(b, Mask, get_showMaskGraphic);
    TARNIC_METHOD(b, Mask, set_showMaskGraphic);
    TARNIC_VIRTUAL_METHOD(b, Mask, IsMasking);
    TARNIC_VIRTUAL_METHOD(b, Mask, GetModifiedMaterial);
    TARNIC_VIRTUAL_METHOD(b, Mask, IsLocationValid);
    TARNIC_VIRTUAL_METHOD(b, Mask, OnSiblingGraphicEnabledDisabled);
    TARNIC_VIRTUAL_METHOD(b, Mask, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, Mask, OnDisable);
})
