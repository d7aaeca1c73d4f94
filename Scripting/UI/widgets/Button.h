// VorlaEngine.UI.Button: a selectable that raises its click event on a left click or a submit.
// A submit shows the pressed look at once and the current state again after the fade time.
#pragma once

#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/UI/widgets/Selectable.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"

namespace VorlaEngine::UI {

class Button : public Selectable,
               public virtual EventSystems::IPointerClickTarget,
               public virtual EventSystems::ISubmitTarget
{
    TARNIC_CLASS_WITH_CTORS(Button, Selectable)
    Button();

    class ClickEvent final : public EngineEvent
    {
        TARNIC_CLASS(ClickEvent, EngineEvent)
    };

    Ref<ClickEvent> get_onClick() { return m_OnClick; }
    void set_onClick(Ref<ClickEvent> value) { m_OnClick = value; }

    void FireClick();
    void HandlePointerClick(Ref<EventSystems::PointerEventData> e) override;
    void HandleSubmit(Ref<EventSystems::SystemEventData> e) override;
    TarnicCoroutine RestoreAfterSubmit();

    Ref<ClickEvent> m_OnClick;
};

} // namespace VorlaEngine::UI
