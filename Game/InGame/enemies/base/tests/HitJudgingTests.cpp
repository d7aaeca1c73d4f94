// The hit judging of parts enemies, the enemy pool and the shootable projectile, as play runs
// them: enemies of the hub's enemy pool, shootable projectiles of its bullet pool and
// recording items of its item pool, all made from stored definitions and ticked at the fixed
// step by the player loop, followed each frame by the collision pass. The craft is a stand-in
// whose energy room the test sets.
#include <cmath>
#include <vector>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/base/PartsEnemyAssets.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/ItemStart.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/save/SaveData.h"
#include "Game/testing/ScriptObjectFile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace JudgingTests {

class JudgedEnemy final : public Game::InGame::PartsEnemy
{
    TARNIC_CLASS(JudgedEnemy, Game::InGame::PartsEnemy)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override { DisableParts(); }
    bool OnUpdate(int32_t, float dt) override { return !m_Ready || UpdateParts(dt); }
    bool m_Ready;
};

// An item that records how it was set up and started.
class RecordingItem final : public Game::Actor, public virtual Game::InGame::IItemStart
{
    TARNIC_CLASS(RecordingItem, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override
    {
        m_Row = -1;
        m_Started = 0;
        m_Player = -1;
    }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
    void Setup(int32_t row, VorlaEngine::Vector3 value) override
    {
        m_Row = row;
        m_Value = value;
    }
    void Start() override { ++m_Started; }
    void StartForPlayer(int32_t playerIndex) override { m_Player = playerIndex; }
    int32_t m_Row;
    VorlaEngine::Vector3 m_Value;
    int32_t m_Started;
    int32_t m_Player;
};

// The craft with the energy room the test gives it; each energy gift takes one unit of room.
class TestCraft final : public Game::InGame::Player
{
    TARNIC_CLASS(TestCraft, Game::InGame::Player)

public:
    int32_t GetEnergyRoom() override { return m_Room; }
    void AddItemFromTable(int32_t kind, int32_t index) override
    {
        m_Gifts.push_back(kind * 10 + index);
        if (kind == 2 && m_Room > 0)
            --m_Room;
    }
    int32_t m_Room;
    std::vector<int32_t> m_Gifts;
};

// A craft's shot, body or bomb touching something; counts its cancels.
class Hitter final : public System::Object,
                     public virtual Game::InGame::ICollisionOwner,
                     public virtual Game::InGame::IClearable
{
    TARNIC_CLASS(Hitter, System::Object)

public:
    Game::ObjectId get_OwnerId() override { return Game::ObjectId(); }
    int32_t get_HitPoints() override { return 1; }
    int32_t get_ContactDamage() override { return m_Damage; }
    VorlaEngine::Vector3 GetPosition() override { return VorlaEngine::Vector3(0, 0, 0); }
    bool HasFlag(int32_t mask) override { return (m_Flags & mask) != 0; }
    void SetFlag(int32_t mask) override { m_Flags |= mask; }
    void ClearFlag(int32_t mask) override { m_Flags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { m_Flags = 0; }
    bool get_IsHostile() override { return false; }
    void Cancel(bool, int32_t itemKind, int32_t) override
    {
        ++m_Cancels;
        m_CancelKind = itemKind;
    }
    int32_t m_Damage;
    int32_t m_Flags;
    int32_t m_Cancels;
    int32_t m_CancelKind;
};

// The end handler of shots.
class EndCounter final : public System::Object
{
    TARNIC_CLASS(EndCounter, System::Object)

public:
    void Ended(Ref<Game::InGame::Shot>) { ++m_Ends; }
    int32_t m_Ends;
};

} // namespace JudgingTests

TARNIC_DEFINE_CLASS(JudgingTests::JudgedEnemy, "GameTests", "JudgedEnemy",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<JudgingTests::JudgedEnemy>(b); })
TARNIC_DEFINE_CLASS(JudgingTests::RecordingItem, "GameTests", "RecordingItem", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, JudgingTests::RecordingItem, Game::InGame::IItemStart);
    TarnicAddConstructor<JudgingTests::RecordingItem>(b);
})
TARNIC_DEFINE_CLASS(JudgingTests::TestCraft, "GameTests", "TestCraft",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<JudgingTests::TestCraft>(b); })
TARNIC_DEFINE_CLASS(JudgingTests::Hitter, "GameTests", "Hitter", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, JudgingTests::Hitter, Game::InGame::ICollisionOwner);
    TARNIC_IMPLEMENTS(b, JudgingTests::Hitter, Game::InGame::IClearable);
})
TARNIC_DEFINE_CLASS(JudgingTests::EndCounter, "GameTests", "EndCounter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, JudgingTests::EndCounter, Ended); })

namespace {

using Game::HitBox;
using Game::HitBoxSet;
using Game::InGame::BulletDef;
using Game::InGame::BulletTable;
using Game::InGame::Collider;
using Game::InGame::CollisionSystem;
using Game::InGame::EnemyPart;
using Game::InGame::EnemyPool;
using Game::InGame::InGameSystem;
using Game::InGame::PartsEnemy;
using Game::InGame::Shot;
using JudgingTests::Hitter;
using JudgingTests::JudgedEnemy;
using JudgingTests::RecordingItem;
using JudgingTests::TestCraft;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

constexpr int32_t kShotRow = 0;          // circle 10, group 5, contact damage 7, muzzle offset 0
constexpr int32_t kShotKind = 4;         // bullet-pool sub-kind of the shots
constexpr float kUnitsPerWorld = 100.0f; // screen units per world unit of the fixture camera

class Judging : public ShooterTests::ShooterTest
{
protected:
    void SetUp() override
    {
        ShooterTest::SetUp();
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
        s.score = TarnicNew<Game::InGame::ScoreCounter>();
        s.collisionSystem = TarnicNew<CollisionSystem>();
        s.collisionSystem->Setup();
        MakeHolders();

        s.enemyPool = TarnicNew<EnemyPool>();
        s.enemyPool->Create(EnemyPool::kKind, Definition("enemies", {{6}}, JudgedEnemy::StaticClass()));
        s.itemPool = TarnicNew<Game::InGame::ItemPool>();
        s.itemPool->Create(5, Definition("items", {{8}, {0}, {8}}, RecordingItem::StaticClass()));
        s.effectPool = TarnicNew<Game::InGame::EffectPool>();
        s.effectPool->Create(2, Definition("effects", {{4}, {0}, {0}, {4}, {4}, {0}, {4}},
                                           ShooterTests::FixtureProjectile::StaticClass()));
        m_Pool = TarnicNew<Game::InGame::BulletPool>();
        m_Pool->Create(1, Definition("shots", {{0}, {0}, {0}, {0}, {6}}, Shot::StaticClass()));
        s.projectilePool = m_Pool;
        // Every shot with a sprite and a glow child, as the prefab has them.
        m_Pool->PrewarmRows(Rows({kShotKind}), 6);
        for (int32_t i = 0; i < 6; ++i) {
            Shot& shot = *static_cast<Shot*>(m_Pool->GetRowInstances(kShotKind)[i].Get());
            shot.m_SpriteRenderer = shot.get_gameObject()->AddComponent<VorlaEngine::SpriteRenderer>();
            Ref<VorlaEngine::GameObject> glow = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Glow"));
            glow->get_transform()->SetParent(shot.get_transform(), false);
            shot.m_GlowRenderer = glow->AddComponent<VorlaEngine::SpriteRenderer>();
        }
        PublishTable();
        ShooterTests::g_FrameHook = [](float dt) {
            InGameSystem::Statics& hub = InGameSystem::GetStatics();
            for (auto pool : {static_cast<Game::ObjectPool<Game::Actor>*>(hub.enemyPool.Get()),
                              static_cast<Game::ObjectPool<Game::Actor>*>(hub.projectilePool.Get()),
                              static_cast<Game::ObjectPool<Game::Actor>*>(hub.itemPool.Get()),
                              static_cast<Game::ObjectPool<Game::Actor>*>(hub.effectPool.Get())})
                pool->MarkTick();
            hub.enemyPool->TickAll(dt);
            hub.projectilePool->TickAll(dt);
            hub.itemPool->TickAll(dt);
            hub.effectPool->TickAll(dt);
            hub.collisionSystem->Update(dt);
        };
    }
    void TearDown() override
    {
        ShooterTests::g_FrameHook = nullptr;
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        for (Game::ObjectPool<Game::Actor>* pool : {static_cast<Game::ObjectPool<Game::Actor>*>(s.enemyPool.Get()),
                                                    static_cast<Game::ObjectPool<Game::Actor>*>(s.itemPool.Get()),
                                                    static_cast<Game::ObjectPool<Game::Actor>*>(s.effectPool.Get())})
            DestroyPoolObjects(*pool);
        if (m_Craft)
            DestroyObjectImmediate(static_cast<::Object*>(ManagedObjectGetNativePtr(m_Craft->get_gameObject().Get())));
        m_Craft = nullptr;
        if (m_TableObject)
            DestroyObjectImmediate(static_cast<::Object*>(ManagedObjectGetNativePtr(m_TableObject.Get())));
        m_TableObject = nullptr;
        BulletTable::GetStatics().instance = nullptr;
        Game::FrameworkServices::GetStatics().saveData = nullptr;
        m_Hitters.clear();
        ShooterTest::TearDown();
    }

    Ref<Game::DataAsset> Definition(const std::string& name, const std::vector<GameTests::RowSpec>& rows,
                                    ScriptingClassPtr actorClass)
    {
        const std::string path = m_Folder / (name + ".assets");
        EXPECT_TRUE(GameTests::WritePoolDefinitionFile(path, rows, actorClass));
        m_Paths.push_back(path);
        return GameTests::ReadPoolDefinitionFile(path);
    }
    static void DestroyPoolObjects(Game::ObjectPool<Game::Actor>& pool) { GameTests::DestroyPoolObjects(&pool); }
    static Ref<Array<int32_t>> Rows(std::initializer_list<int32_t> rows)
    {
        Ref<Array<int32_t>> a = Array<int32_t>::New(static_cast<int32_t>(rows.size()));
        int32_t i = 0;
        for (int32_t r : rows)
            a[i++] = r;
        return a;
    }
    // The control's ten particle holders of three systems each.
    void MakeHolders()
    {
        const int32_t n = 10;
        m_Control->holderCount = n;
        m_Control->holderParticles = Array<Ref<Array<Ref<VorlaEngine::ParticleSystem>>>>::New(n);
        m_Control->holderTransforms = Array<Ref<VorlaEngine::Transform>>::New(n);
        m_Control->holderParticleCounts = Array<int32_t>::New(n);
        for (int32_t i = 0; i < n; ++i) {
            Ref<VorlaEngine::GameObject> holder = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Holder"));
            m_Roots.push_back(holder->GetInstanceID());
            Ref<Array<Ref<VorlaEngine::ParticleSystem>>> systems = Array<Ref<VorlaEngine::ParticleSystem>>::New(3);
            for (int32_t j = 0; j < 3; ++j) {
                Ref<VorlaEngine::GameObject> child = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("System"));
                child->get_transform()->SetParent(holder->get_transform(), false);
                systems[j] = child->AddComponent<VorlaEngine::ParticleSystem>();
            }
            m_Control->holderParticles[i] = systems;
            m_Control->holderTransforms[i] = holder->get_transform();
            m_Control->holderParticleCounts[i] = 3;
        }
    }
    int32_t Particles(int32_t holder, int32_t system)
    {
        return m_Control->holderParticles[holder][system]->get_particleCount();
    }
    // Row 0 of a published table: the shootable projectile's.
    void PublishTable()
    {
        LogCapture log; // the component's own Awake at AddComponent finds no rows
        m_TableObject = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Table"));
        Ref<BulletTable> table = m_TableObject->AddComponent<BulletTable>();
        for (int32_t i = 0; i < BulletTable::kRowCount; ++i) {
            Ref<BulletTable::DefinitionEntry> entry = TarnicNew<BulletTable::DefinitionEntry>();
            Ref<BulletDef> def = TarnicNew<BulletDef>();
            def->radius = 10;
            def->group = 5;
            def->contactDamage = 7;
            entry->definition = def;
            entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(1);
            table->definitionEntries->Add(entry);
        }
        for (int32_t i = 0; i < BulletTable::kVanishCount; ++i) {
            Ref<BulletTable::VanishEntry> entry = TarnicNew<BulletTable::VanishEntry>();
            entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(1);
            table->vanishEntries->Add(entry);
        }
        table->Awake();
        ASSERT_TRUE(BulletTable::GetStatics().instance == table);
    }
    // The craft in slot 0 of a player manager, seen at that screen point (it stands on the
    // field plane), with that energy room.
    Ref<TestCraft> Craft(int32_t room, Vector3 at = Vector3(0, -400, 0))
    {
        if (!m_Craft) {
            Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Craft"));
            m_Craft = object->AddComponent<TestCraft>();
            Ref<Game::InGame::PlayerManager> players = TarnicNew<Game::InGame::PlayerManager>();
            players->m_SlotActive[0] = true;
            players->m_CurrentPlayers[0] = m_Craft;
            InGameSystem::GetStatics().playerManager = players;
        }
        m_Craft->m_Room = room;
        m_Craft->m_Position = GameTests::FieldPointSeenAt(m_Control->fieldCamera, at.x, at.y);
        m_Craft->m_Gifts.clear();
        return m_Craft;
    }
    // An enemy at the world point with one part (a circle box of radius 20 at its centre),
    // started with those hit points.
    Ref<JudgedEnemy> MakeEnemy(int32_t hp, Vector3 at = Vector3(0, 0, 0), int32_t parts = 1)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(InGameSystem::GetStatics().enemyPool->Spawn(0, actor, 0, 0, 0));
        Ref<JudgedEnemy> enemy(static_cast<JudgedEnemy*>(actor.Get()));
        enemy->get_gameObject()->set_layer(PartsEnemy::kFieldLayer);
        enemy->get_transform()->set_position(at);
        if (!enemy->Parts) {
            for (int32_t p = 0; p < parts; ++p) {
                Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Part"));
                object->get_transform()->SetParent(enemy->get_transform(), false);
                object->AddComponent<VorlaEngine::SpriteRenderer>();
                Ref<EnemyPart> part = object->AddComponent<EnemyPart>();
                part->damageable = true;
                Ref<HitBoxSet> set = object->AddComponent<HitBoxSet>();
                set->m_HitBoxes = Array<HitBox>::New(1);
                set->m_HitBoxes[0] = HitBox{0, 20, Vector2(0, 0), Vector3(0, 0, 0), 0};
            }
            enemy->SetupParts();
        }
        enemy->Reset();
        enemy->SetHitPoints(hp);
        for (int32_t i = 0; i < enemy->PartCount; ++i) {
            enemy->Parts[i]->Begin();
            enemy->Parts[i]->EnableCollision(false, 1.0f);
        }
        enemy->CorePart = enemy->Parts[0];
        enemy->m_Ready = true;
        return enemy;
    }
    // A collider of that group on the field point, dealing that damage.
    Ref<Hitter> AddHitter(int32_t group, Vector3 centre, int32_t damage, Ref<Collider>* collider = nullptr)
    {
        Ref<Hitter> owner = TarnicNew<Hitter>();
        owner->m_Damage = damage;
        m_Hitters.push_back(owner);
        Ref<Collider> c = InGameSystem::GetStatics().collisionSystem->Register(group, owner, nullptr, 0);
        EXPECT_TRUE(c);
        if (c) {
            c->SetCircle(5);
            c->m_Centre = centre;
            c->m_Angle = 30;
        }
        if (collider != nullptr)
            *collider = c;
        return owner;
    }
    // The active items of an item-pool row.
    std::vector<Ref<RecordingItem>> Items(int32_t row)
    {
        std::vector<Ref<RecordingItem>> found;
        Ref<Array<Ref<Game::Actor>>> slots = InGameSystem::GetStatics().itemPool->GetRowInstances(row);
        for (int32_t j = 0; slots && j < slots->GetLength(); ++j)
            if (slots[j] && slots[j]->IsActive())
                found.push_back(Ref<RecordingItem>(static_cast<RecordingItem*>(slots[j].Get())));
        return found;
    }
    int32_t ActiveEffects(int32_t row) { return InGameSystem::GetStatics().effectPool->ActiveCountInRow(row); }
    double Score() { return InGameSystem::GetStatics().score->get_Score(); }
    Ref<Shot> Fire(Vector3 at, Vector3 direction, float speed, Ref<JudgingTests::EndCounter> ends = nullptr)
    {
        Ref<Game::Actor> item;
        if (!m_Pool->Spawn(kShotKind, item, at.x, at.y, at.z))
            return nullptr;
        Ref<Shot> shot(static_cast<Shot*>(item.Get()));
        if (!m_Keeper)
            m_Keeper = MakeEnemy(100000, Vector3(0, 5, 0));
        Ref<Shot::Handler> handler =
            ends ? TarnicNewDelegate<Shot::Handler, &JudgingTests::EndCounter::Ended>(ends.Get()) : nullptr;
        shot->SetHandlers(nullptr, handler);
        m_LastInit = shot->Init(m_Keeper, kShotRow, direction, speed, 0, 0);
        return shot;
    }

    Ref<TestCraft> m_Craft;
    Ref<VorlaEngine::GameObject> m_TableObject;
    Ref<JudgedEnemy> m_Keeper;
    std::vector<Ref<Hitter>> m_Hitters;
    bool m_LastInit = false;
};

} // namespace

TEST_F(Judging, OneTableOfHitsThroughTheCollisionPass)
{
    // Score per hit 10, an energy item every 30 hits: no item in these few hits.
    struct Case
    {
        const char* what;
        int32_t group;
        int32_t enemyFlags;
        double score;     // per frame of contact
        int32_t hpLost;   // of the enemy's 100, per frame
        int32_t partLost; // of the part's 100, per frame
        int32_t cancels;  // of the touching collider's owner
        size_t items;     // sub-kind 0 items taken
    };
    const Case cases[] = {
        {"craft body", 0, 0, 0, 0, 0, 0, 0},
        {"shot", 1, 0, 10, 6, 6, 0, 0},
        {"shot, no reward", 1, PartsEnemy::kNoHitReward, 0, 6, 6, 0, 0},
        {"shot, no damage", 1, PartsEnemy::kNoDamage, 10, 0, 6, 0, 0},
        {"player's shot", 6, 0, 10, 6, 6, 1, 0},
        {"bomb", 2, 0, 0, 6, 6, 0, 1},
        {"bomb, no item", 2, PartsEnemy::kNoGroup2Item, 0, 6, 6, 0, 0},
        {"untouchable", 1, PartsEnemy::kUntouchable, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        InGameSystem::GetStatics().score = TarnicNew<Game::InGame::ScoreCounter>();
        Ref<JudgedEnemy> enemy = MakeEnemy(100);
        enemy->SetFlag(c.enemyFlags);
        Run(1);
        const int32_t sparksBefore = Particles(1, 0) + Particles(0, 0);
        Ref<Collider> collider;
        Ref<Hitter> hitter = AddHitter(c.group, Vector3(0, 0, 0), 6, &collider);
        // The player's shots are tested against the parts in alternate frames.
        Run(c.group == 6 ? 2 : 1);
        EXPECT_EQ(c.score, Score()) << c.what;
        EXPECT_EQ(100 - c.hpLost, enemy->HitPoints) << c.what;
        EXPECT_EQ(100 - c.partLost, enemy->Parts[0]->get_HitPoints()) << c.what;
        EXPECT_EQ(c.cancels, hitter->m_Cancels) << c.what;
        EXPECT_EQ(c.group == 0 && !c.enemyFlags, enemy->HasFlag(PartsEnemy::kTouched)) << c.what;
        EXPECT_EQ(c.group == 2, enemy->HasFlag(PartsEnemy::kShotHit)) << c.what;
        const std::vector<Ref<RecordingItem>> items = Items(0);
        ASSERT_EQ(c.items, items.size()) << c.what;
        for (const Ref<RecordingItem>& item : items) {
            EXPECT_EQ(1, item->m_Row) << c.what;
            EXPECT_EQ(Vector3(0, 0, 1), item->m_Value) << c.what;
            EXPECT_EQ(1, item->m_Started) << c.what;
            item->Kill();
        }
        if (c.group == 6) {
            EXPECT_EQ(3, hitter->m_CancelKind) << "the player's shot goes without an item";
            EXPECT_GT(Particles(1, 0) + Particles(0, 0), sparksBefore) << "the two spark bursts";
        }
        collider->Disable();
        enemy->Kill();
        Run(1);
    }
}

TEST_F(Judging, EveryFifthShotHitGivesEnergyWhileTheCraftHasRoomElseDropsAnItem)
{
    InGameSystem::GetStatics().settings->settingM = 5;
    Ref<TestCraft> craft = Craft(1);
    Ref<JudgedEnemy> enemy = MakeEnemy(1000);
    Run(1);
    Ref<Collider> collider;
    AddHitter(1, Vector3(0, 0, 0), 1, &collider);
    std::vector<int32_t> giftsAfter, itemsAfter;
    for (int32_t hit = 1; hit <= 10; ++hit) {
        Run(1);
        giftsAfter.push_back(static_cast<int32_t>(craft->m_Gifts.size()));
        itemsAfter.push_back(static_cast<int32_t>(Items(0).size()));
    }
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1}), giftsAfter);
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), itemsAfter);
    EXPECT_EQ(20, craft->m_Gifts[0]) << "a small energy item of the value table, given at once";
    const std::vector<Ref<RecordingItem>> items = Items(0);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(0, items[0]->m_Row);
    EXPECT_EQ(Vector3(0, 0, 40), items[0]->m_Value) << "a small item's launch";
    collider->Disable();

    // A hidden craft takes no rewards: the counter stands still.
    craft->flags |= TestCraft::kHidden;
    const int32_t counted = enemy->ItemHitCount;
    AddHitter(1, Vector3(0, 0, 0), 1, &collider);
    Run(3);
    EXPECT_EQ(counted, enemy->ItemHitCount);
    collider->Disable();
}

TEST_F(Judging, EnergyItemsAreBoundByTheCraftsRoomAndFanOutFromThePoint)
{
    struct Case
    {
        int32_t room;
        bool spread;
        size_t gifts, items;
    };
    for (const Case& c : {Case{3, false, 3, 0}, Case{0, false, 0, 0}, Case{3, true, 0, 3}, Case{0, true, 0, 0}}) {
        Ref<TestCraft> craft = Craft(c.room);
        PartsEnemy::DropEnergyItems(0, 10, c.spread, 0, 0, 0);
        EXPECT_EQ(c.gifts, craft->m_Gifts.size()) << c.room << c.spread;
        std::vector<Ref<RecordingItem>> items = Items(2);
        EXPECT_EQ(c.items, items.size()) << c.room << c.spread;
        for (const Ref<RecordingItem>& item : items)
            item->Kill();
        Run(1);
    }

    // From a craft at (0, -400, 0) to the origin: the middle item heads +y, its neighbours
    // turned 15 degrees about y either way; each flies to player 0.
    Craft(3);
    PartsEnemy::DropEnergyItems(0, 3, true, 0, 0, 0);
    std::vector<Ref<RecordingItem>> items = Items(2);
    ASSERT_EQ(3u, items.size());
    std::vector<Vector3> headings;
    for (const Ref<RecordingItem>& item : items) {
        EXPECT_EQ(0, item->m_Row);
        EXPECT_EQ(0, item->m_Player);
        headings.push_back(item->m_Value);
    }
    bool upFound = false;
    for (const Vector3& h : headings) {
        EXPECT_NEAR(1.0f, h.get_magnitude(), 1e-4f);
        upFound |= std::fabs(h.y - 1.0f) < 1e-4f;
    }
    EXPECT_TRUE(upFound) << "the middle heading points from the craft to the point";
    for (const Ref<RecordingItem>& item : items)
        item->Kill();
    Run(1);

    // The point on the craft itself: forward instead of a zero-length heading.
    Craft(1, Vector3(0, 0, 0));
    PartsEnemy::DropEnergyItems(0, 1, true, 0, 0, 0);
    items = Items(2);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(Vector3(0, 0, 1), items[0]->m_Value);
    items[0]->Kill();
    Run(1);

    // The heading is measured on the field, where the point is: from the craft's field point
    // (0, -4, 0), not from its screen point (0, -400, 0).
    Craft(1);
    PartsEnemy::DropEnergyItems(0, 1, true, 1, 0, 0);
    items = Items(2);
    ASSERT_EQ(1u, items.size());
    const Vector3 across = Vector3(1, 4, 0) / std::sqrt(17.0f);
    EXPECT_NEAR(across.x, items[0]->m_Value.x, 1e-4f);
    EXPECT_NEAR(across.y, items[0]->m_Value.y, 1e-4f);
}

TEST_F(Judging, APartOfALargeEnemyDestroyedClearsTheEnemyBulletsAndStartsTheScreenEffect)
{
    m_Control->backgroundCamera = m_Control->fieldCamera;
    m_Control->lowQuality = true; // the screen effect's component is the cameras'; not in the fixture
    Ref<JudgedEnemy> enemy = MakeEnemy(1000, Vector3(0, 0, 0), 2);
    Run(1);
    Ref<Shot> a = Fire(Vector3(0, 300, 0), Vector3(0, -1, 0), 10);
    Ref<Shot> b = Fire(Vector3(100, 300, 0), Vector3(0, -1, 0), 10);
    ASSERT_TRUE(a && b && a->IsActive() && b->IsActive());
    enemy->SetFlag(PartsEnemy::kBoss);
    enemy->Parts[1]->Damage(enemy->Parts[1]->get_HitPoints(), 1.0f);
    EXPECT_TRUE(m_Control->get_IsClearingBullets());
    EXPECT_EQ(0, m_Pool->m_ClearItemKind) << "cleared into items of kind 0";
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    EXPECT_EQ(1, ActiveEffects(PartsEnemy::kLargePartEffect));

    // A small enemy's part: its size class's effect (the field table's first entry: the
    // enemy's effect kind is 0), no clear.
    m_Control->clearingBullets = false;
    Ref<JudgedEnemy> small = MakeEnemy(1000, Vector3(0, 0, 0), 2);
    const int32_t row = Game::InGame::DirectionTable::GetStatics().tables4D[0];
    const int32_t before = ActiveEffects(row);
    small->Parts[1]->Damage(small->Parts[1]->get_HitPoints(), 1.0f);
    EXPECT_FALSE(m_Control->get_IsClearingBullets());
    EXPECT_EQ(before + 1, ActiveEffects(row));
}

TEST_F(Judging, EnemiesLeaveTheFieldOnlyWhenFarOffAndNeverLargeOnes)
{
    // Positions in screen units (100 per world unit); the part's box reaches 20 beyond it.
    struct Case
    {
        const char* what;
        float x, y;
        bool appearFirst;
        int32_t flags;
        bool gone;
    };
    const Case cases[] = {
        {"far off, never on screen", 520, 0, false, 0, false},
        {"beyond 657 across", 700, 0, false, 0, true},
        {"beyond 1168 down", 0, -1200, false, 0, true},
        {"far off after being on screen", 520, 0, true, 0, true},
        {"large", 700, 0, true, PartsEnemy::kBoss, false},
        {"kept", 700, 0, true, PartsEnemy::kKeepOnScreen, false},
        {"on screen", 100, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        Ref<JudgedEnemy> enemy = MakeEnemy(100);
        enemy->SetFlag(c.flags);
        if (c.appearFirst)
            Run(1);
        enemy->get_transform()->set_position(Vector3(c.x / kUnitsPerWorld, c.y / kUnitsPerWorld, 0));
        Run(3);
        EXPECT_EQ(c.gone, !enemy->IsActive()) << c.what;
        if (enemy->IsActive())
            enemy->Kill();
        Run(1);
    }

    // Below the screen line, however far it is from leaving.
    Ref<JudgedEnemy> enemy = MakeEnemy(100, Vector3(0, -1.2f, 0));
    Run(2);
    EXPECT_TRUE(enemy->HasFlag(PartsEnemy::kBelowScreen));
    enemy->get_transform()->set_position(Vector3(0, -1.1f, 0));
    Run(1);
    EXPECT_FALSE(enemy->HasFlag(PartsEnemy::kBelowScreen));
}

TEST_F(Judging, ThePoolFindsTheNearestHittableEnemyAndDestroysWithoutCredit)
{
    EnemyPool& pool = *InGameSystem::GetStatics().enemyPool;
    Ref<PartsEnemy> found;
    EXPECT_FALSE(pool.FindNearest(found, 0, 0, 0)) << "no active enemy";
    Ref<JudgedEnemy> near = MakeEnemy(100, Vector3(1, 0, 0));
    Ref<JudgedEnemy> far = MakeEnemy(100, Vector3(3, 0, 0));
    near->SetFlag(PartsEnemy::kUntouchable);
    far->SetFlag(PartsEnemy::kUntouchable);
    EXPECT_FALSE(pool.FindNearest(found, 0, 0, 0)) << "only unhittable ones";
    far->ClearFlag(PartsEnemy::kUntouchable);
    ASSERT_TRUE(pool.FindNearest(found, 0, 0, 0));
    EXPECT_EQ(static_cast<PartsEnemy*>(far.Get()), found.Get());
    near->ClearFlag(PartsEnemy::kUntouchable);
    ASSERT_TRUE(pool.FindNearest(found, 0, 0, 0));
    EXPECT_EQ(static_cast<PartsEnemy*>(near.Get()), found.Get());

    near->Score = far->Score = 500;
    near->SetFlag(PartsEnemy::kUntouchable);
    pool.DestroyAllOfKind(0);
    EXPECT_TRUE(far->HasFlag(PartsEnemy::kDestroyed)) << "sub-kind 0 or less: every enemy";
    EXPECT_FALSE(near->HasFlag(PartsEnemy::kDestroyed)) << "an unhittable enemy is passed over";
    near->ClearFlag(PartsEnemy::kUntouchable);
    pool.DestroyAll();
    EXPECT_TRUE(near->HasFlag(PartsEnemy::kDestroyed));
    EXPECT_EQ(0, Score()) << "no player is credited";
}

TEST_F(Judging, StagesPreloadAndUnloadTheirOwnEntries)
{
    Game::FrameworkServices::GetStatics().saveData = TarnicNew<Game::SaveData>();
    Ref<Game::SaveData> save = Game::FrameworkServices::GetStatics().saveData;
    std::vector<GameTests::RowSpec> rows(65, GameTests::RowSpec{1});
    Ref<EnemyPool> pool = TarnicNew<EnemyPool>();
    pool->Create(EnemyPool::kKind, Definition("all-enemies", rows, JudgedEnemy::StaticClass()));
    auto created = [&] {
        std::vector<int32_t> made;
        for (int32_t r = 0; r < 65; ++r)
            if (pool->m_Rows[r].Created > 0)
                made.push_back(r);
        return made;
    };
    save->stage = 1;
    pool->PreloadStage();
    EXPECT_EQ((std::vector<int32_t>{46, 47, 48}), created());
    save->stage = 6;
    pool->UnloadStage();
    pool->PreloadStage();
    EXPECT_EQ((std::vector<int32_t>{46, 47, 48}), created()) << "stage 6 loads and unloads nothing";
    save->stage = 1;
    pool->UnloadStage();
    EXPECT_TRUE(created().empty());
    pool->PreloadCommon();
    EXPECT_EQ(46u, created().size());
    DestroyPoolObjects(*pool);
}

TEST_F(Judging, AShotFiredInTheClearingWindowBurstsAtOnce)
{
    Ref<JudgingTests::EndCounter> ends = TarnicNew<JudgingTests::EndCounter>();
    m_Control->clearingBullets = true;
    Ref<Shot> shot = Fire(Vector3(0, 300, 0), Vector3(0, -1, 0), 100, ends);
    EXPECT_FALSE(m_LastInit);
    EXPECT_FALSE(shot->IsActive());
    EXPECT_EQ(1, ends->m_Ends);
    EXPECT_EQ(1, ActiveEffects(Shot::kBurstEffect));
    EXPECT_FALSE(shot->GetCollider());
}

TEST_F(Judging, ShotHitsSlowItFlashOnceInTwoUpdatesAndTenDestroyIt)
{
    Craft(2);
    Ref<JudgingTests::EndCounter> ends = TarnicNew<JudgingTests::EndCounter>();
    Ref<Shot> shot = Fire(Vector3(0, 300, 0), Vector3(0, -1, 0), 400, ends);
    ASSERT_TRUE(m_LastInit);
    shot->SetValue(300, true);
    Run(1);
    const Ref<VorlaEngine::SpriteRenderer> sprite = shot->m_SpriteRenderer;
    const float neutral = sprite->get_color().r;

    Ref<Collider> collider;
    AddHitter(1, Vector3(0, 300, 0), 30, &collider);
    std::vector<bool> flashed;
    for (int32_t hit = 1; hit <= 9; ++hit) {
        collider->m_Centre = shot->m_LocalPosition;
        const float y = shot->m_FieldPosition.y;
        Run(1);
        if (hit > 1) {
            // The frame's step ran with the timer restarted by the previous hit.
            const float t = 1.0f - static_cast<float>(ShooterTests::kStep);
            const float s = 400 + (120 - 400) * t * t;
            EXPECT_NEAR(s * ShooterTests::kStep, y - shot->m_FieldPosition.y, 0.05f) << hit;
        }
        EXPECT_NEAR(1.0f, shot->m_SlowTimer, 1e-6f) << "each hit restarts the slow-down";
        flashed.push_back(sprite->get_color().r != neutral);
    }
    EXPECT_EQ((std::vector<bool>{true, false, true, false, true, false, true, false, true}), flashed);
    EXPECT_EQ(300 - 9 * 30, shot->get_HitPoints());
    EXPECT_TRUE(shot->IsActive());
    collider->m_Centre = shot->m_LocalPosition;
    Run(1);
    EXPECT_FALSE(shot->IsActive());
    EXPECT_EQ(1, ends->m_Ends);
    EXPECT_EQ(2u, Items(2).size()) << "energy items fanned out, as many as the craft has room for";
    collider->Disable();
}

// The close-range bonus of a hit is measured on the screen, from the hitting shot's centre to
// the craft's screen point.
TEST_F(Judging, TheCloseRangeFactorMeasuresFromTheCraftsScreenPoint)
{
    EnemyPart::DistanceSteps& steps = EnemyPart::GetStatics().distanceSteps;
    const EnemyPart::DistanceSteps kept = steps;
    steps = EnemyPart::DistanceSteps{3.0f, 3, 100.0f, 50.0f, 1};
    const Vector3 seen(100, -300, 0);
    Craft(0, seen);
    struct Case
    {
        Vector3 offset; // of the shot from the craft
        float factor;
        bool close;
    };
    for (const Case& c : {Case{Vector3(40, 0, 0), 3.0f, true}, Case{Vector3(0, 200, 0), 2.0f, false},
                          Case{Vector3(-180, 240, 0), 1.0f, false}}) {
        bool close = !c.close;
        EXPECT_FLOAT_EQ(c.factor, EnemyPart::DistanceFactor(0, close, seen + c.offset)) << c.offset.y;
        EXPECT_EQ(c.close, close) << c.offset.y;
    }
    steps = kept;
}

TEST_F(Judging, TheGlowFollowsAVisibleCraftOnly)
{
    Ref<TestCraft> craft = Craft(0, Vector3(0, 0, 0));
    Ref<Shot> shot = Fire(Vector3(0, 250, 0), Vector3(0, 1, 0), 0);
    Run(1);
    EXPECT_TRUE(shot->m_GlowRenderer->get_enabled());
    EXPECT_NEAR(0.4f * (1 - (250 - 180) / 120.0f), shot->m_GlowRenderer->get_color().a, 1e-4f);
    craft->flags |= TestCraft::kHidden;
    craft->m_Position = GameTests::FieldPointSeenAt(m_Control->fieldCamera, 0, 700);
    Run(1);
    EXPECT_TRUE(shot->m_GlowRenderer->get_enabled()) << "a hidden craft leaves the glow as it was";
    craft->flags &= ~TestCraft::kHidden;
    Run(1);
    EXPECT_FALSE(shot->m_GlowRenderer->get_enabled());
}

TEST_F(Judging, ClearsCancelEveryShotAndTwoTouchesInOnePassEndItOnce)
{
    Ref<JudgingTests::EndCounter> ends = TarnicNew<JudgingTests::EndCounter>();
    std::vector<Ref<Shot>> shots;
    for (int32_t i = 0; i < 3; ++i)
        shots.push_back(Fire(Vector3(100.0f * i, 300, 0), Vector3(0, -1, 0), 10, ends));
    m_Pool->ClearHostile(3, 0);
    for (const Ref<Shot>& shot : shots)
        EXPECT_FALSE(shot->IsActive());
    EXPECT_EQ(3, ends->m_Ends);
    Run(1);

    // The craft's body and its second box touch the shot in the same pass.
    ends->m_Ends = 0;
    const int32_t bursts = ActiveEffects(Shot::kBurstEffect);
    Ref<Shot> shot = Fire(Vector3(0, 300, 0), Vector3(0, -1, 0), 0, ends);
    Run(1);
    Ref<Collider> body, box;
    AddHitter(0, shot->m_LocalPosition, 0, &body);
    AddHitter(0, shot->m_LocalPosition, 0, &box);
    Run(1);
    EXPECT_FALSE(shot->IsActive());
    EXPECT_TRUE(shot->HasFlag(Shot::kTouched));
    EXPECT_EQ(1, ends->m_Ends);
    EXPECT_EQ(bursts + 1, ActiveEffects(Shot::kBurstEffect));
    body->Disable();
    box->Disable();
}

TEST_F(Judging, TheProfileKeepsItsDefaultsThroughItsStoredFileAndResetsItsRecords)
{
    using Game::InGame::PartsEnemyProfile;
    const std::string path = m_Folder / "profile.assets";
    m_Paths.push_back(path);
    ASSERT_TRUE(GameTests::WriteScriptObjectFile<PartsEnemyProfile>(path, [](PartsEnemyProfile& profile) {
        profile.entries = Array<Ref<PartsEnemyProfile::Entry>>::New(4);
        for (int32_t i = 0; i < 4; ++i) {
            profile.entries[i] = TarnicNew<PartsEnemyProfile::Entry>();
            profile.entries[i]->kind = i;
            profile.entries[i]->value = 5;
        }
        profile.slots = Array<Ref<PartsEnemyProfile::Slot>>::New(1);
        profile.slots[0] = TarnicNew<PartsEnemyProfile::Slot>();
        profile.slots[0]->index = 3;
        profile.slots[0]->counter = 9;
        profile.slots[0]->valueA = 7;
        profile.selection = 2;
        profile.dirty = true;
    }));
    int32_t read = 0;
    GameTests::ReadScriptObjectFile<PartsEnemyProfile>(path, [&](PartsEnemyProfile& profile) {
        ++read;
        EXPECT_EQ(1, profile.countA);
        EXPECT_EQ(1, profile.countB);
        EXPECT_FLOAT_EQ(0.5f, profile.ratio);
        EXPECT_TRUE(profile.enabledFlag);
        EXPECT_EQ(2, profile.selection) << "the stored value";
        profile.ResetState();
        EXPECT_EQ(-1, profile.selection);
        EXPECT_FALSE(profile.dirty);
        std::vector<int32_t> values;
        for (int32_t i = 0; i < profile.entries->GetLength(); ++i)
            values.push_back(profile.entries[i]->value);
        EXPECT_EQ((std::vector<int32_t>{0, 5, 0, 5}), values) << "kinds 1 and 3 keep their values";
        const PartsEnemyProfile::Slot& slot = *profile.slots[0];
        EXPECT_EQ(-1, slot.index);
        EXPECT_EQ(0, slot.counter);
        EXPECT_EQ(7, slot.valueA) << "ResetState leaves the other fields";
        profile.ResetAll();
        EXPECT_EQ(24, slot.width);
        EXPECT_EQ(24, slot.height);
        EXPECT_EQ(1, slot.count);
        EXPECT_EQ(8, slot.limit);
        EXPECT_EQ(0, slot.valueA);
    });
    EXPECT_EQ(1, read);
}
