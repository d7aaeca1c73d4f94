// The player manager with crafts made from a stored craft definition, driven by a level
// script in the player loop; touches go through the shell's touch table, published each
// frame before the loop runs, on a 1000 x 1334 screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/TouchInput.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UITouch.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace InGameTests {

// The in-game system's frame: the player manager's update with the frame time.
class ManagerDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(ManagerDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (Ref<Game::InGame::PlayerManager> manager = Game::InGame::InGameSystem::GetStatics().playerManager)
            manager->Update(VorlaEngine::Time::get_deltaTime());
    }
};

} // namespace InGameTests

TARNIC_DEFINE_CLASS(InGameTests::ManagerDriver, "GameTests", "ManagerDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, InGameTests::ManagerDriver, Update); })

namespace {

using Game::InGame::InGameControl;
using Game::InGame::InGameHud;
using Game::InGame::InGameSystem;
using Game::InGame::Player;
using Game::InGame::PlayerManager;
using VorlaEngine::Vector3;

class PlayerManagerTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        GetScreenManager().SetResolutionImmediate(1000, 1334, true, 0);
        UIScreen::Main().bounds = {1000.0, 1334.0};
        ResetTouches();
        InGameSystem::GetStatics().control = TarnicNew<InGameControl>();
        InGameSystem::GetStatics().control->UpdateScreenMargins();
        InGameSystem::GetStatics().hud = TarnicNew<InGameHud>();
        m_Manager = TarnicNew<PlayerManager>();
        InGameSystem::GetStatics().playerManager = m_Manager;
        m_Save = TarnicNew<Game::SaveData>();
        ASSERT_EQ(1u, LoadLevel({InGameTests::ManagerDriver::StaticClass()}, true).size());
    }
    void TearDown() override
    {
        for (UITouch* touch : m_Touches)
            touch->Release();
        ResetTouches();
        m_Manager->UnloadCrafts();
        InGameSystem::GetStatics() = InGameSystem::Statics{};
        m_Manager = nullptr;
        m_Save = nullptr;
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
    }
    // A stored definition of the rows, each a prefab with a craft component.
    Ref<Game::DataAsset> Definition(const std::vector<GameTests::RowSpec>& rows)
    {
        // A new file each time: the persistent manager keeps what it read of a path.
        static int s_Files = 0;
        const std::string path = m_Folder / ("crafts" + std::to_string(s_Files++) + ".assets");
        EXPECT_TRUE(GameTests::WritePoolDefinitionFile(path, rows, Player::StaticClass()));
        m_Paths.push_back(path);
        Ref<Game::DataAsset> definition = GameTests::ReadPoolDefinitionFile(path);
        EXPECT_TRUE(definition && definition->GetLength() == static_cast<int32_t>(rows.size()));
        return definition;
    }
    // Both crafts from a stored definition; the save data's craft choice and control option.
    void LoadCrafts(int choice, int option)
    {
        Ref<Game::DataAsset> definition = Definition({{1}, {1}});
        ASSERT_TRUE(definition);
        m_Save->selection = choice;
        m_Save->controlMode = option;
        m_Manager->LoadCraftsFrom(definition, m_Save);
    }
    Ref<Player> Spawn(int choice, int option)
    {
        LoadCrafts(choice, option);
        m_Manager->SpawnPlayer();
        m_Manager->SetPlayerModeAtCurrent(true);
        return m_Manager->m_CurrentPlayers[0];
    }
    // A finger at screen pixel (x, y) (origin bottom left).
    UITouch* Finger(double x, double y)
    {
        UITouch* touch = UITouch::Create();
        touch->location = touch->previousLocation = {x, 1334.0 - y};
        m_Touches.push_back(touch);
        return touch;
    }
    void Event(UITouch* touch, int phase, double x, double y)
    {
        touch->previousLocation = touch->location;
        touch->location = {x, 1334.0 - y};
        touch->phase = phase;
        touch->timestamp += 0.01;
        std::vector<UITouch*> down;
        for (UITouch* t : m_Touches) {
            if (t->phase < 3)
                down.push_back(t);
        }
        ShellProcessTouches({touch}, down);
    }
    // The shell's frame: touches published, then the player loop.
    void Step(double seconds = 0.1)
    {
        ShellUpdateTouches();
        Frame(seconds);
    }

    Ref<PlayerManager> m_Manager;
    Ref<Game::SaveData> m_Save;
    std::vector<UITouch*> m_Touches;
};

} // namespace

TEST_F(PlayerManagerTest, WithoutAPlayerQueriesGiveTheDefaultsAndFiringOffStillMarksTheHud)
{
    Vector3 position;
    EXPECT_FALSE(m_Manager->TryGetPlayerPosition(0, position, false));
    EXPECT_EQ(0.0f, (position - PlayerManager::DefaultPlayerPosition()).get_magnitude());
    EXPECT_FALSE(m_Manager->TryGetNearestPlayerPosition(position, true, 1, 2, 3));
    Vector3 direction;
    EXPECT_FALSE(m_Manager->TryGetDirectionToPlayer(direction, false, 1, 2, 3));
    EXPECT_EQ(0.0f, (direction - PlayerManager::DefaultAimDirection()).get_magnitude());
    int32_t index = 5;
    EXPECT_FALSE(m_Manager->TryGetPlayerIndex(index, false, 0, 0, 0));
    EXPECT_EQ(-1, index);
    Ref<Player> player;
    EXPECT_FALSE(m_Manager->TryGetPlayer(0, player));
    EXPECT_FALSE(m_Manager->TryGetPlayerNear(player, false, 0, 0, 0));
    EXPECT_FALSE(m_Manager->IsPlayerUnavailable(0));
    EXPECT_FALSE(m_Manager->IsPlayerAlive());
    EXPECT_FALSE(m_Manager->HasActivePlayer());

    m_Manager->SetMode(false);
    EXPECT_EQ(4, InGameSystem::GetStatics().hud->m_StateBits);
    EXPECT_FALSE(m_Manager->GetFireMode());
    m_Manager->SetMode(true);
    EXPECT_EQ(0, InGameSystem::GetStatics().hud->m_StateBits);

    // Choice 2 and an unknown choice: a stage without a player.
    for (int choice : {2, 7}) {
        SCOPED_TRACE(choice);
        LoadCrafts(choice, 0);
        m_Manager->SpawnPlayer();
        EXPECT_FALSE(m_Manager->HasActivePlayer());
        EXPECT_FALSE(m_Manager->m_SlotActive[0]);
        m_Manager->UnloadCrafts();
    }
    Step();
}

TEST_F(PlayerManagerTest, SpawnedCraftsAnswerByTheirFlagsTheCameraFollowsAndUnloadRemovesBoth)
{
    Ref<Player> craft = Spawn(1, 0);
    ASSERT_TRUE(craft);
    EXPECT_EQ(m_Manager->m_Crafts[1].Get(), craft.Get());
    EXPECT_EQ(3, craft->m_Id.GetKind());
    EXPECT_EQ(1, craft->m_Id.GetSubKind());
    EXPECT_EQ(0, craft->m_Id.GetIndex());
    EXPECT_TRUE(craft->IsActive());
    EXPECT_EQ(1, craft->m_Notifications);
    EXPECT_FALSE(m_Manager->m_Crafts[0]->IsActive());

    Vector3 position;
    EXPECT_TRUE(m_Manager->TryGetPlayerPosition(0, position, true));
    craft->m_StateFlags = 64;
    EXPECT_FALSE(m_Manager->TryGetPlayerPosition(0, position, true));
    EXPECT_TRUE(m_Manager->TryGetPlayerPosition(0, position, false));
    EXPECT_TRUE(m_Manager->IsPlayerUnavailable(0));
    craft->m_StateFlags = 16;
    EXPECT_FALSE(m_Manager->TryGetPlayerPosition(0, position, false)) << "16 alone is not targeted either";
    craft->m_StateFlags = 0;

    craft->m_ViewportPosition.x = 0.5f;
    Step();
    EXPECT_EQ(0.0f, m_Manager->m_CameraOffset);
    craft->m_ViewportPosition.x = 0;
    Step();
    EXPECT_NEAR(-137.142857f, m_Manager->m_CameraOffset, 1e-4f);

    // Out of play: the next frame's tick ends it.
    craft->m_StateFlags = 32;
    Step();
    EXPECT_FALSE(m_Manager->HasActivePlayer());
    EXPECT_FALSE(craft->IsActive());

    Ref<VorlaEngine::GameObject> first = m_Manager->m_Crafts[0]->get_gameObject();
    Ref<VorlaEngine::GameObject> second = craft->get_gameObject();
    m_Manager->UnloadCrafts();
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(first));
    EXPECT_FALSE(VorlaEngine::Object::op_Implicit(second));
    EXPECT_FALSE(m_Manager->m_SaveData);
}

TEST_F(PlayerManagerTest, TouchesOutsideTheStripAreIgnoredAndTheDragFollowsOneFinger)
{
    Ref<Player> craft = Spawn(0, 0);
    ASSERT_TRUE(craft);
    UITouch* outside = Finger(100, 600);
    Event(outside, 0, 100, 600);
    Step();
    EXPECT_EQ(-1, craft->GetFingerId()) << "began left of 124.8125";
    Event(outside, 1, 500, 600);
    Step();
    EXPECT_EQ(-1, craft->GetFingerId()) << "its move into the strip is still ignored";
    Event(outside, 3, 500, 600);
    Step();
    Step();

    UITouch* inside = Finger(500, 600);
    Event(inside, 0, 500, 600);
    Step();
    const int32_t finger = craft->GetFingerId();
    EXPECT_GE(finger, 0);
    const float startX = craft->m_Target.x;
    Event(inside, 1, 600, 600);
    Step();
    EXPECT_NEAR(startX + 1.0f, craft->m_Target.x, 1e-4f) << "100 pixels of drag";

    // Option 0: a second finger touching down fires the special attack.
    UITouch* second = Finger(700, 600);
    Event(second, 0, 700, 600);
    Step();
    EXPECT_EQ(1, craft->m_Specials);
}

TEST_F(PlayerManagerTest, DoubleTapWindowFiveFingersAndStillTime)
{
    Ref<Player> craft = Spawn(0, 1);
    ASSERT_TRUE(craft);
    struct Case
    {
        const char* name;
        double gap;
        int specials;
    };
    const Case cases[] = {{"a new touch 0.1 s after the lift", 0.1, 1}, {"0.2 s after", 0.2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        craft->m_Specials = 0;
        UITouch* tap = Finger(500, 600);
        Event(tap, 0, 500, 600);
        Step(0.05);
        Event(tap, 3, 500, 600);
        Step(0.05);
        EXPECT_FLOAT_EQ(0.15f, m_Manager->m_SpecialTapTimer);
        UITouch* again = Finger(500, 600);
        Event(again, 0, 500, 600);
        Step(c.gap);
        EXPECT_EQ(c.specials, craft->m_Specials);
        Event(again, 3, 500, 600);
        Step(0.5);
        Step(0.5);
    }

    // Five fingers down at once: four are taken.
    for (int i = 0; i < 5; ++i)
        Event(Finger(300 + 50 * i, 600), 0, 300 + 50 * i, 600);
    Step();
    EXPECT_EQ(4, m_Manager->m_TouchCount);

    // Time standing still without a display of row 6: nothing polled, the window holds.
    m_Manager->m_SpecialTapTimer = 0.15f;
    m_Manager->m_TouchCount = 9;
    m_Manager->UpdateTouch(0);
    EXPECT_EQ(9, m_Manager->m_TouchCount);
    EXPECT_FLOAT_EQ(0.15f, m_Manager->m_SpecialTapTimer);

    // A display of row 6 in play: touches are polled although time stands still.
    Ref<Game::InGame::DisplayPool> displays = TarnicNew<Game::InGame::DisplayPool>();
    displays->Create(9, Definition({{0}, {0}, {0}, {0}, {0}, {0}, {1}}));
    InGameSystem::GetStatics().displayPool = displays;
    m_Manager->UpdateTouch(0);
    EXPECT_EQ(9, m_Manager->m_TouchCount) << "no display active yet";
    ASSERT_TRUE(displays->SpawnAt(6, 0, 0, 0));
    m_Manager->UpdateTouch(0);
    EXPECT_EQ(4, m_Manager->m_TouchCount);
    displays->Destroy();
}
