// The stage's general enemy taken from an enemy pool (the hub's slot 7) over a prefab with
// one part, a body renderer, a turret on the main sprite with a direction sprite, and a glow,
// configured from stored placement records and part entries and ticked by the pool every
// frame of the player loop: sorting by active index, facings of the direction sprite, the
// gun rhythm, and a turret pattern firing through the pool.
#include <cstring>
#include <vector>

#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/IDirectionalSprite.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/enemies/guns/GunPortPattern.h"
#include "Game/InGame/enemies/guns/GunPortTurret.h"
#include "Game/InGame/enemies/parts/a/PartsEnemyTypeA.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace TypeATests {

// A direction sprite with a settable number of facings per animation.
class Facings final : public VorlaEngine::ScriptBehaviour, public virtual Game::InGame::IDirectionalSprite
{
    TARNIC_CLASS(Facings, VorlaEngine::ScriptBehaviour)

public:
    void Init() override {}
    bool UpdateDirection(VorlaEngine::Vector3&, float) override { return false; }
    void Enable() override {}
    void Disable() override {}
    void SetAnimation(int32_t index) override { m_Count = index; }
    int32_t get_CurrentFrame() override { return m_Frame; }
    void SetFrame(int32_t index) override { m_Frame = index; }
    int32_t get_FrameCount() override { return m_Count; }

    int32_t m_Count;
    int32_t m_Frame;
};

} // namespace TypeATests

TARNIC_DEFINE_CLASS(ShooterTests::FixtureProjectile, "GameTests", "FixtureProjectile", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ShooterTests::FixtureProjectile, Game::InGame::IBulletStart);
    TARNIC_IMPLEMENTS(b, ShooterTests::FixtureProjectile, Game::InGame::IShotStart);
})
TARNIC_DEFINE_CLASS(ShooterTests::FrameHookDriver, "GameTests", "FrameHookDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ShooterTests::FrameHookDriver, Update); })
TARNIC_DEFINE_CLASS(TypeATests::Facings, "GameTests", "Facings", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, TypeATests::Facings, Game::InGame::IDirectionalSprite);
    TarnicAddConstructor<TypeATests::Facings>(b);
})

namespace {

using Game::InGame::GunPortPattern;
using Game::InGame::GunPortTurret;
using Game::InGame::InGameSystem;
using Game::InGame::PartsEnemyTypeA;
using ShooterTests::g_Starts;
using TypeATests::Facings;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

// A stored placement record (184 bytes) followed by part entries and their patterns.
struct Record
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(PartsEnemyTypeA::kRecordSize, 0);
    template <class T> Record& Put(int32_t at, T value)
    {
        if (bytes.size() < static_cast<size_t>(at) + 4)
            bytes.resize(at + 4);
        std::memcpy(bytes.data() + at, &value, 4);
        return *this;
    }
    // A part entry for a turret (mode, angle offset, turn rate, pattern count) and its patterns.
    Record& Gun(int32_t mode, std::vector<GunPortPattern> patterns)
    {
        const int32_t at = static_cast<int32_t>(bytes.size());
        Put(at, mode).Put(at + 4, 0.0f).Put(at + 8, 90.0f).Put(at + 12, static_cast<int32_t>(patterns.size()));
        for (const GunPortPattern& p : patterns) {
            const size_t start = bytes.size();
            bytes.resize(start + GunPortPattern::kSize);
            p.Write(bytes.data() + start);
        }
        return *this;
    }
    Ref<Array<uint8_t>> Data() const
    {
        Ref<Array<uint8_t>> data = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
        std::memcpy(data->Data(), bytes.data(), bytes.size());
        return data;
    }
};

class TypeA : public ShooterTests::ShooterTest
{
protected:
    void SetUp() override
    {
        ShooterTest::SetUp();
        MakePool(64, 0, 0);
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
        // The prefab: enemy (layer 11) -> part with the body renderer -> the main sprite with
        // the turret and its direction sprite; a glow beside the part.
        m_Prefab = Object("TypeA", nullptr);
        Ref<GameObject> part = Object("Part", m_Prefab);
        Ref<GameObject> main = Object("Main", part);
        Ref<GameObject> glow = Object("Glow", m_Prefab);
        part->AddComponent<VorlaEngine::SpriteRenderer>();
        part->AddComponent<Game::InGame::EnemyPart>();
        Ref<VorlaEngine::SpriteRenderer> sprite = main->AddComponent<VorlaEngine::SpriteRenderer>();
        main->AddComponent<Facings>();
        Ref<GunPortTurret> turret = main->AddComponent<GunPortTurret>();
        turret->directionSprites = Array<Ref<VorlaEngine::Sprite>>::New(16);
        turret->portGroups = Array<Ref<Game::InGame::GUN_PORT>>::New(1);
        turret->portGroups[0] = TarnicNew<Game::InGame::GUN_PORT>();
        turret->portGroups[0]->points = Array<Vector3>::New(1);
        glow->AddComponent<VorlaEngine::SpriteRenderer>();
        m_Prefab->AddComponent<PartsEnemyTypeA>()->mainSprite = sprite;
        m_Prefab->SetActive(false);

        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(1);
        definition->m_Entries[0] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("typeA"), m_Prefab, 2);
        m_Enemies = TarnicNew<Game::InGame::EnemyPool>();
        m_Enemies->Create(Game::InGame::EnemyPool::kKind, definition);
        s.enemyPool = m_Enemies;
        ShooterTests::g_FrameHook = [this](float dt) { m_Enemies->TickAll(dt); };
    }
    void TearDown() override
    {
        ShooterTests::g_FrameHook = nullptr;
        for (int32_t r = 0; m_Enemies && m_Enemies->m_Instances && r < m_Enemies->m_Instances->GetLength(); ++r) {
            Array<Ref<Game::Actor>>* slots = m_Enemies->GetRowInstances(r).Get();
            for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
                if (slots->Data()[j] && slots->Data()[j]->m_NativeObject != nullptr)
                    DestroyObjectImmediate(
                        static_cast<::Object*>(ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
        }
        m_Enemies = nullptr;
        ShooterTest::TearDown();
    }
    Ref<GameObject> Object(const char* name, Ref<GameObject> parent)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        object->set_layer(Game::InGame::PartsEnemy::kFieldLayer);
        if (parent)
            object->get_transform()->SetParent(parent->get_transform(), false);
        else
            m_Roots.push_back(object->GetInstanceID());
        return object;
    }
    // An enemy spawned and configured from the record, as the stage's spawner does.
    Ref<PartsEnemyTypeA> Spawn(const Record& record, bool gunsEnabled = true)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
        Ref<PartsEnemyTypeA> enemy(static_cast<PartsEnemyTypeA*>(actor.Get()));
        if (!enemy)
            return enemy;
        Ref<Array<uint8_t>> data = record.Data();
        EXPECT_TRUE(enemy->ApplyEntry(data, 0));
        EXPECT_TRUE(enemy->StartMovement(data, 0, nullptr));
        int32_t at = PartsEnemyTypeA::kRecordSize;
        for (int32_t gun = 0; at < data->GetLength(); ++gun)
            at += enemy->SetupGun(gun, gunsEnabled, data, at);
        return enemy;
    }
    Facings& FacingsOf(PartsEnemyTypeA& enemy) { return *dynamic_cast<Facings*>(enemy.directionAnimator.Get()); }

    Ref<GameObject> m_Prefab;
    Ref<Game::InGame::EnemyPool> m_Enemies;
};

TEST_F(TypeA, EnemiesFurtherAlongTheActiveListSortBelowTheOnesBefore)
{
    Ref<PartsEnemyTypeA> first = Spawn(Record().Put(120, 16));
    Ref<PartsEnemyTypeA> second = Spawn(Record().Put(120, 16));
    Run(2);
    ASSERT_EQ(3, first->rendererCount);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(i, first->renderers[i]->get_sortingOrder()) << i;
        EXPECT_EQ(i - 5, second->renderers[i]->get_sortingOrder()) << i;
    }
}

TEST_F(TypeA, TheRecordsFacingIsRescaledToTheAnimatorsAndBackTo16Ways)
{
    struct Case
    {
        int32_t facings;
        int32_t recordIndex;
        int32_t startFrame;
    };
    for (const Case& c : {Case{8, 12, 6}, Case{16, 12, 12}, Case{6, 5, 5}, Case{4, 3, 1}}) {
        // The fixture's animation index is its facing count.
        Ref<PartsEnemyTypeA> enemy = Spawn(Record().Put(120, c.facings).Put(44, c.recordIndex));
        EXPECT_EQ(c.startFrame, FacingsOf(*enemy).m_Frame) << c.facings << " facings";
        enemy->Kill();
        Run(1);
    }
    struct Report
    {
        int32_t facings;
        int32_t frame;
        int32_t index; // of 16
    };
    for (const Report& c : {Report{6, 1, 3}, Report{8, 3, 6}, Report{16, 9, 9}, Report{6, 0, 0}}) {
        Ref<PartsEnemyTypeA> enemy = Spawn(Record().Put(120, c.facings));
        FacingsOf(*enemy).m_Frame = c.frame;
        EXPECT_EQ(c.index, enemy->GetDirectionIndex()) << c.facings << " facings at frame " << c.frame;
        enemy->Kill();
        Run(1);
    }
}

TEST_F(TypeA, TheGunIntervalBeginsEveryFrameAtZeroAndKeepsItsRhythmAboveIt)
{
    struct Case
    {
        int32_t intervalFrames;
        int32_t volleysAfter30;
    };
    for (const Case& c : {Case{0, 30}, Case{3, 10}, Case{5, 6}}) {
        Ref<PartsEnemyTypeA> enemy = Spawn(Record().Put(120, 16).Put(160, 1).Put(68, c.intervalFrames));
        Run(1);
        const int32_t before = enemy->volleys;
        Run(30);
        EXPECT_EQ(c.volleysAfter30, enemy->volleys - before) << c.intervalFrames;
        enemy->Kill();
        Run(1);
    }
    Ref<PartsEnemyTypeA> off = Spawn(Record().Put(120, 16).Put(160, 0));
    Run(10);
    EXPECT_EQ(0, off->volleys) << "guns off";
}

TEST_F(TypeA, ATurretPatternFiresThroughThePoolWhileTheStateMatches)
{
    GunPortPattern p{};
    p.type = 1;
    p.stageMask = PartsEnemyTypeA::kHolding;
    p.row = 2;
    p.shotsPerVolley = 2;
    p.shotInterval = 3;
    p.volleysPerBurst = 1;
    p.bulletsPerFan = 3;
    p.fanStep = 10;
    p.speed = 2;
    Ref<PartsEnemyTypeA> enemy = Spawn(Record().Put(120, 16).Put(160, 1).Put(68, 60).Gun(GunPortTurret::kFixed, {p}));
    Run(5);
    EXPECT_TRUE(g_Starts.empty()) << "not in the pattern's state";
    enemy->SetState(PartsEnemyTypeA::kHolding);
    enemy->gunTimer = PartsEnemyTypeA::kFrame; // a volley due at the next frame
    Run(10);
    ASSERT_EQ(6u, g_Starts.size());
    EXPECT_EQ(2, g_Starts[0].row);
    EXPECT_FLOAT_EQ(200, g_Starts[0].speed);
    EXPECT_EQ(3, g_Starts[3].frame - g_Starts[0].frame);
}

TEST_F(TypeA, PartEntriesBeyondTheGunsAndShortRecordsAreRefused)
{
    LogCapture log;
    Ref<Game::Actor> actor;
    ASSERT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
    Ref<PartsEnemyTypeA> enemy(static_cast<PartsEnemyTypeA*>(actor.Get()));
    EXPECT_FALSE(enemy->ApplyEntry(Array<uint8_t>::New(100), 0));
    EXPECT_TRUE(log.Contains("shorter than 184 bytes"));
    Record r;
    r.Gun(0, {}).Gun(0, {});
    Ref<Array<uint8_t>> data = r.Data();
    EXPECT_EQ(16, enemy->SetupGun(1, true, data, PartsEnemyTypeA::kRecordSize + 16));
    EXPECT_TRUE(log.Contains("names no gun"));
    // A pattern count above what follows is cut to the records present.
    Record many;
    many.Gun(0, {GunPortPattern{}}).Put(PartsEnemyTypeA::kRecordSize + 12, 11);
    EXPECT_EQ(16 + GunPortPattern::kSize, enemy->SetupGun(0, true, many.Data(), PartsEnemyTypeA::kRecordSize));
}

// The stage's placement data stores every part entry of a record, then the parts' patterns:
// the stage environment spawns the enemy from it and part 0's turret fires its own pattern
// (part 1 names no gun of this prefab and is skipped).
TEST_F(TypeA, ThePlacementDataSpawnsItThroughTheStageEnvironment)
{
    GunPortPattern p{};
    p.type = 1;
    p.stageMask = PartsEnemyTypeA::kHolding;
    p.row = 2;
    p.shotsPerVolley = 2;
    p.shotInterval = 3;
    p.volleysPerBurst = 1;
    p.bulletsPerFan = 3;
    p.fanStep = 10;
    p.speed = 2;
    Record data;
    data.bytes.assign(20, 0);
    data.Put(0, 20).Put(4, 1).Put(8, PartsEnemyTypeA::kRecordSize).Put(12, 16).Put(16, GunPortPattern::kSize);
    const int32_t record = 20;
    data.Put(record + 4, 0.1f).Put(record + 8, 1).Put(record + 16, -1).Put(record + 116, 0);
    data.Put(record + 120, 16).Put(record + 160, 1).Put(record + 68, 60);
    data.Put(record + 176, 2).Put(record + 180, 1);
    const int32_t parts = record + PartsEnemyTypeA::kRecordSize;
    data.Put(parts, GunPortTurret::kFixed).Put(parts + 4, 0.0f).Put(parts + 8, 90.0f).Put(parts + 12, 1);
    data.Put(parts + 16, GunPortTurret::kFixed).Put(parts + 20, 0.0f).Put(parts + 24, 90.0f).Put(parts + 28, 0);
    data.bytes.resize(parts + 32 + GunPortPattern::kSize);
    p.Write(data.bytes.data() + parts + 32);

    Ref<Game::InGame::StageEnvironment> env = TarnicNew<Game::InGame::StageEnvironment>();
    LogCapture log;
    env->SetStageData(data.Data(), tarnic_string_new("stage1_1"));
    ASSERT_EQ(1, env->checkedRecords);
    env->SeekStageData(false);
    env->progress = 0.1f;
    env->SpawnDue();
    EXPECT_TRUE(log.Contains("names no gun"));
    Ref<Game::Actor> actor;
    ASSERT_TRUE(m_Enemies->TryFindActive(0, actor));
    Ref<PartsEnemyTypeA> enemy(static_cast<PartsEnemyTypeA*>(actor.Get()));
    enemy->SetState(PartsEnemyTypeA::kHolding);
    enemy->gunTimer = PartsEnemyTypeA::kFrame;
    Run(10);
    ASSERT_EQ(6u, g_Starts.size());
    EXPECT_EQ(2, g_Starts[0].row);
    EXPECT_FLOAT_EQ(200, g_Starts[0].speed);
}

} // namespace
