// Game.InGame.PartsEnemyData and Game.InGame.PartsEnemyProfile: the two data assets kept beside
// the parts enemy. The data asset has no fields of its own; the profile is read as data only
// (its two resets exist for tools; nothing in play calls them). Read only after loading.
#pragma once

#include <cstdint>

#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace Game::InGame {

class PartsEnemyData final : public Game::DataAsset
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyData, Game::DataAsset)

    PartsEnemyData() = default;
};

class PartsEnemyProfile final : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS_WITH_CTORS(PartsEnemyProfile, VorlaEngine::ManagedAsset)

    // Game.InGame.PartsEnemyProfile/Entry: a kind and its value; kinds 1 and 3 keep their
    // value across ResetState.
    class Entry final : public System::Object
    {
        TARNIC_CLASS(Entry, System::Object)

        int32_t kind;
        int32_t value;
    };
    // Game.InGame.PartsEnemyProfile/Slot: one slot's record.
    class Slot final : public System::Object
    {
        TARNIC_CLASS(Slot, System::Object)

        int32_t index;   // -1 after a reset
        int32_t counter; // 0 after a reset
        int32_t width;   // 24 after ResetAll
        int32_t height;  // 24 after ResetAll
        bool flagA;
        bool flagB;
        int32_t count; // 1 after ResetAll
        int32_t limit; // 8 after ResetAll
        int32_t valueA;
        int32_t valueB;
    };

    PartsEnemyProfile();

    // selection -1, ratio 0.5, not dirty; entries other than kinds 1 and 3 to 0; every slot's
    // index -1 and counter 0.
    void ResetState();
    // ResetState, then every slot to its defaults.
    void ResetAll();

    Ref<System::String> label;
    int32_t countA;
    int32_t countB;
    int32_t selection;
    float ratio;
    bool enabledFlag;
    bool dirty;
    Ref<Array<Ref<Entry>>> entries;
    Ref<Array<Ref<Slot>>> slots;
};

} // namespace Game::InGame
