// The explosion, particle and flicker actors of the effect pool, spawned from prefabs made
// here and ticked by the hub's world update in the player loop at the fixed step.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Game/InGame/effects/FlickerActors.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/effects/SpriteChanger.h"
#include "Game/InGame/effects/tests/EffectFixture.h"
#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/sprites/SpriteFlipbook.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace EffectTests {

// A parts enemy of no behaviour of its own, to explode.
class ExplodingEnemy final : public Game::InGame::PartsEnemy
{
    TARNIC_CLASS(ExplodingEnemy, Game::InGame::PartsEnemy)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

} // namespace EffectTests

TARNIC_DEFINE_CLASS(EffectTests::WorldDriver, "GameTests", "WorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, EffectTests::WorldDriver, Update); })
TARNIC_DEFINE_CLASS(EffectTests::ExplodingEnemy, "GameTests", "ExplodingEnemy",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<EffectTests::ExplodingEnemy>(b); })

namespace {

using EffectTests::EffectLevel;
using Game::InGame::AnimatedSpriteEffect;
using Game::InGame::EffectLayers;
using Game::InGame::FlickerSprite;
using Game::InGame::ParticleBurst;
using Game::InGame::ParticleEffect;
using Game::InGame::SpriteChanger;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::ParticleSystem;
using VorlaEngine::Vector3;

// ---------------------------------------------------------------------------------------
// The explosion flash and ring

class Explosions : public EffectLevel
{
protected:
    void SetUp() override
    {
        EffectLevel::SetUp();
        MakePool({ExplosionPrefab()});
    }
    Ref<GameObject> ExplosionPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Explosion"));
        Ref<GameObject> flash = Child(prefab, "Flash");
        flash->AddComponent<VorlaEngine::SpriteRenderer>()->set_sortingOrder(30);
        Ref<GameObject> ring = Child(prefab, "Ring");
        Ref<SpriteChanger> changer = prefab->AddComponent<SpriteChanger>();
        changer->ringRenderer = ring->AddComponent<VorlaEngine::MeshRenderer>();
        changer->sprites = Array<Ref<VorlaEngine::Sprite>>::New(2);
        changer->sprites[0] = m_Sprites[0];
        changer->sprites[1] = m_Sprites[1];
        return prefab;
    }
    struct Step
    {
        float age;
        bool flash;
        float scale;
        bool ring;
        float progress;
        Color color;
    };
    // Every frame of one explosion until it is returned (at most 60).
    std::vector<Step> Run(Ref<SpriteChanger> changer)
    {
        std::vector<Step> steps;
        while (changer->IsActive() && steps.size() < 60) {
            Frames(1);
            steps.push_back({changer->m_Age, changer->spriteRenderer->get_enabled(),
                             changer->spriteTransform->get_localScale().x, changer->ringActive, changer->progress,
                             changer->ringColor});
        }
        return steps;
    }
};

// Whether age lies clearly on one side of a boundary (the fixed step's float ages come
// within rounding of the table's frame-count durations).
bool Clear(float age, float boundary)
{
    return std::fabs(age - boundary) > 1e-5f;
}

TEST_F(Explosions, EachTypeShowsItsFlashThenItsRingOverTheTablesTimes)
{
    for (int32_t type : {0, 1}) {
        SCOPED_TRACE(type);
        const float size = 2.0f;
        Ref<SpriteChanger> changer = Spawn<SpriteChanger>(0, 1, 0, 2);
        ASSERT_TRUE(changer);
        changer->SetSpriteAt(type, size);
        // The flash goes to the virtual screen: ten times the field's x and z.
        const Vector3 at = changer->spriteTransform->get_position();
        EXPECT_FLOAT_EQ(10, at.x);
        EXPECT_FLOAT_EQ(20, at.y);
        EXPECT_EQ(m_Sprites[type].Get(), changer->spriteRenderer->get_sprite().Get());
        EXPECT_FLOAT_EQ(SpriteChanger::kSpriteStartScale[type] * size, changer->spriteTransform->get_localScale().x);

        const std::vector<Step> steps = Run(changer);
        ASSERT_FALSE(changer->IsActive());
        const float life = SpriteChanger::kSpriteLife[type];
        const float delay = SpriteChanger::kRingDelay[type];
        const float ringEnd = delay + SpriteChanger::kRingDuration[type];
        int firstDark = -1, firstRing = -1;
        bool sawMid = false;
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& s = steps[i];
            SCOPED_TRACE(s.age);
            if (Clear(s.age, life)) {
                EXPECT_EQ(s.age < life, s.flash);
            }
            if (Clear(s.age, delay) && Clear(s.age, ringEnd)) {
                EXPECT_EQ(s.age > delay && s.age < ringEnd, s.ring);
            }
            if (s.flash && type == 1) {
                EXPECT_FLOAT_EQ(4.0f * size, s.scale);
            }
            if (firstDark < 0 && !s.flash)
                firstDark = static_cast<int>(i);
            if (firstRing < 0 && s.ring)
                firstRing = static_cast<int>(i);
            // Around half its life the ring is red.
            if (s.ring && std::fabs(s.progress - 0.5f) < 0.04f) {
                sawMid = true;
                EXPECT_NEAR(1.0f, s.color.r, 0.05f);
                EXPECT_NEAR(0.2f, s.color.g, 0.1f);
                EXPECT_NEAR(0.0f, s.color.b, 0.1f);
            }
        }
        EXPECT_TRUE(sawMid);
        // Type 0's ring starts while its flash shows; type 1's as its flash ends.
        if (type == 0) {
            EXPECT_LT(firstRing, firstDark);
        } else {
            EXPECT_EQ(firstDark, firstRing);
        }
        // Nothing once the ring has run: about 0.233 s for type 0, 0.367 s for type 1.
        EXPECT_LT(steps.back().age, ringEnd + Game::kTick + 1e-4f);
        EXPECT_FALSE(changer->spriteRenderer->get_enabled());
    }
}

TEST_F(Explosions, OneFrameFromBeforeTheRingToPastItEndsWithTheSpriteAndNeverStartsTheRing)
{
    Ref<SpriteChanger> changer = Spawn<SpriteChanger>(0);
    changer->SetSpriteAt(0, 1.0f);
    Game::InGame::InGameSystem::UpdateWorld(0.25f, 0.25f);
    EXPECT_FALSE(changer->IsActive());
    EXPECT_FALSE(changer->ringActive);
    EXPECT_EQ(0.0f, changer->ringTimer);
    EXPECT_FALSE(changer->spriteRenderer->get_enabled());
}

TEST_F(Explosions, SortingFollowsTheListIndexAndAnUnknownTypeIsLoggedAndTheOldOneKept)
{
    Ref<SpriteChanger> first = Spawn<SpriteChanger>(0);
    first->SetSpriteAt(1, 1.0f);
    Ref<SpriteChanger> second = Spawn<SpriteChanger>(0);
    EXPECT_EQ(30, first->spriteRenderer->get_sortingOrder());
    EXPECT_EQ(0, first->ringRenderer->get_sortingOrder());
    EXPECT_EQ(31, second->spriteRenderer->get_sortingOrder());
    EXPECT_EQ(1, second->ringRenderer->get_sortingOrder());
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        second->SetSpriteAt(2, 1.0f);
        first->SetSpriteAt(-1, 1.0f);
        EXPECT_EQ(2, log.Count("is not 0 or 1"));
    }
    // First use keeps type 0, the other keeps the 1 it had; both end normally.
    EXPECT_EQ(0, second->type);
    EXPECT_EQ(1, first->type);
    EXPECT_EQ(m_Sprites[0].Get(), second->spriteRenderer->get_sprite().Get());
    LogCapture later;
    Frames(30);
    EXPECT_FALSE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    EXPECT_TRUE(later.Problems().empty());
}

// ---------------------------------------------------------------------------------------
// Particle effects and bursts

class Particles : public EffectLevel
{
protected:
    enum Row : int32_t
    {
        kField,
        kScreen,
        kFive,
        kBurst,
        kDistanceBurst,
    };
    void SetUp() override
    {
        EffectLevel::SetUp();
        Ref<GameObject> burst = BurstPrefab(false);
        Ref<GameObject> distance = BurstPrefab(true);
        MakePool({EffectPrefab(EffectLayers::kFieldLayer, 3), EffectPrefab(EffectLayers::kScreenLayer, 3),
                  EffectPrefab(EffectLayers::kFieldLayer, 5), burst, distance});
    }
    Ref<GameObject> EffectPrefab(int32_t layer, int32_t systems)
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Effect"));
        prefab->set_layer(layer);
        for (int32_t i = 0; i < systems; ++i)
            AddSystem(prefab, layer);
        prefab->AddComponent<ParticleEffect>();
        return prefab;
    }
    // Two systems of authored radii 3 and 5 and start speeds 2 and 4, emitting nothing by
    // themselves.
    Ref<GameObject> BurstPrefab(bool byDistance)
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Burst"));
        for (int32_t i = 0; i < 2; ++i) {
            Ref<ParticleSystem> system = AddSystem(prefab, EffectLayers::kScreenLayer, byDistance);
            Native(system).GetShapeModule().radius = 3.0f + 2.0f * i;
            system->set_startSpeed(2.0f + 2.0f * i);
            system->set_emissionRate(0);
        }
        prefab->AddComponent<ParticleBurst>();
        return prefab;
    }
    // Frames until the actor is returned, at most limit.
    int FramesAlive(Ref<Game::Actor> actor, int limit)
    {
        int n = 0;
        while (actor->IsActive() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(Particles, AnEffectIsReturnedAtItsSecondUpdateOnceItsFirstSystemIsDeadOrUnseen)
{
    const struct
    {
        const char* name;
        bool stopFirst;
        bool seen;
        int frames; // 10: still there
    } cases[] = {
        {"first system dead", true, true, 2},
        {"first renderer unseen", false, false, 2},
        {"alive and seen", false, true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ParticleEffect> effect = Spawn<ParticleEffect>(kField);
        ASSERT_TRUE(effect);
        // The other systems live and are seen: only the first decides.
        for (int32_t i = 0; i < effect->count; ++i)
            SetSeen(effect->renderers[i], i > 0 || c.seen);
        if (c.stopFirst) {
            effect->systems[0]->Stop(false);
            effect->systems[0]->Clear(false);
        }
        EXPECT_EQ(c.frames, FramesAlive(effect, 10));
        m_Pool->DeactivateAll();
    }
}

TEST_F(Particles, LayerMovesChangeOnlyEffectsAuthoredOnTheOtherLayerAndUndoThemOnReturn)
{
    const struct
    {
        const char* name;
        int32_t row;
        bool toScreen; // SetLayer, else SetFieldLayer
        bool moves;
        int32_t layer;
        int32_t sortingLayer;
        float scale;
    } cases[] = {
        {"field to screen", kField, true, true, EffectLayers::kScreenLayer, EffectLayers::kScreenSortingLayer, 20},
        {"screen to field", kScreen, false, true, EffectLayers::kFieldLayer, EffectLayers::kFieldSortingLayer, 0.2f},
        {"field to field", kField, false, false, EffectLayers::kFieldLayer, 0, 1},
        {"screen to screen", kScreen, true, false, EffectLayers::kScreenLayer, 0, 1},
        // Again on the instances just returned.
        {"field to screen again", kField, true, true, EffectLayers::kScreenLayer, EffectLayers::kScreenSortingLayer,
         20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ParticleEffect> effect = Spawn<ParticleEffect>(c.row);
        const int32_t authored = c.row == kField ? EffectLayers::kFieldLayer : EffectLayers::kScreenLayer;
        const int32_t sortingBefore = effect->renderers[0]->get_sortingLayerID();
        if (c.toScreen)
            effect->SetLayer(2);
        else
            effect->SetFieldLayer(2);
        EXPECT_FLOAT_EQ(c.scale, effect->GetLocalScale().x);
        for (int32_t i = 0; i < effect->count; ++i) {
            EXPECT_EQ(c.layer, effect->gameObjects[i]->get_layer());
            EXPECT_EQ(c.moves ? c.sortingLayer : sortingBefore, effect->renderers[i]->get_sortingLayerID());
        }
        // Only the field move takes the actor's own object along.
        EXPECT_EQ(c.moves && !c.toScreen ? EffectLayers::kFieldLayer : authored, effect->GetLayer());
        m_Pool->DeactivateAll();
        EXPECT_EQ(authored, effect->GetLayer());
        EXPECT_EQ(0, effect->layerMode);
        for (int32_t i = 0; i < effect->count; ++i) {
            EXPECT_EQ(authored, effect->gameObjects[i]->get_layer());
            if (c.moves) {
                EXPECT_EQ(c.row == kField ? EffectLayers::kFieldSortingLayer : EffectLayers::kScreenSortingLayer,
                          effect->renderers[i]->get_sortingLayerID());
            }
        }
    }
}

TEST_F(Particles, LowQualityPlaysTheFirstThreeSystemsAndTheOthersNeverCountAsAlive)
{
    // Low first, on a fresh instance whose last two systems were never sorted.
    for (bool low : {true, false}) {
        SCOPED_TRACE(low);
        m_Control->lowQuality = low;
        Ref<ParticleEffect> effect = Spawn<ParticleEffect>(kFive, 0, 0, 0);
        ASSERT_EQ(5, effect->count);
        for (int32_t i = 0; i < 5; ++i) {
            SetSeen(effect->renderers[i], true);
            // The played ones are sorted by the list index plus their own.
            EXPECT_EQ(i < 3 || !low ? i : 0, effect->renderers[i]->get_sortingOrder()) << i;
        }
        Frames(5);
        ASSERT_TRUE(effect->IsActive());
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(i < 3 || !low, HxLib::HxUtility::GetStatics().IsParticleAlive->Invoke(effect->systems[i])) << i;
        m_Pool->DeactivateAll();
    }
}

TEST_F(Particles, AFieldEffectDriftsAndKeepsItsPlaceWhileTheStageOffsetChanges)
{
    Ref<ParticleEffect> field = Spawn<ParticleEffect>(kField, 1, 2, 3);
    Ref<ParticleEffect> screen = Spawn<ParticleEffect>(kScreen, 1, 2, 3);
    m_Control->stagePositionOffset = Vector3(100, 0, 0);
    field->SetVelocity(Vector3(60, 0, 0));
    screen->SetVelocity(Vector3(60, 0, 0));
    m_Control->stagePositionOffset = Vector3(300, 0, 0);
    for (Ref<ParticleEffect> e : {field, screen})
        for (int32_t i = 0; i < e->count; ++i)
            SetSeen(e->renderers[i], true);
    Frames(1);
    // The field one: its base (the position plus the offset then) drifts, minus the offset now.
    EXPECT_NEAR(1 + 10 + 60 * Game::kTick - 30, field->GetPosition().x, 1e-4f);
    EXPECT_NEAR(1 + 60 * Game::kTick, screen->GetPosition().x, 1e-4f);
    EXPECT_FLOAT_EQ(2, field->GetPosition().y);
}

TEST_F(Particles, BurstEmitsSetRadiusAndSpeedOnlyWhenTheyEmit)
{
    Ref<ParticleBurst> burst = Spawn<ParticleBurst>(kBurst);
    ASSERT_EQ(2, burst->count);
    auto radius = [&](int32_t i) { return burst->shapes[i].get_radius(); };
    auto speed = [&](int32_t i) { return burst->systems[i]->get_startSpeed(); };
    auto particles = [&](int32_t i) { return burst->systems[i]->get_particleCount(); };

    burst->Emit(0, 0, 40, 3);
    burst->Emit(1, -2, 40, 3);
    EXPECT_FLOAT_EQ(3, radius(0));
    EXPECT_FLOAT_EQ(2, speed(0));
    EXPECT_FLOAT_EQ(5, radius(1));
    EXPECT_EQ(0, particles(0) + particles(1));

    burst->Emit(0, 15, 100, 1.5f);
    burst->Emit(1, 8, 150, 2);
    EXPECT_FLOAT_EQ(100, radius(0));
    EXPECT_FLOAT_EQ(3, speed(0));
    EXPECT_FLOAT_EQ(150, radius(1));
    EXPECT_FLOAT_EQ(8, speed(1));
    EXPECT_EQ(15, particles(0));
    EXPECT_EQ(8, particles(1));

    burst->EmitAll(15, 1);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(3.0f + 2.0f * i, radius(i)) << i;
        EXPECT_FLOAT_EQ(2.0f + 2.0f * i, speed(i)) << i;
    }
    EXPECT_EQ(30, particles(0));
    EXPECT_EQ(23, particles(1));

    burst->SetStartColor(Color(1, 0.5f, 0, 1));
    // Stored as 8-bit channels.
    const Color c = burst->systems[1]->get_startColor();
    EXPECT_NEAR(0.5f, c.g, 0.01f);
    EXPECT_EQ(0.0f, c.b);
}

TEST_F(Particles, ATimeBurstWithoutLiveParticlesDiesOnItsSecondFrameADistanceOneLivesUntilStopped)
{
    Ref<ParticleBurst> timed = Spawn<ParticleBurst>(kBurst);
    Ref<ParticleBurst> distance = Spawn<ParticleBurst>(kDistanceBurst);
    EXPECT_FALSE(timed->distanceEmission);
    EXPECT_TRUE(distance->distanceEmission);
    EXPECT_EQ(2, FramesAlive(timed, 10));
    Frames(40);
    ASSERT_TRUE(distance->IsActive());
    distance->Stop();
    EXPECT_TRUE(distance->stopped);
    EXPECT_FALSE(distance->systems[0]->get_isPlaying());
    // The frame after the stop still counts the last one that was kept alive.
    EXPECT_EQ(2, FramesAlive(distance, 10));
}

TEST_F(Particles, SeenLiveParticlesKeepABurstAlive)
{
    Ref<ParticleBurst> burst = Spawn<ParticleBurst>(kBurst);
    burst->Emit(1, 5, 1, 1);
    SetSeen(burst->renderers[1], true);
    Frames(30);
    EXPECT_TRUE(burst->IsActive());
    SetSeen(burst->renderers[1], false);
    Frames(1);
    EXPECT_FALSE(burst->IsActive());
}

// ---------------------------------------------------------------------------------------
// A parts enemy's explosion: the sprite changer and the burst it spawns from the pool

class EnemyExplosions : public Explosions
{
protected:
    void SetUp() override
    {
        Explosions::SetUp();
        // Rows 0-6 explosions, 7 and 8 bursts, as the effect pool's list places them.
        std::vector<Ref<GameObject>> rows;
        for (int32_t i = 0; i < 9; ++i)
            rows.push_back(i < 7 ? ExplosionPrefab() : BurstPrefab());
        m_Pool->Destroy();
        MakePool(rows);
        Ref<GameObject> body = TarnicNew<GameObject>(tarnic_string_new("Enemy"));
        m_Roots.push_back(body->GetInstanceID());
        m_Enemy = body->AddComponent<EffectTests::ExplodingEnemy>();
    }
    void TearDown() override
    {
        m_Enemy = nullptr;
        Explosions::TearDown();
    }
    Ref<GameObject> BurstPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Burst"));
        for (int32_t i = 0; i < 2; ++i)
            AddSystem(prefab, EffectLayers::kScreenLayer)->set_emissionRate(0);
        prefab->AddComponent<ParticleBurst>();
        return prefab;
    }

    Ref<EffectTests::ExplodingEnemy> m_Enemy;
};

TEST_F(EnemyExplosions, TheExplosionSetsItsSpriteChangerAndEmitsItsBurstByTheScreenWave)
{
    const struct
    {
        bool wave;
        int32_t first, second;
    } cases[] = {{true, 15, 8}, {false, 12, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wave);
        m_Enemy->PlayExplosion(c.wave, true, 1, 0, 2, 2.0f);
        Ref<Game::Actor> found;
        ASSERT_TRUE(m_Pool->TryFindActive(0, found));
        Ref<SpriteChanger> changer = TarnicCast<SpriteChanger>(found.Get());
        EXPECT_EQ(1, changer->type);
        EXPECT_FLOAT_EQ(2.0f, changer->size);
        EXPECT_FLOAT_EQ(10, changer->spriteTransform->get_position().x);
        EXPECT_FLOAT_EQ(20, changer->spriteTransform->get_position().y);
        ASSERT_TRUE(m_Pool->TryFindActive(8, found));
        Ref<ParticleBurst> burst = TarnicCast<ParticleBurst>(found.Get());
        EXPECT_EQ(c.first, burst->systems[0]->get_particleCount());
        EXPECT_EQ(c.second, burst->systems[1]->get_particleCount());
        EXPECT_FLOAT_EQ(200, burst->shapes[0].get_radius());
        EXPECT_FLOAT_EQ(300, burst->shapes[1].get_radius());
        m_Pool->DeactivateAll();
    }
}

// ---------------------------------------------------------------------------------------
// Flicker sprites and the flip-book effect

class Flicker : public EffectLevel
{
protected:
    void SetUp() override
    {
        EffectLevel::SetUp();
        Ref<GameObject> wreck = TarnicNew<GameObject>(tarnic_string_new("Wreck"));
        Ref<GameObject> sprite = Child(wreck, "Sprite");
        sprite->AddComponent<VorlaEngine::SpriteRenderer>()->set_sprite(m_Sprites[0]);
        Ref<FlickerSprite> flicker = wreck->AddComponent<FlickerSprite>();
        flicker->sprites = Array<Ref<VorlaEngine::Sprite>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            flicker->sprites[i] = m_Sprites[i];
        MakePool({wreck, Flipbook(1), Flipbook(2), Flipbook(1, false)});
    }
    // Without linked, the effect's reference to its flip-book is left null, as a stored one
    // made before the flip-book's script instance reads.
    Ref<GameObject> Flipbook(int32_t framesPerSprite, bool linked = true)
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Flipbook"));
        Ref<GameObject> child = Child(prefab, "Sprite");
        child->AddComponent<VorlaEngine::SpriteRenderer>();
        Ref<Game::SpriteFlipbook> book = child->AddComponent<Game::SpriteFlipbook>();
        book->m_FramesPerSprite = framesPerSprite;
        book->m_Sprites = Array<Ref<VorlaEngine::Sprite>>::New(6);
        for (int32_t i = 0; i < 6; ++i)
            book->m_Sprites[i] = m_Sprites[i];
        Ref<AnimatedSpriteEffect> effect = prefab->AddComponent<AnimatedSpriteEffect>();
        if (linked)
            effect->flipbook = book;
        return prefab;
    }
    // The sprite index of the wreck's current sprite.
    int32_t Shown(Ref<FlickerSprite> f)
    {
        for (int32_t i = 0; i < 4; ++i)
            if (f->spriteRenderer->get_sprite().Get() == m_Sprites[i].Get())
                return i;
        return -1;
    }
};

TEST_F(Flicker, FramesKeepChangingThroughTheWaitAndTheFadeWhichEndsTheWreck)
{
    Ref<FlickerSprite> wreck = Spawn<FlickerSprite>(0);
    wreck->StartFade();
    struct Phase
    {
        int picks = 0;
        std::set<int32_t> shown;
    } wait, fade;
    int frames = 0;
    while (wreck->IsActive() && frames < 300) {
        const float before = wreck->frameTimer;
        Frames(1);
        ++frames;
        if (!wreck->IsActive())
            break;
        const float u = wreck->fadeTimer - FlickerSprite::kFadeWait;
        Phase& phase = u > 0 ? fade : wait;
        phase.picks += wreck->frameTimer < before;
        phase.shown.insert(Shown(wreck));
        const float alpha = wreck->spriteRenderer->get_color().a;
        if (u > 0) {
            EXPECT_NEAR(Game::Easing::InQuad(1, 0, u / FlickerSprite::kFadeTime), alpha, 1e-5f) << frames;
        } else {
            EXPECT_EQ(1.0f, alpha) << frames;
        }
    }
    // 3.5 s at the fixed step.
    EXPECT_NEAR(210, frames, 1);
    // A new frame every 0.033334 s: about 60 in the wait and 45 in the fade.
    EXPECT_NEAR(60, wait.picks, 1);
    EXPECT_NEAR(45, fade.picks, 1);
    for (const Phase* p : {&wait, &fade}) {
        EXPECT_GE(p->shown.size(), 2u);
        // The list's last sprite is never picked.
        EXPECT_EQ(0u, p->shown.count(3));
    }
}

TEST_F(Flicker, AWreckLeavesBeyondTheScreenLimitsPlusItsRadius)
{
    // Virtual-screen pixels per field unit of the background camera, on each axis.
    const Vector3 origin = Game::InGame::InGameControl::WorldToScreen(m_Camera, Vector3(0, 0, 0));
    const float sx = Game::InGame::InGameControl::WorldToScreen(m_Camera, Vector3(1, 0, 0)).x - origin.x;
    const float sy = Game::InGame::InGameControl::WorldToScreen(m_Camera, Vector3(0, 1, 0)).y - origin.y;
    ASSERT_GT(sx, 0);
    ASSERT_GT(sy, 0);
    const struct
    {
        float x, y; // screen pixels past the limit (negative: inside)
        bool axisX;
        bool stays;
    } cases[] = {
        {-2, 0, true, true},
        {2, 0, true, false},
        {0, -2, false, true},
        {0, 2, false, false},
    };
    for (const auto& c : cases) {
        for (float side : {1.0f, -1.0f}) {
            Ref<FlickerSprite> probe = Spawn<FlickerSprite>(0);
            const float r = probe->radius;
            m_Pool->DeactivateAll();
            const float px = c.axisX ? side * (FlickerSprite::kLimitX + r + c.x) : 0;
            const float py = c.axisX ? 0 : side * (FlickerSprite::kLimitY + r + c.y);
            Ref<FlickerSprite> wreck = Spawn<FlickerSprite>(0, px / sx, py / sy, 0);
            EXPECT_FLOAT_EQ(FlickerSprite::kLimitX + r, wreck->screenLimit.x);
            EXPECT_FLOAT_EQ(FlickerSprite::kLimitY + r, wreck->screenLimit.y);
            Frames(1);
            EXPECT_EQ(c.stays, wreck->IsActive()) << px << ", " << py;
            m_Pool->DeactivateAll();
        }
    }
}

TEST_F(Flicker, TheFlipbookEffectFadesOverItsFramesPlusOneSixtiethsAndEndsWithTheFlipbook)
{
    const struct
    {
        int32_t row;
        int frames;
        bool endsNegative;
    } cases[] = {
        // A sprite every framesPerSprite frames, the last one ending the flip-book.
        {1, 6, false},
        {2, 11, true},
        {3, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Ref<AnimatedSpriteEffect> effect = Spawn<AnimatedSpriteEffect>(c.row);
        EXPECT_FLOAT_EQ(7 * 0.016667f, effect->duration);
        int frames = 0;
        float alpha = 1;
        while (effect->IsActive() && frames < 40) {
            Frames(1);
            ++frames;
            alpha = effect->spriteRenderer->get_color().a;
            EXPECT_NEAR((1 - effect->m_Age / effect->duration) * 0.8f, alpha, 1e-5f);
        }
        EXPECT_EQ(c.frames, frames);
        EXPECT_EQ(c.endsNegative, alpha < 0) << alpha;
    }
}

} // namespace
