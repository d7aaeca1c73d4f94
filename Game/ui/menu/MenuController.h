// Game.UI.MenuController: runs one of the menu scene's three slide-in panels. It owns the
// panel's pages (every IMenuPage below it, in hierarchy order), switches between them and
// lends them its two command boxes; it opens and closes the panel together with the frame
// corners, its menu frame and the main menu screen, and moves the panel's canvases to the
// front sorting layer while the panel is out (|progress| above 0.1). The movement itself is
// its swipe panel's, which reports when the panel comes to rest open or closed. A part of
// the menu scene root (parts 2-4), the owner of its pages and their page switcher.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Game/ui/common/IPageSwitcher.h"
#include "Game/ui/common/IScenePart.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
class Transform;
} // namespace VorlaEngine

namespace Game::UI {

class CommandPanel;
class FrameCorners;
class MainMenuScreen;
class MenuFrame;
class MenuSceneRoot;
class SwipePanel;

class MenuController : public VorlaEngine::ScriptBehaviour,
                       public virtual IScenePart,
                       public virtual IMenuOwner,
                       public virtual IPageSwitcher
{
    TARNIC_CLASS_WITH_CTORS(MenuController, VorlaEngine::ScriptBehaviour)

    // The sorting layer the canvases take while the panel is out ("MenuFront").
    static constexpr int32_t kFrontLayer = 1792061193;
    static constexpr int32_t kBackOrder = 100;
    // The last canvas (the handles) sorts this far over the first.
    static constexpr int32_t kLastCanvasLift = 20;
    static constexpr float kFrontThreshold = 0.1f;
    static constexpr int32_t kMainMenuPart = 0;
    static constexpr int32_t kCornersPart = 1;
    static constexpr int32_t kFirstController = 2;
    static constexpr int32_t kControllerCount = 3;
    static constexpr float kPushDistance = 5.0f;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> commandPositions;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    MenuController();

    // IScenePart.
    void Init() override;
    void Exit() override {}
    void HideNow() override {}
    void Update(float deltaTime) override;
    void Open(int32_t pageIndex, bool immediate) override;
    void Close(bool immediate) override;
    bool IsBusy() override;

    // IMenuOwner.
    bool Back() override;
    void ShowCommand(int32_t position, int32_t panel, int32_t titleIndex, int32_t bodyIndex) override;
    void CloseCommand(int32_t panel) override;
    void ShowCommandImmediate(int32_t position, int32_t panel, int32_t titleIndex, int32_t bodyIndex) override;
    void HideCommand(int32_t panel) override;

    // IPageSwitcher.
    void SwitchPage(int32_t index, bool immediate) override;

    void SetHandle(bool closedLook, bool immediate);
    bool IsOpen() const { return isOpen; }
    bool IsInFront() const { return inFront; }
    Ref<IMenuPage> GetCurrentPage() { return currentPage; }
    Ref<IMenuPage> GetPage(int32_t index);
    Ref<SwipePanel> GetSwipePanel() { return swipePanel; }
    Ref<MenuSceneRoot> GetRoot() { return root; }

    int32_t frontSortingOrder;
    Ref<MenuSceneRoot> root;
    Ref<VorlaEngine::Transform> mainMenuTransform;
    Ref<MainMenuScreen> mainMenu;
    Ref<FrameCorners> corners;
    Ref<Array<Ref<VorlaEngine::Canvas>>> canvases;
    Ref<SwipePanel> swipePanel;
    bool isOpen;
    bool inFront;
    Ref<IMenuPage> currentPage;
    Ref<Array<Ref<IMenuPage>>> pages;
    Ref<Array<Ref<CommandPanel>>> commandPanels;
    Ref<MenuFrame> menuFrame;

private:
    void PlaceCommand(int32_t position, int32_t panel);
    void SortCanvases(int32_t layer, int32_t firstOrder);
    void SetAllHandles(bool closedLook, bool immediate);
};

} // namespace Game::UI
