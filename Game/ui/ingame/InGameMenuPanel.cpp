#include "Game/ui/ingame/InGameMenuPanel.h"

#include "Game/ui/common/CommandPanel.h"
#include "Game/ui/common/FrameCorners.h"
#include "Game/ui/common/IPanelRoot.h"
#include "Game/ui/common/MenuFrame.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using VorlaEngine::Vector3;

InGameMenuPanel::Statics& InGameMenuPanel::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void InGameMenuPanel::StaticConstructor()
{
    Ref<Array<Vector3>> positions = Array<Vector3>::New(3);
    positions[0] = Vector3(0, -419, 0);
    positions[1] = Vector3(-125, -419, 0);
    positions[2] = Vector3(125, -419, 0);
    static_cast<Statics*>(StaticClass()->m_StaticFields)->commandPositions = positions;
}

InGameMenuPanel::InGameMenuPanel() : isOpen(false), requestedPage(0), state(kIdle), elapsed(0) {}

void InGameMenuPanel::Init()
{
    // The root among the parents, the nearest first (found while the parents are inactive too).
    for (Ref<VorlaEngine::Transform> up = get_transform()->get_parent(); up && !root; up = up->get_parent()) {
        Ref<Array<Ref<IPanelRoot>>> found = up->GetComponents<IPanelRoot>();
        if (found->get_Length() > 0)
            root = found[0];
    }
    canvas = GetComponent<VorlaEngine::Canvas>();
    frame->Init();
    corners->Init();
    corners->SetProgress(1);
    cornerGroup = corners->GetComponent<VorlaEngine::CanvasGroup>();
    commandPanels = GetComponentsInChildren<CommandPanel>(true);
    for (int32_t i = 0; i < commandPanels->get_Length(); ++i)
        commandPanels[i]->Init(i);
    pages = GetComponentsInChildren<IMenuPage>(true);
    Ref<IMenuOwner> owner(static_cast<IMenuOwner*>(this));
    for (int32_t i = 0; i < pages->get_Length(); ++i) {
        pages[i]->Init(owner);
        pages[i]->Close(true);
    }
    isOpen = false;
    frame->Reveal(true);
    ownObject = get_gameObject();
    ownObject->SetActive(false);
}

void InGameMenuPanel::HideNow()
{
    cornerGroup->set_alpha(0);
    ownObject->SetActive(false);
}

void InGameMenuPanel::Open(int32_t pageIndex, bool)
{
    if (isOpen)
        return;
    frame->Cover(true);
    isOpen = true;
    requestedPage = pageIndex;
    canvas->set_enabled(false);
    canvas->set_worldCamera(root->GetCanvasCamera());
    state = kFadingIn;
    elapsed = 0;
}

void InGameMenuPanel::Close(bool immediate)
{
    if (!isOpen)
        return;
    frame->Cover(immediate);
    isOpen = false;
    state = kCovering;
    elapsed = 0;
    // The pages may have written the save data: the root saves when its settings list closes.
    root->MarkSettingsChanged();
}

bool InGameMenuPanel::IsBusy()
{
    return state != kIdle || corners->IsBusy();
}

float InGameMenuPanel::GetAlpha()
{
    return frame->GetAlpha();
}

void InGameMenuPanel::SetFadeAlpha(float alpha)
{
    frame->SetAlpha(alpha);
    cornerGroup->set_alpha(alpha);
}

void InGameMenuPanel::Update(float dt)
{
    switch (state) {
    case kFadingIn:
        elapsed += dt;
        if (elapsed < kFadeTime) {
            SetFadeAlpha(VorlaEngine::Mathf::Clamp01(elapsed / kFadeTime));
            break;
        }
        canvas->set_enabled(true);
        SwitchPage(requestedPage, true);
        ownObject->SetActive(true);
        SetFadeAlpha(1);
        frame->Reveal(false);
        state = kRevealing;
        break;
    case kRevealing:
        corners->SetProgress(1 - frame->GetProgress());
        if (!frame->IsAnimating()) {
            corners->SetProgress(0);
            state = kIdle;
        }
        break;
    case kCovering:
        corners->SetProgress(1 - frame->GetProgress());
        if (!frame->IsAnimating()) {
            corners->SetProgress(1);
            state = kFadingOut;
        }
        break;
    case kFadingOut:
        currentPage->Close(true);
        ownObject->SetActive(false);
        elapsed += dt;
        if (elapsed < kFadeTime) {
            SetFadeAlpha(1 - elapsed / kFadeTime);
            break;
        }
        // Nothing of the frame stays drawn once the fade has ended.
        SetFadeAlpha(0);
        frame->SetVisible(false);
        state = kIdle;
        break;
    default:
        break;
    }
    for (int32_t i = 0; i < pages->get_Length(); ++i)
        pages[i]->Update(dt);
    for (int32_t i = 0; i < commandPanels->get_Length(); ++i)
        commandPanels[i]->Update(dt);
    frame->Update(dt);
    corners->Update(dt);
}

void InGameMenuPanel::SwitchPage(int32_t index, bool immediate)
{
    if (currentPage)
        currentPage->Close(true);
    currentPage = pages[index];
    currentPage->Open(immediate);
}

bool InGameMenuPanel::Back()
{
    if (root->IsSwitching())
        return false;
    root->SwitchPanel(kSettingsList);
    return true;
}

void InGameMenuPanel::PlaceCommand(int32_t position, int32_t panel)
{
    const Vector3 place = GetStatics().commandPositions[position];
    commandPanels[panel]->SetLocalPosition(place.x, place.y, place.z);
}

void InGameMenuPanel::ShowCommand(int32_t position, int32_t panel, int32_t titleIndex, int32_t bodyIndex)
{
    PlaceCommand(position, panel);
    commandPanels[panel]->Open(currentPage, titleIndex, bodyIndex);
}

void InGameMenuPanel::ShowCommandImmediate(int32_t position, int32_t panel, int32_t titleIndex, int32_t bodyIndex)
{
    PlaceCommand(position, panel);
    commandPanels[panel]->ShowImmediate(currentPage, titleIndex, bodyIndex);
}

void InGameMenuPanel::CloseCommand(int32_t panel)
{
    if (panel >= 0) {
        commandPanels[panel]->Close();
        return;
    }
    for (int32_t i = 0; i < commandPanels->get_Length(); ++i)
        commandPanels[i]->Close();
}

void InGameMenuPanel::HideCommand(int32_t panel)
{
    if (panel >= 0) {
        commandPanels[panel]->Hide();
        return;
    }
    for (int32_t i = 0; i < commandPanels->get_Length(); ++i)
        commandPanels[i]->Hide();
}

} // namespace Game::UI

using Game::UI::IMenuOwner;
using Game::UI::InGameMenuPanel;
using Game::UI::IScenePart;

TARNIC_DEFINE_CLASS(Game::UI::InGameMenuPanel, "Game.UI", "InGameMenuPanel", [](TarnicClassBuilder& b) {
    typedef InGameMenuPanel C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, IScenePart);
    TARNIC_IMPLEMENTS(b, C, IMenuOwner);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, commandPositions);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("frame", &C::frame);
    b.Field("corners", &C::corners);
    b.Field("ownObject", &C::ownObject, kTarnicFieldPrivate);
    b.Field("canvas", &C::canvas, kTarnicFieldPrivate);
    b.Field("cornerGroup", &C::cornerGroup, kTarnicFieldPrivate);
    b.Field("isOpen", &C::isOpen, kTarnicFieldPrivate);
    b.Field("currentPage", &C::currentPage, kTarnicFieldPrivate);
    b.Field("pages", &C::pages, kTarnicFieldPrivate);
    b.Field("commandPanels", &C::commandPanels, kTarnicFieldPrivate);
    b.Field("requestedPage", &C::requestedPage, kTarnicFieldPrivate);
    b.Field("root", &C::root, kTarnicFieldPrivate);
    b.Field("state", &C::state, kTarnicFieldPrivate);
    b.Field("elapsed", &C::elapsed, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, GetAlpha);
    TARNIC_METHOD(b, C, SwitchPage);
})
