#include "Scripting/UI/widgets/Toggle.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace VorlaEngine::UI {

using namespace VorlaEngine::EventSystems;

Toggle::Toggle()
    : m_CheckTransition(CheckTransition::Fade), m_OnValueChanged(TarnicNew<CheckChangedEvent>()), m_Checked(false)
{
}

// SetGroup stores the field itself: storing it first would hide the old group, which then
// keeps the toggle listed, and the new one would never switch its other members off.
void Toggle::set_group(Ref<ToggleGroup> value)
{
    SetGroup(value, true);
    PlayCheckEffect(true);
}

void Toggle::SetChecked(bool value, bool notify)
{
    if (value == m_Checked)
        return;
    m_Checked = value;
    if (IsLiveObject(m_Group) && IsActive()) {
        if (m_Checked || (!m_Group->AnyMemberOn() && !m_Group->get_allowAllOff())) {
            m_Checked = true;
            m_Group->MemberTurnedOn(this);
        }
    }
    PlayCheckEffect(m_CheckTransition == CheckTransition::Instant);
    if (notify)
        m_OnValueChanged->Invoke(m_Checked);
}

void Toggle::SetGroup(Ref<ToggleGroup> group, bool storeField)
{
    Ref<ToggleGroup> old = m_Group;
    if (IsLiveObject(old))
        old->RemoveMember(this);
    if (storeField)
        m_Group = group;
    if (IsLiveObject(group) && IsActive())
        group->AddMember(this);
    if (IsLiveObject(group) && !SameObject(group, old) && m_Checked && IsActive())
        group->MemberTurnedOn(this);
}

void Toggle::PlayCheckEffect(bool instant)
{
    if (!IsLiveObject(m_CheckGraphic))
        return;
    m_CheckGraphic->CrossFadeAlpha(m_Checked ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::Flip()
{
    if (!IsActive() || !AcceptsInteraction())
        return;
    set_isChecked(!m_Checked);
}

void Toggle::HandlePointerClick(Ref<PointerEventData> e)
{
    if (e->get_button() != PointerButton::Left)
        return;
    Flip();
}

void Toggle::HandleSubmit(Ref<SystemEventData>)
{
    Flip();
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetGroup(m_Group, false);
    PlayCheckEffect(true);
}

void Toggle::OnDisable()
{
    SetGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Start()
{
    PlayCheckEffect(true);
}

void Toggle::OnDidApplyAnimationProperties()
{
    if (IsLiveObject(m_CheckGraphic)) {
        const bool hidden = Mathf::Approximately(m_CheckGraphic->get_canvasRenderer()->GetColor().a, 0.0f);
        if (m_Checked == hidden) {
            m_Checked = !hidden;
            SetChecked(hidden, true);
        }
    }
    Selectable::OnDidApplyAnimationProperties();
}

ToggleGroup::ToggleGroup() : m_AllowAllOff(false), m_Members(TarnicNew<ToggleList>()) {}

void ToggleGroup::AddMember(Ref<Toggle> toggle)
{
    if (!m_Members->Contains(toggle))
        m_Members->Add(toggle);
}

void ToggleGroup::RemoveMember(Ref<Toggle> toggle)
{
    if (m_Members->Contains(toggle))
        m_Members->Remove(toggle);
}

void ToggleGroup::RequireMember(Ref<Toggle> toggle)
{
    if (Selectable::IsLiveObject(toggle) && m_Members->Contains(toggle))
        return;
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
    args[0] = TarnicUpcast(toggle.Get());
    args[1] = TarnicUpcast(this);
    Ref<System::String> message =
        System::String::Format(tarnic_string_new("Toggle {0} is not in the toggle group {1}"), args);
    tarnic_codegen_raise_exception(TarnicNew<System::ArgumentException>(message));
}

void ToggleGroup::MemberTurnedOn(Ref<Toggle> toggle)
{
    RequireMember(toggle);
    for (int32_t i = 0; i < m_Members->get_Count(); ++i) {
        Ref<Toggle> member = m_Members->get_Item(i);
        if (!Selectable::SameObject(member, toggle))
            member->set_isChecked(false);
    }
}

bool ToggleGroup::AnyMemberOn()
{
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
        if (Selectable::IsLiveObject(m_Members->get_Item(i)) && m_Members->get_Item(i)->get_isChecked())
            return true;
    return false;
}

Ref<ToggleGroup::ToggleList> ToggleGroup::MembersOn()
{
    Ref<ToggleList> on = TarnicNew<ToggleList>();
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
        if (m_Members->get_Item(i)->get_isChecked())
            on->Add(m_Members->get_Item(i));
    return on;
}

void ToggleGroup::TurnAllOff()
{
    const bool allowed = m_AllowAllOff;
    m_AllowAllOff = true;
    for (int32_t i = 0; i < m_Members->get_Count(); ++i)
        m_Members->get_Item(i)->set_isChecked(false);
    m_AllowAllOff = allowed;
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

TARNIC_DEFINE_ENUM(Toggle::CheckTransition, "VorlaEngine.UI", "Toggle/CheckTransition",
                   TARNIC_ENUM_VALUE(Toggle::CheckTransition, Instant),
                   TARNIC_ENUM_VALUE(Toggle::CheckTransition, Fade))
TARNIC_DEFINE_CLASS(Toggle::CheckChangedEvent, "VorlaEngine.UI", "CheckChangedEvent", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000); // serializable
    b.DeclaringClass(&Toggle::StaticClass);
})
TARNIC_DEFINE_CLASS(Toggle, "VorlaEngine.UI", "Toggle", [](TarnicClassBuilder& b) {
    b.Field("m_CheckTransition", &Toggle::m_CheckTransition);
    b.Field("m_CheckGraphic", &Toggle::m_CheckGraphic);
    b.Field("m_Group", &Toggle::m_Group);
    b.Field("m_OnValueChanged", &Toggle::m_OnValueChanged);
    b.Field("m_Checked", &Toggle::m_Checked);
    b.FieldAttribute("m_Checked", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass,
                     []() -> TarnicObject* {
                         return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(
                             tarnic_string_new("m_IsActive"));
                     });
    TARNIC_IMPLEMENTS(b, Toggle, VorlaEngine::EventSystems::IPointerClickTarget);
    TARNIC_IMPLEMENTS(b, Toggle, VorlaEngine::EventSystems::ISubmitTarget);
    TARNIC_IMPLEMENTS(b, Toggle, VorlaEngine::UI::IRebuildableElement);
})
TARNIC_DEFINE_CLASS(ToggleGroup, "VorlaEngine.UI", "ToggleGroup", [](TarnicClassBuilder& b) {
    b.Field("m_AllowAllOff", &ToggleGroup::m_AllowAllOff);
    b.Field("m_Members", &ToggleGroup::m_Members, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
})
