#include "Scripting/UI/widgets/Button.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

Button::Button() : m_OnClick(TarnicNew<ClickEvent>()) {}

void Button::FireClick()
{
    if (!IsActive() || !AcceptsInteraction())
        return;
    m_OnClick->Invoke();
}

void Button::HandlePointerClick(Ref<PointerEventData> e)
{
    if (e->get_button() != PointerButton::Left)
        return;
    FireClick();
}

void Button::HandleSubmit(Ref<SystemEventData>)
{
    FireClick();
    // A listener may have disabled the button: then no pressed look and nothing to restore.
    if (!IsActive() || !AcceptsInteraction())
        return;
    ApplyVisualState(VisualState::Pressed, false);
    StartCoroutine(RestoreAfterSubmit());
}

TarnicCoroutine Button::RestoreAfterSubmit()
{
    const float fadeTime = m_Colors.m_FadeDuration;
    float elapsed = 0.0f;
    while (elapsed < fadeTime) {
        elapsed += Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
    ApplyVisualState(m_CurrentState, false);
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

TARNIC_DEFINE_CLASS(Button::ClickEvent, "VorlaEngine.UI", "ClickEvent", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    b.DeclaringClass(&Button::StaticClass);
})
TARNIC_DEFINE_CLASS(Button, "VorlaEngine.UI", "Button", [](TarnicClassBuilder& b) {
    b.Field("m_OnClick", &Button::m_OnClick);
    b.FieldAttribute(
        "m_OnClick", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, []() -> TarnicObject* {
            return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(tarnic_string_new("onClick"));
        });
    TARNIC_IMPLEMENTS(b, Button, VorlaEngine::EventSystems::IPointerClickTarget);
    TARNIC_IMPLEMENTS(b, Button, VorlaEngine::EventSystems::ISubmitTarget);
})
