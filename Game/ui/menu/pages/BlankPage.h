// Game.UI.BlankPage: a page slot with nothing on it but its canvas and the single back
// command, which returns to the panel's first page or, on the first page, slides the panel
// home. It holds a panel's place until its real pages are built.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
}

namespace Game::UI {

class BlankPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS(BlankPage, VorlaEngine::ScriptBehaviour)

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override { return false; }

    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<IMenuOwner> menu;
};

} // namespace Game::UI
