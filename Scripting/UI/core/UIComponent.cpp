#include "Scripting/UI/core/UIComponent.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine::EventSystems {

bool UIComponent::IsDestroyed()
{
    return Object::op_Equality(this, nullptr);
}

} // namespace VorlaEngine::EventSystems

using VorlaEngine::EventSystems::UIComponent;

TARNIC_DEFINE_CLASS(UIComponent, "VorlaEngine.EventSystems", "UIComponent", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, UIComponent, Awake);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, Start);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnDestroy);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, IsActive);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnRectTransformDimensionsChange);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnBeforeTransformParentChanged);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnTransformParentChanged);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnDidApplyAnimationProperties);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnCanvasGroupChanged);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, OnCanvasHierarchyChanged);
    TARNIC_VIRTUAL_METHOD(b, UIComponent, IsDestroyed);
})
