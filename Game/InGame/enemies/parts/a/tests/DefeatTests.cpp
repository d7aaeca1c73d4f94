// The defeat of the stage's general enemy through the enemy pool and the player loop: the
// wreck's ring of blasts and final explosion, removals without reward, and the items left
// behind, read back from effect and item pools of recording actors.
#include <cmath>
#include <vector>

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/parts/a/tests/TypeAFixture.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/ItemStart.h"
#include "Game/framework/sound/SoundCueTable.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace DefeatTests {

struct Taken
{
    Game::Actor* actor;
    int32_t frame;
};
std::vector<Taken> g_Taken;
int32_t g_Frame = 0;

// An effect that notes when it was taken from its pool.
class RecordingEffect final : public Game::Actor
{
    TARNIC_CLASS(RecordingEffect, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override { g_Taken.push_back({this, g_Frame}); }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

// An item that keeps its set-up.
class RecordingItem final : public Game::Actor, public virtual Game::InGame::IItemStart
{
    TARNIC_CLASS(RecordingItem, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
    void Setup(int32_t row, VorlaEngine::Vector3 value) override
    {
        m_Row = row;
        m_Value = value;
        m_SetUp = true;
    }
    void Start() override {}
    void StartForPlayer(int32_t) override {}

    int32_t m_Row = -1;
    VorlaEngine::Vector3 m_Value;
    bool m_SetUp = false;
};

} // namespace DefeatTests

TARNIC_DEFINE_CLASS(DefeatTests::RecordingEffect, "GameTests", "RecordingEffect", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(DefeatTests::RecordingItem, "GameTests", "RecordingItem", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, DefeatTests::RecordingItem, Game::InGame::IItemStart);
})

namespace {

using DefeatTests::g_Taken;
using DefeatTests::Taken;
using Game::InGame::DirectionTable;
using Game::InGame::InGameSystem;
using Game::InGame::PartsEnemyTypeA;
using TypeATests::Record;
using VorlaEngine::Vector3;

// Effect rows: 0 sprite, 1 wreck fire, 2 and 3 the blasts, 6 flash, 7 and 8 debris, 9 piece,
// 10 core. Item rows: 0 drop item, 1 ground item.
constexpr int32_t kEvenBlastRow = 3; // the first, third and fifth blast
constexpr int32_t kOddBlastRow = 2;

class TypeADefeat : public TypeATests::TypeA
{
protected:
    void SetUp() override
    {
        TypeA::SetUp();
        g_Taken.clear();
        DefeatTests::g_Frame = 0;
        const std::string effects = m_Folder / "effects.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(effects, std::vector<GameTests::RowSpec>(11, {8}),
                                                       DefeatTests::RecordingEffect::StaticClass()));
        m_Paths.push_back(effects);
        m_Effects = TarnicNew<Game::InGame::EffectPool>();
        m_Effects->Create(10, GameTests::ReadPoolDefinitionFile(effects));
        const std::string items = m_Folder / "items.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(items, {{8}, {8}}, DefeatTests::RecordingItem::StaticClass()));
        m_Paths.push_back(items);
        m_Items = TarnicNew<Game::InGame::ItemPool>();
        m_Items->Create(9, GameTests::ReadPoolDefinitionFile(items));
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        s.effectPool = m_Effects;
        s.itemPool = m_Items;
        Game::InGame::InGameSettings& settings = *s.settings;
        settings.itemTableA = Table({2, 2, 3, 3});
        settings.itemTableB = Table({1, 1, 2, 2});
        settings.itemTableC = Table({1, 1, 1, 1});
        settings.itemTableD = Table({0, 1, 1, 1});
        DirectionTable::Statics& d = DirectionTable::GetStatics();
        m_SavedC = d.tables4C;
        m_SavedD = d.tables4D;
        d.tables4C = d.tables4D = Table({kOddBlastRow, kEvenBlastRow, 2, 2});
    }
    void TearDown() override
    {
        DirectionTable::Statics& d = DirectionTable::GetStatics();
        d.tables4C = m_SavedC;
        d.tables4D = m_SavedD;
        for (Ref<Game::ObjectPool<Game::Actor>> pool :
             {Ref<Game::ObjectPool<Game::Actor>>(m_Effects), Ref<Game::ObjectPool<Game::Actor>>(m_Items)})
            for (int32_t r = 0; pool && pool->m_Instances && r < pool->m_Instances->GetLength(); ++r) {
                Array<Ref<Game::Actor>>* slots = pool->GetRowInstances(r).Get();
                for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
                    if (slots->Data()[j])
                        DestroyObjectImmediate(static_cast<::Object*>(
                            ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
            }
        InGameSystem::GetStatics().effectPool = nullptr;
        InGameSystem::GetStatics().itemPool = nullptr;
        m_Effects = nullptr;
        m_Items = nullptr;
        TypeA::TearDown();
    }
    static Ref<Array<int32_t>> Table(std::initializer_list<int32_t> values)
    {
        Ref<Array<int32_t>> a = Array<int32_t>::New(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (int32_t v : values)
            a[i++] = v;
        return a;
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            ++DefeatTests::g_Frame;
            Run(1);
        }
    }
    int32_t RowOf(Game::Actor* actor)
    {
        for (int32_t r = 0; r < m_Effects->m_Instances->GetLength(); ++r) {
            Array<Ref<Game::Actor>>* slots = m_Effects->GetRowInstances(r).Get();
            for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
                if (slots->Data()[j].Get() == actor)
                    return r;
        }
        return -1;
    }
    std::vector<Taken> TakenFrom(int32_t row)
    {
        std::vector<Taken> out;
        for (const Taken& t : g_Taken)
            if (RowOf(t.actor) == row)
                out.push_back(t);
        return out;
    }
    std::vector<DefeatTests::RecordingItem*> Items(int32_t row)
    {
        std::vector<DefeatTests::RecordingItem*> out;
        Array<Ref<Game::Actor>>* slots = m_Items->GetRowInstances(row).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                out.push_back(static_cast<DefeatTests::RecordingItem*>(slots->Data()[j].Get()));
        return out;
    }
    Ref<PartsEnemyTypeA> Enemy(int32_t sizeClass, int32_t wreck = 0)
    {
        Record r;
        r.Put(120, 16).Put(136, PartsEnemyTypeA::kStay).Put(124, 10).Put(132, sizeClass).Put(152, wreck);
        Ref<PartsEnemyTypeA> enemy = Spawn(r);
        Frames(2);
        return enemy;
    }

    Ref<Game::InGame::EffectPool> m_Effects;
    Ref<Game::InGame::ItemPool> m_Items;
    Ref<Array<int32_t>> m_SavedC, m_SavedD;
};

TEST_F(TypeADefeat, AHugeEnemyShowsFiveBlastsInStarOrderThenItsFinalExplosion)
{
    Ref<PartsEnemyTypeA> enemy = Enemy(3);
    const Vector3 at = enemy->GetPosition();
    // The draws the sequence makes: the turn at the defeat, then one offset per blast.
    VorlaEngine::Random::InitState(226);
    const VorlaEngine::Quaternion turn =
        VorlaEngine::Quaternion::AngleAxis(VorlaEngine::Random::get_value() * 360, Vector3(0, 1, 0));
    std::vector<VorlaEngine::Vector2> offsets;
    for (int32_t i = 0; i < 5; ++i)
        offsets.push_back(VorlaEngine::Random::get_insideUnitCircle() * 20);
    VorlaEngine::Random::InitState(226);
    enemy->Destroy(0, 1);
    const int32_t defeated = DefeatTests::g_Frame;
    Frames(90);

    std::vector<Taken> blasts;
    for (const Taken& t : g_Taken)
        if (RowOf(t.actor) == kEvenBlastRow || RowOf(t.actor) == kOddBlastRow)
            blasts.push_back(t);
    ASSERT_EQ(5u, blasts.size());
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(i % 2 == 0 ? kEvenBlastRow : kOddBlastRow, RowOf(blasts[i].actor)) << i;
        EXPECT_NEAR(defeated + 1 + 4 * i, blasts[i].frame, 1) << "0.066668 s apart, the first at once: " << i;
        const Vector3 ring = VorlaEngine::Quaternion::AngleAxis(star[i], Vector3(0, 1, 0)) * Vector3(10, 0, 0);
        const Vector3 expected = turn * (ring + Vector3(offsets[i].x, 0, offsets[i].y));
        const Vector3 p = blasts[i].actor->GetPosition();
        // The field wreck creeps on along its facing at 6 units a second (one frame's placement
        // behind the blast at most).
        const Vector3 crept = enemy->facing * (6 * (blasts[i].frame - defeated) * PartsEnemyTypeA::kFrame);
        EXPECT_NEAR(expected.x, p.x - at.x - crept.x, 0.3f) << i;
        EXPECT_NEAR(expected.z, p.z - at.z - crept.z, 0.3f) << i;
    }
    const std::vector<Taken> final = TakenFrom(0);
    ASSERT_EQ(1u, final.size()) << "one explosion sprite";
    EXPECT_NEAR(blasts[4].frame + 50, final[0].frame, 1) << "0.83334994 s after the fifth blast";
    EXPECT_FALSE(enemy->IsActive());
    EXPECT_EQ(3u, Items(0).size()) << "a field wreck scatters its item count";
}

TEST_F(TypeADefeat, LargeEnemiesSkipTheRingWhenMediumOrRemovedWithoutReward)
{
    struct Case
    {
        int32_t sizeClass;
        int32_t cause;
        size_t items;
    };
    for (const Case& c : {Case{2, 0, 3}, Case{3, -1, 0}, Case{2, -1, 0}}) {
        g_Taken.clear();
        Ref<PartsEnemyTypeA> enemy = Enemy(c.sizeClass);
        enemy->Destroy(c.cause, 1);
        const int32_t defeated = DefeatTests::g_Frame;
        Frames(3);
        EXPECT_TRUE(TakenFrom(kEvenBlastRow).empty() && TakenFrom(kOddBlastRow).empty()) << c.sizeClass << c.cause;
        const std::vector<Taken> final = TakenFrom(0);
        ASSERT_EQ(1u, final.size()) << c.sizeClass << " " << c.cause;
        EXPECT_EQ(defeated + 1, final[0].frame) << "at once";
        EXPECT_EQ(c.items, Items(0).size()) << c.sizeClass << " " << c.cause;
        EXPECT_FALSE(enemy->IsActive());
        for (DefeatTests::RecordingItem* item : Items(0))
            item->Kill();
        Frames(1);
        m_Items->TickAll(PartsEnemyTypeA::kFrame);
    }
}

TEST_F(TypeADefeat, ASmallFieldEnemyDropsOneItemAndThreeScatteredItemsLieOnACircle)
{
    Ref<PartsEnemyTypeA> enemy = Enemy(0);
    enemy->Destroy(0, 1);
    const std::vector<DefeatTests::RecordingItem*> one = Items(0);
    ASSERT_EQ(1u, one.size());
    EXPECT_TRUE(one[0]->m_SetUp);
    EXPECT_EQ(0, one[0]->m_Row) << "the item row of class 0";
    const Vector3 launch = Game::InGame::PartsEnemy::GetStatics().LargeLaunch;
    EXPECT_FLOAT_EQ(launch.z, one[0]->m_Value.z) << "the normal launch vector";
    EXPECT_FALSE(enemy->IsActive());
    one[0]->Kill();
    m_Items->TickAll(PartsEnemyTypeA::kFrame);
    Frames(1);

    Ref<PartsEnemyTypeA> scatterer = Enemy(1);
    const Vector3 base = scatterer->m_LocalPosition;
    for (int32_t seed : {1, 2, 3, 4}) {
        VorlaEngine::Random::InitState(seed);
        scatterer->ScatterItems(1, 3, false, 100);
        const std::vector<DefeatTests::RecordingItem*> items = Items(0);
        ASSERT_EQ(3u, items.size());
        std::vector<float> angles;
        for (DefeatTests::RecordingItem* item : items) {
            const Vector3 d = item->GetPosition() - base;
            EXPECT_NEAR(70, std::sqrt(d.x * d.x + d.z * d.z), 1e-3f) << seed;
            angles.push_back(std::atan2(-d.z, d.x) * 180 / static_cast<float>(M_PI));
        }
        // The pool's slots hold them in any order: one lies at the start angle, the others
        // follow it 120 degrees apart.
        bool started = false;
        for (float first : angles) {
            if (!((first >= 10 && first <= 45) || (first > -45 && first <= -10)))
                continue;
            started = true;
            int32_t found = 0;
            for (float other : angles) {
                const float step = std::fmod(other - first + 720, 360.0f);
                for (float expected : {0.0f, 120.0f, 240.0f})
                    found += std::fabs(step - expected) < 1e-2f || std::fabs(step - expected - 360) < 1e-2f;
            }
            EXPECT_EQ(3, found) << seed;
        }
        EXPECT_TRUE(started) << "one item at the start angle, seed " << seed;
        for (DefeatTests::RecordingItem* item : items)
            item->Kill();
        m_Items->TickAll(PartsEnemyTypeA::kFrame);
    }
}

// A defeat plays its size class's cue of sheet 0 (and a wreck's blasts entries 0 and 1): a
// cue the sheet lacks is logged as an error at every defeat of the stage's enemies.
TEST(TypeADefeatCues, EveryDefeatCueIsACueOfSheetZero)
{
    Ref<Game::SoundCueSheetRecord> sheet = Game::SoundCueTable::get_Instance()->cueSheets->get_Item(0);
    const DirectionTable::Statics& d = DirectionTable::GetStatics();
    for (const Ref<Array<int32_t>>& table : {d.tables4A, d.tables4B}) {
        ASSERT_TRUE(table);
        ASSERT_EQ(4, table->GetLength());
        for (int32_t c = 0; c < table->GetLength(); ++c)
            EXPECT_TRUE(sheet->cues->ContainsKey(table[c])) << "size class " << c << ": cue " << table[c];
    }
}

} // namespace

namespace {

// With the game's own tables: a small field enemy's defeat takes its size class's field effect
// row and the field debris row from the effect pool (row 0, the explosion sprite, is not a
// defeat effect), and a wreck's blasts alternate two different rows.
TEST_F(TypeADefeat, TheGamesDefeatTablesNameDefeatEffectsAndDebris)
{
    DirectionTable::Statics& d = DirectionTable::GetStatics();
    d.tables4C = m_SavedC;
    d.tables4D = m_SavedD;
    for (const Ref<Array<int32_t>>& table : {d.tables4C, d.tables4D, d.tables4E}) {
        ASSERT_TRUE(table);
        ASSERT_EQ(4, table->GetLength());
    }
    for (const Ref<Array<int32_t>>& table : {d.tables4C, d.tables4D}) {
        EXPECT_NE(table[0], table[1]) << "a wreck's blasts alternate";
        for (int32_t c = 0; c < 4; ++c) {
            EXPECT_GT(table[c], 0) << c;
            EXPECT_LE(table[c], 6) << c << ": a smoke, spark or debris row of the effect pool";
        }
    }
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_GT(d.tables4E[c], 0) << "size class " << c << " throws debris";

    constexpr int32_t kFieldDebrisRow = 8;
    for (int32_t sizeClass : {0, 1}) {
        SCOPED_TRACE(sizeClass);
        g_Taken.clear();
        Ref<PartsEnemyTypeA> enemy = Enemy(sizeClass);
        enemy->Destroy(0, 1);
        Frames(1);
        EXPECT_EQ(1u, TakenFrom(d.tables4D[sizeClass]).size()) << "the class's field defeat effect";
        EXPECT_EQ(1u, TakenFrom(kFieldDebrisRow).size()) << "the field debris";
        EXPECT_EQ(1u, TakenFrom(0).size()) << "the explosion sprite";
        EXPECT_FALSE(enemy->IsActive());
        for (DefeatTests::RecordingItem* item : Items(0))
            item->Kill();
        m_Items->TickAll(PartsEnemyTypeA::kFrame);
        m_Effects->DeactivateAll();
    }

    g_Taken.clear();
    Ref<PartsEnemyTypeA> wreck = Enemy(3);
    wreck->Destroy(0, 1);
    Frames(20);
    EXPECT_EQ(3u, TakenFrom(d.tables4D[1]).size()) << "first, third and fifth blast";
    EXPECT_EQ(2u, TakenFrom(d.tables4D[0]).size()) << "second and fourth blast";
}

} // namespace
