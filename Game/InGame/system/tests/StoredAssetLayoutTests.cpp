// The stored layouts of the in-game data assets: each asset class's serialized fields, as the
// script-field serializer lists them in a type tree, node by node against the layout the
// game's asset files are written in (declaration order, type names, byte sizes, flags).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/InGame/system/InGameSettings.h"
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

// Every script field carries 0x800; a bool is a "UInt8" aligned after (0x100 with it); an
// int array is a "vector" of "int"; an array of records is named after the record's class,
// and a record's node after its class, 0x8000 on every node with an aligned field inside.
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
