#include "Game/ui/menu/pages/ShipSelectPage.h"

#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/CaptionPanel.h"
#include "Game/ui/common/MenuText.h"
#include "Game/ui/menu/pages/ShipCarousel.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using VorlaEngine::Vector2;

namespace {

Ref<Array<int32_t>> Row(int32_t first)
{
    Ref<Array<int32_t>> row = Array<int32_t>::New(ShipSelectPage::kShipCount);
    for (int32_t i = 0; i < ShipSelectPage::kShipCount; ++i)
        row[i] = first + 3 * i;
    return row;
}

} // namespace

ShipSelectPage::Statics& ShipSelectPage::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ShipSelectPage::StaticConstructor()
{
    Statics* statics = static_cast<Statics*>(StaticClass()->m_StaticFields);
    statics->firstLines = Row(46);
    statics->secondLines = Row(47);
    statics->descriptions = Row(48);
    static const char* const kNames[kShipCount] = {"ASTER", "BOREAS", "CIRRUS", "DRACO", "ELARA", "FORNAX"};
    statics->names = Array<Ref<System::String>>::New(kShipCount);
    for (int32_t i = 0; i < kShipCount; ++i)
        statics->names[i] = tarnic_string_new(kNames[i]);
}

ShipSelectPage::ShipSelectPage()
    : closedSize(0, 0), pictures(Array<Ref<VorlaEngine::Sprite>>::New(kPictureSlots)), panelState(kFolded),
      panelTime(0), openSize(0, 0), selected(0)
{
}

void ShipSelectPage::Init(Ref<IMenuOwner> owner)
{
    menu = owner;
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    caption = GetComponentInChildren<CaptionPanel>(true);
    caption->Init();
    caption->Hide();
    description->Init();
    MenuSetFont(description->m_Text, MenuIsJapanese(), description->m_Text->get_fontSize());
    description->SetText(nullptr);
    openSize = descriptionPanel->get_sizeDelta();
    carousel = GetComponentInChildren<ShipCarousel>(true);
    carousel->Init(this);
    pageCanvas->set_enabled(false);
}

void ShipSelectPage::ShowShip(int32_t ship)
{
    nameText->set_text(GetStatics().names[ship]);
    picture->set_sprite(pictures[ship + 1]);
    picture->SetNativeSize();
}

void ShipSelectPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    selected = 0;
    ShowShip(0);
    carousel->ResetPosition();
    const Statics& s = GetStatics();
    if (immediate) {
        caption->ShowImmediate(s.firstLines[0], s.secondLines[0]);
        descriptionPanel->set_sizeDelta(openSize);
        panelState = kOpen;
        description->SetTextImmediate(MenuLanguageText(s.descriptions[0]));
        menu->ShowCommandImmediate(1, 0, kLeaveTitle, kLeaveBody);
        menu->ShowCommandImmediate(2, 1, 23, 28);
    } else {
        caption->Open(s.firstLines[0], s.secondLines[0], 0);
        descriptionPanel->set_sizeDelta(closedSize);
        panelState = kUnfolding;
        panelTime = 0;
        description->SetText(MenuLanguageText(s.descriptions[0]));
        menu->ShowCommand(1, 0, kLeaveTitle, kLeaveBody);
        menu->ShowCommand(2, 1, 23, 28);
    }
}

void ShipSelectPage::Close(bool immediate)
{
    description->SetText(nullptr);
    if (immediate) {
        caption->Hide();
        menu->HideCommand(-1);
        pageCanvas->set_enabled(false);
        panelState = kFolded;
    } else {
        caption->Close(0);
        menu->CloseCommand(-1);
        panelState = kFolding;
    }
}

bool ShipSelectPage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    StepPanel(dt);
    carousel->Update(dt);
    description->Update(dt);
    const bool showing = caption->Update(dt);
    if (panelState == kFolded && !showing)
        pageCanvas->set_enabled(false);
    return showing;
}

void ShipSelectPage::StepPanel(float dt)
{
    if (panelState != kUnfolding && panelState != kFolding)
        return;
    panelTime += dt;
    if (panelTime < 0)
        return;
    const bool unfolding = panelState == kUnfolding;
    const Vector2 from = unfolding ? closedSize : openSize;
    const Vector2 to = unfolding ? openSize : closedSize;
    if (panelTime < kPanelStep) {
        descriptionPanel->set_sizeDelta(Easing::EvaluateVector2(kPanelEasing, from, to, panelTime / kPanelStep));
        return;
    }
    descriptionPanel->set_sizeDelta(to);
    if (unfolding) {
        // The description has already typed for the time past the step.
        const float rest = panelTime - kPanelStep;
        panelTime = 0;
        description->Start(kTypeInterval, -rest);
        panelState = kOpen;
    } else {
        panelState = kFolded;
    }
}

void ShipSelectPage::OnButton(int32_t button)
{
    if (!caption->IsOpen())
        return;
    if (button != 0 && button != 1)
        return;
    const bool forward = button == 1;
    if (selected == (forward ? kShipCount - 1 : 0)) {
        menu->Back();
        FrameworkServices::PlaySound(kEffectSheet, kBackCue);
        return;
    }
    carousel->Step(forward);
    FrameworkServices::PlaySound(kEffectSheet, kStepCue);
}

bool ShipSelectPage::IsBusy()
{
    return !caption->IsOpen();
}

void ShipSelectPage::SelectShip(int32_t ship)
{
    const int32_t previous = selected;
    selected = ship;
    const Statics& s = GetStatics();
    caption->Retype(s.firstLines[ship], s.secondLines[ship]);
    description->SetTextImmediate(MenuLanguageText(s.descriptions[ship]));
    ShowShip(ship);
    if (ship == kShipCount - 1)
        menu->ShowCommand(2, 1, kLeaveTitle, kLeaveBody);
    else if (ship == 0)
        menu->ShowCommand(1, 0, kLeaveTitle, kLeaveBody);
    // The box that was at an end gets its stepping labels back: 22/27 left, 23/28 right.
    if (previous == kShipCount - 1 || previous == 0) {
        const int32_t place = previous == 0 ? 1 : 2;
        menu->ShowCommand(place, place - 1, kLeaveTitle + place, kLeaveBody + place);
    }
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::ShipSelectPage;

TARNIC_DEFINE_CLASS(Game::UI::ShipSelectPage, "Game.UI", "ShipSelectPage", [](TarnicClassBuilder& b) {
    typedef ShipSelectPage C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, IMenuPage);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, firstLines);
    TARNIC_STATIC_FIELD(b, S, secondLines);
    TARNIC_STATIC_FIELD(b, S, descriptions);
    TARNIC_STATIC_FIELD(b, S, names);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("closedSize", &C::closedSize, kTarnicFieldPrivate);
    b.Field("descriptionPanel", &C::descriptionPanel);
    b.Field("description", &C::description);
    b.Field("nameText", &C::nameText);
    b.Field("picture", &C::picture);
    b.Field("pictures", &C::pictures);
    b.Field("pageCanvas", &C::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &C::menu, kTarnicFieldPrivate);
    b.Field("caption", &C::caption, kTarnicFieldPrivate);
    b.Field("carousel", &C::carousel, kTarnicFieldPrivate);
    b.Field("panelState", &C::panelState, kTarnicFieldPrivate);
    b.Field("panelTime", &C::panelTime, kTarnicFieldPrivate);
    b.Field("openSize", &C::openSize, kTarnicFieldPrivate);
    b.Field("selected", &C::selected, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, SelectShip);
})
