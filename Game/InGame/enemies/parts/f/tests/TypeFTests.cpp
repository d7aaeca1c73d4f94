// Boss G's escort F from the hub's enemy pool (row 51), ticked by the pool every frame of the
// player loop at the fixed step: the appear glide, the hop loop with one fan per hop (a long
// frame included), Leave, the ten target picks and the afterimages' spacing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/base/IEscortEnemy.h"
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/f/EnemyBehaviour116.h"
#include "Game/InGame/enemies/parts/f/PartsEnemyTypeF.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

constexpr int32_t kRowF = 51;
constexpr int32_t kTrailRow = 19;

class TypeF : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        TearDownPool();
        MakePool(64, 0);
        m_Seen.assign(2, std::vector<uint64_t>());
        PlacePlayer(0, -400);
        MakeEffects();
        MakeEnemyPool();
        // The field camera looks down on the field plane (x right, z up the screen).
        Ref<VorlaEngine::Camera> camera = Statics().control->fieldCamera;
        camera->set_orthographicSize(56.8f);
        camera->get_transform()->set_position(Vector3(0, 100, 0));
        camera->get_transform()->set_rotation(
            VorlaEngine::Quaternion::LookRotation(Vector3(0, -1, 0), Vector3(0, 0, 1)));
    }
    Ref<VorlaEngine::Sprite> Look()
    {
        Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(2, 2);
        m_Roots.push_back(texture->GetInstanceID());
        Ref<VorlaEngine::Sprite> look =
            VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0, 0, 2, 2), VorlaEngine::Vector2(0.5f, 0.5f), 1.0f);
        m_Roots.push_back(look->GetInstanceID());
        return look;
    }
    // F: part with a hit box -> the 116 with one gun port; its body a sprite animator.
    Ref<GameObject> MakeF()
    {
        Ref<GameObject> prefab = Object("F", nullptr);
        Ref<GameObject> part = Object("Part", prefab);
        part->AddComponent<VorlaEngine::SpriteRenderer>();
        part->AddComponent<EnemyPart>();
        Ref<Game::HitBoxSet> boxes = part->AddComponent<Game::HitBoxSet>();
        boxes->m_HitBoxes = Array<Game::HitBox>::New(1);
        boxes->m_HitBoxes[0] = Game::HitBox{0, 20, VorlaEngine::Vector2(0, 0), Vector3(0, 0, 0), 0};
        Ref<EnemyBehaviour116> gun = Object("Gun", part)->AddComponent<EnemyBehaviour116>();
        gun->m_GunPortCount = 1;
        gun->m_GunPortOffsets = Array<Vector3>::New(1);
        Ref<GameObject> body = Object("Body", prefab);
        body->AddComponent<VorlaEngine::SpriteRenderer>();
        Game::SpriteAnimator& animator = *body->AddComponent<Game::SpriteAnimator>().Get();
        animator.m_Clips = Array<Game::ANIM_PARAM>::New(Game::SpriteAnimator::kClipCount);
        const Ref<VorlaEngine::Sprite> look = Look();
        for (int32_t c = 0; c < Game::SpriteAnimator::kClipCount; ++c) {
            Game::ANIM_PARAM& clip = animator.m_Clips[c];
            clip.loop = c == 0;
            clip.interval = 2;
            clip.frameCount = 1;
            clip.sprites = Array<Ref<VorlaEngine::Sprite>>::New(1);
            clip.sprites[0] = look;
        }
        Ref<PartsEnemyTypeF> f = prefab->AddComponent<PartsEnemyTypeF>();
        f->particleRoot = Object("Particles", prefab)->get_transform();
        f->hitPoints = 30;
        prefab->SetActive(false);
        return prefab;
    }
    void MakeEnemyPool()
    {
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(kRowF + 1);
        for (int32_t i = 0; i < kRowF; ++i)
            definition->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
        definition->m_Entries[kRowF] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("f"), MakeF(), 2);
        m_Enemies = TarnicNew<EnemyPool>();
        m_Enemies->Create(EnemyPool::kKind, definition);
        Statics().enemyPool = m_Enemies;
        PatternTests::g_FrameHook = [this](float dt) {
            m_Pool->MarkTick();
            m_Pool->TickAll(dt);
            m_Enemies->TickAll(dt);
            if (m_Effects)
                m_Effects->TickAll(dt);
            Note();
        };
    }
    // Row 19 of sprite parts (the afterimages).
    void MakeEffects()
    {
        DestroyRows(m_Effects.Get());
        Ref<GameObject> prefab = Object("TrailSprite", nullptr);
        prefab->AddComponent<VorlaEngine::SpriteRenderer>();
        prefab->AddComponent<SpritePart>();
        prefab->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(kTrailRow + 1);
        for (int32_t i = 0; i < kTrailRow; ++i)
            definition->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
        definition->m_Entries[kTrailRow] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("trail"), prefab, 128);
        m_Effects = TarnicNew<EffectPool>();
        m_Effects->Create(2, definition);
        Statics().effectPool = m_Effects;
    }
    Ref<PartsEnemyTypeF> Spawn(Vector3 at = Vector3(60, 0, 100))
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(kRowF, actor, at.x, at.y, at.z));
        return Ref<PartsEnemyTypeF>(static_cast<PartsEnemyTypeF*>(actor.Get()));
    }
    // The afterimages now out, in slot order.
    std::vector<SpritePart*> Copies()
    {
        std::vector<SpritePart*> out;
        Array<Ref<Game::Actor>>* slots = m_Effects->GetRowInstances(kTrailRow).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                out.push_back(static_cast<SpritePart*>(slots->Data()[j].Get()));
        return out;
    }
    int Fans() const { return static_cast<int>(m_Fired.size()) / 5; }
};

TEST_F(TypeF, ItWaitsGlidesInThenRestsHopsAndFiresOneFanPerHop)
{
    Ref<PartsEnemyTypeF> f = Spawn();
    ASSERT_TRUE(f);
    EXPECT_NE(nullptr, dynamic_cast<IEscortEnemy*>(f.Get())) << "its boss reaches it through the interface";
    Run(1); // the spawn frame places it
    Run(29);
    EXPECT_NEAR(60, f->m_LocalPosition.x, 1e-4f) << "waiting 0.5 s where it was spawned";
    EXPECT_FALSE(f->CorePart->IsCollisionEnabled());
    Run(1);
    EXPECT_TRUE(f->CorePart->IsCollisionEnabled()) << "hittable once the glide starts";
    const Vector3 target = f->moveEnd;
    EXPECT_LE(std::fabs(target.x), 23.0f);
    EXPECT_GE(target.z, 9.0f);
    EXPECT_LE(target.z, 37.0f);
    Run(47);
    EXPECT_GT((f->m_LocalPosition - target).get_magnitude(), 1e-3f) << "still gliding after 0.783 s";
    Run(1);
    EXPECT_NEAR(0, (f->m_LocalPosition - target).get_magnitude(), 1e-4f) << "arrived after 0.8 s";
    EXPECT_EQ(0, Fans());
    // The rest of 1.2 s, the hop of 0.8 s, then the fan: 2 s per hop.
    Run(71);
    EXPECT_NEAR(0, (f->m_LocalPosition - target).get_magnitude(), 1e-4f) << "resting";
    Run(1);
    const Vector3 hopTo = f->moveEnd;
    EXPECT_GE((hopTo - target).get_magnitude(), 20.0f - 1e-3f) << "a hop of at least 20 units";
    Run(47);
    EXPECT_EQ(0, Fans());
    Run(1);
    EXPECT_EQ(1, Fans()) << "one five-bullet fan at the end of the hop";
    EXPECT_EQ(0u, m_Fired.size() % 5);
    Run(120);
    EXPECT_EQ(2, Fans());
}

TEST_F(TypeF, ALongFrameRestsHopsAndFiresInTheSameFrameAndCarriesTheRest)
{
    Ref<PartsEnemyTypeF> f = Spawn();
    Run(80); // appeared; the hop loop's first frame
    ASSERT_EQ(1, f->stepState);
    const float before = f->stepTimer;
    Frame(2.5f);
    EXPECT_EQ(1, Fans()) << "rest, hop and fan in one frame";
    EXPECT_NEAR(0, (f->m_LocalPosition - f->moveEnd).get_magnitude(), 1e-4f);
    EXPECT_EQ(1, f->stepState) << "back to resting";
    EXPECT_NEAR(before + 2.5f - 2.0f, f->stepTimer, 1e-4f) << "the rest carried into the next rest";
}

TEST_F(TypeF, LeaveTwiceRisesOnceByAHundredUnitsOverOneAndAHalfSecondsThenEnds)
{
    Ref<PartsEnemyTypeF> f = Spawn();
    Run(100);
    const Vector3 from = f->m_LocalPosition;
    IEscortEnemy* escort = dynamic_cast<IEscortEnemy*>(f.Get());
    ASSERT_NE(nullptr, escort);
    escort->Leave();
    EXPECT_FALSE(f->CorePart->IsCollisionEnabled());
    Run(45);
    escort->Leave(); // halfway: no restart
    Run(44);
    EXPECT_TRUE(f->IsActive());
    EXPECT_GT(f->m_LocalPosition.z, from.z + 50);
    EXPECT_LT(f->m_LocalPosition.z, from.z + 100);
    EXPECT_NEAR(from.x, f->m_LocalPosition.x, 1e-4f);
    Run(1);
    EXPECT_FALSE(f->IsActive()) << "removed after 1.5 s";
    EXPECT_EQ(0, Fans()) << "a leaving escort never fires";
}

TEST_F(TypeF, TheTenthPickIsTakenWhenEveryPickLiesCloserThanTwentyUnits)
{
    // The ten picks of a seed, replayed: a seed whose ten targets all lie within 20 units of
    // the field's centre (about one seed in twenty).
    const Vector3 centre(0, 0, 23);
    auto picks = [&](int32_t seed) {
        VorlaEngine::Random::InitState(seed);
        std::vector<Vector3> out;
        for (int i = 0; i < 10; ++i) {
            const float x = VorlaEngine::Random::Range(-23.0f, 23.0f);
            const float z = VorlaEngine::Random::Range(-14.0f, 14.0f) + 23;
            out.emplace_back(x, 0, z);
        }
        return out;
    };
    int32_t seed = 0;
    std::vector<Vector3> ten;
    for (int32_t s = 1; s < 2000 && seed == 0; ++s) {
        ten = picks(s);
        bool near = true;
        for (const Vector3& p : ten)
            near = near && (p - centre).get_magnitude() < 20;
        if (near)
            seed = s;
    }
    ASSERT_NE(0, seed);
    Ref<PartsEnemyTypeF> f = Spawn();
    Run(80); // appeared and resting
    ASSERT_EQ(1, f->stepState);
    f->SetPosition(centre.x, centre.y, centre.z);
    f->stepTimer = PartsEnemyTypeF::kRestTime - 0.01f;
    VorlaEngine::Random::InitState(seed);
    Run(1);
    EXPECT_EQ(2, f->stepState) << "hopping";
    EXPECT_NEAR(0, (f->moveEnd - ten[9]).get_magnitude(), 1e-4f) << "the tenth pick, closer than 20 units";
    // A start off the field: the first pick is far enough and is taken.
    const std::vector<Vector3> first = picks(seed);
    Run(119);
    ASSERT_EQ(1, f->stepState);
    f->SetPosition(0, 0, 200);
    f->stepTimer = PartsEnemyTypeF::kRestTime - 0.01f;
    VorlaEngine::Random::InitState(seed);
    Run(1);
    EXPECT_NEAR(0, (f->moveEnd - first[0]).get_magnitude(), 1e-4f);
}

TEST_F(TypeF, AfterimagesLieExactlyFourUnitsApartAtAnyFrameLength)
{
    for (float step : {1.0f / 60, 1.0f / 20, 0.3f}) {
        Ref<PartsEnemyTypeF> f = Spawn();
        Run(31); // the glide has begun
        const int frames = static_cast<int>(0.7f / step);
        for (int i = 0; i < frames; ++i)
            Frame(step);
        // Along the straight glide, in the order they were left.
        const Vector3 along = (f->moveEnd - Vector3(60, 0, 100)) / (f->moveEnd - Vector3(60, 0, 100)).get_magnitude();
        std::vector<float> at;
        for (SpritePart* copy : Copies()) {
            const Vector3 p = copy->get_transform()->get_localPosition() - Vector3(60, 0, 100);
            at.push_back(p.x * along.x + p.z * along.z);
            EXPECT_NEAR(0, std::fabs(p.x * along.z - p.z * along.x), 1e-3f) << "on the path";
        }
        std::sort(at.begin(), at.end());
        ASSERT_GE(at.size(), 2u) << step;
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_NEAR(4, at[i] - at[i - 1], 1e-3f) << step << " " << i;
        f->Kill();
        Run(1);
        m_Effects->DeactivateRow(kTrailRow);
    }
}

} // namespace
