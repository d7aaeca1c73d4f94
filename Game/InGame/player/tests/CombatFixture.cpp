#include "Game/InGame/player/tests/CombatFixture.h"

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectActor.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerBarrier.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/save/SaveData.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/settings/ScreenManager.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace CombatTests {

using Game::InGame::InGameSystem;

namespace {

std::vector<Sound> gSounds;

bool RecordSe(int32_t cue, int32_t channel)
{
    gSounds.push_back({cue, channel, false});
    return true;
}

bool RecordVoice(int32_t cue, int32_t channel)
{
    gSounds.push_back({cue, channel, true});
    return true;
}

bool Busy(int32_t)
{
    return CombatTest::s_Busy;
}

} // namespace

float TimedActor::s_Lifetimes[32];
bool CombatTest::s_Busy = false;
int CombatTest::s_Files = 0;

void PlayDriver::Update()
{
    const float dt = VorlaEngine::Time::get_deltaTime();
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    Ref<Game::ObjectPool<Game::Actor>> pools[] = {s.projectilePool, s.itemPool, s.effectPool};
    for (Ref<Game::ObjectPool<Game::Actor>> pool : pools) {
        if (pool && pool->m_Rows)
            pool->MarkTick();
    }
    if (s.playerManager)
        s.playerManager->Update(dt);
    for (Ref<Game::ObjectPool<Game::Actor>> pool : pools) {
        if (pool && pool->m_Rows)
            pool->TickAll(dt);
    }
    if (s.collisionSystem)
        s.collisionSystem->Update(dt);
    if (s.displayPool && s.displayPool->m_Rows)
        s.displayPool->TickAll(dt);
}

bool TimedActor::OnUpdate(int32_t, float)
{
    const int32_t row = m_Id.GetSubKind();
    return m_Age < (row >= 0 && row < 32 ? s_Lifetimes[row] : 0.0f);
}

void Target::Place(int32_t group, float x, float y, float radius)
{
    if (!handler)
        handler = TarnicNewDelegate<Game::InGame::Collider::HitHandler, &Target::OnHit>(this);
    collider = InGameSystem::GetStatics().collisionSystem->Register(group, Ref<Game::InGame::ICollisionOwner>(this),
                                                                    handler, -1);
    collider->SetCircle(radius);
    collider->m_Centre = VorlaEngine::Vector3(x, y, 0);
}

void Target::Cancel(bool, int32_t itemKind, int32_t)
{
    ++cancels;
    lastItemKind = itemKind;
    if (collider) {
        collider->Disable();
        collider = nullptr;
    }
}

void Target::OnHit(Ref<Game::InGame::Collider>, Ref<Game::InGame::Collider>)
{
    ++hits;
    if (once && collider) {
        collider->Disable();
        collider = nullptr;
    }
}

template <class P>
Ref<P> CombatTest::MakePool(int32_t kind, const std::vector<int32_t>& counts, ScriptingClassPtr klass)
{
    // A new file each time: the persistent manager keeps what it read of a path.
    const std::string path = m_Folder / ("pool" + std::to_string(s_Files++) + ".assets");
    std::vector<GameTests::RowSpec> rows;
    for (int32_t c : counts)
        rows.push_back({c});
    EXPECT_TRUE(GameTests::WritePoolDefinitionFile(path, rows, klass));
    m_Paths.push_back(path);
    Ref<P> pool = TarnicNew<P>();
    pool->Create(kind, GameTests::ReadPoolDefinitionFile(path));
    return pool;
}

void CombatTest::SetUp()
{
    LoadedLevelTest::SetUp();
    GetScreenManager().SetResolutionImmediate(1000, 1334, true, 0);
    UIScreen::Main().bounds = {1000.0, 1334.0};
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    s.settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
    s.score = TarnicNew<Game::InGame::ScoreCounter>();
    s.score->Reset();
    s.collisionSystem = TarnicNew<Game::InGame::CollisionSystem>();
    s.collisionSystem->Setup();
    s.control = TarnicNew<Game::InGame::InGameControl>();
    s.control->UpdateScreenMargins();
    s.hud = TarnicNew<Game::InGame::InGameHud>();
    m_Manager = TarnicNew<Game::InGame::PlayerManager>();
    s.playerManager = m_Manager;
    m_Save = TarnicNew<Game::SaveData>();
    ASSERT_EQ(1u, LoadLevel({PlayDriver::StaticClass()}, true).size());

    Ref<VorlaEngine::GameObject> camera = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("FieldCamera"));
    Ref<VorlaEngine::Camera> cam = camera->AddComponent<VorlaEngine::Camera>();
    cam->set_fieldOfView(15);
    camera->get_transform()->set_position(VorlaEngine::Vector3(0, 431.43881f, 0));
    camera->get_transform()->set_eulerAngles(VorlaEngine::Vector3(90, 0, 0));
    s.control->fieldCamera = cam;
    s.control->fieldCameraHeight = 431.43881f;

    for (float& t : TimedActor::s_Lifetimes)
        t = 1.0f;
    m_Bullets = MakePool<Game::InGame::BulletPool>(1, {0, 24, 2, 2}, Game::InGame::EffectActor::StaticClass());
    s.projectilePool = m_Bullets;
    std::vector<int32_t> effectRows(28, 4);
    m_Effects = MakePool<Game::InGame::EffectPool>(2, effectRows, TimedActor::StaticClass());
    s.effectPool = m_Effects;
    m_Items = MakePool<Game::InGame::ItemPool>(5, {0, 0, 4}, TimedActor::StaticClass());
    s.itemPool = m_Items;
    m_Popups = MakePool<Game::InGame::DisplayPool>(6, {2}, TimedActor::StaticClass());
    s.displayPool = m_Popups;

    gSounds.clear();
    s_Busy = false;
    Game::InGame::Player::Sounds() = {&RecordSe, &Busy, &RecordVoice, &Busy};
}

void CombatTest::TearDown()
{
    Game::InGame::Player::ResetSounds();
    m_Targets.clear();
    m_Manager->UnloadCrafts();
    for (Ref<Game::ObjectPool<Game::Actor>> pool :
         {Ref<Game::ObjectPool<Game::Actor>>(m_Bullets), Ref<Game::ObjectPool<Game::Actor>>(m_Effects),
          Ref<Game::ObjectPool<Game::Actor>>(m_Items), Ref<Game::ObjectPool<Game::Actor>>(m_Popups)})
        pool->Destroy();
    InGameSystem::GetStatics() = InGameSystem::Statics{};
    m_Manager = nullptr;
    m_Save = nullptr;
    m_Bullets = nullptr;
    m_Effects = nullptr;
    m_Items = nullptr;
    m_Popups = nullptr;
    DestroyLevelManagers();
    LoadedLevelTest::TearDown();
}

Ref<Game::InGame::Player> CombatTest::Start(bool fire)
{
    const std::string path = m_Folder / ("crafts" + std::to_string(s_Files++) + ".assets");
    EXPECT_TRUE(GameTests::WritePoolDefinitionFile(path, {{1}, {1}}, Game::InGame::Player::StaticClass()));
    m_Paths.push_back(path);
    m_Save->selection = 0;
    m_Manager->LoadCraftsFrom(GameTests::ReadPoolDefinitionFile(path), m_Save);
    Ref<Game::InGame::Player> made = m_Manager->m_Crafts[0];
    EXPECT_TRUE(made);
    if (!made)
        return made;
    // The prefab's parts: hit and aura boxes of one circle each and the barrier with its
    // sprite, on children of the craft.
    Ref<VorlaEngine::Transform> root = made->get_transform();
    auto child = [&](const char* name) {
        Ref<VorlaEngine::GameObject> o = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        o->get_transform()->SetParent(root, false);
        return o;
    };
    Ref<Game::HitBoxSet> sets[2] = {child("HitBoxes")->AddComponent<Game::HitBoxSet>(),
                                    child("AuraBoxes")->AddComponent<Game::HitBoxSet>()};
    for (int32_t i = 0; i < 2; ++i) {
        sets[i]->m_HitBoxes = Array<Game::HitBox>::New(1);
        sets[i]->m_HitBoxes[0] =
            Game::HitBox{0, i == 0 ? 10.0f : 60.0f, VorlaEngine::Vector2(0, 0), VorlaEngine::Vector3(0, 0, 0), 0};
        sets[i]->Setup(i, Ref<Game::InGame::ICollisionOwner>(made.Get()), i == 0 ? made->hitHandler : nullptr);
    }
    made->hitBoxes = sets[0];
    made->auraBoxes = sets[1];
    Ref<VorlaEngine::GameObject> barrier = child("Barrier");
    barrier->AddComponent<VorlaEngine::SpriteRenderer>();
    made->barrier = barrier->AddComponent<Game::InGame::PlayerBarrier>();
    made->barrier->Init();
    m_Manager->SpawnPlayer();
    m_Manager->SetPlayerModeAtCurrent(true);
    Ref<Game::InGame::Player> craft = m_Manager->m_CurrentPlayers[0];
    EXPECT_TRUE(craft);
    if (!craft)
        return craft;
    Frames(1);
    EXPECT_EQ(2, craft->get_State());
    if (fire)
        m_Manager->SetMode(true);
    Frames(1);
    gSounds.clear();
    return craft;
}

void CombatTest::Frames(int n)
{
    for (int i = 0; i < n; ++i)
        Frame(1.0 / 60);
}

Ref<Target> CombatTest::AddTarget(int32_t group, float x, float y, float radius)
{
    Ref<Target> t = TarnicNew<Target>();
    t->Place(group, x, y, radius);
    m_Targets.push_back(t);
    return t;
}

std::vector<Sound> CombatTest::TakeSounds()
{
    std::vector<Sound> out;
    out.swap(gSounds);
    return out;
}

int32_t CombatTest::Active(Ref<Game::ObjectPool<Game::Actor>> pool, int32_t row)
{
    return pool->ActiveCountInRow(row);
}

} // namespace CombatTests

TARNIC_DEFINE_CLASS(CombatTests::PlayDriver, "GameTests", "CombatPlayDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CombatTests::PlayDriver, Update); })
TARNIC_DEFINE_CLASS(CombatTests::TimedActor, "GameTests", "TimedActor",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<CombatTests::TimedActor>(b); })
TARNIC_DEFINE_CLASS(CombatTests::Target, "GameTests", "CombatTarget", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, CombatTests::Target, Game::InGame::ICollisionOwner);
    TARNIC_IMPLEMENTS(b, CombatTests::Target, Game::InGame::IClearable);
    TARNIC_METHOD(b, CombatTests::Target, OnHit);
})
