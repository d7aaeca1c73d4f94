// VorlaEngine.UI.Toggle and ToggleGroup: a selectable that keeps a checked flag, shows it by
// fading a check graphic and reports changes; a group makes its active member toggles mutually
// exclusive (optionally allowing none checked). Main thread only.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/widgets/Selectable.h"
#include "Scripting/VorlaEngine/events/EngineEvent.h"

namespace VorlaEngine::UI {

class ToggleGroup;

class Toggle : public Selectable,
               public virtual EventSystems::IPointerClickTarget,
               public virtual EventSystems::ISubmitTarget,
               public virtual IRebuildableElement
{
    TARNIC_CLASS_WITH_CTORS(Toggle, Selectable)
    Toggle();

    enum class CheckTransition : int32_t
    {
        Instant = 0,
        Fade = 1,
    };
    class CheckChangedEvent final : public EngineEventOf<bool>
    {
        TARNIC_CLASS(CheckChangedEvent, EngineEventOf<bool>)
    };

    Ref<ToggleGroup> get_group() { return m_Group; }
    void set_group(Ref<ToggleGroup> value);
    bool get_isChecked() const { return m_Checked; }
    void set_isChecked(bool value) { SetChecked(value, true); }
    Ref<CheckChangedEvent> get_onValueChanged() { return m_OnValueChanged; }
    Ref<Graphic> get_checkGraphic() { return m_CheckGraphic; }
    void set_checkGraphic(Ref<Graphic> value) { m_CheckGraphic = value; }
    CheckTransition get_checkTransition() const { return m_CheckTransition; }
    void set_checkTransition(CheckTransition value) { m_CheckTransition = value; }

    void SetChecked(bool value) { SetChecked(value, true); }
    void SetChecked(bool value, bool notify);
    void SetGroup(Ref<ToggleGroup> group, bool storeField);
    void PlayCheckEffect(bool instant);
    void Flip();

    void HandlePointerClick(Ref<EventSystems::PointerEventData> e) override;
    void HandleSubmit(Ref<EventSystems::SystemEventData> e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDidApplyAnimationProperties() override;

    void Rebuild(RebuildPhase) override {}
    void LayoutRebuildComplete() override {}
    void GraphicRebuildComplete() override {}
    Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIComponent::IsDestroyed(); }

    CheckTransition m_CheckTransition;
    Ref<Graphic> m_CheckGraphic;
    Ref<ToggleGroup> m_Group;
    Ref<CheckChangedEvent> m_OnValueChanged;
    bool m_Checked;
};

class ToggleGroup : public EventSystems::UIComponent
{
    TARNIC_CLASS_WITH_CTORS(ToggleGroup, EventSystems::UIComponent)
    ToggleGroup();

    typedef System::Collections::Generic::List<Ref<Toggle>> ToggleList;

    bool get_allowAllOff() const { return m_AllowAllOff; }
    void set_allowAllOff(bool value) { m_AllowAllOff = value; }
    void AddMember(Ref<Toggle> toggle);
    void RemoveMember(Ref<Toggle> toggle);
    // Throws an argument error when the toggle is null or not listed.
    void RequireMember(Ref<Toggle> toggle);
    void MemberTurnedOn(Ref<Toggle> toggle);
    bool AnyMemberOn();
    // The checked members, in list order.
    Ref<ToggleList> MembersOn();
    void TurnAllOff();

    bool m_AllowAllOff;
    Ref<ToggleList> m_Members;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::Toggle::CheckTransition)
