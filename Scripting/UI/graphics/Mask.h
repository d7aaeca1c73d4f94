// VorlaEngine.UI.Mask ("UI/Mask"): turns the graphic on its object into a stencil writer for
// everything below it. The graphic writes its level's bit where the enclosing masks' bits
// are set; after its children the pop material restores the stencil to the parent level.
// Raycasts outside its rectangle are refused for the graphics below it.
#pragma once

#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/graphics/MeshModifiers.h"
#include "Scripting/VorlaEngine/ui/IRaycastLocationFilter.h"

namespace VorlaEngine {
class Material;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Graphic;

class Mask : public EventSystems::UIComponent,
             public virtual IRenderMaterialModifier,
             public virtual IRaycastLocationFilter
{
    TARNIC_CLASS_WITH_CTORS(Mask, EventSystems::UIComponent)
    Mask();

    Ref<RectTransform> get_rectTransform();
    Ref<Graphic> get_graphic();
    bool get_showMaskGraphic() const { return m_ShowMaskGraphic; }
    void set_showMaskGraphic(bool value);
    // Active and with a graphic on its object.
    virtual bool IsMasking();
    // The stencil-writing material (and the pop material beside it) for this mask's level.
    Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial) override;
    bool IsLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera) override;
    // Not used anymore.
    virtual void OnSiblingGraphicEnabledDisabled() {}

    void OnEnable() override;
    void OnDisable() override;

    Ref<RectTransform> m_RectTransform;
    bool m_ShowMaskGraphic;
    Ref<Graphic> m_Graphic;
    Ref<Material> m_StencilMaterial;
    Ref<Material> m_PopMaterial;
};

} // namespace VorlaEngine::UI
