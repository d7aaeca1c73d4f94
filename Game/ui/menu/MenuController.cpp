#include "Game/ui/menu/MenuController.h"

#include <cmath>

#include "Game/app/GameManager.h"
#include "Game/framework/math/Easing.h"
#include "Game/ui/common/CommandPanel.h"
#include "Game/ui/common/FrameCorners.h"
#include "Game/ui/common/MenuFrame.h"
#include "Game/ui/menu/MainMenuScreen.h"
#include "Game/ui/menu/MenuSceneRoot.h"
#include "Game/ui/menu/SwipePanel.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using VorlaEngine::Vector3;

MenuController::Statics& MenuController::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void MenuController::StaticConstructor()
{
    Ref<Array<Vector3>> positions = Array<Vector3>::New(3);
    positions[0] = Vector3(0, -419, 0);
    positions[1] = Vector3(-125, -419, 0);
    positions[2] = Vector3(125, -419, 0);
    static_cast<Statics*>(StaticClass()->m_StaticFields)->commandPositions = positions;
}

MenuController::MenuController() : frontSortingOrder(200), isOpen(false), inFront(false) {}

void MenuController::Init()
{
    // Not the menu root: root stays unset and the next use raises the null error.
    root = dynamic_cast<MenuSceneRoot*>(GameManager::GetSceneRoot().Get());
    corners = dynamic_cast<FrameCorners*>(root->GetPart(kCornersPart).Get());
    swipePanel = GetComponentInChildren<SwipePanel>(true);
    swipePanel->Init(Ref<MenuController>(this), root);
    canvases = GetComponentsInChildren<VorlaEngine::Canvas>(true);
    // A scene without the main menu screen (a test scene) runs the panels alone.
    mainMenu = dynamic_cast<MainMenuScreen*>(root->GetPart(kMainMenuPart).Get());
    if (mainMenu)
        mainMenuTransform = mainMenu->get_transform();
    commandPanels = GetComponentsInChildren<CommandPanel>(true);
    for (int32_t i = 0; i < commandPanels->get_Length(); ++i)
        commandPanels[i]->Init(i);
    menuFrame = GetComponentInChildren<MenuFrame>(true);
    menuFrame->Init();
    pages = GetComponentsInChildren<IMenuPage>(true);
    Ref<IMenuOwner> owner(static_cast<IMenuOwner*>(this));
    for (int32_t i = 0; i < pages->get_Length(); ++i)
        pages[i]->Init(owner);
    for (int32_t i = 0; i < pages->get_Length(); ++i) {
        if (i == 0)
            pages[i]->Open(true);
        else
            pages[i]->Close(true);
    }
    isOpen = true;
}

void MenuController::Update(float dt)
{
    swipePanel->Update(dt);
    const float p = swipePanel->GetProgress();
    const int32_t direction = swipePanel->GetDirection();
    if (swipePanel->IsMoving()) {
        root->SetStartBlocked(true);
        float v;
        if (isOpen) {
            v = direction == SwipePanel::kRight ? 1 + p : 1 - p;
        } else {
            Vector3 push(0, 0, 0);
            if (direction == SwipePanel::kLeft)
                push = Vector3(kPushDistance * VorlaEngine::Mathf::Clamp01(p), 0, 0);
            else if (direction == SwipePanel::kBottom)
                push = Vector3(0, kPushDistance * VorlaEngine::Mathf::Clamp01(p), 0);
            else if (direction == SwipePanel::kRight)
                push = Vector3(-kPushDistance * VorlaEngine::Mathf::Clamp01(-p), 0, 0);
            if (mainMenuTransform)
                mainMenuTransform->set_localPosition(push);
            v = direction == SwipePanel::kRight ? -p : p;
        }
        if (corners)
            corners->SetProgress(Easing::OutQuad(0, 1, VorlaEngine::Mathf::Clamp01(v)));
    }
    const float amount = VorlaEngine::Mathf::Clamp01(std::fabs(p));
    if (amount > kFrontThreshold && !inFront) {
        inFront = true;
        SortCanvases(kFrontLayer, frontSortingOrder);
    } else if (amount < kFrontThreshold && inFront) {
        inFront = false;
        SortCanvases(0, kBackOrder);
    }
    menuFrame->Update(dt);
    for (int32_t i = 0; i < pages->get_Length(); ++i)
        pages[i]->Update(dt);
    for (int32_t i = 0; i < commandPanels->get_Length(); ++i)
        commandPanels[i]->Update(dt);
}

void MenuController::SortCanvases(int32_t layer, int32_t firstOrder)
{
    const int32_t count = canvases->get_Length();
    for (int32_t i = 0; i < count; ++i) {
        canvases[i]->set_sortingLayerID(layer);
        canvases[i]->set_sortingOrder(firstOrder + i);
    }
    // An empty array raises the index error here, as the last canvas is addressed.
    canvases[count - 1]->set_sortingOrder(frontSortingOrder + kLastCanvasLift);
}

void MenuController::SetAllHandles(bool closedLook, bool immediate)
{
    for (int32_t i = kFirstController; i < kFirstController + kControllerCount; ++i) {
        Ref<MenuController> controller = dynamic_cast<MenuController*>(root->GetPart(i).Get());
        if (controller)
            controller->SetHandle(closedLook, immediate);
    }
}

void MenuController::Open(int32_t pageIndex, bool immediate)
{
    if (isOpen)
        return;
    SwitchPage(pageIndex, true);
    if (mainMenuTransform)
        mainMenuTransform->set_localPosition(Vector3(0, 0, 0));
    isOpen = true;
    if (corners) {
        const VorlaEngine::Color tint = swipePanel->GetTint();
        corners->SetTint(tint.r, tint.g, tint.b, tint.a);
        corners->Open(0, immediate);
    }
    canvases[0]->set_enabled(true);
    SetAllHandles(false, immediate);
    menuFrame->Reveal(immediate);
    if (mainMenu)
        mainMenu->Close(false);
}

void MenuController::Close(bool immediate)
{
    if (!isOpen)
        return;
    isOpen = false;
    if (currentPage) {
        currentPage->Close(true);
        currentPage = nullptr;
    }
    if (corners) {
        corners->SetTint(0, 0, 0, 1);
        corners->Open(0, immediate);
    }
    for (int32_t i = 0; i + 1 < canvases->get_Length(); ++i)
        canvases[i]->set_enabled(false);
    SetAllHandles(true, immediate);
    menuFrame->Cover(true);
    if (mainMenu)
        mainMenu->Open(0, immediate);
}

bool MenuController::IsBusy()
{
    // Asked only while a page is shown; without one nothing animates.
    return currentPage && currentPage->IsBusy();
}

Ref<IMenuPage> MenuController::GetPage(int32_t index)
{
    return pages[index];
}

void MenuController::SwitchPage(int32_t index, bool immediate)
{
    if (currentPage)
        currentPage->Close(true);
    currentPage = pages[index];
    currentPage->Open(immediate);
}

void MenuController::SetHandle(bool closedLook, bool immediate)
{
    swipePanel->SetHandle(closedLook, immediate);
}

bool MenuController::Back()
{
    if (currentPage.Get() != pages[0].Get())
        SwitchPage(0, false);
    else
        swipePanel->SetOpen(false);
    return true;
}

void MenuController::PlaceCommand(int32_t position, int32_t panel)
{
    const Vector3 place = GetStatics().commandPositions[position];
    commandPanels[panel]->SetLocalPosition(place.x, place.y, place.z);
}

void MenuController::ShowCommand(int32_t position, int32_t panel, int32_t titleIndex, int32_t bodyIndex)
{
    PlaceCommand(position, panel);
    commandPanels[panel]->Open(currentPage, titleIndex, bodyIndex);
}

void MenuController::ShowCommandImmediate(int32_t position, int32_t panel, int32_t titleIndex, int32_t bodyIndex)
{
    PlaceCommand(position, panel);
    commandPanels[panel]->ShowImmediate(currentPage, titleIndex, bodyIndex);
}

void MenuController::CloseCommand(int32_t panel)
{
    if (panel >= 0) {
        commandPanels[panel]->Close();
        return;
    }
    for (int32_t i = 0; i < commandPanels->get_Length(); ++i)
        commandPanels[i]->Close();
}

void MenuController::HideCommand(int32_t panel)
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
using Game::UI::IPageSwitcher;
using Game::UI::IScenePart;
using Game::UI::MenuController;

TARNIC_DEFINE_CLASS(Game::UI::MenuController, "Game.UI", "MenuController", [](TarnicClassBuilder& b) {
    typedef MenuController C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, IScenePart);
    TARNIC_IMPLEMENTS(b, C, IMenuOwner);
    TARNIC_IMPLEMENTS(b, C, IPageSwitcher);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, commandPositions);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("frontSortingOrder", &C::frontSortingOrder);
    b.Field("root", &C::root, kTarnicFieldPrivate);
    b.Field("mainMenuTransform", &C::mainMenuTransform, kTarnicFieldPrivate);
    b.Field("mainMenu", &C::mainMenu, kTarnicFieldPrivate);
    b.Field("corners", &C::corners, kTarnicFieldPrivate);
    b.Field("canvases", &C::canvases, kTarnicFieldPrivate);
    b.Field("swipePanel", &C::swipePanel, kTarnicFieldPrivate);
    b.Field("isOpen", &C::isOpen, kTarnicFieldPrivate);
    b.Field("inFront", &C::inFront, kTarnicFieldPrivate);
    b.Field("currentPage", &C::currentPage, kTarnicFieldPrivate);
    b.Field("pages", &C::pages, kTarnicFieldPrivate);
    b.Field("commandPanels", &C::commandPanels, kTarnicFieldPrivate);
    b.Field("menuFrame", &C::menuFrame, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, SwitchPage);
    TARNIC_METHOD(b, C, SetHandle);
    TARNIC_METHOD(b, C, IsOpen);
})
