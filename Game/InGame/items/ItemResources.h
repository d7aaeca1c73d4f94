// Game.InGame.ItemResources: the look and value of the items, one ItemSetting per item kind
// (0 field item, 1 ground item, 2 trail item), each with one ItemParam per row. A scene
// component of every stage: its Awake publishes it as the instance (a second one destroys
// itself at once), its OnDestroy withdraws it. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Sprite;
} // namespace VorlaEngine

namespace Game::InGame {

// One row: the value (points or amount) and the animation frames.
class ItemParam final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(ItemParam, System::Object)
    ItemParam() = default;

    int32_t value;
    Ref<Array<Ref<VorlaEngine::Sprite>>> sprites;
};

class ItemSetting final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(ItemSetting, System::Object)
    ItemSetting() = default;

    Ref<Array<Ref<ItemParam>>> itemParams;
};

class ItemResources final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ItemResources, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kKindCount = 3;

    struct Statics
    {
        Ref<ItemResources> Instance;
    };
    static Statics& GetStatics();

    ItemResources();
    void Awake();
    void OnDestroy();

    // The settings of the published instance; null when none is.
    static Ref<Array<Ref<ItemSetting>>> GetSettings();
    // Row `row` of kind `kind`, or null when the instance, the kind or the row is missing.
    static Ref<ItemParam> GetParam(int32_t kind, int32_t row);
    // The rows of kind `kind` (never null: an empty array when missing).
    static Ref<Array<Ref<ItemParam>>> GetRows(int32_t kind);

    Ref<Array<Ref<ItemSetting>>> settings;
};

} // namespace Game::InGame
