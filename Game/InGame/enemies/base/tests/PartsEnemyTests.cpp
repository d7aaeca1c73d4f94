// The parts enemy and its parts, a fixture enemy taken from the enemy pool made from a stored
// definition and ticked at the fixed step by the player loop, followed each frame by the
// collision pass: hit points and thresholds, destruction and score, start and stop of the
// parts, hits through the hit boxes, the blink colour and the screen state.
#include <algorithm>
#include <vector>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/base/tests/ShooterFixture.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/testing/SpriteArtFile.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace ShooterTests {

// Records its hooks; updates its parts once the test has set them up.
class FixtureEnemy final : public Game::InGame::PartsEnemy
{
    TARNIC_CLASS(FixtureEnemy, Game::InGame::PartsEnemy)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override { DisableParts(); }
    bool OnUpdate(int32_t, float dt) override { return !m_Ready || UpdateParts(dt); }
    void OnDamaged(int32_t, int32_t damage) override { m_Damaged.push_back(damage); }
    void OnDestroyed(int32_t) override { ++m_Destroyed; }
    void OnPartDestroyed(Ref<Game::InGame::EnemyPart>) override { ++m_PartsDestroyed; }

    bool m_Ready;
    std::vector<int32_t> m_Damaged;
    int32_t m_Destroyed;
    int32_t m_PartsDestroyed;
};

// Busy from Begin to Stop.
class HoldPattern final : public Game::InGame::EnemyBehaviour
{
    TARNIC_CLASS(HoldPattern, Game::InGame::EnemyBehaviour)

public:
    void Begin(float, float) override { m_Busy = !IsOwnerDisabled(); }
    void Stop() override { m_Busy = false; }
    void Update(float) override { ++m_Updates; }
    int32_t m_Updates;
};

// A shot, a craft or a hazard touching the parts.
class Attacker final : public System::Object, public virtual Game::InGame::ICollisionOwner
{
    TARNIC_CLASS(Attacker, System::Object)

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
    int32_t m_Damage;
    int32_t m_Flags;
};

} // namespace ShooterTests

TARNIC_DEFINE_CLASS(ShooterTests::FixtureEnemy, "GameTests", "FixtureEnemy",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<ShooterTests::FixtureEnemy>(b); })
TARNIC_DEFINE_CLASS(ShooterTests::HoldPattern, "GameTests", "HoldPattern",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<ShooterTests::HoldPattern>(b); })
TARNIC_DEFINE_CLASS(ShooterTests::Attacker, "GameTests", "Attacker", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, ShooterTests::Attacker, Game::InGame::ICollisionOwner);
})

namespace {

using Game::HitBox;
using Game::HitBoxSet;
using Game::InGame::Collider;
using Game::InGame::CollisionSystem;
using Game::InGame::EnemyPart;
using Game::InGame::InGameSystem;
using Game::InGame::PartsEnemy;
using ShooterTests::Attacker;
using ShooterTests::FixtureEnemy;
using VorlaEngine::Color;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

struct PartSpec
{
    Vector3 position = Vector3(0, 0, 0);
    int32_t boxes = 1;
    bool damageable = true;
    int32_t score = 0;
    bool hitBoxes = true;
    bool pattern = false; // a behaviour two levels below the part
    // A part on the mesh layer tints its renderer through a property block; one on another
    // layer colours its sprites. The object's own layer when negative.
    int32_t layer = -1;
    Ref<VorlaEngine::Sprite> sprite = nullptr;
    Ref<VorlaEngine::Material> material = nullptr;
    float size = 1;
};

template <class Base> class PartsEnemiesOf : public ShooterTests::ShooterTestOf<Base>
{
protected:
    void SetUp() override
    {
        ShooterTests::ShooterTestOf<Base>::SetUp();
        InGameSystem::Statics& s = InGameSystem::GetStatics();
        if (!s.settings)
            s.settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
        s.score = TarnicNew<Game::InGame::ScoreCounter>();
        s.collisionSystem = TarnicNew<CollisionSystem>();
        s.collisionSystem->Setup();
        const std::string path = this->m_Folder / "enemies.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{8}}, FixtureEnemy::StaticClass()));
        this->m_Paths.push_back(path);
        m_Enemies = TarnicNew<Game::ObjectPool<Game::Actor>>();
        m_Enemies->Create(7, GameTests::ReadPoolDefinitionFile(path));
        ShooterTests::g_FrameHook = [this](float dt) {
            m_Enemies->TickAll(dt);
            InGameSystem::GetStatics().collisionSystem->Update(dt);
        };
    }
    void TearDown() override
    {
        ShooterTests::g_FrameHook = nullptr;
        DestroySpawned();
        m_Enemies = nullptr;
        m_Attackers.clear();
        ShooterTests::ShooterTestOf<Base>::TearDown();
    }
    // The enemies go with their objects; their records of damage are freed here, as no
    // finalizer need run before the program ends.
    void DestroySpawned()
    {
        for (const Ref<FixtureEnemy>& e : m_Spawned) {
            std::vector<int32_t>().swap(e->m_Damaged);
            DestroyObjectImmediate(static_cast<::Object*>(ManagedObjectGetNativePtr(e->get_gameObject().Get())));
        }
        m_Spawned.clear();
    }
    // An enemy at the origin with these parts (circle boxes of radius 20), started, hit points
    // set, every part begun with its hit boxes registered.
    Ref<FixtureEnemy> MakeEnemy(std::vector<PartSpec> parts, int32_t hp)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(0, actor, 0, 0, 0));
        Ref<FixtureEnemy> enemy(static_cast<FixtureEnemy*>(actor.Get()));
        if (std::find(m_Spawned.begin(), m_Spawned.end(), enemy) == m_Spawned.end())
            m_Spawned.push_back(enemy);
        enemy->get_gameObject()->set_layer(PartsEnemy::kFieldLayer);
        for (const PartSpec& spec : parts) {
            Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Part"));
            object->get_transform()->SetParent(enemy->get_transform(), false);
            object->get_transform()->set_position(spec.position);
            object->get_transform()->set_localScale(Vector3(spec.size, spec.size, 1));
            if (spec.layer >= 0)
                object->set_layer(spec.layer);
            Ref<VorlaEngine::SpriteRenderer> look = object->AddComponent<VorlaEngine::SpriteRenderer>();
            if (spec.sprite)
                look->set_sprite(spec.sprite);
            if (spec.material)
                look->set_sharedMaterial(spec.material);
            if (spec.pattern) {
                Ref<VorlaEngine::GameObject> body = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Body"));
                body->get_transform()->SetParent(object->get_transform(), false);
                Ref<VorlaEngine::GameObject> own = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Pattern"));
                own->get_transform()->SetParent(body->get_transform(), false);
                own->AddComponent<ShooterTests::HoldPattern>();
            }
            Ref<EnemyPart> part = object->AddComponent<EnemyPart>();
            if (spec.layer == EnemyPart::kMeshLayer) {
                part->renderers = Array<Ref<VorlaEngine::Renderer>>::New(1);
                part->renderers[0] = look;
            }
            part->damageable = spec.damageable;
            part->scoreValue = spec.score;
            if (spec.hitBoxes) {
                Ref<HitBoxSet> set = object->AddComponent<HitBoxSet>();
                set->m_HitBoxes = Array<HitBox>::New(spec.boxes);
                for (int32_t i = 0; i < spec.boxes; ++i)
                    set->m_HitBoxes[i] = HitBox{0, 20, Vector2(0, 0), Vector3(0, 0, 0), 0};
            }
        }
        enemy->SetupParts();
        enemy->Reset();
        enemy->SetHitPoints(hp);
        for (int32_t i = 0; i < enemy->PartCount; ++i) {
            enemy->Parts[i]->Begin();
            enemy->Parts[i]->EnableCollision(false, 1.0f);
        }
        enemy->m_Ready = true;
        return enemy;
    }
    // A collider of group 1 on the screen point with that damage.
    Ref<Collider> AddAttacker(Vector3 centre, int32_t damage)
    {
        Ref<Attacker> owner = TarnicNew<Attacker>();
        owner->m_Damage = damage;
        m_Attackers.push_back(owner);
        Ref<Collider> c = InGameSystem::GetStatics().collisionSystem->Register(1, owner, nullptr, 0);
        EXPECT_TRUE(c);
        if (c) {
            c->SetCircle(5);
            c->m_Centre = centre;
        }
        return c;
    }
    double Score() { return InGameSystem::GetStatics().score->get_Score(); }

    Ref<Game::ObjectPool<Game::Actor>> m_Enemies;
    std::vector<Ref<FixtureEnemy>> m_Spawned;
    std::vector<Ref<Attacker>> m_Attackers;
};

using PartsEnemies = PartsEnemiesOf<LoadedLevelTest>;

} // namespace

TEST_F(PartsEnemies, HitPointsSplitIntoHalfAndQuarterTruncating)
{
    struct Case
    {
        int32_t hp, half, quarter;
    };
    for (const Case& c : {Case{7, 3, 1}, Case{1, 0, 0}, Case{40, 20, 10}}) {
        Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{}}, c.hp);
        EXPECT_EQ(c.half, enemy->HalfHitPoints) << c.hp;
        EXPECT_EQ(c.quarter, enemy->QuarterHitPoints) << c.hp;
        EXPECT_EQ(c.hp, enemy->Parts[0]->get_HitPoints()) << "the part's ratio of 1 takes the enemy's";
    }
}

TEST_F(PartsEnemies, DamageSetsTheThresholdBitsAndBlinkPeriodsThenDestroys)
{
    // Overkill: clamped, no threshold bit, OnDamaged, then destroyed.
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{}}, 10);
    Run(1);
    enemy->ApplyDamage(0, 15, false, 1.0f);
    EXPECT_EQ(0, enemy->HitPoints);
    EXPECT_FALSE(enemy->StateFlags & (PartsEnemy::kBelowHalf | PartsEnemy::kBelowQuarter));
    EXPECT_EQ(std::vector<int32_t>{15}, enemy->m_Damaged);
    EXPECT_EQ(1, enemy->m_Destroyed);

    // Exactly 0 with a positive quarter: the quarter bit and period 20 first.
    enemy = MakeEnemy({PartSpec{}, PartSpec{}}, 8);
    enemy->Parts[1]->DisableCollision();
    enemy->ApplyDamage(0, 8, true, 1.0f);
    EXPECT_TRUE(enemy->StateFlags & PartsEnemy::kBelowQuarter);
    EXPECT_TRUE(enemy->StateFlags & PartsEnemy::kSpecialKill);
    EXPECT_EQ(20, enemy->Parts[0]->m_BlinkPeriod);
    EXPECT_EQ(-1, enemy->Parts[1]->m_BlinkPeriod) << "a part without registered boxes does not blink";
    EXPECT_EQ(1, enemy->m_Destroyed);

    // Below half twice: the half bit and period 30 once; every hit below the quarter sets 20.
    enemy = MakeEnemy({PartSpec{}}, 40);
    enemy->ApplyDamage(0, 21, false, 1.0f); // 19 < 20
    EXPECT_TRUE(enemy->StateFlags & PartsEnemy::kBelowHalf);
    EXPECT_EQ(30, enemy->Parts[0]->m_BlinkPeriod);
    enemy->Parts[0]->SetBlinkPeriod(5);
    enemy->ApplyDamage(0, 1, false, 1.0f); // 18, still above the quarter
    EXPECT_EQ(5, enemy->Parts[0]->m_BlinkPeriod) << "the half step is taken once";
    enemy->ApplyDamage(0, 9, false, 1.0f); // 9 < 10
    EXPECT_EQ(20, enemy->Parts[0]->m_BlinkPeriod);
    enemy->Parts[0]->SetBlinkPeriod(5);
    enemy->ApplyDamage(0, 1, false, 1.0f);
    EXPECT_EQ(20, enemy->Parts[0]->m_BlinkPeriod);
    EXPECT_EQ(0, enemy->m_Destroyed);
}

TEST_F(PartsEnemies, DestructionScoresOnceAndOnlyForAnAttacker)
{
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{.score = 50}}, 10);
    enemy->Score = 300;
    enemy->Destroy(0, 0.5f);
    enemy->Destroy(0, 0.5f);
    EXPECT_EQ(150, Score()) << "the parts give nothing of their own when their enemy is destroyed";
    EXPECT_EQ(1, enemy->m_Destroyed);
    EXPECT_EQ(1, enemy->m_PartsDestroyed);
    EXPECT_TRUE(enemy->Parts[0]->HasState(EnemyPart::kStopped));
    EXPECT_FALSE(enemy->Parts[0]->IsCollisionEnabled());

    enemy = MakeEnemy({PartSpec{.score = 50}}, 10);
    enemy->Score = 300;
    enemy->Destroy(-1, 1.0f);
    EXPECT_EQ(150, Score());
    EXPECT_EQ(1, enemy->m_Destroyed);
    EXPECT_TRUE(enemy->Parts[0]->HasState(EnemyPart::kStopped));

    // A part destroyed on its own scores its own points once.
    enemy = MakeEnemy({PartSpec{.score = 50}}, 10);
    enemy->Parts[0]->Destroy(false, 1.0f);
    enemy->Parts[0]->Destroy(false, 1.0f);
    EXPECT_EQ(200, Score());
    EXPECT_EQ(1, enemy->m_PartsDestroyed);
}

TEST_F(PartsEnemies, DeferredPartSurvivesItsOwnersDestructionUnlessForced)
{
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{.score = 50}}, 10);
    EnemyPart& part = *enemy->Parts[0];
    part.AddState(EnemyPart::kDeferDestroy);
    enemy->Destroy(-1, 1.0f);
    EXPECT_TRUE(part.IsRunning());
    EXPECT_TRUE(part.HasState(EnemyPart::kDestroyPending));
    EXPECT_FALSE(part.HasState(EnemyPart::kStopped));
    EXPECT_FALSE(part.IsCollisionEnabled());
    EXPECT_EQ(0, enemy->m_PartsDestroyed);
    EXPECT_EQ(0, Score());
    part.Destroy(true, 1.0f);
    EXPECT_TRUE(part.HasState(EnemyPart::kStopped));
    EXPECT_EQ(1, enemy->m_PartsDestroyed);
    EXPECT_EQ(50, Score());
}

TEST_F(PartsEnemies, CollisionKeepsItsFirstScaleAndDisableStopsThePart)
{
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{}}, 10);
    EnemyPart& part = *enemy->Parts[0];
    part.EnableCollision(false, 2.0f);
    EXPECT_FLOAT_EQ(1.0f, part.m_HitBoxScale);
    part.DisableCollision();
    part.DisableCollision();
    EXPECT_FALSE(part.IsCollisionEnabled());
    part.EnableCollision(false, 2.0f);
    EXPECT_FLOAT_EQ(2.0f, part.m_HitBoxScale);
    EXPECT_TRUE(part.IsCollisionEnabled());

    part.Disable();
    EXPECT_TRUE(part.HasState(EnemyPart::kStopped));
    EXPECT_TRUE(part.HasState(EnemyPart::kOffScreen));
    EXPECT_FALSE(part.IsRunning());
    EXPECT_FALSE(part.IsCollisionEnabled());
    EXPECT_FALSE(part.get_gameObject()->get_activeSelf());
    Run(1);
    EXPECT_TRUE(enemy->HasFlag(PartsEnemy::kAllOffScreen)) << "a disabled part counts as off screen";

    part.Begin();
    EXPECT_EQ(0, part.GetState() & EnemyPart::kStopped);
    EXPECT_TRUE(part.get_gameObject()->get_activeSelf());
}

TEST_F(PartsEnemies, HitsThroughTheCollisionPassCountOncePerColliderAndFrame)
{
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{.boxes = 2}}, 1000);
    EnemyPart& part = *enemy->Parts[0];
    Run(1);

    // Damage 0 marks the part as hit and nothing else.
    Ref<Collider> touch = AddAttacker(Vector3(0, 0, 0), 0);
    Run(1);
    EXPECT_TRUE(part.HasState(EnemyPart::kHitThisFrame));
    EXPECT_EQ(1000, part.get_HitPoints());
    EXPECT_EQ(EnemyPart::kColorNormal, part.m_ColorMode);
    touch->Disable();

    // Overlapping for 3 frames over both boxes: 3 hits, once per frame.
    Ref<Collider> shot = AddAttacker(Vector3(0, 0, 0), 10);
    Run(3);
    EXPECT_EQ(970, part.get_HitPoints());
    shot->Disable();
    Run(1);

    // 33 distinct colliders in one frame: the first 32 count.
    std::vector<Ref<Collider>> many;
    for (int32_t i = 0; i < 33; ++i)
        many.push_back(AddAttacker(Vector3(0, 0, 0), 1));
    Run(1);
    EXPECT_EQ(970 - 32, part.get_HitPoints());
    for (const Ref<Collider>& c : many)
        c->Disable();
}

TEST_F(PartsEnemies, DamageToBelowHalfBlinksTwoUpdatesInThirty)
{
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{}}, 7);
    EnemyPart& part = *enemy->Parts[0];
    Ref<VorlaEngine::SpriteRenderer> sprite = part.get_gameObject()->GetComponent<VorlaEngine::SpriteRenderer>();
    Run(1);
    part.Damage(5, 1.0f);
    EXPECT_EQ(30, part.m_BlinkPeriod);
    const Color gold = Game::InGame::DirectionTable::GetStatics().gold;
    const Color red = Game::InGame::DirectionTable::GetStatics().darkRed;
    EXPECT_FLOAT_EQ(gold.g, sprite->get_color().g) << "the hit flash";
    std::vector<int> redFrames;
    for (int frame = 0; frame < 70; ++frame) {
        Run(1);
        if (sprite->get_color().r == red.r && sprite->get_color().g == red.g)
            redFrames.push_back(frame);
    }
    // Flash frame, one frame returning, then the counter runs from 0.
    ASSERT_EQ(4u, redFrames.size());
    EXPECT_EQ(redFrames[0] + 1, redFrames[1]);
    EXPECT_EQ(redFrames[0] + 30, redFrames[2]);
    EXPECT_EQ(redFrames[2] + 1, redFrames[3]);
}

TEST_F(PartsEnemies, ScreenStateFollowsTheWidenedEdges)
{
    // The right edge (320) widened by a right extent of 30.
    struct Case
    {
        float beyond;
        bool off, farOff;
    };
    for (const Case& c : {Case{-10, false, false}, Case{100, true, false}, Case{121, true, true}}) {
        Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{}}, 10);
        EnemyPart& part = *enemy->Parts[0];
        part.get_transform()->set_position(Vector3(1, 0, 0));
        Run(1);
        const float unitsPerWorld = part.m_ScreenPosition.x;
        ASSERT_NE(0, unitsPerWorld) << "screen units per world unit, signed as the camera looks";
        part.m_HitBoxes->m_CurrentExtentB = Vector2(0, 30);
        part.get_transform()->set_position(Vector3((320 + 30 + c.beyond) / unitsPerWorld, 0, 0));
        Run(1);
        EXPECT_EQ(c.off, part.HasState(EnemyPart::kOffScreen)) << c.beyond;
        EXPECT_EQ(c.farOff, part.HasState(EnemyPart::kFarOffScreen)) << c.beyond;
    }
}

TEST_F(PartsEnemies, AppearanceIsStickyAndAnEnemyWithoutPartsIsOffScreen)
{
    Ref<FixtureEnemy> none = MakeEnemy({}, 10);
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{}}, 10);
    Run(1);
    EXPECT_TRUE(none->HasFlag(PartsEnemy::kAllOffScreen));
    EXPECT_TRUE(none->HasFlag(PartsEnemy::kAllFarOffScreen));
    EXPECT_FALSE(none->HasAppeared);
    EXPECT_TRUE(enemy->HasAppeared);
    enemy->Parts[0]->get_transform()->set_position(Vector3(0, 20, 0));
    Run(2);
    EXPECT_TRUE(enemy->HasFlag(PartsEnemy::kAllOffScreen));
    EXPECT_TRUE(enemy->HasAppeared);
    enemy->Reset();
    EXPECT_FALSE(enemy->HasAppeared);
}

TEST_F(PartsEnemies, ExplosionEffectsOfAWorldEnemyTakeTheConvertedPositionOnlyForTheSprite)
{
    // Effect rows 0 (sprite), 6 (flash), 7 and 8 (world and field debris).
    const std::string path = m_Folder / "effects.assets";
    ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{1}, {0}, {0}, {0}, {0}, {0}, {1}, {1}, {1}},
                                                   ShooterTests::FixtureProjectile::StaticClass()));
    m_Paths.push_back(path);
    Ref<Game::InGame::EffectPool> effects = TarnicNew<Game::InGame::EffectPool>();
    effects->Create(10, GameTests::ReadPoolDefinitionFile(path));
    InGameSystem::GetStatics().effectPool = effects;
    m_Control->backgroundCamera = m_Control->fieldCamera;

    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{}}, 10);
    enemy->SetFlag(PartsEnemy::kWorldPositions);
    const Vector3 at(1.5f, 0.5f, 0);
    const Vector3 converted = m_Control->WorldToViewport(at);
    enemy->PlayExplosion(false, true, at.x, at.y, at.z, 2.0f);

    struct Case
    {
        int32_t row;
        Vector3 expected;
    };
    for (const Case& c : {Case{0, converted}, Case{6, at}, Case{7, at}}) {
        Ref<Game::Actor> effect;
        ASSERT_TRUE(effects->TryFindActive(c.row, effect)) << c.row;
        const Vector3 p = effect->GetPosition();
        EXPECT_NEAR(c.expected.x, p.x, 1e-4f) << c.row;
        EXPECT_NEAR(c.expected.y, p.y, 1e-4f) << c.row;
        EXPECT_NEAR(c.expected.z, p.z, 1e-4f) << c.row;
    }
    Ref<Game::Actor> none;
    EXPECT_FALSE(effects->TryFindActive(8, none)) << "a world enemy's debris is the world row's";
    for (int32_t r = 0; r < effects->m_Instances->GetLength(); ++r) {
        Array<Ref<Game::Actor>>* slots = effects->GetRowInstances(r).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j])
                DestroyObjectImmediate(
                    static_cast<::Object*>(ManagedObjectGetNativePtr(slots->Data()[j]->get_gameObject().Get())));
    }
    InGameSystem::GetStatics().effectPool = nullptr;
}

TEST_F(PartsEnemies, APartWithoutHitBoxesIsNamedAndStaysUntouchable)
{
    LogCapture log;
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{.hitBoxes = false}, PartSpec{}}, 10);
    EXPECT_TRUE(log.Contains("EnemyPart: no hit-box set on Part"));
    EnemyPart& bare = *enemy->Parts[0];
    EXPECT_FALSE(bare.IsCollisionEnabled()) << "EnableCollision does nothing without boxes";
    Ref<Collider> shot = AddAttacker(Vector3(0, 0, 0), 3);
    Run(2);
    EXPECT_EQ(10, bare.get_HitPoints());
    EXPECT_EQ(4, enemy->Parts[1]->get_HitPoints()) << "the other part is hit as usual";
    EXPECT_FALSE(enemy->HasFlag(PartsEnemy::kAllOffScreen));
    shot->Disable();
}

TEST_F(PartsEnemies, BehavioursBelowAPartRunWithItAndSeeItsEnemyAndItsStop)
{
    Ref<FixtureEnemy> enemy = MakeEnemy({PartSpec{.pattern = true}, PartSpec{}}, 10);
    EnemyPart& part = *enemy->Parts[0];
    ASSERT_EQ(1, part.m_BehaviourCount);
    Ref<ShooterTests::HoldPattern> pattern(dynamic_cast<ShooterTests::HoldPattern*>(part.m_Behaviours[0].Get()));
    EXPECT_EQ(static_cast<Game::Actor*>(enemy.Get()), pattern->m_Enemy.Get());
    EXPECT_EQ(0, enemy->Parts[1]->m_BehaviourCount);
    Run(3);
    EXPECT_EQ(3, pattern->m_Updates);
    EXPECT_TRUE(part.HasState(EnemyPart::kBusy));
    EXPECT_TRUE(enemy->HasFlag(PartsEnemy::kAnyBusy));

    part.Destroy(false, 1.0f);
    EXPECT_FALSE(pattern->get_IsBusy());
    EXPECT_TRUE(pattern->IsOwnerDisabled());
    Run(1);
    EXPECT_EQ(3, pattern->m_Updates) << "a destroyed part updates no behaviour";
    EXPECT_FALSE(enemy->HasFlag(PartsEnemy::kAnyBusy));
    pattern->Begin(0, 0);
    EXPECT_FALSE(pattern->get_IsBusy()) << "a pattern does not start on a destroyed part";
}

namespace {

// The parts drawn on Mesa: the same pool, collision pass and field camera, each part a white
// square of the data builder's art, read back as pixels. A part on the mesh layer draws with
// the builder's tinting sprite shader (the meter's, over its whole span) through its property
// block; a sprite part with the plain sprite shader, coloured on its renderer.
class PartsOnMesa : public PartsEnemiesOf<MesaLoadedLevelTest>
{
protected:
    PartsOnMesa() { m_VirtualScreen = false; }
    void SetUp() override
    {
        PartsEnemiesOf<MesaLoadedLevelTest>::SetUp();
        WriteArt(kTintArt, FindGameSpriteShader("meter"));
        WriteArt(kSpriteArt, 0);
        Ref<VorlaEngine::Material> tint = Loaded<VorlaEngine::Material>(kTintArt, kSampleMaterialLocalID);
        ASSERT_TRUE(tint);
        tint->SetVector(tarnic_string_new("_VorlaRange"), VorlaEngine::Vector4(0, 1, 0, 0));
        tint->SetFloat(tarnic_string_new("_VorlaFill"), 1);
        m_Control->fieldCamera->set_clearFlags(2);
        m_Control->fieldCamera->set_backgroundColor(Color(0, 0, 0, 1));
    }
    void TearDown() override
    {
        DestroySpawned();
        // The art's shaders hold programs of this device.
        for (const char* file : {kTintArt, kSpriteArt})
            GameTests::DestroyLoadedFrom(m_Folder / file);
        CleanupShaders();
        PartsEnemiesOf<MesaLoadedLevelTest>::TearDown();
    }
    void WriteArt(const char* file, int shader)
    {
        SpriteArt art;
        art.texels = 4;
        art.pixelsPerUnit = 4;
        art.gameShader = shader;
        art.name = file;
        art.pixels.assign(4 * 4 * 4, 255);
        std::string error;
        ASSERT_TRUE(GameTests::WriteSpriteArtFile(m_Folder / file, art, &error)) << error;
    }
    template <class T> Ref<T> Loaded(const char* file, int64_t localID)
    {
        return GameTests::LoadedFromFile<T>(m_Folder / file, localID);
    }
    PartSpec Part(const char* art, int32_t layer, Vector3 at)
    {
        PartSpec spec;
        spec.position = at;
        spec.layer = layer;
        spec.sprite = Loaded<VorlaEngine::Sprite>(art, kSampleSpriteLocalID);
        spec.material = Loaded<VorlaEngine::Material>(art, kSampleMaterialLocalID);
        spec.size = 2;
        return spec;
    }
    // The colour drawn at a pixel of the last frame.
    std::vector<int> Drawn(int x, int y)
    {
        const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    static constexpr const char* kTintArt = "tint.assets";
    static constexpr const char* kSpriteArt = "sprite.assets";
};

TEST_F(PartsOnMesa, AHitPartDrawsTheFlashColourForOneFrameAndTheNeutralGreyTheNext)
{
    // A mesh-layer part at the centre, a sprite part 3 units (17 pixels) beside it.
    const Vector3 right(3, 0, 0);
    Ref<FixtureEnemy> enemy = MakeEnemy(
        {Part(kTintArt, EnemyPart::kMeshLayer, Vector3(0, 0, 0)), Part(kSpriteArt, PartsEnemy::kFieldLayer, right)},
        1000);
    const std::vector<int> grey{128, 128, 128};
    const std::vector<int> flash{210, 190, 100};
    const auto near = [](const std::vector<int>& want, const std::vector<int>& got) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(want[i] - got[i]) > 2)
                return false;
        return true;
    };
    // Where the field camera shows the sprite part (the camera looks down -z: +x is on the left).
    const int side = static_cast<int>(m_Control->fieldCamera->WorldToViewportPoint(right).x * 64);
    ASSERT_TRUE(side < 20 || side > 44) << side;
    Run(1);
    ASSERT_TRUE(near(grey, Drawn(32, 32))) << Drawn(32, 32)[0];
    ASSERT_TRUE(near(grey, Drawn(side, 32))) << Drawn(side, 32)[0];

    struct Case
    {
        const char* part;
        Vector3 at;
        int x, otherX;
    };
    for (const Case& c : {Case{"mesh layer", Vector3(0, 0, 0), 32, side}, Case{"sprite", right, side, 32}}) {
        // One hit of the collision pass on this part only, in the frame it is drawn.
        Ref<Collider> shot = AddAttacker(Game::InGame::InGameControl::WorldToScreen(m_Control->fieldCamera, c.at), 1);
        Run(1);
        shot->Disable();
        EXPECT_TRUE(near(flash, Drawn(c.x, 32)))
            << c.part << ": " << Drawn(c.x, 32)[0] << " " << Drawn(c.x, 32)[1] << " " << Drawn(c.x, 32)[2];
        EXPECT_TRUE(near(grey, Drawn(c.otherX, 32))) << c.part << ": the other part is untouched";
        Run(1);
        EXPECT_TRUE(near(grey, Drawn(c.x, 32))) << c.part << ": " << Drawn(c.x, 32)[0];
    }
    for (int32_t i = 0; i < enemy->PartCount; ++i)
        EXPECT_EQ(999, enemy->Parts[i]->get_HitPoints()) << "one hit each";
}

} // namespace
