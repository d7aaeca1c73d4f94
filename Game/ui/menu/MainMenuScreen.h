// Game.UI.MainMenuScreen: part 0 of the menu scene, where the player picks the stage and the
// mode and starts to play. It drives the mode select panel, the stage tiles and markers, the
// menu frame, the message ticker, the background panel shaders and a blink group. A tile's
// button calls OnTileSelected with the tile (an open stage is stored in the save at once;
// a locked one changes nothing); the start button calls OnStart, which asks the scene root
// to start play unless a panel blocked the start in this frame.
#pragma once

#include <cstdint>

#include "Game/ui/common/IScenePart.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Component;
}

namespace Game::UI {

class IBlinkGroup;
class IPanelDecoration;
class MenuFrame;
class MenuSceneRoot;
class MessageTicker;
class ModeSelectPanel;
class StageMarker;
class StageTile;

class MainMenuScreen : public VorlaEngine::ScriptBehaviour, public virtual IScenePart
{
    TARNIC_CLASS_WITH_CTORS(MainMenuScreen, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kTickerText = 7;
    static constexpr float kQuarterTurn = 0.7853982f;
    static constexpr float kShaderAlpha = 0.07f;
    static constexpr float kShaderAlphaStep = 0.035f;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kSelectCue = 5;

    MainMenuScreen();

    void Init() override;
    void Exit() override {}
    void HideNow() override {}
    void Update(float deltaTime) override;
    void Open(int32_t pageIndex, bool immediate) override;
    void Close(bool immediate) override;
    bool IsBusy() override { return false; }
    bool IsOpened() const { return opened; }

    void OnTileSelected(Ref<StageTile> tile);
    void OnStart();

    // Serialized: the panel shaders and the blink group are found under it.
    Ref<VorlaEngine::Component> decorRoot;
    // Found by Init (the blink group null when there is none).
    Ref<IBlinkGroup> blink;
    Ref<MenuSceneRoot> sceneRoot;
    Ref<Array<Ref<StageTile>>> tiles;
    Ref<Array<Ref<StageMarker>>> markers;
    Ref<ModeSelectPanel> modePanel;
    Ref<MenuFrame> frame;
    Ref<MessageTicker> ticker;
    Ref<Array<Ref<IPanelDecoration>>> shaders;
    bool opened;

private:
    bool IsStartBlocked();
};

} // namespace Game::UI
