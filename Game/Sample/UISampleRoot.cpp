#include "Game/Sample/UISampleRoot.h"

#include <cmath>
#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/factory/StandardControlFactory.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/layout/ContentSizeFitter.h"
#include "Scripting/UI/layout/VerticalLayoutGroup.h"
#include "Scripting/UI/widgets/Dropdown.h"
#include "Scripting/UI/widgets/ScrollRect.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::Sample {

namespace {

// The built controls' places on the sample canvas, right of the picture grid.
const VorlaEngine::Vector2 kScrollViewPlace(290, 100);
const VorlaEngine::Vector2 kScrollViewSize(150, 120);
const VorlaEngine::Vector2 kDropdownPlace(290, 607);
constexpr int kScrollTexts = 10;

void PlaceOnCanvas(Ref<VorlaEngine::GameObject> object, VorlaEngine::Vector2 at)
{
    Ref<VorlaEngine::RectTransform> rect = object->GetComponent<VorlaEngine::RectTransform>();
    rect->set_anchoredPosition(at);
}

} // namespace

void UISampleRoot::BuildControls()
{
    using VorlaEngine::UI::StandardControlFactory;
    StandardControlFactory::Resources resources;
    resources.standard = panelSprite;
    resources.panelSprite = panelSprite;
    resources.inputSprite = panelSprite;

    Ref<VorlaEngine::GameObject> view = StandardControlFactory::MakeScrollView(resources);
    StandardControlFactory::AttachToParent(view, canvas);
    PlaceOnCanvas(view, kScrollViewPlace);
    view->GetComponent<VorlaEngine::RectTransform>()->set_sizeDelta(kScrollViewSize);
    Ref<VorlaEngine::UI::ScrollRect> scroll = view->GetComponent<VorlaEngine::UI::ScrollRect>();
    Ref<VorlaEngine::RectTransform> content = scroll->get_content();
    Ref<VorlaEngine::UI::VerticalLayoutGroup> group =
        content->get_gameObject()->AddComponent<VorlaEngine::UI::VerticalLayoutGroup>();
    group->set_spacing(4);
    Ref<VorlaEngine::UI::ContentSizeFitter> fitter =
        content->get_gameObject()->AddComponent<VorlaEngine::UI::ContentSizeFitter>();
    fitter->set_heightFit(VorlaEngine::UI::ContentSizeFitter::FitMode::PreferredSize);
    for (int i = 0; i < kScrollTexts; ++i) {
        Ref<VorlaEngine::GameObject> line = StandardControlFactory::MakeText();
        StandardControlFactory::AttachToParent(line, content->get_gameObject());
        Ref<VorlaEngine::UI::Text> text = line->GetComponent<VorlaEngine::UI::Text>();
        text->set_text(tarnic_string_new(("Line " + std::to_string(i + 1)).c_str()));
        text->set_color(VorlaEngine::Color(1, 1, 1, 1));
    }

    Ref<VorlaEngine::GameObject> dropdownObject = StandardControlFactory::MakeDropdown(resources);
    StandardControlFactory::AttachToParent(dropdownObject, canvas);
    PlaceOnCanvas(dropdownObject, kDropdownPlace);
    Ref<VorlaEngine::UI::Dropdown> dropdown = dropdownObject->GetComponent<VorlaEngine::UI::Dropdown>();
    dropdown->get_onValueChanged()->AddListener(
        TarnicNewDelegate<VorlaEngine::UI::Dropdown::SelectionChangedEvent::Action, &UISampleRoot::OnOptionChosen>(
            this));
}

void UISampleRoot::OnOptionChosen(int32_t index)
{
    VorlaEngine::Debug::Log(tarnic_string_new(("UISample: option " + std::to_string(index)).c_str()));
}

void UISampleRoot::Start()
{
    if (VorlaEngine::Object::op_Implicit(canvas))
        BuildControls();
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
    TARNIC_FIELD(b, UISampleRoot, canvas);
    TARNIC_FIELD(b, UISampleRoot, panelSprite);
    TARNIC_METHOD(b, UISampleRoot, Start);
    TARNIC_METHOD(b, UISampleRoot, OnSelected);
    TARNIC_METHOD(b, UISampleRoot, OnTapClick);
    TARNIC_METHOD(b, UISampleRoot, OnTapDrag);
    TARNIC_METHOD(b, UISampleRoot, OnButtonClick);
    TARNIC_METHOD(b, UISampleRoot, OnToggle0);
    TARNIC_METHOD(b, UISampleRoot, OnToggle1);
    TARNIC_METHOD(b, UISampleRoot, OnSliderChanged);
    TARNIC_METHOD(b, UISampleRoot, OnNameEdited);
    TARNIC_METHOD(b, UISampleRoot, OnOptionChosen);
})
