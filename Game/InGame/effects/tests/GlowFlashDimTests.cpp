// The player glow, screen pulse, spin flash, cross flare and player dim sequence, spawned from
// prefabs made here and ticked by the hub's world update at the fixed step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/InGame/effects/DimSequence.h"
#include "Game/InGame/effects/FlashEffects.h"
#include "Game/InGame/effects/GlowEffects.h"
#include "Game/InGame/effects/tests/EffectFixture.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/sprites/SpriteSwitcher.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace GlowFlashDimTests {

using EffectTests::EffectLevel;
using Game::Easing;
using Game::kTick;
using Game::InGame::CrossFlareEffect;
using Game::InGame::InGameSystem;
using Game::InGame::PlayerDimSequence;
using Game::InGame::PlayerGlowEffect;
using Game::InGame::ScreenPulseEffect;
using Game::InGame::SpinFlashEffect;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

constexpr int32_t kGlowRow = 0;
constexpr int32_t kPulseRow = 1;
constexpr int32_t kSpinRow = 2;
constexpr int32_t kCrossRow = 3;
constexpr int32_t kDimRow = 4;

void ExpectColor(Color expected, Color actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.r, actual.r, tolerance);
    EXPECT_NEAR(expected.g, actual.g, tolerance);
    EXPECT_NEAR(expected.b, actual.b, tolerance);
    EXPECT_NEAR(expected.a, actual.a, tolerance);
}

void ExpectVector(Vector3 expected, Vector3 actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class GlowFlashDim : public EffectLevel
{
protected:
    void SetUp() override
    {
        EffectLevel::SetUp();
        m_Shader = NewShader();
        m_Material = TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(m_Shader)));
        m_Roots.push_back(m_Material->GetInstanceID());
        m_Material->set_color(Color(0.2f, 0.4f, 0.6f, 0.5f));
        // The craft of slot 0, in its grey tint.
        Ref<GameObject> craftObject = TarnicNew<GameObject>(tarnic_string_new("Craft"));
        m_Roots.push_back(craftObject->GetInstanceID());
        m_Craft = craftObject->AddComponent<Game::InGame::Player>();
        m_Craft->spriteRenderer = Child(craftObject, "Body")->AddComponent<SpriteRenderer>();
        m_Craft->SetColor(0.5f, 0.5f, 0.5f, 1);
        m_Players = TarnicNew<Game::InGame::PlayerManager>();
        m_Players->m_SlotActive[0] = true;
        m_Players->m_CurrentPlayers[0] = m_Craft;
        InGameSystem::GetStatics().playerManager = m_Players;
        m_Control->renderTexture = TarnicNew<VorlaEngine::RenderTexture>(64, 64, 0, 0);
        m_Roots.push_back(m_Control->renderTexture->GetInstanceID());
        // Kept effect 0 of the controller: a spin flash here.
        m_SavedKept = Game::InGame::InGameControl::GetStatics().keptEffectPrefabs[0];
        Game::InGame::InGameControl::GetStatics().keptEffectPrefabs[0] = kSpinRow;
        MakePool({GlowPrefab(), PulsePrefab(), SpinPrefab(), CrossPrefab(), DimPrefab()});
    }
    void TearDown() override
    {
        Game::InGame::InGameControl::GetStatics().keptEffectPrefabs[0] = m_SavedKept;
        m_Craft = nullptr;
        m_Players = nullptr;
        m_Material = nullptr;
        EffectLevel::TearDown();
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
    }

    Ref<SpriteRenderer> SpriteChild(Ref<GameObject> parent, const char* name)
    {
        Ref<SpriteRenderer> renderer = Child(parent, name)->AddComponent<SpriteRenderer>();
        renderer->set_sprite(m_Sprites[0]);
        return renderer;
    }
    Ref<GameObject> GlowPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Glow"));
        Ref<SpriteRenderer> glow = SpriteChild(prefab, "Glow Quad");
        glow->set_sharedMaterial(m_Material);
        Ref<PlayerGlowEffect> effect = prefab->AddComponent<PlayerGlowEffect>();
        effect->glowRenderer = glow;
        effect->spriteA = SpriteChild(prefab, "A");
        effect->spriteA->set_color(Color(1, 0.8f, 0.2f, 0.3f));
        effect->spriteB = SpriteChild(prefab, "B");
        return prefab;
    }
    Ref<GameObject> PulsePrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Pulse"));
        prefab->AddComponent<SpriteRenderer>()->set_sprite(m_Sprites[0]);
        prefab->AddComponent<ScreenPulseEffect>();
        return prefab;
    }
    Ref<GameObject> SpinPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Spin"));
        Ref<GameObject> spinner = Child(prefab, "Spinner");
        for (int i = 0; i < 4; ++i) {
            Ref<SpriteRenderer> renderer = SpriteChild(spinner, "Blade");
            renderer->set_enabled(false);
        }
        Ref<Game::SpriteSwitcher> switcher =
            spinner->get_transform()->GetChild(0)->get_gameObject()->AddComponent<Game::SpriteSwitcher>();
        switcher->m_Sprites = Array<Ref<VorlaEngine::Sprite>>::New(2);
        switcher->m_Sprites[0] = m_Sprites[0];
        switcher->m_Sprites[1] = m_Sprites[1];
        switcher->m_Interval = 2;
        prefab->AddComponent<SpinFlashEffect>()->spinner = spinner->get_transform();
        return prefab;
    }
    Ref<GameObject> CrossPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Cross"));
        Ref<CrossFlareEffect> effect = prefab->AddComponent<CrossFlareEffect>();
        using Sprites = Array<Ref<SpriteRenderer>>;
        effect->coreSprites = Sprites::New(2);
        effect->barsB = Sprites::New(2);
        effect->barsC = Sprites::New(2);
        effect->rings = Array<Ref<VorlaEngine::Renderer>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            effect->coreSprites[i] = SpriteChild(prefab, "Core");
            effect->barsB[i] = SpriteChild(prefab, "Bar B");
            effect->barsB[i]->set_color(Color(0.3f, 0.6f, 1, 1));
            effect->barsC[i] = SpriteChild(prefab, "Bar C");
            effect->barsC[i]->set_color(Color(1, 0.9f, 0.5f, 1));
            effect->rings[i] = SpriteChild(prefab, "Ring");
        }
        return prefab;
    }
    Ref<GameObject> DimPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Dim"));
        Ref<PlayerDimSequence> effect = prefab->AddComponent<PlayerDimSequence>();
        Ref<GameObject> root = Child(prefab, "Root");
        effect->root = root->get_transform();
        Ref<Transform>* rig[] = {&effect->a1, &effect->a2, &effect->b1, &effect->b2, &effect->c1, &effect->c2};
        for (Ref<Transform>* t : rig)
            *t = SpriteChild(root, "Rig")->get_transform();
        for (int32_t i = 0; i < PlayerDimSequence::kFlashes; ++i)
            effect->flashes[i] = SpriteChild(prefab, "Flash")->get_transform();
        return prefab;
    }
    bool AnyActiveIn(int32_t row)
    {
        Ref<Array<Ref<Game::Actor>>> items = m_Pool->GetRowInstances(row);
        for (int32_t i = 0; items && i < items->GetLength(); ++i) {
            if (items[i] && items[i]->IsActive())
                return true;
        }
        return false;
    }

    ::Shader* m_Shader = nullptr;
    Ref<VorlaEngine::Material> m_Material;
    Ref<Game::InGame::Player> m_Craft;
    Ref<Game::InGame::PlayerManager> m_Players;
    int32_t m_SavedKept = 0;
};

TEST_F(GlowFlashDim, TheGlowCyclesItsPhaseFadesInItsSecondSecondWhitensTheCraftAndEndsAfter2Point4)
{
    m_Control->shakeOffset = Vector3(10, -20, 0);
    Ref<PlayerGlowEffect> glow = Spawn<PlayerGlowEffect>(kGlowRow, 1, 2, 3);
    ASSERT_TRUE(glow);
    // Activation: full alpha, the authored colours otherwise; the craft's tint kept.
    EXPECT_EQ(Color(1, 0.8f, 0.2f, 1), glow->spriteA->get_color());
    EXPECT_EQ(Color(0.2f, 0.4f, 0.6f, 1), m_Material->get_color());
    ExpectColor(Color(0.5f, 0.5f, 0.5f, 1), glow->savedPlayerTint[0]);

    float lastAliveAge = 0;
    int frames = 0;
    while (glow->IsActive() && frames < 200) {
        Frames(1);
        ++frames;
        if (!glow->IsActive())
            break;
        const float age = glow->m_Age;
        lastAliveAge = age;
        EXPECT_NEAR(std::fmod(age, 1.0f), glow->phase, 1e-6f);
        // It follows the shake at 5 %.
        ExpectVector(Vector3(1.5f, 1, 3), glow->get_transform()->get_localPosition());
        const float g = age <= 1 ? 1 : 1 - std::min(1.0f, std::max(0.0f, age - 1));
        EXPECT_NEAR(g, glow->spriteA->get_color().a, 1e-5f) << age;
        EXPECT_NEAR(g, m_Material->get_color().a, 1e-5f) << age;
        EXPECT_NEAR(std::min(1.0f, g * 1.6f), glow->spriteB->get_color().a, 1e-5f) << age;
        if (age < 1.375f) {
            EXPECT_EQ(1, glow->spriteB->get_color().a) << age;
        }
        const Color tint =
            age <= 1 ? Color(0.5f, 0.5f, 0.5f, 1) : Color::Lerp(Color(1, 1, 1, 1), Color(0.5f, 0.5f, 0.5f, 1), g);
        ExpectColor(tint, m_Craft->GetColor());
        if (age >= 2.0f) {
            EXPECT_EQ(0, glow->spriteA->get_color().a);
            EXPECT_EQ(0, glow->spriteB->get_color().a);
            EXPECT_EQ(0, m_Material->get_color().a);
            EXPECT_EQ(Color(1, 1, 1, 1), m_Craft->GetColor());
        }
    }
    EXPECT_LE(lastAliveAge, PlayerGlowEffect::kLifetime);
    EXPECT_GT(lastAliveAge + kTick, PlayerGlowEffect::kLifetime);
    EXPECT_FALSE(glow->IsActive());
    EXPECT_EQ(Color(1, 1, 1, 1), m_Craft->GetColor());

    // Exactly at 2.4 it is still alive; just past it, it ends.
    glow = Spawn<PlayerGlowEffect>(kGlowRow);
    ASSERT_TRUE(glow);
    glow->m_Age = PlayerGlowEffect::kLifetime;
    EXPECT_TRUE(glow->OnUpdate(0, 0));
    glow->m_Age = std::nextafter(PlayerGlowEffect::kLifetime, 3.0f);
    EXPECT_FALSE(glow->OnUpdate(0, 0));
}

TEST_F(GlowFlashDim, WithNoCraftTheGlowAndTheDimSequenceSkipTheirTintAndStillRunOut)
{
    m_Players->m_SlotActive[0] = false;
    m_Craft->SetColor(0.3f, 0.3f, 0.3f, 1);
    Ref<PlayerGlowEffect> glow = Spawn<PlayerGlowEffect>(kGlowRow);
    Ref<PlayerDimSequence> dim = Spawn<PlayerDimSequence>(kDimRow);
    ASSERT_TRUE(glow && dim);
    LogCapture log(LogCapture::kConsoleSilenced);
    Frames(150);
    EXPECT_FALSE(glow->IsActive());
    EXPECT_FALSE(dim->IsActive());
    EXPECT_EQ(PlayerDimSequence::kEnded, dim->pose);
    ExpectColor(Color(0.3f, 0.3f, 0.3f, 1), m_Craft->GetColor());
    EXPECT_TRUE(log.Problems().empty());
}

TEST_F(GlowFlashDim, ThePulseRisesWithACubicThenFallsWithAnOvershootAndNeverWritesItsFinalZero)
{
    Ref<ScreenPulseEffect> pulse = Spawn<ScreenPulseEffect>(kPulseRow);
    ASSERT_TRUE(pulse);
    EXPECT_EQ(Vector3(570, 570, 1), pulse->GetLocalScale());
    EXPECT_EQ(0, pulse->GetStrength());
    EXPECT_TRUE(pulse->IsRising());

    bool wasRising = true, fell = false;
    float lowest = 1, lastStrength = 0, lastFallAge = 0;
    int frames = 0;
    while (pulse->IsActive() && frames < 60) {
        Frames(1);
        ++frames;
        if (!pulse->IsActive())
            break;
        const float s = pulse->GetStrength();
        if (pulse->IsRising()) {
            EXPECT_TRUE(wasRising) << "rising again after the fall began";
            EXPECT_NEAR(Easing::InCubic(0, 1, pulse->m_Age / ScreenPulseEffect::kRiseTime), s, 1e-6f);
            EXPECT_LT(pulse->m_Age, ScreenPulseEffect::kRiseTime);
        } else if (wasRising) {
            // The frame the rise ends: full strength, the fall's clock restarted.
            EXPECT_EQ(1, s);
            EXPECT_EQ(0, pulse->m_Age);
            wasRising = false;
        } else {
            fell = true;
            EXPECT_NEAR(Easing::OutBack(1, 0, pulse->m_Age / ScreenPulseEffect::kFallTime), s, 1e-6f);
            EXPECT_LT(pulse->m_Age, ScreenPulseEffect::kFallTime);
            lastFallAge = pulse->m_Age;
        }
        lowest = std::min(lowest, s);
        lastStrength = s;
    }
    EXPECT_TRUE(fell);
    EXPECT_FALSE(pulse->IsActive());
    EXPECT_LT(lowest, 0) << "the back ease dips below 0";
    EXPECT_NE(0, lastStrength);
    EXPECT_GT(lastFallAge + kTick, ScreenPulseEffect::kFallTime);
    // The rise takes 6 frames at 60 a second, the fall 23 more (the last at age 0.383341), and
    // the pulse is returned on the next.
    EXPECT_EQ(6 + 23 + 1, frames);
}

TEST_F(GlowFlashDim, ALongFirstFrameJumpsThePulseToFullAndStartsTheFallInThatFrame)
{
    Ref<ScreenPulseEffect> pulse = Spawn<ScreenPulseEffect>(kPulseRow);
    ASSERT_TRUE(pulse);
    InGameSystem::UpdateWorld(0.15f, 0.15f);
    EXPECT_FALSE(pulse->IsRising());
    EXPECT_TRUE(pulse->IsActive());
    // The fall ran at once from age 0: OutBack at 0 is its start, 1.
    EXPECT_EQ(0, pulse->m_Age);
    EXPECT_FLOAT_EQ(1, pulse->GetStrength());
    Frames(1);
    EXPECT_NEAR(Easing::OutBack(1, 0, kTick / ScreenPulseEffect::kFallTime), pulse->GetStrength(), 1e-6f);
}

TEST_F(GlowFlashDim, TheSpinFlashEnablesItsRenderersFirstThenShrinksFrom6To0Point1Within0Point24)
{
    Ref<SpinFlashEffect> flash = Spawn<SpinFlashEffect>(kSpinRow);
    ASSERT_TRUE(flash);
    ASSERT_EQ(4, flash->count);
    ASSERT_TRUE(flash->switcher);
    EXPECT_EQ(2, flash->switcher->GetCount());
    EXPECT_FALSE(flash->renderers[0]->get_enabled());
    EXPECT_EQ(Vector3(6, 6, 6), flash->GetLocalScale());
    Frames(1);
    // The first update only switches the renderers on and restarts the clock.
    for (int32_t i = 0; i < flash->count; ++i)
        EXPECT_TRUE(flash->renderers[i]->get_enabled());
    EXPECT_EQ(0, flash->m_Age);
    EXPECT_EQ(Vector3(6, 6, 6), flash->GetLocalScale());
    // The spinner turns 900 deg/s the other way about the spin axis (0, 0, -1): +z here.
    EXPECT_NEAR(900 * kTick, flash->spinner->get_localEulerAngles().z, 1e-3f);

    float lastScale = 6, peak = 0;
    int frames = 0;
    while (flash->IsActive() && frames < 60) {
        Frames(1);
        ++frames;
        if (!flash->IsActive())
            break;
        const float t = flash->m_Age / SpinFlashEffect::kDuration;
        const float scale = flash->GetLocalScale().x;
        EXPECT_NEAR(Easing::Linear(0.1f, 6, Easing::InCubic(1, 0, t)), scale, 1e-4f);
        EXPECT_LT(scale, lastScale);
        lastScale = scale;
        const float alpha = flash->renderers[3]->get_color().a;
        const float expected = t < 0.25f ? Easing::InQuad(0, 1, 4 * t) : Easing::InCubic(1, 0, (t - 0.25f) / 0.75f);
        EXPECT_NEAR(expected, alpha, 1e-5f);
        peak = std::max(peak, alpha);
    }
    EXPECT_GT(peak, 0.9f);
    EXPECT_GT(lastScale, 0.1f);
    // 0.24 s at 60 a second: 14 frames shown, returned on the 15th.
    EXPECT_EQ(15, frames);
}

TEST_F(GlowFlashDim, TheCrossFlareTurnsFrom220To115WithItsSpinRingsFadeCubicBarsQuadraticAndEndsAt0Point33334)
{
    Ref<CrossFlareEffect> flare = Spawn<CrossFlareEffect>(kCrossRow);
    ASSERT_TRUE(flare && flare->ready);
    const Vector3 axis = Game::InGame::DirectionTable::GetStatics().rotationAxis;
    ExpectColor(Color(1, 0.9f, 0.5f, 1), flare->coreSprites[0]->get_color());
    ExpectColor(Color(0.3f, 0.6f, 1, 1), flare->coreSprites[1]->get_color());
    ExpectVector(Vector3(0.5f, 0.5f, 1), flare->ringTransform->get_localScale());

    float lastTurnBase = 1000, lastTimer = 0;
    int frames = 0;
    bool snapped = false;
    while (flare->IsActive() && frames < 60) {
        Frames(1);
        ++frames;
        if (!flare->IsActive())
            break;
        const float timer = flare->timer;
        lastTimer = timer;
        EXPECT_LE(flare->turnBase, lastTurnBase);
        lastTurnBase = flare->turnBase;
        const Vector3 expectedTurn =
            VorlaEngine::Quaternion::AngleAxis(flare->turnBase - 230 * timer, axis) * Vector3(1, 0, 0);
        ExpectVector(expectedTurn, flare->GetLocalRotation() * Vector3(1, 0, 0), 1e-4f);
        const float barAlpha = Easing::InQuad(1, 0, timer / CrossFlareEffect::kDuration);
        EXPECT_NEAR(barAlpha, flare->barsB[0]->get_color().a, 1e-5f);
        EXPECT_NEAR(barAlpha, flare->barsC[1]->get_color().a, 1e-5f);
        if (timer < CrossFlareEffect::kStretchTime) {
            const float t = timer / CrossFlareEffect::kStretchTime;
            EXPECT_NEAR(220 - Easing::InOutCubic(0, 105, t), flare->turnBase, 1e-3f);
            // The rings took the cubic fade in the same frame the bars took the quadratic one.
            EXPECT_NEAR(Easing::InCubic(1, 0, t), flare->ringColorA.a, 1e-5f);
            EXPECT_NEAR(Easing::InCubic(1, 0, t), flare->ringColorB.a, 1e-5f);
            EXPECT_NE(flare->ringColorA.a, flare->barsC[0]->get_color().a);
            ExpectVector(Easing::EvaluateVector3(2, Vector3(0.5f, 0.5f, 1), Vector3(4, 4, 1), t),
                         flare->ringTransform->get_localScale());
            ExpectVector(
                Easing::LerpVector3(Vector3(2.0f, 0.5f, 1), Vector3(0.2f, 5.0f, 1), Easing::InOutQuad(0, 1, t)),
                flare->barBTransforms[0]->get_localScale());
            EXPECT_NEAR(Easing::OutQuad(1, 0, t), flare->coreSprites[0]->get_color().a, 1e-5f);
        } else {
            snapped = true;
            EXPECT_EQ(115, flare->turnBase);
            EXPECT_EQ(0, flare->coreSprites[0]->get_color().a);
            EXPECT_FALSE(flare->ringAnimating);
            const float u = (timer - CrossFlareEffect::kStretchTime) / CrossFlareEffect::kSnapTime;
            ExpectVector(Vector3(Easing::Linear(0.7f, 1.4f, Easing::OutQuad(0, 1, u)),
                                 Easing::Linear(6.0f, 2.0f, Easing::OutCubic(0, 1, u)), 1),
                         flare->barCTransforms[1]->get_localScale());
        }
    }
    EXPECT_TRUE(snapped);
    EXPECT_FALSE(flare->IsActive());
    EXPECT_LT(lastTimer, CrossFlareEffect::kDuration);
    EXPECT_GE(flare->timer, CrossFlareEffect::kDuration);
}

TEST_F(GlowFlashDim, TheDimSequenceStepsOnePoseAFrameDimsTheCraftAndEndsTakingKeptEffect0)
{
    Ref<PlayerDimSequence> dim = Spawn<PlayerDimSequence>(kDimRow);
    ASSERT_TRUE(dim && dim->ready);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(dim->flashRenderers[i]->get_enabled());
        EXPECT_EQ(2, dim->flashRenderers[i]->get_sortingOrder());
    }
    ExpectVector(Vector3(0, 98, 0), dim->root->get_localEulerAngles(), 1e-3f);
    EXPECT_FALSE(AnyActiveIn(kSpinRow));

    // The age at which each pose was applied, one pose a frame at most.
    std::vector<float> appliedAt;
    float previousAge = 0;
    int frames = 0;
    while (dim->IsActive() && frames < 120) {
        const int32_t before = dim->pose;
        Frames(1);
        ++frames;
        const int32_t after = dim->pose;
        EXPECT_LE(after - before, 1);
        if (after != before)
            appliedAt.push_back(dim->m_Age);
        if (after <= 2) {
            EXPECT_FALSE(dim->flashRenderers[0]->get_enabled()) << "pose " << after;
        }
        if (after == 3) {
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_TRUE(dim->flashRenderers[i]->get_enabled());
            ExpectVector(Vector3(0, 80, 0), dim->root->get_localEulerAngles(), 1e-3f);
            ExpectVector(Vector3(15, 15, 1), dim->flashes[0]->get_localScale());
            ExpectVector(Vector3(-2, 0, 5), dim->flashes[1]->get_localPosition());
        }
        if (after == 6) {
            EXPECT_TRUE(dim->flashRenderers[0]->get_enabled());
            EXPECT_FALSE(dim->flashRenderers[1]->get_enabled());
            EXPECT_FALSE(dim->flashRenderers[2]->get_enabled());
            ExpectVector(Vector3(-20, 0, -16), dim->flashes[2]->get_localPosition());
        }
        if (after == 9)
            ExpectVector(Vector3(22, 0, 0), dim->a1->get_localPosition());
        const Color tint =
            Color::Lerp(Color(0.5f, 0.5f, 0.5f, 1), PlayerDimSequence::DimColor(), std::min(1.0f, dim->m_Age / 0.8f));
        ExpectColor(tint, m_Craft->GetColor());
        previousAge = dim->m_Age;
    }
    (void)previousAge;
    ASSERT_EQ(11u, appliedAt.size());
    // Poses 0-4 and 8-10 wait 0.050000995 s, 5-7 0.083335 s: each applied on the first frame
    // its own clock reaches its step.
    float due = 0;
    for (int32_t i = 0; i < 11; ++i) {
        due += i >= 5 && i <= 7 ? 0.083335f : 0.050000995f;
        EXPECT_GE(appliedAt[i], due - 1e-4f) << "pose " << i;
        EXPECT_LT(appliedAt[i], due + kTick + 1e-4f) << "pose " << i;
    }
    EXPECT_EQ(PlayerDimSequence::kEnded, dim->pose);
    EXPECT_FALSE(dim->IsActive());
    EXPECT_TRUE(AnyActiveIn(kSpinRow)) << "pose 10 takes the controller's kept effect 0";
    // The last tint stays on the craft.
    const Color last = m_Craft->GetColor();
    Frames(2);
    EXPECT_EQ(last, m_Craft->GetColor());
}

TEST_F(GlowFlashDim, ALongFrameAdvancesTheDimSequenceOnePoseAndCarriesTheRemainder)
{
    Ref<PlayerDimSequence> dim = Spawn<PlayerDimSequence>(kDimRow);
    ASSERT_TRUE(dim);
    InGameSystem::UpdateWorld(0.12f, 0.12f);
    EXPECT_EQ(1, dim->pose);
    EXPECT_NEAR(0.12f - PlayerDimSequence::kShortStep, dim->poseTimer, 1e-6f);
    ExpectVector(Vector3(0, 0, 48), dim->b1->get_localPosition());
    EXPECT_FALSE(dim->flashRenderers[0]->get_enabled());
    // The carried remainder passes pose 1's step with a tiny frame.
    InGameSystem::UpdateWorld(0.001f, 0.001f);
    EXPECT_EQ(2, dim->pose);
    EXPECT_NEAR(0.121f - 2 * PlayerDimSequence::kShortStep, dim->poseTimer, 1e-6f);
    InGameSystem::UpdateWorld(0.001f, 0.001f);
    EXPECT_EQ(2, dim->pose);
}

TEST_F(GlowFlashDim, PrefabsLackingTheirPiecesAreReportedAndTheEffectsStillEnd)
{
    LogCapture log(LogCapture::kConsoleSilenced);
    m_Pool->Destroy();
    m_Pool = nullptr;
    std::vector<Ref<GameObject>> bare;
    for (const char* name : {"Bare Cross", "Bare Dim"})
        bare.push_back(TarnicNew<GameObject>(tarnic_string_new(name)));
    bare[0]->AddComponent<CrossFlareEffect>();
    bare[1]->AddComponent<PlayerDimSequence>();
    MakePool(bare);
    EXPECT_TRUE(log.Contains("CrossFlareEffect: the prefab needs"));
    EXPECT_TRUE(log.Contains("PlayerDimSequence: the prefab needs"));
    Ref<CrossFlareEffect> flare = Spawn<CrossFlareEffect>(0);
    Ref<PlayerDimSequence> dim = Spawn<PlayerDimSequence>(1);
    ASSERT_TRUE(flare && dim);
    Game::InGame::InGameControl::GetStatics().keptEffectPrefabs[0] = 0;
    Frames(60);
    EXPECT_FALSE(flare->IsActive());
    EXPECT_FALSE(dim->IsActive());
}

} // namespace GlowFlashDimTests
