// The player manager with crafts made from a stored craft definition, driven by a level
// script in the player loop; touches go through the shell's touch table, published each
// frame before the loop runs, on a 1000 x 1334 screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/TouchInput.h"
#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Game/testing/FieldCraft.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UITouch.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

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
        touch->location = touch->previousLocation = {x, m_ScreenHeight - y};
        m_Touches.push_back(touch);
        return touch;
    }
    void Event(UITouch* touch, int phase, double x, double y)
    {
        touch->previousLocation = touch->location;
        touch->location = {x, m_ScreenHeight - y};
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
    double m_ScreenHeight = 1334.0;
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
    EXPECT_EQ(4, InGameSystem::GetStatics().hud->m_ModeFlags);
    EXPECT_FALSE(m_Manager->GetFireMode());
    m_Manager->SetMode(true);
    EXPECT_EQ(0, InGameSystem::GetStatics().hud->m_ModeFlags);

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
    EXPECT_EQ(1, craft->notifications);
    EXPECT_FALSE(m_Manager->m_Crafts[0]->IsActive());

    Vector3 position;
    EXPECT_TRUE(m_Manager->TryGetPlayerPosition(0, position, true));
    craft->flags = 64;
    EXPECT_FALSE(m_Manager->TryGetPlayerPosition(0, position, true));
    EXPECT_TRUE(m_Manager->TryGetPlayerPosition(0, position, false));
    EXPECT_TRUE(m_Manager->IsPlayerUnavailable(0));
    craft->flags = 16;
    EXPECT_FALSE(m_Manager->TryGetPlayerPosition(0, position, false)) << "16 alone is not targeted either";
    craft->flags = 0;

    craft->viewportPos.x = 0.5f;
    Step();
    EXPECT_EQ(0.0f, m_Manager->m_CameraOffset);
    craft->viewportPos.x = 0;
    Step();
    EXPECT_NEAR(-137.142857f, m_Manager->m_CameraOffset, 1e-4f);

    // Out of play: the next frame's tick ends it.
    craft->flags = 32;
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

// Enemies aim at the craft's point on the virtual screen, seen through the field camera that
// placed it (which follows the craft sideways); bullets, shots and gun ports, which move with
// the view's sideways offset, at that point moved by the offset; the items home on its point of
// the field plane.
TEST_F(PlayerManagerTest, PositionQueriesGiveTheCraftsScreenPointAndItsFieldPoint)
{
    GetScreenManager().SetResolutionImmediate(640, 1136, true, 0);
    Ref<VorlaEngine::GameObject> view = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Field View"));
    m_Roots.push_back(view->GetInstanceID());
    InGameSystem::GetStatics().control->fieldCamera = GameTests::AddFieldView(view);
    Ref<Player> craft = Spawn(0, 0);
    ASSERT_TRUE(craft);
    struct Case
    {
        float across; // the camera's sideways place, field units
        Vector3 field;
        Vector3 screen;
    };
    for (const Case& c :
         {Case{0, Vector3(0, 0, -15), Vector3(0, -150, 0)}, Case{0, Vector3(-15, 0, 28), Vector3(-150, 280, 0)},
          Case{5, Vector3(10, 0, -40), Vector3(50, -400, 0)}, Case{-8, Vector3(-30, 0, 50), Vector3(-220, 500, 0)}}) {
        SCOPED_TRACE(c.field.x);
        // As the camera follows the craft: the field camera and the view offset move together.
        view->get_transform()->set_position(Vector3(c.across, 431.43881f, 0));
        InGameSystem::GetStatics().control->viewOffset.x = c.across * 10;
        craft->SetPosition(c.field.x, c.field.y, c.field.z);
        Vector3 screen, scrolled, field, nearest;
        ASSERT_TRUE(m_Manager->TryGetPlayerPosition(0, screen, true));
        ASSERT_TRUE(m_Manager->TryGetPlayerScrolledPosition(0, scrolled, true));
        ASSERT_TRUE(m_Manager->TryGetPlayerFieldPosition(0, field, true));
        ASSERT_TRUE(m_Manager->TryGetNearestPlayerPosition(nearest, true, 0, 0, 0));
        EXPECT_NEAR(c.screen.x, screen.x, 0.05f);
        EXPECT_NEAR(c.screen.y, screen.y, 0.05f);
        EXPECT_EQ(0, screen.z);
        EXPECT_EQ(screen, nearest);
        EXPECT_NEAR(c.field.x * 10, scrolled.x, 0.05f);
        EXPECT_EQ(screen.y, scrolled.y);
        EXPECT_EQ(c.field, field);
    }
    craft->flags = Player::kHidden;
    Vector3 field;
    EXPECT_FALSE(m_Manager->TryGetPlayerFieldPosition(0, field, true));
    EXPECT_EQ(PlayerManager::DefaultPlayerPosition(), field);
    EXPECT_TRUE(m_Manager->TryGetPlayerFieldPosition(0, field, false));
}

TEST_F(PlayerManagerTest, TouchesOutsideTheStripAreIgnoredAndTheDragFollowsOneFinger)
{
    Ref<Player> craft = Spawn(0, 0);
    ASSERT_TRUE(craft);
    UITouch* outside = Finger(100, 600);
    Event(outside, 0, 100, 600);
    Step();
    EXPECT_EQ(-1, craft->get_FingerId()) << "began left of 124.8125";
    Event(outside, 1, 500, 600);
    Step();
    EXPECT_EQ(-1, craft->get_FingerId()) << "its move into the strip is still ignored";
    Event(outside, 3, 500, 600);
    Step();
    Step();

    UITouch* inside = Finger(500, 600);
    Event(inside, 0, 500, 600);
    Step();
    const int32_t finger = craft->get_FingerId();
    EXPECT_GE(finger, 0);
    const float startX = craft->lastTouch.x;
    Event(inside, 1, 600, 600);
    Step();
    EXPECT_EQ(finger, craft->get_FingerId());
    EXPECT_FLOAT_EQ(startX + 100, craft->lastTouch.x) << "the finger's move reached the craft";

    // Option 0: a second finger touching down fires the special attack.
    UITouch* second = Finger(700, 600);
    Event(second, 0, 700, 600);
    Step();
    EXPECT_EQ(1, craft->bombRequests);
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
        craft->bombRequests = 0;
        UITouch* tap = Finger(500, 600);
        Event(tap, 0, 500, 600);
        Step(0.05);
        Event(tap, 3, 500, 600);
        Step(0.05);
        EXPECT_FLOAT_EQ(0.15f, m_Manager->m_SpecialTapTimer);
        UITouch* again = Finger(500, 600);
        Event(again, 0, 500, 600);
        Step(c.gap);
        EXPECT_EQ(c.specials, craft->bombRequests);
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

namespace {

// The craft on a 640 x 1136 screen: a full-screen touch camera and a game camera 40 above the
// play plane looking down, so viewport y runs along world z.
class CraftTest : public PlayerManagerTest
{
protected:
    void SetUp() override
    {
        PlayerManagerTest::SetUp();
        GetScreenManager().SetResolutionImmediate(640, 1136, true, 0);
        UIScreen::Main().bounds = {640.0, 1136.0};
        m_ScreenHeight = 1136.0;
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        control->UpdateScreenMargins();
        Ref<VorlaEngine::GameObject> field = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Field"));
        field->get_transform()->set_position(Vector3(0, 40, 0));
        field->get_transform()->set_localEulerAngles(Vector3(90, 0, 0));
        control->fieldCamera = field->AddComponent<VorlaEngine::Camera>();
        control->fieldCameraHeight = 40;
        Ref<VorlaEngine::GameObject> screen = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Screen"));
        control->compositeCamera = screen->AddComponent<VorlaEngine::Camera>();
        m_Cameras = {field, screen};
    }
    void TearDown() override
    {
        for (Ref<VorlaEngine::GameObject>& camera : m_Cameras)
            VorlaEngine::Object::DestroyImmediate(camera);
        PlayerManagerTest::TearDown();
    }
    // The craft in play under control; its activation glide is left to run unless skipped.
    Ref<Player> Fly(float sensitivity, float touchOffset, bool skipGlide = true)
    {
        LoadCrafts(0, 0);
        m_Save->optionScale = sensitivity;
        m_Save->optionLevel = touchOffset;
        m_Save->fireOption = true;
        m_Manager->SpawnPlayer();
        m_Manager->m_ControlEnabled = true;
        Ref<Player> craft = m_Manager->m_CurrentPlayers[0];
        if (skipGlide) {
            Step(1.0);
            Step(1.0);
        }
        return craft;
    }
    std::vector<Ref<VorlaEngine::GameObject>> m_Cameras;
};

} // namespace

TEST_F(CraftTest, TouchesDragTheCraftRelativelyWithinTheField)
{
    // Another finger's events answer false and change nothing; a new touch always takes over.
    Ref<Player> craft = Fly(1, 0);
    ASSERT_TRUE(craft);
    EXPECT_EQ(2, craft->get_State());
    EXPECT_TRUE(craft->OnTouchBegan(3, VorlaEngine::Vector2(320, 500)));
    const Vector3 start = craft->touchStart;
    EXPECT_FALSE(craft->OnTouchMoved(4, VorlaEngine::Vector2(10, 10)));
    EXPECT_FALSE(craft->OnTouchHeld(4, VorlaEngine::Vector2(10, 10)));
    EXPECT_FALSE(craft->OnTouchEnded(4));
    EXPECT_EQ(3, craft->get_FingerId());
    EXPECT_EQ(0.0f, (craft->touchStart - start).get_magnitude());
    EXPECT_TRUE(craft->OnTouchBegan(5, VorlaEngine::Vector2(100, 100)));
    EXPECT_EQ(5, craft->get_FingerId());
    EXPECT_TRUE(craft->OnTouchEnded(5));
    EXPECT_FALSE(craft->get_IsTouching());
    m_Manager->UnloadCrafts();

    struct Case
    {
        const char* name;
        float sensitivity;
        float dx, dy;           // finger movement in pixels
        float expectX, expectY; // viewport movement
    };
    const Case cases[] = {
        {"sensitivity 1", 1, 64, 113.6f, 0.1f, 0.1f},
        {"sensitivity 2", 2, 32, 56.8f, 0.1f, 0.1f},
        {"sensitivity 1 leftward", 1, -32, 0, -0.05f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        craft = Fly(c.sensitivity, 0);
        const Vector3 before = craft->viewportPos;
        UITouch* finger = Finger(320, 400);
        Event(finger, 0, 320, 400);
        Step();
        Event(finger, 1, 320 + c.dx, 400 + c.dy);
        Step();
        EXPECT_NEAR(before.x + c.expectX, craft->viewportPos.x, 1e-5f);
        EXPECT_NEAR(before.y + c.expectY, craft->viewportPos.y, 1e-5f);
        EXPECT_FALSE(craft->autoMove);
        Event(finger, 3, 320 + c.dx, 400 + c.dy);
        Step();
        m_Manager->UnloadCrafts();
    }

    // Past the left edge the craft holds at 0.0625; moving back moves it at once.
    craft = Fly(1, 0);
    UITouch* finger = Finger(320, 400);
    Event(finger, 0, 320, 400);
    Step();
    Event(finger, 1, 0, 400);
    Step();
    EXPECT_FLOAT_EQ(0.0625f, craft->viewportPos.x);
    Event(finger, 1, 6.4f, 400);
    Step();
    EXPECT_NEAR(0.0725f, craft->viewportPos.x, 1e-5f);
    Event(finger, 3, 6.4f, 400);
    Step();
    m_Manager->UnloadCrafts();

    // Touch offset 1: a touch within 0.07394366 of the craft glides it that far above the finger.
    craft = Fly(1, 1);
    const Vector3 at = craft->viewportPos;
    finger = Finger(at.x * 640, at.y * 1136 - 40);
    Event(finger, 0, at.x * 640, at.y * 1136 - 40);
    Step();
    const float fingerY = at.y - 40.0f / 1136;
    EXPECT_NEAR(at.y - Player::kTouchOffsetUnit, craft->dragAnchor.y, 1e-5f);
    Event(finger, 2, at.x * 640, at.y * 1136 - 40);
    for (int i = 0; i < 30; ++i)
        Step(1.0 / 30);
    Event(finger, 1, at.x * 640 + 0.5f, at.y * 1136 - 40);
    for (int i = 0; i < 30; ++i)
        Step(1.0 / 30);
    EXPECT_NEAR(fingerY + Player::kTouchOffsetUnit, craft->viewportPos.y, 2e-3f);
    Event(finger, 3, at.x * 640, at.y * 1136 - 40);
    Step();
}

TEST_F(CraftTest, MovementStatesGlideMoveDashBankAndRoll)
{
    // Activation: state 1, then a one-second glide home in state 2.
    Ref<Player> craft = Fly(1, 0, false);
    EXPECT_EQ(1, craft->get_State());
    Step(0.5);
    EXPECT_EQ(2, craft->get_State());
    EXPECT_TRUE(craft->autoMove);
    Step(0.5);
    Step(0.5);
    Step();
    EXPECT_FALSE(craft->autoMove);
    EXPECT_NEAR(-15.0f, craft->GetFieldPosition().z, 1e-3f);
    EXPECT_NEAR(0.0f, craft->GetFieldPosition().x, 1e-3f);

    // MoveTo the present point starts no glide; a drag during a glide stops it.
    const Vector3 here = craft->get_transform()->get_localPosition();
    craft->MoveTo(here.x, here.y, here.z);
    EXPECT_FALSE(craft->autoMove);
    craft->MoveTo(5, 0, -10);
    EXPECT_TRUE(craft->autoMove);
    UITouch* finger = Finger(320, 400);
    Event(finger, 0, 320, 400);
    Step();
    Event(finger, 1, 330, 400);
    Step();
    EXPECT_FALSE(craft->autoMove);
    Event(finger, 3, 330, 400);
    Step();

    // A scripted move reaches its point at its duration and enters state 0.
    m_Manager->SetPlayerMode(false, 4, 0, -12, 0.5f);
    EXPECT_EQ(3, craft->get_State());
    Step(0.25);
    EXPECT_EQ(3, craft->get_State());
    Step(0.25);
    Step();
    EXPECT_EQ(0, craft->get_State());
    EXPECT_NEAR(4.0f, craft->GetFieldPosition().x, 1e-3f);
    EXPECT_NEAR(-12.0f, craft->GetFieldPosition().z, 1e-3f);

    // Boost dash: a 0.35 s frame finishes the dash and counts 0.05 s of the 0.4 s hold.
    craft->EnterState(5);
    craft->UpdateBoostDash(0.016f);
    EXPECT_EQ(1, craft->phase);
    craft->UpdateBoostDash(0.35f);
    EXPECT_EQ(2, craft->phase);
    EXPECT_NEAR(0.05f, craft->moveTimer, 1e-6f);
    craft->UpdateBoostDash(0.34f);
    EXPECT_EQ(5, craft->get_State());
    craft->UpdateBoostDash(0.02f);
    EXPECT_EQ(2, craft->get_State());

    // Bank: indexes 0-2 set the offset, any other leaves it.
    const struct
    {
        int32_t index;
        float offset;
    } banks[] = {{1, -0.5f}, {3, -0.5f}, {2, 0.5f}, {-1, 0.5f}, {0, 0}};
    for (const auto& b : banks) {
        m_Manager->SetPlayerBank(b.index);
        EXPECT_EQ(b.offset, craft->bankOffset) << b.index;
    }

    // Burners follow the animator's bank: clip 2 by its frame, 3 the other way, 4 and 5 fully.
    Ref<VorlaEngine::GameObject> left = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("BurnerL"));
    m_Cameras.push_back(left);
    craft->burnerLeft = left->get_transform();
    craft->animator = left->AddComponent<Game::SpriteAnimator>();
    const struct
    {
        int32_t clip, frame, frames;
        Vector3 at;
    } burners[] = {{4, 0, 1, Vector3(-6, 0, 3)},
                   {5, 0, 1, Vector3(-26, 0, -3)},
                   {2, 1, 3, Vector3(-11, 0, 1.5f)},
                   {3, 2, 3, Vector3(-26, 0, -3)},
                   {0, 2, 3, Vector3(-16, 0, 0)}};
    for (const auto& b : burners) {
        craft->animator->m_Clip = b.clip;
        craft->animator->m_Frame = b.frame;
        craft->animator->m_FrameCount = b.frames;
        Step();
        EXPECT_NEAR(0, (craft->burnerLeft->get_localPosition() - b.at).get_magnitude(), 1e-5f) << b.clip;
    }
    craft->animator = nullptr;
    craft->burnerLeft = nullptr;

    // Roll: 720 counts as 0; a roll away from 0 hides the hit marker, back to 0 shows it.
    Ref<VorlaEngine::GameObject> hitNode = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Hit"));
    Ref<VorlaEngine::GameObject> marker = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Marker"));
    marker->get_transform()->SetParent(hitNode->get_transform(), false);
    m_Cameras.push_back(hitNode);
    craft->hitBoxes = hitNode->AddComponent<Game::HitBoxSet>();
    craft->hitBoxes->m_Marker = marker->get_transform();
    const int32_t before = craft->notifications;
    m_Manager->SetAngle(720);
    EXPECT_EQ(0.0f, craft->rollAngle);
    EXPECT_TRUE(marker->get_activeSelf());
    m_Manager->SetAngle(90);
    EXPECT_EQ(90.0f, craft->rollAngle);
    EXPECT_FALSE(marker->get_activeSelf());
    m_Manager->SetAngle(360);
    EXPECT_TRUE(marker->get_activeSelf());
    EXPECT_EQ(before + 1, craft->notifications);
    craft->hitBoxes = nullptr;
}
