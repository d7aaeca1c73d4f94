// Game.UI.ItemListPage: a menu page of labelled items (texts 64 and 65) that open one after
// the other, 0.133336 s apart, and close in reverse order; its only command (button 0)
// leaves the page, and touches of the items play the refusal cue. The canvas goes off once
// every item has closed.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
}

namespace Game::UI {

class MenuItem;

class ItemListPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS_WITH_CTORS(ItemListPage, VorlaEngine::ScriptBehaviour)

    static constexpr float kItemSpacing = 0.133336f;
    static constexpr int32_t kFirstText = 64;
    static constexpr int32_t kSecondText = 65;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kBackCue = 247;

    ItemListPage() = default;

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override;

    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<IMenuOwner> menu;
    Ref<Array<Ref<MenuItem>>> items;
};

} // namespace Game::UI
