#include "Game/Sample/UISampleRoot.h"

#include <cmath>
#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace Game::Sample {

void UISampleRoot::Start()
{
    Ref<VorlaEngine::EventSystems::EventSystem> system = VorlaEngine::EventSystems::EventSystem::get_current();
    if (!VorlaEngine::Object::op_Implicit(system)) {
        VorlaEngine::Debug::LogError(tarnic_string_new("UISample: no event system"));
        return;
    }
    system->SetSelectedGameObject(sampleText);
}

void UISampleRoot::OnSelected(Ref<VorlaEngine::EventSystems::SystemEventData> eventData)
{
    Ref<VorlaEngine::GameObject> selected = eventData->get_selectedObject();
    Ref<System::String> name = VorlaEngine::Object::op_Implicit(selected)
                                   ? selected->get_name()
                                   : Ref<System::String>(tarnic_string_new("null"));
    VorlaEngine::Debug::Log(System::String::Concat(tarnic_string_new("UISample: selected "), name));
}

void UISampleRoot::OnTapClick(Ref<VorlaEngine::EventSystems::SystemEventData> eventData)
{
    Ref<VorlaEngine::EventSystems::PointerEventData> pointer =
        TarnicIsInst<VorlaEngine::EventSystems::PointerEventData>(eventData.Get());
    const int32_t count = pointer ? pointer->get_clickCount() : 0;
    VorlaEngine::Debug::Log(tarnic_string_new(("UISample: click " + std::to_string(count)).c_str()));
}

void UISampleRoot::OnTapDrag(Ref<VorlaEngine::EventSystems::SystemEventData>)
{
    VorlaEngine::Debug::Log(tarnic_string_new("UISample: drag"));
}

void UISampleRoot::OnButtonClick()
{
    VorlaEngine::Debug::Log(tarnic_string_new("UISample: button"));
}

namespace {
void LogToggle(int index, bool on)
{
    const std::string line = "UISample: toggle " + std::to_string(index) + (on ? " True" : " False");
    VorlaEngine::Debug::Log(tarnic_string_new(line.c_str()));
}
} // namespace

void UISampleRoot::OnToggle0(bool on)
{
    LogToggle(0, on);
}

void UISampleRoot::OnToggle1(bool on)
{
    LogToggle(1, on);
}

// The slider holds whole numbers, so the value prints as one.
void UISampleRoot::OnSliderChanged(float value)
{
    const std::string line = "UISample: slider " + std::to_string(static_cast<int>(std::lround(value)));
    VorlaEngine::Debug::Log(tarnic_string_new(line.c_str()));
}

void UISampleRoot::OnNameEdited(Ref<System::String> text)
{
    Ref<System::String> shown = text ? text : Ref<System::String>(System::String::get_Empty());
    VorlaEngine::Debug::Log(System::String::Concat(tarnic_string_new("UISample: edit "), shown));
}

} // namespace Game::Sample

using Game::Sample::UISampleRoot;

TARNIC_DEFINE_CLASS(UISampleRoot, "Game.Sample", "UISampleRoot", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, UISampleRoot, sampleText);
    TARNIC_METHOD(b, UISampleRoot, Start);
    TARNIC_METHOD(b, UISampleRoot, OnSelected);
    TARNIC_METHOD(b, UISampleRoot, OnTapClick);
    TARNIC_METHOD(b, UISampleRoot, OnTapDrag);
    TARNIC_METHOD(b, UISampleRoot, OnButtonClick);
    TARNIC_METHOD(b, UISampleRoot, OnToggle0);
    TARNIC_METHOD(b, UISampleRoot, OnToggle1);
    TARNIC_METHOD(b, UISampleRoot, OnSliderChanged);
    TARNIC_METHOD(b, UISampleRoot, OnNameEdited);
})
