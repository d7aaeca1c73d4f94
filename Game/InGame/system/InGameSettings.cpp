#include "Game/InGame/system/InGameSettings.h"

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

namespace {
Ref<Array<int32_t>> SettingsRow(int32_t a, int32_t b, int32_t c, int32_t d)
{
    Ref<Array<int32_t>> row = Array<int32_t>::New(4);
    row[0] = a;
    row[1] = b;
    row[2] = c;
    row[3] = d;
    return row;
}
} // namespace

InGameSettings::InGameSettings()
{
    startShips = 3;
    settingA = 3;
    settingB = 1.5f;
    settingC = 3.0f;
    settingD = 1.0f;
    settingE = 1.0f;
    itemAttractRadius = 280.0f;
    settingG = 220.0f;
    settingH = 60.0f;
    settingI = 1.0f;
    settingJ = 1000;
    settingK = 100;
    settingL = 200;
    settingM = 30;
    settingN = 10;
    settingO = 3;
    settingP = 3.0f;
    settingQ = 20;
    settingR = 10.0f;
    settingS = 50.0f;
    settingT = 5;
    settingU = 30;
    comboGaugeGain = 0.4f;
    comboGaugeMax = 2.0f;
    comboCountRate = 30.0f;
    comboScoreRate = 0.02f;
    settingY = 3;
    itemValueStart = 30.0f;
    itemValueEnd = 1.0f;
    itemValueFallTime = 1.0f;
    itemValueEasing = 5;
    scoreLimit = 10000000;
    // Per size class (small, medium, large, boss); the item issue tunes A-C.
    itemTableA = SettingsRow(0, 0, 4, 8);
    itemTableB = SettingsRow(0, 1, 2, 4);
    itemTableC = SettingsRow(1, 2, 4, 8);
    itemTableD = SettingsRow(0, 1, 1, 1);
    voiceHoldHitPoints = 20000;
}

DataAssetB::DataAssetB()
{
    value = 1;
    records = Array<Ref<Record>>::New(0);
    record = TarnicNew<Record>();
}

} // namespace Game::InGame

using Game::InGame::DataAssetB;
using Game::InGame::InGameSettings;

TARNIC_DEFINE_CLASS(Game::InGame::InGameSettings, "Game.InGame", "InGameSettings", [](TarnicClassBuilder& b) {
    typedef InGameSettings S;
    b.Field("startShips", &S::startShips);
    b.Field("settingA", &S::settingA);
    b.Field("settingB", &S::settingB);
    b.Field("settingC", &S::settingC);
    b.Field("settingD", &S::settingD);
    b.Field("settingE", &S::settingE);
    b.Field("itemAttractRadius", &S::itemAttractRadius);
    b.Field("settingG", &S::settingG);
    b.Field("settingH", &S::settingH);
    b.Field("settingI", &S::settingI);
    b.Field("settingJ", &S::settingJ);
    b.Field("settingK", &S::settingK);
    b.Field("settingL", &S::settingL);
    b.Field("settingM", &S::settingM);
    b.Field("settingN", &S::settingN);
    b.Field("settingO", &S::settingO);
    b.Field("settingP", &S::settingP);
    b.Field("settingQ", &S::settingQ);
    b.Field("settingR", &S::settingR);
    b.Field("settingS", &S::settingS);
    b.Field("settingT", &S::settingT);
    b.Field("settingU", &S::settingU);
    b.Field("comboGaugeGain", &S::comboGaugeGain);
    b.Field("comboGaugeMax", &S::comboGaugeMax);
    b.Field("comboCountRate", &S::comboCountRate);
    b.Field("comboScoreRate", &S::comboScoreRate);
    b.Field("settingY", &S::settingY);
    b.Field("itemValueStart", &S::itemValueStart);
    b.Field("itemValueEnd", &S::itemValueEnd);
    b.Field("itemValueFallTime", &S::itemValueFallTime);
    b.Field("itemValueEasing", &S::itemValueEasing);
    b.Field("scoreLimit", &S::scoreLimit);
    b.Field("itemTableA", &S::itemTableA);
    b.Field("itemTableB", &S::itemTableB);
    b.Field("itemTableC", &S::itemTableC);
    b.Field("itemTableD", &S::itemTableD);
    b.Field("voiceHoldHitPoints", &S::voiceHoldHitPoints);
    TarnicAddConstructor<InGameSettings>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::DataAssetB::Record, "Game.InGame", "Record", [](TarnicClassBuilder& b) {
    typedef DataAssetB::Record R;
    b.DeclaringClass(&DataAssetB::StaticClass);
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("valueA", &R::valueA);
    b.Field("flagA", &R::flagA);
    b.Field("valueB", &R::valueB);
    b.Field("valueC", &R::valueC);
    b.Field("valueD", &R::valueD);
    b.Field("flagB", &R::flagB);
    b.Field("valueE", &R::valueE);
})
TARNIC_DEFINE_CLASS(Game::InGame::DataAssetB, "Game.InGame", "DataAssetB", [](TarnicClassBuilder& b) {
    b.Field("value", &DataAssetB::value);
    b.Field("records", &DataAssetB::records);
    b.Field("record", &DataAssetB::record);
    TarnicAddConstructor<DataAssetB>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::PrefabListAsset, "Game.InGame", "PrefabListAsset",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::PrefabListAsset>(b); })
