// The path flyer L from the hub's enemy pool (row 53), ticked by the pool every frame of the
// player loop at the fixed step: its flight, the one K it releases, and its trail of sprite
// parts from the effect pool (row 19), one per 9 units of ground travel, and the shadows of
// L and its K.
#include <cmath>

#include "Game/InGame/effects/SpriteShadow.h"
#include "Game/InGame/enemies/parts/k/tests/FlyerFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

TARNIC_DEFINE_CLASS(PatternTests::PatternFrameDriver, "GameTests", "PatternFrameDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, PatternTests::PatternFrameDriver, Update); })
TARNIC_DEFINE_CLASS(PatternTests::PatternPart, "GameTests", "PatternPart", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, PatternTests::PatternPart, Game::InGame::IEnemyBehaviourOwner);
})

namespace {

using namespace Game::InGame;
using FlyerTests::kRowK;
using FlyerTests::kRowL;
using FlyerTests::kTrailRow;
using VorlaEngine::Vector3;

class TypeL : public FlyerTests::FlyerTest
{
protected:
    void SetUp() override
    {
        FlyerTest::SetUp();
        MakeEnemyPool(true);
    }
    Ref<PartsEnemyTypeL> Spawn() { return SpawnRow<PartsEnemyTypeL>(kRowL, Vector3(0, 0, 0)); }
    std::vector<Ref<SpritePart>> Trail() { return ActiveIn<SpritePart>(m_Effects.Get(), kTrailRow); }
};

TEST_F(TypeL, FliesItsPathOnceAndReleasesOneKThatMovesToItsOwnPathStartAtOnce)
{
    Ref<PartsEnemyTypeL> l = Spawn();
    EXPECT_EQ(m_PathL->get_StartPoint(), l->get_transform()->get_localPosition()) << "reset at the path start";
    Run(1);
    std::vector<Ref<PartsEnemyTypeK>> ks = ActiveIn<PartsEnemyTypeK>(m_Enemies.Get(), kRowK);
    ASSERT_EQ(1u, ks.size()) << "exactly one K per flight";
    // Released at (0, 0, 0) and launched on pattern 1 in the same frame: on its path start.
    EXPECT_EQ(1, ks[0]->patternIndex);
    EXPECT_EQ(m_PathK->get_StartPoint(), ks[0]->m_LocalPosition);
    EXPECT_EQ(2, l->phase);
    // 0.3 s at the start, then the path in 0.6 s; the flight colour from the end of the wait.
    Run(16);
    EXPECT_EQ(m_PathL->get_StartPoint(), l->m_LocalPosition);
    EXPECT_NE(PartsEnemyTypeL::GetStatics().flightColour, l->spriteRenderer->get_color()) << "not yet";
    Run(3);
    EXPECT_EQ(PartsEnemyTypeL::GetStatics().flightColour, l->spriteRenderer->get_color());
    int frames = 0;
    while (l->IsActive() && frames < 100) {
        Run(1);
        ++frames;
    }
    EXPECT_NEAR(36, frames, 2) << "0.6 s of flight";
    EXPECT_EQ(1u, ActiveIn<PartsEnemyTypeK>(m_Enemies.Get(), kRowK).size()) << "no second K";
}

TEST_F(TypeL, TrailDropsAtOnceThenEveryNineUnitsEvenlySpacedWithinAFastFrame)
{
    Ref<PartsEnemyTypeL> l = Spawn();
    Run(1);
    const Vector3 start = m_PathL->get_StartPoint();
    EXPECT_TRUE(Trail().empty()) << "no motion, no trail";
    // Flag 8 is the parts' "all far off screen", which the fixture's small field sets here.
    ASSERT_TRUE(l->HasFlag(PartsEnemyTypeL::kNoTrail));
    // On screen, a first small move drops the first sprite at once, 9 units on from the start.
    l->ClearFlag(PartsEnemyTypeL::kNoTrail);
    l->timer = 0;
    l->OnUpdate(0, 0.001f);
    const float moved = l->m_LocalPosition.x - start.x;
    ASSERT_GT(moved, 0);
    ASSERT_LT(moved, 9);
    std::vector<Ref<SpritePart>> trail = Trail();
    ASSERT_EQ(1u, trail.size());
    EXPECT_NEAR(start.x + 9, trail[0]->m_LocalPosition.x, 1e-3f);
    EXPECT_TRUE(trail[0]->fading);
    EXPECT_EQ(PartsEnemyTypeL::GetStatics().trailColour, trail[0]->fromColor);
    EXPECT_EQ(VorlaEngine::Color::get_clear(), trail[0]->toColor);
    EXPECT_FLOAT_EQ(0.2f, trail[0]->duration);
    EXPECT_EQ(l->spriteRenderer->get_sprite(), trail[0]->renderer->get_sprite());
    // A fast frame: every 9 units of that frame's travel, along its direction.
    const float before = l->trailDistance;
    l->ClearFlag(PartsEnemyTypeL::kNoTrail);
    l->OnUpdate(0, 0.3f);
    const float travelled = l->m_LocalPosition.x - start.x - moved;
    const size_t expected = static_cast<size_t>(std::floor((before + travelled) / 9.0f));
    trail = Trail();
    ASSERT_EQ(1 + expected, trail.size());
    ASSERT_GE(expected, 3u);
    std::vector<float> xs;
    for (const Ref<SpritePart>& part : trail)
        xs.push_back(part->m_LocalPosition.x);
    std::sort(xs.begin(), xs.end());
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_NEAR(9, xs[i] - xs[i - 1], 1e-3f) << i;
    EXPECT_NEAR(before + travelled - 9.0f * expected, l->trailDistance, 1e-3f);
}

TEST_F(TypeL, WithFlagEightNoTrailIsPlacedAndNineIsTakenOncePerFrame)
{
    Ref<PartsEnemyTypeL> l = Spawn();
    Run(1);
    l->SetFlag(PartsEnemyTypeL::kNoTrail);
    l->timer = 0;
    const float before = l->trailDistance;
    l->OnUpdate(0, 0.3f);
    const float travelled = l->m_LocalPosition.x - m_PathL->get_StartPoint().x;
    ASSERT_GT(before + travelled, 27.0f) << "enough travel for several sprites";
    EXPECT_TRUE(Trail().empty());
    EXPECT_NEAR(before + travelled - 9, l->trailDistance, 1e-3f);
    EXPECT_EQ(m_PathL->get_StartPoint(), l->lastTrailPoint) << "the trail point stays";
    // A still frame after that (the distance left above 9) places nothing anywhere odd.
    l->ClearFlag(PartsEnemyTypeL::kNoTrail);
    l->timer = -1;
    l->OnUpdate(0, 0);
    for (const Ref<SpritePart>& part : Trail())
        EXPECT_FALSE(std::isnan(part->m_LocalPosition.x));
}

TEST_F(TypeL, LAndItsKCastShadowsThatCopyTheirSpritesAndFadeIn)
{
    Statics().control->spriteShadowsOn = true;
    Ref<PartsEnemyTypeL> l = Spawn();
    Run(1);
    std::vector<Ref<PartsEnemyTypeK>> ks = ActiveIn<PartsEnemyTypeK>(m_Enemies.Get(), kRowK);
    ASSERT_EQ(1u, ks.size());
    Ref<PartsEnemyTypeK> k = ks[0];
    ASSERT_TRUE(l->shadow);
    ASSERT_TRUE(k->hasShadow);
    Run(1);
    const float early[2] = {l->shadow->m_Alpha, k->shadow->m_Alpha};
    Run(24); // past the 0.4 s fade
    struct Case
    {
        const char* who;
        Game::SpriteShadow* shadow;
        VorlaEngine::SpriteRenderer* craft;
        float early;
    };
    for (const Case& c : {Case{"L", l->shadow.Get(), l->spriteRenderer.Get(), early[0]},
                          Case{"K", k->shadow.Get(), k->spriteRenderer.Get(), early[1]}}) {
        SCOPED_TRACE(c.who);
        ASSERT_NE(nullptr, c.craft);
        EXPECT_TRUE(c.shadow->GetRenderer()->get_enabled());
        EXPECT_EQ(c.craft->get_sprite().Get(), c.shadow->GetRenderer()->get_sprite().Get()) << "the craft's sprite";
        EXPECT_GT(c.shadow->m_Alpha, c.early) << "fades in";
        EXPECT_FLOAT_EQ(c.shadow->m_Alpha, c.shadow->GetRenderer()->get_color().a);
    }
}

} // namespace
