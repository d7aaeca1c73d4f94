#include "Scripting/UI/events/RaycasterBase.h"

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/events/RaycasterRegistry.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace VorlaEngine::EventSystems {

Ref<TarnicString> RaycasterBase::ToString()
{
    Ref<Camera> camera = get_eventCamera();
    std::string text = "Name: " + tarnic_string_to_utf8(get_gameObject()->get_name().Get()) + "\n";
    text += "eventCamera: " +
            (Object::op_Implicit(camera) ? tarnic_string_to_utf8(camera->get_name().Get()) : std::string("null")) +
            "\n";
    text += "sortOrderPriority: " + std::to_string(get_sortOrderPriority()) + "\n";
    text += "renderOrderPriority: " + std::to_string(get_renderOrderPriority());
    return tarnic_string_new(text.c_str());
}

void RaycasterBase::OnEnable()
{
    UIComponent::OnEnable();
    RaycasterRegistry::AddRaycaster(this);
}

void RaycasterBase::OnDisable()
{
    RaycasterRegistry::RemoveRaycaster(this);
    UIComponent::OnDisable();
}

} // namespace VorlaEngine::EventSystems

using VorlaEngine::EventSystems::RaycasterBase;

TARNIC_DEFINE_CLASS(RaycasterBase, "VorlaEngine.EventSystems", "RaycasterBase", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, RaycasterBase, Raycast);
    TARNIC_VIRTUAL_METHOD(b, RaycasterBase, get_eventCamera);
    TARNIC_VIRTUAL_METHOD(b, RaycasterBase, get_priority);
    TARNIC_VIRTUAL_METHOD(b, RaycasterBase, get_sortOrderPriority);
    TARNIC_VIRTUAL_METHOD(b, RaycasterBase, get_renderOrderPriority);
    TARNIC_VIRTUAL_METHOD(b, RaycasterBase, ToString);
    TARNIC_VIRTUAL_METHOD(b, RaycasterBase, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, RaycasterBase, OnDisable);
})
