// Game.UI.ItemListPart and Game.UI.ItemListPartWithGap: scene parts of the pause menu that
// show a heading and a column of menu items opening one after another and closing in
// reverse order. ItemListPart opens items 0-3 with labels 9, 10, 12 and 72, 0.066668 s
// apart; ItemListPartWithGap labels item i with text 66 + i, 0.050001 s apart, and leaves
// items 3 and 4 closed. The items have no owner page: the pause menu's touch buttons over
// them take the touches. The canvas is off while the part is closed and turns itself off
// in the first Update after everything has closed. Main thread only.
#pragma once

#include <cstdint>

#include "Game/ui/common/IScenePart.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Canvas;
}

namespace Game::UI {

class HeadingLabel;
class MenuItem;

class ItemListPart : public VorlaEngine::ScriptBehaviour, public virtual IScenePart
{
    TARNIC_CLASS_WITH_CTORS(ItemListPart, VorlaEngine::ScriptBehaviour)

    static constexpr float kItemStep = 0.066668f;
    static constexpr int32_t kItemCount = 4;

    ItemListPart() = default;

    void Init() override;
    void Exit() override {}
    void HideNow() override;
    void Update(float deltaTime) override { Step(deltaTime); }
    void Open(int32_t pageIndex, bool immediate) override;
    void Close(bool immediate) override;
    bool IsBusy() override;
    // Update's result: true while the heading or an item is still shown.
    bool Step(float deltaTime);

    Ref<VorlaEngine::Canvas> canvas;
    Ref<HeadingLabel> heading;
    Ref<Array<Ref<MenuItem>>> items;

protected:
    // Open walks items 0 to OpenedCount() - 1 (missing ones raise the index error), both
    // Open and Close skip the items Skips() names; Label is item i's second line and
    // ItemStep the delay between neighbours.
    virtual int32_t OpenedCount() { return kItemCount; }
    virtual bool Skips(int32_t) { return false; }
    virtual int32_t Label(int32_t item);
    virtual float ItemStep() { return kItemStep; }
};

class ItemListPartWithGap final : public ItemListPart
{
    TARNIC_CLASS_WITH_CTORS(ItemListPartWithGap, ItemListPart)

    static constexpr float kGapItemStep = 0.050001f;
    static constexpr int32_t kFirstLabel = 66;
    // Items 3 and 4 stay closed.
    static constexpr int32_t kFirstGap = 3;
    static constexpr int32_t kLastGap = 4;

    ItemListPartWithGap() = default;

protected:
    int32_t OpenedCount() override;
    bool Skips(int32_t item) override { return item >= kFirstGap && item <= kLastGap; }
    int32_t Label(int32_t item) override { return kFirstLabel + item; }
    float ItemStep() override { return kGapItemStep; }
};

} // namespace Game::UI
