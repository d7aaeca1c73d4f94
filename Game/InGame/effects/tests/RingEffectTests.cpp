// The ring effects of the effect pool (spinning burst, tilted ring, ring pulse), spawned from
// prefabs made here and ticked by the hub's world update at the fixed step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/InGame/effects/RingEffects.h"
#include "Game/InGame/effects/tests/EffectFixture.h"
#include "Game/framework/math/Easing.h"
#include "Runtime/testing/LogCapture.h"

namespace {

using EffectTests::EffectLevel;
using Game::Easing;
using Game::InGame::PropertyBlockEffect;
using Game::InGame::RingPulseEffect;
using Game::InGame::TiltedRingEffect;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

constexpr int32_t kBurstRow = 0;
constexpr int32_t kTiltedRow = 1;
constexpr int32_t kTiltedOffRow = 2;
constexpr int32_t kPulseRow = 3;

class RingEffects : public EffectLevel
{
protected:
    void SetUp() override
    {
        EffectLevel::SetUp();
        Ref<GameObject> off = RingPrefab<TiltedRingEffect>("Tilted Off");
        off->GetComponent<TiltedRingEffect>()->easeInOut = false;
        MakePool({RingPrefab<PropertyBlockEffect>("Burst"), RingPrefab<TiltedRingEffect>("Tilted"), off,
                  RingPrefab<RingPulseEffect>("Pulse")});
    }
    // The effect on the root, its ring quad on a child.
    template <class T> Ref<GameObject> RingPrefab(const char* name)
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new(name));
        Child(prefab, "Ring")->AddComponent<VorlaEngine::SpriteRenderer>();
        prefab->AddComponent<T>();
        return prefab;
    }
    // Frames until the actor is returned (at most limit), calling each after every frame.
    template <class T, class F> int RunOut(Ref<T> actor, F each, int limit = 120)
    {
        int frames = 0;
        while (actor->IsActive() && frames < limit) {
            Frames(1);
            ++frames;
            each();
        }
        return frames;
    }
    static float Angle(Ref<Game::Actor> actor) { return actor->GetLocalEulerAngles().z; }
};

TEST_F(RingEffects, TheOpenRingSpinsForwardInItsColourAndRisesToItsTargetWithoutALastWrite)
{
    Ref<PropertyBlockEffect> ring = Spawn<PropertyBlockEffect>(kBurstRow);
    ASSERT_TRUE(ring);
    ring->SetColorVector(false, 1, 1.0f);
    EXPECT_EQ(PropertyBlockEffect::Palette(1), ring->ringColor);
    EXPECT_NEAR(196 / 255.0f, ring->ringColor.r, 1e-6f);
    EXPECT_FLOAT_EQ(900, ring->spinSpeed);
    EXPECT_FLOAT_EQ(40, ring->ringVector.y);

    float lastY = ring->ringVector.y, lastAngle = ring->angle, lastAge = 0;
    int frames = RunOut(ring, [&] {
        if (!ring->IsActive())
            return;
        const float t = ring->m_Age / PropertyBlockEffect::kOpenDuration;
        EXPECT_NEAR(Easing::OutCubic(40, 220, t), ring->ringVector.y, 1e-3f);
        EXPECT_NEAR(Easing::InOutQuad(0.4f, 1, t), ring->ringVector.x, 1e-5f);
        EXPECT_GT(ring->ringVector.y, lastY);
        EXPECT_NEAR(900 * Game::kTick, ring->angle - lastAngle, 1e-3f);
        lastY = ring->ringVector.y;
        lastAngle = ring->angle;
        lastAge = ring->m_Age;
    });
    EXPECT_FALSE(ring->IsActive());
    EXPECT_NEAR(PropertyBlockEffect::kOpenDuration, lastAge + Game::kTick, Game::kTick);
    EXPECT_EQ(20, frames);
    // Returned with the last eased value: the target itself is never written.
    EXPECT_LT(ring->ringVector.y, 220);
    EXPECT_GT(ring->ringVector.y, 219);
    EXPECT_FALSE(m_Control->get_IsShaking()) << "only the burst shakes";
}

TEST_F(RingEffects, TheBurstRingShakesOnceOnTheFrameItEnds)
{
    Ref<PropertyBlockEffect> ring = Spawn<PropertyBlockEffect>(kBurstRow);
    ASSERT_TRUE(ring);
    ring->SetColorVector(true, 0, 1.5f);
    EXPECT_FLOAT_EQ(-900, ring->spinSpeed);
    EXPECT_FLOAT_EQ(300, ring->ringVector.y);
    int shakes = 0;
    bool shookWhileAlive = false;
    RunOut(ring, [&] {
        if (m_Control->get_IsShaking()) {
            ++shakes;
            shookWhileAlive |= ring->IsActive();
            EXPECT_FLOAT_EQ(0.1f, m_Control->shakeRemaining);
            EXPECT_FLOAT_EQ(10, m_Control->shakeAmplitude);
            // Cleared, so a second shake would show.
            m_Control->shaking = false;
        }
        if (ring->IsActive()) {
            EXPECT_NEAR(Easing::InCubic(300, 0, ring->m_Age / PropertyBlockEffect::kBurstDuration), ring->ringVector.y,
                        1e-3f);
        }
    });
    Frames(5);
    EXPECT_FALSE(ring->IsActive());
    EXPECT_FALSE(m_Control->get_IsShaking());
    EXPECT_EQ(1, shakes);
    EXPECT_FALSE(shookWhileAlive);
}

TEST_F(RingEffects, AWrongPaletteIndexIsLoggedAndTheColourKept)
{
    Ref<PropertyBlockEffect> ring = Spawn<PropertyBlockEffect>(kBurstRow);
    ASSERT_TRUE(ring);
    ring->SetColorVector(false, 1, 1.0f);
    LogCapture log(LogCapture::kConsoleSilenced);
    for (int32_t index : {2, -1}) {
        ring->SetColorVector(false, index, 1.0f);
        EXPECT_EQ(PropertyBlockEffect::Palette(1), ring->ringColor);
    }
    EXPECT_EQ(2, log.Count("is not 0 or 1"));
    // The ring still runs out.
    RunOut(ring, [] {});
    EXPECT_FALSE(ring->IsActive());
}

TEST_F(RingEffects, ATiltedRingOpensByItsEasingAndOnlyTheEaseOffKindResetsItsRing)
{
    struct Case
    {
        int32_t row;
        bool easeInOut;
        float startY;
    };
    for (const Case& c : {Case{kTiltedRow, true, 110}, Case{kTiltedOffRow, false, 80}}) {
        SCOPED_TRACE(c.row);
        Ref<TiltedRingEffect> ring = Spawn<TiltedRingEffect>(c.row);
        ASSERT_TRUE(ring);
        ring->Setup(Quaternion::get_identity(), 25, 90, 1.5f);
        EXPECT_FLOAT_EQ(c.startY, ring->startY);
        EXPECT_GE(ring->sizeFactor, 1.5f);
        EXPECT_LE(ring->sizeFactor, 1.65f);
        ring->get_RingTransform()->set_localPosition(Vector3(0, -50, 0));
        float lastY = 0;
        RunOut(ring, [&] {
            if (!ring->IsActive())
                return;
            const float t = ring->m_Age / TiltedRingEffect::kOpenDuration;
            const float y = c.easeInOut ? Easing::InOutQuad(c.startY, 240, t) : Easing::OutQuad(c.startY, 240, t);
            EXPECT_NEAR(y * ring->sizeFactor, ring->ringVector.y, 1e-3f);
            const Vector3 angles = ring->get_RingTransform()->get_localEulerAngles();
            EXPECT_NEAR(60, angles.x, 1e-2f);
            EXPECT_NEAR(25, angles.y, 1e-2f);
            lastY = ring->ringVector.y;
        });
        ASSERT_FALSE(ring->IsActive());
        EXPECT_EQ(lastY, ring->ringVector.y) << "no last write";
        EXPECT_LT(lastY, 240 * ring->sizeFactor);
        EXPECT_FLOAT_EQ(c.easeInOut ? -50.0f : 0.0f, ring->get_RingTransform()->get_localPosition().y);
    }
}

TEST_F(RingEffects, APulseCollapsedWhileGrowingJumpsToItsFullSizeAndIsReturnedAFrameAfterItsEnd)
{
    Ref<RingPulseEffect> ring = Spawn<RingPulseEffect>(kPulseRow);
    ASSERT_TRUE(ring);
    ring->Setup(0.4f, 100, 0.85f, Color(1, 0, 0, 1));
    Frames(6);
    ASSERT_TRUE(ring->IsGrowing());
    EXPECT_FLOAT_EQ(0.85f, ring->ringVector.x) << "x holds while growing";
    EXPECT_LT(ring->ringVector.y, 100);
    ring->Collapse();
    EXPECT_FALSE(ring->IsGrowing());
    EXPECT_FLOAT_EQ(-1200, ring->spinSpeed);
    std::vector<int32_t> states;
    RunOut(ring, [&] {
        states.push_back(ring->state);
        if (ring->state == RingPulseEffect::kCollapsing) {
            const float t = ring->timer / RingPulseEffect::kCollapseDuration;
            EXPECT_NEAR(Easing::InQuad(0.85f, 1, t), ring->ringVector.x, 1e-5f);
            EXPECT_NEAR(Easing::Linear(100, 0, t), ring->ringVector.y, 1e-3f);
        }
    });
    EXPECT_FALSE(ring->IsActive());
    // Three collapsing frames, the end values written, then one more frame before the return.
    EXPECT_EQ((std::vector<int32_t>{2, 2, 2, 3, 3}), states);
    EXPECT_FLOAT_EQ(1, ring->ringVector.x);
    EXPECT_FLOAT_EQ(0, ring->ringVector.y);
}

TEST_F(RingEffects, APulseNeverCollapsedHoldsAtItsFullSize)
{
    Ref<RingPulseEffect> ring = Spawn<RingPulseEffect>(kPulseRow);
    ASSERT_TRUE(ring);
    EXPECT_FLOAT_EQ(1200, ring->spinSpeed);
    Frames(240);
    ASSERT_TRUE(ring->IsActive());
    EXPECT_EQ(RingPulseEffect::kHolding, ring->state);
    EXPECT_FLOAT_EQ(220, ring->ringVector.y);
    EXPECT_FLOAT_EQ(0.65f, ring->ringVector.x);
}

} // namespace
