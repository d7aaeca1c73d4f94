// The stored layouts of the in-game data assets: each asset class's serialized fields, as the
// script-field serializer lists them in a type tree, node by node against the layout the
// game's asset files are written in (declaration order, type names, byte sizes, flags).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/InGame/dialogue/DialogueScript.h"
#include "Game/InGame/effects/EffectActor.h"
#include "Game/InGame/enemies/base/PartsEnemyAssets.h"
#include "Game/InGame/enemies/parts/l/PlainDataAssetB.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/ui/ending/CreditsData.h"
#include "Game/ui/ending/EpilogueData.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace {

// "depth type name byteSize version metaFlags" for every node under the root.
std::vector<std::string> StoredFieldRows(ScriptingClassPtr klass)
{
    TypeTree tree;
    TypeTreeGenerator generator(0, tree, nullptr, 0);
    generator.BeginField("Base", "ScriptBehaviour", nullptr, 0);
    TransferScriptObject(generator, nullptr, klass, nullptr);
    generator.EndField();
    std::vector<std::string> rows;
    for (uint32_t i = 1; i < tree.GetNodeCount(); ++i) {
        const TypeTreeIterator node(&tree, i);
        const TypeTreeNode& n = node.GetNode();
        char text[512];
        std::snprintf(text, sizeof(text), "%d %s %s %d %d 0x%x", n.m_Level, node.Type(), node.Name(), n.m_ByteSize,
                      n.m_Version, n.m_MetaFlag);
        rows.push_back(text);
    }
    return rows;
}

struct AssetLayout
{
    const char* name;
    ScriptingClassPtr klass;
    std::vector<std::string> rows;
};

// The list assets' one field: the entries, each a label string, an engine object reference
// and a count. The list asset classes add no fields of their own, so each stores exactly this.
const std::vector<std::string> kEntryListRows = {
    "1 Entry entries -1 1 0x8800", "2 Array Array -1 1 0x8800",   "3 int size 4 1 0x800",
    "3 Entry data -1 1 0x8800",    "4 string label -1 1 0x8800",  "5 Array Array -1 1 0x4801",
    "6 int size 4 1 0x801",        "6 char data 1 1 0x801",       "4 PPtr<$Object> object 12 1 0x800",
    "5 int m_FileID 4 1 0x801",    "5 SInt64 m_PathID 8 1 0x801", "4 int count 4 1 0x800",
};

// Every script field carries 0x800; a bool is a "UInt8" aligned after (0x100 with it); an
// int array is a "vector" of "int"; an array of records is named after the record's class,
// and a record's node after its class, 0x8000 on every node with an aligned field inside; a
// string is an aligned "Array" of "char" (0x4000, its children 0x1); a reference to an engine
// object is a "PPtr<$Class>" of file id and path id.
TEST(StoredAssetLayout, TheInGameDataAssetsMatchTheirStoredLayouts)
{
    const AssetLayout layouts[] = {
        // The settings asset: its values in declaration order, the score limit 64-bit,
        // the four item tables int arrays, the voice hold last.
        {"InGameSettings",
         Game::InGame::InGameSettings::StaticClass(),
         {
             "1 int startShips 4 1 0x800",
             "1 int settingA 4 1 0x800",
             "1 float settingB 4 1 0x800",
             "1 float settingC 4 1 0x800",
             "1 float settingD 4 1 0x800",
             "1 float settingE 4 1 0x800",
             "1 float itemAttractRadius 4 1 0x800",
             "1 float settingG 4 1 0x800",
             "1 float settingH 4 1 0x800",
             "1 float settingI 4 1 0x800",
             "1 int settingJ 4 1 0x800",
             "1 int settingK 4 1 0x800",
             "1 int settingL 4 1 0x800",
             "1 int settingM 4 1 0x800",
             "1 int settingN 4 1 0x800",
             "1 int settingO 4 1 0x800",
             "1 float settingP 4 1 0x800",
             "1 int settingQ 4 1 0x800",
             "1 float settingR 4 1 0x800",
             "1 float settingS 4 1 0x800",
             "1 int settingT 4 1 0x800",
             "1 int settingU 4 1 0x800",
             "1 float comboGaugeGain 4 1 0x800",
             "1 float comboGaugeMax 4 1 0x800",
             "1 float comboCountRate 4 1 0x800",
             "1 float comboScoreRate 4 1 0x800",
             "1 int settingY 4 1 0x800",
             "1 float itemValueStart 4 1 0x800",
             "1 float itemValueEnd 4 1 0x800",
             "1 float itemValueFallTime 4 1 0x800",
             "1 int itemValueEasing 4 1 0x800",
             "1 SInt64 scoreLimit 8 1 0x800",
             "1 vector itemTableA -1 1 0x800",
             "2 Array Array -1 1 0x800",
             "3 int size 4 1 0x800",
             "3 int data 4 1 0x800",
             "1 vector itemTableB -1 1 0x800",
             "2 Array Array -1 1 0x800",
             "3 int size 4 1 0x800",
             "3 int data 4 1 0x800",
             "1 vector itemTableC -1 1 0x800",
             "2 Array Array -1 1 0x800",
             "3 int size 4 1 0x800",
             "3 int data 4 1 0x800",
             "1 vector itemTableD -1 1 0x800",
             "2 Array Array -1 1 0x800",
             "3 int size 4 1 0x800",
             "3 int data 4 1 0x800",
             "1 int voiceHoldHitPoints 4 1 0x800",
         }},
        // The second data asset: an int, an array of records and one record, each record
        // an int, a bool, two floats, an int, a bool and an int.
        {"DataAssetB",
         Game::InGame::DataAssetB::StaticClass(),
         {
             "1 int value 4 1 0x800",       "1 Record records -1 1 0x8800", "2 Array Array -1 1 0x8800",
             "3 int size 4 1 0x800",        "3 Record data 22 1 0x8800",    "4 int valueA 4 1 0x800",
             "4 UInt8 flagA 1 1 0x4900",    "4 float valueB 4 1 0x800",     "4 float valueC 4 1 0x800",
             "4 int valueD 4 1 0x800",      "4 UInt8 flagB 1 1 0x4900",     "4 int valueE 4 1 0x800",
             "1 Record record 22 1 0x8800", "2 int valueA 4 1 0x800",       "2 UInt8 flagA 1 1 0x4900",
             "2 float valueB 4 1 0x800",    "2 float valueC 4 1 0x800",     "2 int valueD 4 1 0x800",
             "2 UInt8 flagB 1 1 0x4900",    "2 int valueE 4 1 0x800",
         }},
        // The list assets: the base and each class that derives from it without fields.
        {"DataAsset", Game::DataAsset::StaticClass(), kEntryListRows},
        {"PrefabListAsset", Game::InGame::PrefabListAsset::StaticClass(), kEntryListRows},
        {"PartsEnemyData", Game::InGame::PartsEnemyData::StaticClass(), kEntryListRows},
        {"InGameHudData", Game::InGame::InGameHudData::StaticClass(), kEntryListRows},
        {"PlainDataAssetA", Game::InGame::PlainDataAssetA::StaticClass(), kEntryListRows},
        {"PlainDataAssetB", Game::InGame::PlainDataAssetB::StaticClass(), kEntryListRows},
        // The parts enemy's profile: a label, three ints, a ratio, two bools, the kind/value
        // pairs (no aligned field inside, so no 0x8000) and the slot records.
        {"PartsEnemyProfile",
         Game::InGame::PartsEnemyProfile::StaticClass(),
         {
             "1 string label -1 1 0x8800", "2 Array Array -1 1 0x4801",  "3 int size 4 1 0x801",
             "3 char data 1 1 0x801",      "1 int countA 4 1 0x800",     "1 int countB 4 1 0x800",
             "1 int selection 4 1 0x800",  "1 float ratio 4 1 0x800",    "1 UInt8 enabledFlag 1 1 0x4900",
             "1 UInt8 dirty 1 1 0x4900",   "1 Entry entries -1 1 0x800", "2 Array Array -1 1 0x800",
             "3 int size 4 1 0x800",       "3 Entry data 8 1 0x800",     "4 int kind 4 1 0x800",
             "4 int value 4 1 0x800",      "1 Slot slots -1 1 0x8800",   "2 Array Array -1 1 0x8800",
             "3 int size 4 1 0x800",       "3 Slot data 34 1 0x8800",    "4 int index 4 1 0x800",
             "4 int counter 4 1 0x800",    "4 int width 4 1 0x800",      "4 int height 4 1 0x800",
             "4 UInt8 flagA 1 1 0x4900",   "4 UInt8 flagB 1 1 0x4900",   "4 int count 4 1 0x800",
             "4 int limit 4 1 0x800",      "4 int valueA 4 1 0x800",     "4 int valueB 4 1 0x800",
         }},
        // A stage's dialogue: the sections, then the intro section; a section's group, kind,
        // delay, position and lines; a line a value record of eight fields (26 bytes, the
        // stream's padding left out).
        {"DialogueScript",
         Game::InGame::DialogueScript::StaticClass(),
         {
             "1 DialogueSection sections -1 1 0x8800",
             "2 Array Array -1 1 0x8800",
             "3 int size 4 1 0x800",
             "3 DialogueSection data -1 1 0x8800",
             "4 int group 4 1 0x800",
             "4 int kind 4 1 0x800",
             "4 float delay 4 1 0x800",
             "4 float position 4 1 0x800",
             "4 DialogueLine lines -1 1 0x8800",
             "5 Array Array -1 1 0x8800",
             "6 int size 4 1 0x800",
             "6 DialogueLine data 26 1 0x8800",
             "7 int voiceCue 4 1 0x800",
             "7 int portraitIndex 4 1 0x800",
             "7 UInt8 highlight 1 1 0x4900",
             "7 int channel 4 1 0x800",
             "7 float preDelay 4 1 0x800",
             "7 float postWait 4 1 0x800",
             "7 UInt8 timed 1 1 0x4900",
             "7 float duration 4 1 0x800",
             "1 DialogueSection intro -1 1 0x8800",
             "2 int group 4 1 0x800",
             "2 int kind 4 1 0x800",
             "2 float delay 4 1 0x800",
             "2 float position 4 1 0x800",
             "2 DialogueLine lines -1 1 0x8800",
             "3 Array Array -1 1 0x8800",
             "4 int size 4 1 0x800",
             "4 DialogueLine data 26 1 0x8800",
             "5 int voiceCue 4 1 0x800",
             "5 int portraitIndex 4 1 0x800",
             "5 UInt8 highlight 1 1 0x4900",
             "5 int channel 4 1 0x800",
             "5 float preDelay 4 1 0x800",
             "5 float postWait 4 1 0x800",
             "5 UInt8 timed 1 1 0x4900",
             "5 float duration 4 1 0x800",
         }},
        // The staff roll: rolls of a role string, an icon sprite, a sound kind and the name
        // rows; a row two strings, a colour (the colour's flow flag, its channels 0x1) and
        // the letter spacing.
        {"CreditsData",
         Game::UI::CreditsData::StaticClass(),
         {
             "1 Roll rolls -1 1 0x8800",
             "2 Array Array -1 1 0x8800",
             "3 int size 4 1 0x800",
             "3 Roll data -1 1 0x8800",
             "4 string role -1 1 0x8800",
             "5 Array Array -1 1 0x4801",
             "6 int size 4 1 0x801",
             "6 char data 1 1 0x801",
             "4 PPtr<$Sprite> icon 12 1 0x800",
             "5 int m_FileID 4 1 0x801",
             "5 SInt64 m_PathID 8 1 0x801",
             "4 int kind 4 1 0x800",
             "4 CreditLine names -1 1 0x8800",
             "5 Array Array -1 1 0x8800",
             "6 int size 4 1 0x800",
             "6 CreditLine data -1 1 0x8800",
             "7 string name -1 1 0x8800",
             "8 Array Array -1 1 0x4801",
             "9 int size 4 1 0x801",
             "9 char data 1 1 0x801",
             "7 string englishName -1 1 0x8800",
             "8 Array Array -1 1 0x4801",
             "9 int size 4 1 0x801",
             "9 char data 1 1 0x801",
             "7 ColorRGBA color 16 1 0x200800",
             "8 float r 4 1 0x200801",
             "8 float g 4 1 0x200801",
             "8 float b 4 1 0x200801",
             "8 float a 4 1 0x200801",
             "7 float spacing 4 1 0x800",
         }},
        // The picture story: pages of steps, each page's change kind and time; a step's
        // flags, move, sprite, text, voice, three times, the voice wait, three marks and the
        // pause after it.
        {"EpilogueData",
         Game::UI::EpilogueData::StaticClass(),
         {
             "1 Page pages -1 1 0x8800",
             "2 Array Array -1 1 0x8800",
             "3 int size 4 1 0x800",
             "3 Page data -1 1 0x8800",
             "4 Quote quotes -1 1 0x8800",
             "5 Array Array -1 1 0x8800",
             "6 int size 4 1 0x800",
             "6 Quote data -1 1 0x8800",
             "7 int flags 4 1 0x800",
             "7 int move 4 1 0x800",
             "7 PPtr<$Sprite> sprite 12 1 0x800",
             "8 int m_FileID 4 1 0x801",
             "8 SInt64 m_PathID 8 1 0x801",
             "7 string text -1 1 0x8800",
             "8 Array Array -1 1 0x4801",
             "9 int size 4 1 0x801",
             "9 char data 1 1 0x801",
             "7 int voice 4 1 0x800",
             "7 float moveTime 4 1 0x800",
             "7 float moveDelay 4 1 0x800",
             "7 float textDelay 4 1 0x800",
             "7 UInt8 waitVoice 1 1 0x4900",
             "7 UInt8 markA 1 1 0x4900",
             "7 UInt8 markB 1 1 0x4900",
             "7 UInt8 markC 1 1 0x4900",
             "7 float wait 4 1 0x800",
             "4 int kind 4 1 0x800",
             "4 float time 4 1 0x800",
         }},
    };
    for (const AssetLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<std::string> generated = StoredFieldRows(layout.klass);
        ASSERT_EQ(generated.size(), layout.rows.size());
        for (size_t i = 0; i < generated.size(); ++i)
            EXPECT_EQ(layout.rows[i], generated[i]) << "row " << i;
    }
}

} // namespace
