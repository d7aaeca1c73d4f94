// Bullets as play fires them: a bullet pool created from a stored definition (two rows of
// bullet prefabs, hostile and friendly), a projectile table published by its Awake, the
// collision system and the craft in the in-game system's slots, and the pool's tick at the
// fixed step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/testing/FieldCraft.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Game/testing/PoolObjects.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace InGameTests {

// A mover that pushes its bullet sideways and counts its calls.
class SideMover final : public System::Object
{
    TARNIC_CLASS(SideMover, System::Object)

public:
    void Step(Ref<Game::InGame::Bullet> bullet, float dt)
    {
        ++m_Calls;
        bullet->m_FieldPosition.x += 60 * dt;
    }
    int32_t m_Calls;
};

// A mover that, during the pool's walk, reads one bullet's position through the actor base
// (which goes to the transform) and moves another straight away.
class PoseProbe final : public System::Object
{
    TARNIC_CLASS(PoseProbe, System::Object)

public:
    void Step(Ref<Game::InGame::Bullet>, float)
    {
        m_Seen = static_cast<Game::Actor*>(m_Read.Get())->GetPosition();
        static_cast<Game::Actor*>(m_Moved.Get())->SetPosition(50, 60, 0);
    }
    Ref<Game::InGame::Bullet> m_Read;
    Ref<Game::InGame::Bullet> m_Moved;
    VorlaEngine::Vector3 m_Seen;
};

} // namespace InGameTests

TARNIC_DEFINE_CLASS(InGameTests::SideMover, "GameTests", "SideMover",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, InGameTests::SideMover, Step); })
TARNIC_DEFINE_CLASS(InGameTests::PoseProbe, "GameTests", "PoseProbe", [](TarnicClassBuilder& b) {
    b.Field("read", &InGameTests::PoseProbe::m_Read);
    b.Field("moved", &InGameTests::PoseProbe::m_Moved);
    b.Field("seen", &InGameTests::PoseProbe::m_Seen);
    TARNIC_METHOD(b, InGameTests::PoseProbe, Step);
})

namespace {

using Game::InGame::Bullet;
using Game::InGame::BulletDef;
using Game::InGame::BulletPool;
using Game::InGame::BulletTable;
using Game::InGame::CollisionSystem;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::Player;
using Game::InGame::PlayerManager;
using VorlaEngine::Vector3;

constexpr float kBulletStep = 1.0f / 60;
// Rows of the test table.
constexpr int32_t kPlainRow = 0; // circle 4, one frame
constexpr int32_t kHoldRow = 1;  // three frames held for 2 updates
constexpr int32_t kBoxRow = 2;   // box (6, 24), group 6
constexpr int32_t kRiderRow = 3; // follows its owner
constexpr int32_t kNoSpriteRow = 4;

class Bullets : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        const std::string path = m_Folder / "bullets.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{6}, {6}}, Bullet::StaticClass()));
        m_Paths.push_back(path);
        m_Pool = TarnicNew<BulletPool>();
        m_Pool->Create(BulletPool::kKind, GameTests::ReadPoolDefinitionFile(path));
        // The hostile row: its prefab's flag, set on the made objects (the probe prefab has no
        // glow or flash renderers).
        m_Pool->PrewarmRows(Rows({0, 1}), 6);
        for (int32_t i = 0; i < 6; ++i)
            static_cast<Bullet*>(m_Pool->GetRowInstances(0)[i].Get())->m_IsHostile = true;

        Statics().collisionSystem = TarnicNew<CollisionSystem>();
        Statics().collisionSystem->Setup();
        Statics().control = TarnicNew<InGameControl>();
        Statics().projectilePool = m_Pool;
        PublishTable();
    }
    void TearDown() override
    {
        GameTests::DestroyPoolObjects(m_Pool.Get());
        Statics().collisionSystem = nullptr;
        Statics().control = nullptr;
        Statics().projectilePool = nullptr;
        Statics().playerManager = nullptr;
        BulletTable::GetStatics().instance = nullptr;
        m_Pool = nullptr;
        LoadedLevelTest::TearDown();
    }
    // The play step: the pool's active count noted at the frame's start, then its tick
    // (objects spawned after the note get dt 0 on their first tick).
    void Tick(float dt)
    {
        m_Pool->MarkTick();
        m_Pool->TickAll(dt);
    }
    static InGameSystem::Statics& Statics() { return InGameSystem::GetStatics(); }
    static Ref<Array<int32_t>> Rows(std::initializer_list<int32_t> rows)
    {
        Ref<Array<int32_t>> a = Array<int32_t>::New(static_cast<int32_t>(rows.size()));
        int32_t i = 0;
        for (int32_t r : rows)
            a[i++] = r;
        return a;
    }
    static Ref<BulletTable::SpriteList> Frames(int32_t count) { return Array<Ref<VorlaEngine::Sprite>>::New(count); }
    // A table component whose Awake ran with `rows` rows and `vanish` vanish lists.
    Ref<BulletTable> AwakeTable(int32_t rows, int32_t vanish, int32_t vanishFrames = 2)
    {
        LogCapture log;
        Add(BulletTable::StaticClass());
        // A second table's Awake destroys it at once: the object is left without it.
        GameObject* object = dynamic_cast<GameObject*>(Object::IDToPointer(m_Roots.back()));
        ::ScriptBehaviour* behaviour = nullptr;
        for (size_t i = 0; object != nullptr && i < object->GetComponentCount(); ++i) {
            if (object->GetComponentAtIndex(i)->GetClassID() == ::ScriptBehaviour::kClassID)
                behaviour = static_cast<::ScriptBehaviour*>(object->GetComponentAtIndex(i));
        }
        if (behaviour == nullptr)
            return nullptr;
        Ref<BulletTable> table(static_cast<BulletTable*>(behaviour->GetInstance()));
        for (int32_t i = 0; i < rows; ++i) {
            Ref<BulletTable::DefinitionEntry> entry = TarnicNew<BulletTable::DefinitionEntry>();
            Ref<BulletDef> def = TarnicNew<BulletDef>();
            def->radius = 4;
            entry->definition = def;
            entry->sprites = Frames(1);
            if (i == kHoldRow) {
                entry->sprites = Frames(3);
                def->frameTicks = 2;
            } else if (i == kBoxRow) {
                def->shape = 1;
                def->boxSize = VorlaEngine::Vector2(6, 24);
                def->group = 6;
                def->contactDamage = 10;
            } else if (i == kRiderRow) {
                def->followsOwner = true;
            } else if (i == kNoSpriteRow) {
                entry->sprites = nullptr;
            }
            table->definitionEntries->Add(entry);
        }
        for (int32_t i = 0; i < vanish; ++i) {
            Ref<BulletTable::VanishEntry> entry = TarnicNew<BulletTable::VanishEntry>();
            entry->sprites = Frames(vanishFrames);
            table->vanishEntries->Add(entry);
        }
        table->Awake();
        m_LastLog = log.Problems();
        return table;
    }
    void PublishTable()
    {
        LogCapture log; // the component's own Awake at AddComponent finds no rows
        m_Table = AwakeTable(30, 5);
        ASSERT_TRUE(BulletTable::GetStatics().instance == m_Table);
    }
    // A live owner: an active bullet of the friendly row at (x, y).
    Ref<Bullet> Owner(float x, float y)
    {
        Ref<Game::Actor> owner;
        EXPECT_TRUE(m_Pool->Spawn(1, owner, x, y, 0));
        return Ref<Bullet>(static_cast<Bullet*>(owner.Get()));
    }
    Ref<Bullet> Fire(int32_t subKind, int32_t row, Vector3 at, Vector3 direction, float speed,
                     Ref<Game::Actor> owner = nullptr)
    {
        Ref<Game::Actor> item;
        if (!m_Pool->Spawn(subKind, item, at.x, at.y, at.z))
            return nullptr;
        Ref<Bullet> bullet(static_cast<Bullet*>(item.Get()));
        if (!owner)
            owner = m_Keeper ? m_Keeper : (m_Keeper = Owner(0, 0));
        m_LastInit = bullet->Init(owner, row, direction, false, false, speed, 0, 0);
        return bullet;
    }

    Ref<BulletPool> m_Pool;
    Ref<BulletTable> m_Table;
    Ref<Bullet> m_Keeper;
    bool m_LastInit = false;
    std::vector<std::string> m_LastLog;
};

} // namespace

TEST_F(Bullets, TheTableRowsDefaultsAndASecondTable)
{
    const Ref<BulletDef> fresh = TarnicNew<BulletDef>();
    EXPECT_EQ(2, fresh->colorType);
    EXPECT_EQ(VorlaEngine::Vector2(1, 1), fresh->boxSize);
    EXPECT_EQ(7, fresh->group);
    EXPECT_TRUE(fresh->muzzleFlash);
    EXPECT_EQ(1, fresh->contactDamage);
    EXPECT_EQ(0, fresh->shape);
    EXPECT_EQ(0.0f, fresh->spinSpeed);
    EXPECT_EQ(0, fresh->frameTicks);

    EXPECT_FALSE(m_Table->definitionEntries) << "the entries are dropped after Awake";
    EXPECT_EQ(3, BulletTable::GetSpriteLists()[kHoldRow]->GetLength());
    EXPECT_EQ(0, BulletTable::GetSpriteLists()[kNoSpriteRow]->GetLength()) << "a row without sprites";

    // A second table is destroyed at once; the first keeps serving and stays published.
    const Ref<BulletDef> row0 = BulletTable::GetDefinitions()[0];
    EXPECT_FALSE(AwakeTable(30, 5));
    EXPECT_TRUE(BulletTable::GetStatics().instance == m_Table);
    EXPECT_TRUE(BulletTable::GetDefinitions()[0] == row0);

    // Too few entries leave a table unpublished with one error naming the counts.
    BulletTable::GetStatics().instance = nullptr;
    AwakeTable(29, 5);
    EXPECT_FALSE(BulletTable::GetStatics().instance);
    ASSERT_FALSE(m_LastLog.empty());
    EXPECT_NE(std::string::npos,
              m_LastLog.back().find("BulletTable: 30 rows and 5 vanish lists needed, found 29 and 5"));
    // A bullet fired with no table published is released and answers false.
    {
        LogCapture log;
        Ref<Bullet> bullet = Fire(0, kPlainRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 100);
        EXPECT_FALSE(m_LastInit);
        EXPECT_FALSE(bullet->IsActive());
        EXPECT_EQ(1u, log.Problems().size());
    }
    BulletTable::GetStatics().instance = m_Table;
    {
        LogCapture log;
        Fire(0, 30, Vector3(0, 0, 0), Vector3(0, -1, 0), 100);
        EXPECT_FALSE(m_LastInit) << "row 30";
    }
}

TEST_F(Bullets, FiringRegistersTheRowsColliderAndTheOwnerGuards)
{
    Ref<CollisionSystem> system = Statics().collisionSystem;
    const int32_t free = system->GetFreeCount();

    // An inactive owner: released on the spot, no collider.
    Ref<Bullet> gone = Owner(0, 0);
    gone->Kill();
    Ref<Bullet> orphan = Fire(0, kPlainRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 100, gone);
    EXPECT_FALSE(m_LastInit);
    EXPECT_FALSE(orphan->HasState(Bullet::kHasCollider));
    EXPECT_EQ(free, system->GetFreeCount());
    Tick(kBulletStep);
    EXPECT_FALSE(orphan->IsActive());

    Ref<Bullet> shot = Fire(1, kBoxRow, Vector3(10, 20, 0), Vector3(0, 1, 0), 600);
    ASSERT_TRUE(m_LastInit);
    ASSERT_TRUE(shot->GetCollider());
    EXPECT_EQ(1, system->GetGroupCount(6));
    EXPECT_EQ(1, shot->GetCollider()->m_Shape);
    EXPECT_FLOAT_EQ(std::sqrt(36.0f + 576.0f) * 0.5f, shot->GetCollider()->m_BoundingRadius);
    EXPECT_EQ(10, shot->get_ContactDamage());
    EXPECT_FLOAT_EQ(180, std::fabs(shot->GetAngle())) << "straight up is half a turn from down";

    Ref<Bullet> hostile = Fire(0, kPlainRow, Vector3(0, 0, 0), Vector3(1, 0, 0), 60);
    ASSERT_TRUE(hostile->GetCollider());
    EXPECT_FLOAT_EQ(4, hostile->GetCollider()->m_BoundingRadius);
    EXPECT_FLOAT_EQ(-90, hostile->GetAngle()) << "to the right is a quarter turn clockwise";

    // The pool's tick moves bullet and collider together.
    Tick(kBulletStep);
    EXPECT_NEAR(1, hostile->GetPosition().x, 1e-4f);
    EXPECT_NEAR(1, hostile->GetCollider()->m_Centre.x, 1e-4f);
    EXPECT_NEAR(30, shot->GetPosition().y, 1e-3f);
    EXPECT_NEAR(60, hostile->m_Velocity.x, 1e-2f);

    // Released by the pool, the collider goes back at the collision pass.
    m_Pool->DeactivateAll();
    system->Update(kBulletStep);
    system->Update(kBulletStep);
    EXPECT_EQ(free, system->GetFreeCount());
}

TEST_F(Bullets, AnimationHoldsAndTheFieldEdge)
{
    Ref<Bullet> held = Fire(0, kHoldRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 0);
    ASSERT_TRUE(held->HasState(Bullet::kAnimating));
    int32_t frames[7];
    for (int32_t i = 0; i < 7; ++i) {
        Tick(kBulletStep);
        frames[i] = held->GetFrame();
    }
    const int32_t expected[7] = {0, 0, 1, 1, 1, 2, 2};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i], frames[i]) << "update " << i + 1;
    for (int32_t i = 0; i < 10; ++i)
        Tick(0);
    EXPECT_EQ(2, held->GetFrame()) << "dt 0 never advances";

    Ref<Bullet> bare = Fire(0, kNoSpriteRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 0);
    EXPECT_TRUE(m_LastInit);
    EXPECT_FALSE(bare->HasState(Bullet::kAnimating)) << "a row without sprites does not cycle";
    Tick(kBulletStep);
    EXPECT_TRUE(bare->IsActive());

    struct Case
    {
        Vector3 at;
        bool stays;
    };
    const Case cases[] = {{Vector3(472, 0, 0), true},
                          {Vector3(472.01f, 0, 0), false},
                          {Vector3(-472, 0, 0), true},
                          {Vector3(0, -600.01f, 0), false},
                          {Vector3(0, 600, 0), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        Ref<Bullet> b = Fire(1, kPlainRow, c.at, Vector3(0, -1, 0), 0);
        Tick(kBulletStep);
        EXPECT_EQ(c.stays, b->IsActive());
        b->Kill();
        Tick(kBulletStep);
    }
}

TEST_F(Bullets, VanishingClearingWindowAndCancel)
{
    Ref<CollisionSystem> system = Statics().collisionSystem;
    const int32_t free = system->GetFreeCount();

    // Fired in the clearing window: vanishing at once, no collider, no item.
    Statics().control->clearingBullets = true;
    Ref<Bullet> late = Fire(0, kPlainRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 60);
    EXPECT_TRUE(m_LastInit);
    EXPECT_TRUE(late->IsVanishing());
    EXPECT_FALSE(late->HasState(Bullet::kHasCollider));
    EXPECT_FALSE(late->HasState(Bullet::kDropsItem));
    EXPECT_EQ(free, system->GetFreeCount());
    // A friendly shot fires as usual.
    Ref<Bullet> shot = Fire(1, kPlainRow, Vector3(0, 0, 0), Vector3(0, 1, 0), 60);
    EXPECT_FALSE(shot->IsVanishing());
    Statics().control->clearingBullets = false;

    // The vanish plays its two frames once (frame hold 0) and the bullet goes.
    Tick(kBulletStep);
    EXPECT_TRUE(late->IsActive());
    Tick(kBulletStep);
    EXPECT_FALSE(late->IsActive());

    // The pool's sweeps: the hostile bullet vanishes with the item, the shot is removed.
    Ref<Bullet> hostile = Fire(0, kPlainRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 60);
    Tick(kBulletStep);
    m_Pool->ClearHostile(2, 1);
    EXPECT_TRUE(hostile->IsVanishing());
    EXPECT_TRUE(hostile->HasState(Bullet::kDropsItem));
    EXPECT_EQ(2, hostile->m_ItemKind);
    EXPECT_FALSE(hostile->HasState(Bullet::kHasCollider));
    EXPECT_NEAR(60, hostile->m_Speed, 1e-2f) << "drifts on at its last measured speed";
    EXPECT_TRUE(shot->IsActive());
    // Cancel while vanishing does nothing, whatever its arguments.
    hostile->Cancel(false, 3, 0);
    hostile->Cancel(true, 3, 0);
    EXPECT_TRUE(hostile->IsActive());
    EXPECT_EQ(2, hostile->m_ItemKind);
    m_Pool->RemoveFriendly();
    Tick(kBulletStep);
    EXPECT_FALSE(shot->IsActive());
    EXPECT_TRUE(hostile->IsActive());

    // An empty vanish list releases the bullet at once.
    BulletTable::GetStatics().instance = nullptr;
    {
        LogCapture log;
        AwakeTable(30, 5, 0);
    }
    Ref<Bullet> plain = Fire(0, kPlainRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 60);
    plain->Cancel(true, 3, 0);
    EXPECT_FALSE(plain->IsActive());
}

TEST_F(Bullets, GlowRidersAndMovers)
{
    // The craft in the player manager's slot 0, seen at screen point (0, -200) through the
    // game's field camera on a 9:16 screen; bullets move with the view's sideways offset.
    GetScreenManager().SetResolutionImmediate(640, 1136, true, 0);
    Ref<VorlaEngine::GameObject> view = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Field View"));
    m_Roots.push_back(view->GetInstanceID());
    Statics().control->fieldCamera = GameTests::AddFieldView(view);
    ::ScriptBehaviour* behaviour = Add(Player::StaticClass());
    Ref<Player> craft(static_cast<Player*>(behaviour->GetInstance()));
    craft->m_Position = GameTests::FieldPointSeenAt(Statics().control->fieldCamera, 0, -200);
    Ref<PlayerManager> players = TarnicNew<PlayerManager>();
    players->m_SlotActive[0] = true;
    players->m_CurrentPlayers[0] = craft;
    Statics().playerManager = players;

    struct Case
    {
        float distance;
        bool shown;
        float alpha;
    };
    const Case cases[] = {{100, true, 0.4f}, {180, true, 0.4f}, {240, true, 0.2f}, {300, false, 0}, {350, false, 0}};
    for (float viewOffset : {0.0f, -90.0f}) {
        Statics().control->viewOffset.x = viewOffset;
        const Vector3 seen(viewOffset, -200, 0); // the craft in the bullets' frame
        for (const Case& c : cases) {
            SCOPED_TRACE(c.distance + 1000 * viewOffset);
            Ref<Bullet> b = Fire(0, kPlainRow, seen + Vector3(c.distance, 0, 0), Vector3(0, -1, 0), 0);
            b->m_GlowAlpha = 0;
            Tick(kBulletStep);
            EXPECT_EQ(c.shown, b->HasState(Bullet::kGlowShown));
            EXPECT_NEAR(c.alpha, b->m_GlowAlpha, 1e-5f);
            b->Kill();
            Tick(kBulletStep);
        }
    }
    const Vector3 seen(-90, -200, 0);
    // A hidden craft hides the glow.
    Ref<Bullet> near = Fire(0, kPlainRow, seen + Vector3(50, 0, 0), Vector3(0, -1, 0), 0);
    Tick(kBulletStep);
    ASSERT_TRUE(near->HasState(Bullet::kGlowShown));
    craft->SetFlag(Player::kHidden);
    Tick(kBulletStep);
    EXPECT_FALSE(near->HasState(Bullet::kGlowShown));
    // An endless appearance flash keeps the bullet unhittable.
    near->StartFade(std::numeric_limits<float>::infinity(), 1);
    for (int32_t i = 0; i < 5; ++i)
        Tick(kBulletStep);
    EXPECT_TRUE(near->HasFlag(Bullet::kNoHit));
    // A finite one clears the flag after 80 % of it and ends.
    near->StartFade(0.1f, 1);
    Tick(kBulletStep * 5);
    EXPECT_FALSE(near->HasFlag(Bullet::kNoHit)) << "at 83 %";
    EXPECT_TRUE(near->HasState(Bullet::kFading));
    Tick(kBulletStep);
    EXPECT_FALSE(near->HasState(Bullet::kFading));

    // A rider moves by its owner's (5, 0) on the screen plus its own motion: the craft stands
    // on the field plane, and moves there by what the camera shows as 5 screen units.
    Statics().control->viewOffset.x = 7;
    craft->ClearFlag(Player::kHidden);
    craft->m_Active = true;
    craft->m_Position = GameTests::FieldPointSeenAt(Statics().control->fieldCamera, 100, 50);
    Ref<Bullet> rider = Fire(0, kRiderRow, Vector3(100, 60, 0), Vector3(1, 0, 0), 60, craft);
    ASSERT_TRUE(m_LastInit);
    EXPECT_TRUE(rider->HasFlag(Bullet::kRidesOwner));
    Tick(kBulletStep);
    const Vector3 before = rider->GetPosition();
    craft->m_Position = GameTests::FieldPointSeenAt(Statics().control->fieldCamera, 105, 50);
    Tick(kBulletStep);
    EXPECT_NEAR(before.x + 5 + 1, rider->GetPosition().x, 1e-3f);
    EXPECT_NEAR(before.y, rider->GetPosition().y, 1e-3f);

    // A mover runs after the row's motion on every update.
    Ref<InGameTests::SideMover> side = TarnicNew<InGameTests::SideMover>();
    Ref<Bullet> moved = Fire(0, kPlainRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 60);
    moved->SetMover(TarnicNewDelegate<Bullet::Mover, &InGameTests::SideMover::Step>(side));
    EXPECT_TRUE(moved->HasState(Bullet::kHasMover));
    Tick(kBulletStep);
    EXPECT_EQ(1, side->m_Calls);
    EXPECT_NEAR(1, moved->GetPosition().x, 1e-4f);
    EXPECT_NEAR(-1, moved->GetPosition().y, 1e-4f);
}

// The pool writes its moved bullets' transforms after its walk: afterwards every transform
// is where its bullet is, and inside the walk a read through the transform sees the move
// and a direct move is not undone by the later write.
TEST_F(Bullets, ThePoolsTickLeavesEachTransformWhereItsBulletIs)
{
    Ref<Bullet> read = Fire(0, kPlainRow, Vector3(0, 0, 0), Vector3(0, -1, 0), 60);
    Ref<Bullet> moved = Fire(0, kPlainRow, Vector3(10, 0, 0), Vector3(1, 0, 0), 60);
    Ref<Bullet> prober = Fire(0, kPlainRow, Vector3(20, 0, 0), Vector3(0, 1, 0), 120);
    Ref<InGameTests::PoseProbe> probe = TarnicNew<InGameTests::PoseProbe>();
    probe->m_Read = read;
    probe->m_Moved = moved;
    prober->SetMover(TarnicNewDelegate<Bullet::Mover, &InGameTests::PoseProbe::Step>(probe));
    Tick(kBulletStep);

    EXPECT_NEAR(-1, probe->m_Seen.y, 1e-4f) << "the read inside the walk saw the earlier bullet's move";
    struct Case
    {
        Ref<Bullet> bullet;
        Vector3 at;
    };
    const Case cases[] = {{read, Vector3(0, -1, 0)}, {moved, Vector3(50, 60, 0)}, {prober, Vector3(20, 2, 0)}};
    for (const Case& c : cases) {
        const Vector3 own = c.bullet->GetPosition();
        const Vector3 drawn = c.bullet->m_CachedTransform->get_localPosition();
        SCOPED_TRACE(testing::Message() << "bullet at " << own.x << ", " << own.y);
        EXPECT_NEAR(c.at.x, own.x, 1e-4f);
        EXPECT_NEAR(c.at.y, own.y, 1e-4f);
        EXPECT_EQ(own.x, drawn.x);
        EXPECT_EQ(own.y, drawn.y);
        EXPECT_FALSE(c.bullet->m_MoveDeferred);
    }
    // Outside a tick a move is written at once.
    read->SetPosition(3, 4, 0);
    EXPECT_EQ(3, read->m_CachedTransform->get_localPosition().x);
}

TEST_F(Bullets, TheShotHelpersFanStartsPooledBullets)
{
    Ref<Bullet> owner = Owner(0, 0);
    const int32_t before = m_Pool->ActiveCountInRow(0);
    Ref<InGameTests::SideMover> side = TarnicNew<InGameTests::SideMover>();
    Ref<Bullet::Mover> mover = TarnicNewDelegate<Bullet::Mover, &InGameTests::SideMover::Step>(side);
    Vector3 at(10, 20, 0);
    Vector3 down(0, -1, 0);
    ASSERT_TRUE(Game::InGame::ShotUtil::FireFan(owner, kBoxRow, at, down, 3, mover, 120, 0, 90, 0));
    ASSERT_EQ(before + 3, m_Pool->ActiveCountInRow(0));

    // The fan's three directions, 90 degrees apart about down: (1, 0), (0, -1), (-1, 0).
    std::vector<float> xs;
    Ref<Array<Ref<Game::Actor>>> slots = m_Pool->GetRowInstances(0);
    for (int32_t j = 0; j < slots->GetLength(); ++j) {
        Bullet* bullet = static_cast<Bullet*>(slots[j].Get());
        if (!bullet->IsActive() || bullet->m_Owner != owner)
            continue;
        SCOPED_TRACE(xs.size());
        xs.push_back(std::round(bullet->m_Direction.x * 1e4f) / 1e4f);
        EXPECT_FLOAT_EQ(120, bullet->m_Speed);
        EXPECT_TRUE(bullet->HasState(Bullet::kHasCollider));
        EXPECT_TRUE(bullet->HasState(Bullet::kHasMover));
        ASSERT_TRUE(bullet->GetCollider());
        EXPECT_EQ(6, bullet->m_Definition->group);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ((std::vector<float>{-1, 0, 1}), xs);
    Tick(kBulletStep);
    EXPECT_EQ(3, side->m_Calls) << "each bullet runs the fan's mover";

    // An inactive owner: every bullet refuses and is released, so the fan is false.
    owner->Kill();
    Tick(kBulletStep);
    const int32_t live = m_Pool->ActiveCountInRow(0);
    EXPECT_FALSE(Game::InGame::ShotUtil::FireFan(owner, kBoxRow, at, down, 2, nullptr, 120, 0, 15, 0));
    Tick(kBulletStep);
    EXPECT_EQ(live, m_Pool->ActiveCountInRow(0));

    // A mover that is no Bullet.Mover is logged; the bullet flies without one.
    LogCapture log;
    EXPECT_TRUE(Game::InGame::ShotUtil::FireOne(m_Keeper ? m_Keeper : (m_Keeper = Owner(0, 0)), kPlainRow, at, down,
                                                side, 60, 0, 0));
    const std::vector<std::string> problems = log.Problems();
    ASSERT_EQ(1u, problems.size());
    EXPECT_NE(std::string::npos, problems[0].find("no Bullet.Mover"));
}
