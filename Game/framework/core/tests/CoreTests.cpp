#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/core/Vector2d.h"
#include "Game/framework/core/Vector2i.h"
#include "Platform/tarnic/TarnicStringUtf8.h"

using Game::GameConfig;
using Game::Vector2d;
using Game::Vector2i;

TEST(Vectors, IntegerArithmeticWrapsAndDivisionNeverTraps)
{
    struct
    {
        const char* what;
        Vector2i result;
        Vector2i expected;
    } const cases[] = {
        {"(7, -7) / 2", Vector2i(7, -7) / 2, Vector2i(3, -3)},
        {"(5, 9) / 0", Vector2i(5, 9) / 0, Vector2i(0, 0)},
        {"(INT_MIN, 6) / -1", Vector2i(INT_MIN, 6) / -1, Vector2i(INT_MIN, -6)},
        {"(INT_MAX, 1) + (1, 1)", Vector2i(INT_MAX, 1) + Vector2i(1, 1), Vector2i(INT_MIN, 2)},
        {"(INT_MIN, 0) - (1, 0)", Vector2i(INT_MIN, 0) - Vector2i(1, 0), Vector2i(INT_MAX, 0)},
        {"-(INT_MIN, 3)", -Vector2i(INT_MIN, 3), Vector2i(INT_MIN, -3)},
        {"(INT_MAX, 3) * 2", Vector2i(INT_MAX, 3) * 2, Vector2i(-2, 6)},
        {"3 * (2, -4)", 3 * Vector2i(2, -4), Vector2i(6, -12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected.x, c.result.x);
        EXPECT_EQ(c.expected.y, c.result.y);
    }
    const VorlaEngine::Vector2 f = Vector2i(3, -4).ToVector2();
    EXPECT_EQ(3.0f, f.x);
    EXPECT_EQ(-4.0f, f.y);

    const Vector2d d = (Vector2d(1.5, -2) + Vector2d(0.5, 1)) * 3 / 2 - Vector2d(1, 1);
    EXPECT_EQ(2.0, d.x);
    EXPECT_EQ(-2.5, d.y);
    EXPECT_TRUE(-Vector2d(1, 2) == Vector2d(-1, -2));
    EXPECT_EQ(0.1f, Vector2d(0.1, 0).ToVector2().x);
}

TEST(GameConfigTables, CountsValuesAndLanguageGroups)
{
    GameConfig::Statics& s = GameConfig::GetStatics();
    // Before the boot reads the language: the non-Japanese table.
    EXPECT_EQ(Game::GameManager::kLanguageUnread, Game::GameManager::GetStatics().SystemLanguage);
    EXPECT_EQ(s.textsOther.Get(), GameConfig::GetTexts().Get());
    EXPECT_EQ(s.dialogsOther.Get(), GameConfig::GetDialogs().Get());
    for (Ref<Array<Ref<System::String>>> table : {s.textsJapanese, s.textsOther}) {
        ASSERT_EQ(73, table->GetLength());
        ASSERT_TRUE(table[0]);
        EXPECT_EQ(0, table[0]->GetLength());
        for (int i = 1; i < 73; ++i)
            EXPECT_GT(table[i]->GetLength(), 0) << i;
    }
    EXPECT_FALSE(System::String::Equals(s.textsJapanese[1], s.textsOther[1]));
    ASSERT_EQ(6, s.dialogsOther->GetLength());
    ASSERT_EQ(6, s.dialogsJapanese->GetLength());
    EXPECT_EQ(340.0f, s.dialogsOther[2].height);
    EXPECT_EQ(250.0f, s.dialogsJapanese[2].height);
    EXPECT_EQ(450.0f, s.dialogsJapanese[5].width);

    Game::GameManager::GetStatics().SystemLanguage = Game::GameManager::kLanguageJapanese;
    EXPECT_EQ(s.textsJapanese.Get(), GameConfig::GetTexts().Get());
    EXPECT_EQ(s.dialogsJapanese.Get(), GameConfig::GetDialogs().Get());
    Game::GameManager::GetStatics().SystemLanguage = Game::GameManager::kLanguageUnread;

    // Every quality level 0..3 has a render size and a setting; 2 and 3 share 720 x 1280.
    ASSERT_EQ(4, s.renderSizes->GetLength());
    ASSERT_EQ(4, s.qualitySettings->GetLength());
    EXPECT_TRUE(s.renderSizes[0] == Vector2i(450, 800));
    EXPECT_TRUE(s.renderSizes[1] == Vector2i(540, 960));
    EXPECT_TRUE(s.renderSizes[2] == Vector2i(720, 1280));
    EXPECT_TRUE(s.renderSizes[3] == s.renderSizes[2]);
    EXPECT_EQ(2, s.qualitySettings[3]);

    ASSERT_EQ(8, s.cueSheets->GetLength());
    for (int i = 0; i < 8; ++i) {
        Ref<Array<Ref<System::String>>> row = GameConfig::GetCueSheet(i);
        ASSERT_EQ(2, row->GetLength());
        EXPECT_EQ("Sound/Sheet" + std::to_string(i) + ".cue", tarnic_string_to_utf8(row[0].Get()));
        EXPECT_EQ("Sound/Sheet" + std::to_string(i) + ".bank", tarnic_string_to_utf8(row[1].Get()));
    }
    ASSERT_EQ(2, s.stateNames->GetLength());
    EXPECT_EQ("States/ScreenFader", tarnic_string_to_utf8(s.stateNames[0].Get()));
    EXPECT_EQ("States/PropertyFader", tarnic_string_to_utf8(s.stateNames[1].Get()));
    EXPECT_EQ(2099, s.farFuture.get_Year());
    EXPECT_EQ(System::kDateTimeUnspecified, s.farFuture.get_Kind());
    EXPECT_EQ(-1.0f, s.vectorDown.y);
    EXPECT_EQ(0.5f, s.colorGrey.r);
    EXPECT_EQ(0.0f, s.colorClearWhite.a);
    EXPECT_FLOAT_EQ(131 / 255.0f, s.accentColours[1].g);
    EXPECT_EQ(5, s.stageNumbers[4]);
    EXPECT_EQ(4, s.gameplayValues->GetLength());
    EXPECT_EQ(4, s.environmentValues->GetLength());
    EXPECT_EQ(5, s.controlValues->GetLength());
    EXPECT_EQ(5, s.stageValues->GetLength());
    EXPECT_EQ(1, s.resultTitle->GetLength());
    EXPECT_EQ(2, s.resultRanks->GetLength());
}
