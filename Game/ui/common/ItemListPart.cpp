#include "Game/ui/common/ItemListPart.h"

#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/MenuItem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

namespace {

// Options, adjust, volume, back.
constexpr int32_t kListLabels[ItemListPart::kItemCount] = {9, 10, 12, 72};

} // namespace

int32_t ItemListPart::Label(int32_t item)
{
    return kListLabels[item];
}

int32_t ItemListPartWithGap::OpenedCount()
{
    return items->get_Length();
}

void ItemListPart::Init()
{
    canvas = GetComponent<VorlaEngine::Canvas>();
    heading = GetComponentInChildren<HeadingLabel>(true);
    heading->Init();
    heading->Hide();
    items = GetComponentsInChildren<MenuItem>(true);
    for (int32_t i = 0; i < items->get_Length(); ++i)
        items[i]->Init(i);
    canvas->set_enabled(false);
}

void ItemListPart::HideNow()
{
    canvas->set_enabled(false);
    heading->Hide();
    for (int32_t i = 0; i < items->get_Length(); ++i)
        items[i]->Hide();
}

bool ItemListPart::Step(float dt)
{
    if (!canvas->get_enabled())
        return false;
    bool shown = heading->Update(dt);
    for (int32_t i = 0; i < items->get_Length(); ++i)
        shown |= items[i]->Update(dt);
    if (!shown)
        canvas->set_enabled(false);
    return shown;
}

void ItemListPart::Open(int32_t, bool immediate)
{
    canvas->set_enabled(true);
    // Text 0 keeps the heading's stored text; the items report to no page.
    Ref<IMenuPage> nobody;
    if (immediate)
        heading->ShowImmediate(0);
    else
        heading->Open(0, 0);
    const int32_t count = OpenedCount();
    for (int32_t i = 0; i < count; ++i) {
        if (Skips(i))
            continue;
        if (immediate)
            items[i]->ShowImmediate(nobody, 0, Label(i));
        else
            items[i]->Open(nobody, 0, Label(i), static_cast<float>(i) * ItemStep());
    }
}

void ItemListPart::Close(bool immediate)
{
    const int32_t count = items->get_Length();
    if (immediate) {
        heading->Hide();
        for (int32_t i = 0; i < count; ++i)
            items[i]->Hide();
        return;
    }
    heading->Close(0);
    // The last item closes first.
    for (int32_t i = 0; i < count; ++i) {
        if (!Skips(i))
            items[i]->Close(static_cast<float>(count - 1 - i) * ItemStep());
    }
}

bool ItemListPart::IsBusy()
{
    for (int32_t i = 0; i < items->get_Length(); ++i)
        if (items[i]->IsAnimating())
            return true;
    return false;
}

} // namespace Game::UI

using Game::UI::IScenePart;
using Game::UI::ItemListPart;
using Game::UI::ItemListPartWithGap;

TARNIC_DEFINE_CLASS(Game::UI::ItemListPart, "Game.UI", "ItemListPart", [](TarnicClassBuilder& b) {
    typedef ItemListPart C;
    TARNIC_IMPLEMENTS(b, C, IScenePart);
    b.Field("canvas", &C::canvas, kTarnicFieldPrivate);
    b.Field("heading", &C::heading, kTarnicFieldPrivate);
    b.Field("items", &C::items, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
})

TARNIC_DEFINE_CLASS(Game::UI::ItemListPartWithGap, "Game.UI", "ItemListPartWithGap",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<ItemListPartWithGap>(b); })
