// Game.UI.InGameMenuPanel: the settings panel over a paused stage, page 2 of the pause menu.
// Opening fades the frame and the corners in (0.16667 s, the panel's object still off),
// then shows the requested page (0 options, 1 adjust, 2 volume: its menu pages in hierarchy
// order) and reveals the frame while the corners fly in; closing covers the frame while the
// corners fly out, then fades both out (0.16667 s) with the page closed and the object off.
// The pages place the panel's command boxes at three fixed places through IMenuOwner; Back
// asks the pause menu for its settings list (page 1), which closes the panel. A panel that
// closes after being open tells the pause menu the settings may have changed.
// Main thread only; the pause menu calls Update, IsBusy and GetAlpha once per frame.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Game/ui/common/IScenePart.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
class CanvasGroup;
class GameObject;
} // namespace VorlaEngine

namespace Game::UI {

class CommandPanel;
class FrameCorners;
class IPanelRoot;
class MenuFrame;

class InGameMenuPanel final : public VorlaEngine::ScriptBehaviour, public virtual IScenePart, public virtual IMenuOwner
{
    TARNIC_CLASS_WITH_CTORS(InGameMenuPanel, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kFadingIn = 0,
        kRevealing = 1,
        kIdle = 2,
        kCovering = 3,
        kFadingOut = 4,
    };
    static constexpr float kFadeTime = 0.16667f;
    // The pause menu's settings list, where Back returns.
    static constexpr int32_t kSettingsList = 1;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> commandPositions;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    InGameMenuPanel();

    // IScenePart.
    void Init() override;
    void Exit() override {}
    void HideNow() override;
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

    float GetAlpha();
    void SwitchPage(int32_t index, bool immediate);
    bool IsOpen() const { return isOpen; }
    int32_t GetState() const { return state; }
    Ref<IMenuPage> GetCurrentPage() { return currentPage; }

    // Serialized.
    Ref<MenuFrame> frame;
    Ref<FrameCorners> corners;
    // Set by Init.
    Ref<VorlaEngine::GameObject> ownObject;
    Ref<VorlaEngine::Canvas> canvas;
    Ref<VorlaEngine::CanvasGroup> cornerGroup;
    bool isOpen;
    Ref<IMenuPage> currentPage;
    Ref<Array<Ref<IMenuPage>>> pages;
    Ref<Array<Ref<CommandPanel>>> commandPanels;
    int32_t requestedPage;
    Ref<IPanelRoot> root;
    int32_t state;
    float elapsed;

private:
    void PlaceCommand(int32_t position, int32_t panel);
    void SetFadeAlpha(float alpha);
};

} // namespace Game::UI
