// The in-game hub's score counter (combo bonus, combo and life limits, the int range) on
// the settings asset's defaults, and the constant tables (sixteen directions from their
// rotations, the enemy-pool entries each stage creates).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/app/GameManager.h"
#include "Game/framework/save/SaveData.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace {

using Game::GameManager;
using Game::InGame::DirectionTable;
using Game::InGame::InGameSettings;
using Game::InGame::InGameSystem;
using Game::InGame::ScoreCounter;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

// A fresh save (best 0, so no new-record voice) and the settings asset's defaults.
class Score : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameManager::GetStatics().saveData = TarnicNew<Game::SaveData>();
        InGameSystem::GetStatics().settings = TarnicCast<InGameSettings>(
            VorlaEngine::ManagedAsset::CreateInstanceFromType(
                static_cast<System::Type*>(ManagedClassGetSystemType(InGameSettings::StaticClass())))
                .Get());
        ASSERT_TRUE(InGameSystem::GetStatics().settings);
        m_Score = TarnicNew<ScoreCounter>();
        m_Score->LoadBest();
    }
    void TearDown() override
    {
        InGameSystem::GetStatics().settings = nullptr;
        GameManager::GetStatics().saveData = nullptr;
        m_Score = nullptr;
    }

    Ref<ScoreCounter> m_Score;
};

TEST_F(Score, TheComboBonusCountsInSinglePrecisionAndTheIntRangeIsKept)
{
    struct Case
    {
        int combo;
        int points;
        int gained;
    };
    for (const Case& c : std::vector<Case>{
             {0, 100, 100}, {50, 100, 200}, {999, 100, 2097}, {999, INT_MAX, INT_MAX}, {999, INT_MIN, INT_MIN}}) {
        // A best of 0 plays no new-record voice.
        m_Score->best = 0;
        m_Score->Reset();
        m_Score->SetCombo(c.combo);
        EXPECT_EQ(c.gained, m_Score->AddScore(c.points)) << c.combo << " " << c.points;
        EXPECT_EQ(static_cast<double>(c.gained), m_Score->get_Score()) << c.combo << " " << c.points;
    }
}

TEST_F(Score, CombosStayWithinTheirRangeAndLivesRunOut)
{
    struct Case
    {
        int start;
        int add;
        int combo;
        int maxCombo;
    };
    for (const Case& c : std::vector<Case>{{3, -5, 0, 0}, {995, 10, 999, 999}, {10, 5, 15, 15}}) {
        m_Score->Reset();
        m_Score->SetCombo(c.start);
        m_Score->AddCombo(c.add);
        EXPECT_EQ(c.combo, m_Score->get_Combo()) << c.start << " + " << c.add;
        EXPECT_EQ(c.maxCombo, m_Score->get_MaxCombo()) << c.start << " + " << c.add;
    }
    m_Score->Reset();
    EXPECT_EQ(2, m_Score->get_Lives());
    EXPECT_TRUE(m_Score->TryUseLife());
    EXPECT_TRUE(m_Score->TryUseLife());
    EXPECT_FALSE(m_Score->TryUseLife());
    EXPECT_EQ(0, m_Score->get_Lives());
}

TEST(Tables, SixteenDirectionsAreTheirRotationsOfDownAndStagesCreateTheirEnemyEntries)
{
    DirectionTable::Statics& table = DirectionTable::GetStatics();
    ASSERT_EQ(16, table.directions16->GetLength());
    ASSERT_EQ(16, table.rotations16->GetLength());
    for (int32_t k = 0; k < 16; ++k) {
        const Vector3 expected = Quaternion::op_Multiply(table.rotations16[k], Vector3(0, -1, 0));
        const Vector3 actual = table.directions16[k];
        EXPECT_NEAR(expected.x, actual.x, 1e-5f) << k;
        EXPECT_NEAR(expected.y, actual.y, 1e-5f) << k;
        EXPECT_NEAR(expected.z, actual.z, 1e-5f) << k;
    }
    EXPECT_NEAR(1.0f, table.directions16[4].x, 1e-5f);
    EXPECT_NEAR(0.0f, table.directions16[4].y, 1e-5f);
    EXPECT_NEAR(0.0f, table.directions16[4].z, 1e-5f);

    const std::vector<std::vector<int32_t>> entries = {
        {46, 47, 48}, {49, 50, 51, 52, 53}, {54, 55, 56, 57}, {58, 59, 60, 61}, {62, 63, 64}};
    ASSERT_EQ(5, table.stageEnemyEntries->GetLength());
    for (size_t stage = 0; stage < entries.size(); ++stage) {
        Ref<Array<int32_t>> made = table.stageEnemyEntries[static_cast<int32_t>(stage)];
        ASSERT_TRUE(made) << stage + 1;
        std::vector<int32_t> got;
        for (int32_t i = 0; i < made->GetLength(); ++i)
            got.push_back(made[i]);
        EXPECT_EQ(entries[stage], got) << "stage " << stage + 1;
    }
}

} // namespace
