// Boss D's turning emitter on a part of an enemy from the hub's enemy pool, begun as the boss
// begins it and ticked by the player loop at the fixed step: the volleys' aims and rings, the
// single volley of a long frame, and the side projectiles' sprays.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/d/EnemyBehaviour046.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::Fired;
using VorlaEngine::Vector3;

class BossDEmitter : public FireIntervalTests::FireIntervalTest
{
protected:
    // The emitter on an enemy part, idle (the part begins its behaviours as it is placed);
    // every frame notes bullets and projectiles and, after a volley, its gun direction.
    Ref<EnemyBehaviour046> Emitter()
    {
        Ref<EnemyBehaviour046> emitter = SpawnEnemy<EnemyBehaviour046>([](EnemyBehaviour046&) {});
        emitter->Stop();
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        m_Fired.clear();
        m_Seen.assign(2, std::vector<uint64_t>());
        // The enemy's first frame after it is placed.
        Run(1);
        PatternTests::g_FrameHook = [this, emitter](float dt) {
            const int32_t before = emitter->m_VolleyCount;
            Step(dt);
            Note();
            if (emitter->m_VolleyCount != before)
                m_Volleys.push_back({PatternTests::g_Frame, emitter->m_GunPortDirections[0]});
        };
        return emitter;
    }
    std::vector<Fired> ShotsAt(int frame) const
    {
        std::vector<Fired> out;
        for (const Fired& f : Of(true))
            if (f.frame == frame)
                out.push_back(f);
        return out;
    }

    struct Volley
    {
        int frame;
        Vector3 gun;
    };
    std::vector<Volley> m_Volleys;
};

TEST_F(BossDEmitter, VolleysOpenFifteenDegreesEverySecondAndRingTheEvenOnes)
{
    MakePool(1500, 80);
    Ref<EnemyBehaviour046> emitter = Emitter();
    emitter->Begin(0, 1.5000299f);
    Run(92 + 16 * 6 + 2);
    ASSERT_EQ(7u, m_Volleys.size());
    // About 1.5 s to the first, then 0.266672 s (16 frames) apart.
    EXPECT_NEAR(91, m_Volleys[0].frame, 1);
    for (size_t k = 1; k < m_Volleys.size(); ++k)
        EXPECT_NEAR(16, m_Volleys[k].frame - m_Volleys[k - 1].frame, 1) << k;
    // 90, 75, 105, 60, 120, 45, 135: relative to the first, -15, +15, -30, +30 ... one way.
    const float expected[7] = {0, -15, 15, -30, 30, -45, 45};
    const float sense = ClockwiseDegrees(m_Volleys[0].gun, m_Volleys[1].gun) > 0 ? -1.0f : 1.0f;
    for (size_t k = 0; k < m_Volleys.size(); ++k) {
        EXPECT_NEAR(expected[k], sense * ClockwiseDegrees(m_Volleys[0].gun, m_Volleys[k].gun), 1e-2f) << k;
        const std::vector<Fired> shots = ShotsAt(m_Volleys[k].frame);
        std::vector<Fired> sides, ring;
        for (const Fired& f : shots)
            (static_cast<Shot*>(f.actor)->m_HitPoints == 3000 ? sides : ring).push_back(f);
        ASSERT_EQ(2u, sides.size()) << k;
        for (const Fired& f : sides) {
            EXPECT_NEAR(240, f.speed, 1e-3f);
            EXPECT_FALSE(static_cast<Shot*>(f.actor)->HasFlag(Shot::kSlowOnHit));
            EXPECT_NEAR(0,
                        std::fabs(ClockwiseDegrees(m_Volleys[k].gun, f.direction)) < 90
                            ? ClockwiseDegrees(m_Volleys[k].gun, f.direction)
                            : 180 - std::fabs(ClockwiseDegrees(m_Volleys[k].gun, f.direction)),
                        1e-2f)
                << k << ": along the gun and against it";
        }
        ASSERT_EQ(k % 2 == 0 ? 8u : 0u, ring.size()) << k;
        std::vector<float> angles;
        for (const Fired& f : ring) {
            EXPECT_EQ(2000, static_cast<Shot*>(f.actor)->m_HitPoints);
            EXPECT_TRUE(static_cast<Shot*>(f.actor)->HasFlag(Shot::kSlowOnHit));
            EXPECT_NEAR(150, f.speed, 1e-3f);
            angles.push_back(ClockwiseDegrees(-m_Volleys[k].gun, f.direction));
        }
        std::sort(angles.begin(), angles.end());
        for (size_t j = 0; j < angles.size(); ++j)
            EXPECT_NEAR(-160 + 40.0f * j, angles[j], 1e-2f) << k << " ring " << j;
    }
}

TEST_F(BossDEmitter, ALongFrameFiresOneVolleyAndTheNextComesAFullIntervalLater)
{
    MakePool(300, 40);
    Ref<EnemyBehaviour046> emitter = Emitter();
    emitter->Begin(0, 0);
    Frame(0.6);
    EXPECT_EQ(1, emitter->m_VolleyCount);
    EXPECT_NEAR(0.266672f, emitter->m_Timer, 1e-5f);
    Frame(0.266672 - 0.002);
    EXPECT_EQ(1, emitter->m_VolleyCount);
    Frame(0.002);
    EXPECT_EQ(2, emitter->m_VolleyCount);
}

TEST_F(BossDEmitter, SideProjectileEmitsEveryPairDueInItsFrameWithItsAdvance)
{
    MakePool(300, 40);
    Ref<EnemyBehaviour046> emitter = Emitter();
    emitter->Begin(0, 0);
    Run(1);
    ASSERT_EQ(1, emitter->m_VolleyCount);
    emitter->Stop();
    std::vector<Fired> sides;
    for (const Fired& f : Of(true))
        if (static_cast<Shot*>(f.actor)->m_HitPoints == 3000)
            sides.push_back(f);
    ASSERT_EQ(2u, sides.size());
    // Each sprayed its first pair in the frame it left; a 0.5 s frame then brings the two
    // more pairs due within it, each moved on by its own advance.
    auto sprayed = [&](size_t from) {
        std::vector<float> ages;
        for (size_t i = from; i < m_Live.size(); ++i) {
            EXPECT_EQ(17, m_Live[i].row);
            EXPECT_NEAR(240, m_Live[i].speed, 1e-3f);
            // Moved on by its advance from the projectile that sprayed it.
            float advance = 1e9f;
            for (const Fired& f : sides) {
                const Vector3 d = m_Live[i].position - static_cast<Shot*>(f.actor)->m_FieldPosition;
                advance = std::min(advance, std::sqrt(d.x * d.x + d.y * d.y) / 240);
            }
            ages.push_back(advance);
        }
        std::sort(ages.begin(), ages.end());
        return ages;
    };
    ASSERT_EQ(2u * 2u, m_Live.size());
    size_t before = m_Live.size();
    Frame(0.5);
    std::vector<float> ages = sprayed(before);
    // (advances, each from the projectile's position after its step)
    ASSERT_EQ(2u * 2u * 2u, ages.size());
    for (size_t i = 0; i < ages.size(); ++i)
        EXPECT_NEAR(i < 4 ? 0.0333f : 0.2667f, ages[i], 2e-3f) << i;
    // A projectile whose first spray is due at once and whose step is 0.5 s: three pairs.
    Shot* shot = static_cast<Shot*>(sides[0].actor);
    ASSERT_TRUE(shot->IsActive());
    shot->m_ScratchFloats[0] = 0;
    before = m_Live.size();
    shot->m_Mover->Invoke(shot, 0.5f);
    NoteLive();
    ages = sprayed(before);
    ASSERT_EQ(3u * 2u, ages.size());
    const float expected[3] = {0.0333f, 0.2667f, 0.5f};
    for (size_t i = 0; i < ages.size(); ++i)
        EXPECT_NEAR(expected[i / 2], ages[i], 2e-3f) << i;
}

} // namespace
