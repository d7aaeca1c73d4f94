// Game.InGame.InGameSettings: the in-game settings asset (hub slot 2), a managed asset whose
// stored values override the constructor's defaults; Game.InGame.DataAssetB, a second data
// asset of one record list; Game.InGame.PrefabListAsset, the prefab list (prefab and count
// per entry) a pool is filled from. Read only after loading.
#pragma once

#include <cstdint>

#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace Game::InGame {

class InGameSettings final : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS_WITH_CTORS(InGameSettings, VorlaEngine::ManagedAsset)

    InGameSettings();

    int32_t startShips; // lives at a stage start = startShips - 1
    int32_t settingA;
    float settingB;
    float settingC;
    float settingD;
    float settingE;
    float itemAttractRadius; // virtual pixels
    float settingG;
    float settingH;
    float settingI;
    int32_t settingJ;
    int32_t settingK;
    int32_t settingL;
    int32_t settingM;
    int32_t settingN;
    int32_t settingO;
    float settingP;
    int32_t settingQ;
    float settingR;
    float settingS;
    int32_t settingT;
    int32_t settingU;
    float comboGaugeGain;
    float comboGaugeMax; // seconds of drain
    float comboCountRate;
    float comboScoreRate; // score bonus per combo step
    int32_t settingY;
    float itemValueStart;
    float itemValueEnd;
    float itemValueFallTime;
    int32_t itemValueEasing;
    int64_t scoreLimit;
    Ref<Array<int32_t>> itemTableA; // per enemy size class
    Ref<Array<int32_t>> itemTableB;
    Ref<Array<int32_t>> itemTableC;
    Ref<Array<int32_t>> itemTableD;
    int32_t voiceHoldHitPoints;
};

class DataAssetB final : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS_WITH_CTORS(DataAssetB, VorlaEngine::ManagedAsset)

    // Game.InGame.DataAssetB/Record: one stored record.
    class Record final : public System::Object
    {
        TARNIC_CLASS(Record, System::Object)
        int32_t valueA;
        bool flagA;
        float valueB;
        float valueC;
        int32_t valueD;
        bool flagB;
        int32_t valueE;
    };

    DataAssetB();

    int32_t value;
    Ref<Array<Ref<Record>>> records;
    Ref<Record> record;
};

class PrefabListAsset final : public Game::DataAsset
{
    TARNIC_CLASS_WITH_CTORS(PrefabListAsset, Game::DataAsset)

    PrefabListAsset() = default;
};

} // namespace Game::InGame
