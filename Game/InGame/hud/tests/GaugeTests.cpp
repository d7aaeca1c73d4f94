// The HUD's animated pieces on live scene objects: the sprite gauge's expand and collapse,
// the gauge ring's pair switch on pause and resume, and the reveal groups' wipe, each driven
// as the HUD drives them.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/hud/tests/HudFixture.h"

namespace {

using Game::InGame::RotatingGaugeRing;
using Game::InGame::SpriteGauge;
using Game::InGame::SpriteRevealGroup;
using VorlaEngine::Color;
using VorlaEngine::Vector3;

using Gauges = HudTests::HudScene;

// Every part of the gauge: shown, local position, scale and alpha.
struct PartLook
{
    bool shown;
    float x; // of the part authored at x = 2
    Vector3 scale;
    float alpha;
};

PartLook LookOf(const Ref<SpriteGauge>& gauge)
{
    Ref<VorlaEngine::SpriteRenderer> part = gauge->m_Parts[2];
    return {part->get_enabled(), part->get_transform()->get_localPosition().x, part->get_transform()->get_localScale(),
            part->get_color().a};
}

} // namespace

TEST_F(Gauges, ExpandAndCollapseFanOutAndInAndEndAtTheirLook)
{
    struct Case
    {
        const char* name;
        bool expand;
        float halfway; // progress after half the time: OutQuad at 0.5
        PartLook end;
    };
    const Case cases[] = {
        {"expand", true, 0.75f, {true, 2, Vector3(1, 1, 1), 1}},
        {"collapse", false, 0.25f, {false, 0, Vector3(0.5f, 2, 1), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<SpriteGauge> gauge = MakeGauge("Gauge", nullptr);
        // An inactive child is no part.
        Ref<VorlaEngine::GameObject> off = NewObject("Off", gauge->get_transform());
        off->AddComponent<VorlaEngine::SpriteRenderer>();
        off->SetActive(false);
        gauge->Build(0.2f);
        ASSERT_EQ(3, gauge->m_Count);
        EXPECT_FALSE(LookOf(gauge).shown) << "built hidden";
        EXPECT_FLOAT_EQ(0.2f, gauge->m_Color.r) << "the first part's colour";

        if (c.expand) {
            gauge->BeginExpand();
            EXPECT_EQ(0.0f, LookOf(gauge).x) << "from the centre";
            EXPECT_EQ(Vector3(0.5f, 2, 1), LookOf(gauge).scale);
        } else {
            gauge->BeginCollapse();
        }
        EXPECT_TRUE(LookOf(gauge).shown);
        EXPECT_TRUE(gauge->Step(0.1f));
        EXPECT_FLOAT_EQ(c.halfway, gauge->Progress());
        EXPECT_FLOAT_EQ(2 * c.halfway, LookOf(gauge).x) << "only x fans out";
        EXPECT_FLOAT_EQ(1, gauge->m_Parts[2]->get_transform()->get_localPosition().y);
        EXPECT_FLOAT_EQ(c.halfway, LookOf(gauge).alpha);
        EXPECT_FLOAT_EQ(0.4f, gauge->m_Parts[0]->get_color().g);

        EXPECT_FALSE(gauge->Step(0.15f)) << "the end";
        const PartLook end = LookOf(gauge);
        EXPECT_EQ(c.end.shown, end.shown);
        EXPECT_FLOAT_EQ(c.end.x, end.x);
        EXPECT_EQ(c.end.scale, end.scale);
        EXPECT_FLOAT_EQ(c.end.alpha, end.alpha);
        EXPECT_TRUE(off->GetComponent<VorlaEngine::SpriteRenderer>()->get_enabled()) << "the inactive child untouched";

        // After the end a step answers false and changes nothing.
        gauge->m_Parts[2]->get_transform()->set_localPosition(Vector3(9, 9, 9));
        EXPECT_FALSE(gauge->Step(0.1f));
        EXPECT_EQ(Vector3(9, 9, 9), gauge->m_Parts[2]->get_transform()->get_localPosition());
        EXPECT_EQ(c.end.shown, gauge->m_Parts[2]->get_enabled());
        // The least names drive the same animation.
        gauge->SetValueInstant();
        EXPECT_TRUE(gauge->IsRunning());
        EXPECT_FALSE(gauge->m_IsCollapsing);
        gauge->SetLayout();
        EXPECT_TRUE(gauge->m_IsCollapsing);
        EXPECT_TRUE(gauge->SetValue(0.1f));
        EXPECT_EQ(gauge->Progress(), gauge->get_Progress());
    }
}

TEST_F(Gauges, PauseFoldsThePlayingPairTurnsThePointerAndUnfoldsThePausedPair)
{
    Ref<RotatingGaugeRing> ring = m_Ring;
    Ref<SpriteGauge> playing = ring->m_PlayingSet[0];
    Ref<SpriteGauge> paused = ring->m_PausedSet[1];
    EXPECT_TRUE(LookOf(playing).shown);
    EXPECT_FALSE(LookOf(paused).shown);

    // The ring spins 20 degrees a second about (0, 0, -1) on the real time step.
    m_Hud->Update(0, 0.5f);
    EXPECT_NEAR(350, ring->m_Rotor->get_localEulerAngles().z, 1e-3f);

    ring->SwitchSet(true);
    EXPECT_EQ(RotatingGaugeRing::kFolding, ring->m_State);
    EXPECT_EQ(ring->m_PausedSet.Get(), ring->m_Next.Get());
    EXPECT_FLOAT_EQ(-20, ring->m_SpinSpeed);
    ring->Update(0.07f);
    ring->SwitchSet(true);
    EXPECT_FLOAT_EQ(0.07f, playing->m_Timer) << "the second switch folded nothing again";
    EXPECT_NEAR(360 - 33.75f, ring->m_Pointer->get_localEulerAngles().z, 1e-3f) << "OutQuad(0, 45, 0.5)";
    ring->Update(0.08f);
    EXPECT_EQ(RotatingGaugeRing::kUnfolding, ring->m_State);
    EXPECT_EQ(ring->m_PausedSet.Get(), ring->m_Current.Get());
    EXPECT_FALSE(LookOf(playing).shown);
    EXPECT_TRUE(LookOf(paused).shown);
    ring->Update(0.15f);
    EXPECT_EQ(RotatingGaugeRing::kIdle, ring->m_State);
    EXPECT_FLOAT_EQ(2, LookOf(paused).x);
    EXPECT_NEAR(315, ring->m_Pointer->get_localEulerAngles().z, 1e-3f);

    // Inactive: no spin, grey; active again spins against the switch's sense.
    ring->SetActive(false);
    EXPECT_EQ(0.0f, ring->m_SpinSpeed);
    EXPECT_FLOAT_EQ(0.5f, paused->m_Parts[0]->get_color().r);
    ring->SetActive(true);
    EXPECT_FLOAT_EQ(20, ring->m_SpinSpeed);
    EXPECT_FLOAT_EQ(1, paused->m_Parts[0]->get_color().r);
}

TEST_F(Gauges, AResumeBeforeTheFoldEndsFoldsThePausedPairAndQueuesThePlayingPair)
{
    Ref<RotatingGaugeRing> ring = m_Ring;
    ring->SwitchSet(true);
    ring->Update(0.05f);
    ring->SwitchSet(false);
    EXPECT_FALSE(ring->m_IsPaused);
    EXPECT_EQ(ring->m_PausedSet.Get(), ring->m_Current.Get());
    EXPECT_EQ(ring->m_PlayingSet.Get(), ring->m_Next.Get());
    EXPECT_TRUE(ring->m_PausedSet[0]->m_IsCollapsing);
    EXPECT_EQ(RotatingGaugeRing::kFolding, ring->m_State);
    EXPECT_FLOAT_EQ(20, ring->m_SpinSpeed);
    for (int i = 0; i < 30; ++i)
        ring->Update(HudTests::kTick);
    EXPECT_EQ(RotatingGaugeRing::kIdle, ring->m_State);
    EXPECT_EQ(ring->m_PlayingSet.Get(), ring->m_Current.Get());
    EXPECT_TRUE(LookOf(ring->m_PlayingSet[1]).shown);
    EXPECT_FALSE(LookOf(ring->m_PausedSet[1]).shown);
    EXPECT_NEAR(0, std::fmod(ring->m_Pointer->get_localEulerAngles().z + 180, 360) - 180, 1e-3f);
}

TEST_F(Gauges, RevealWipesSpriteBySpriteCarryingTheRestAndFadesOutTogether)
{
    Ref<SpriteRevealGroup> group = m_Groups[0];
    auto alpha = [&](int32_t i) { return group->m_Renderers[i]->get_color().a; };
    ASSERT_EQ(5, group->m_Renderers->get_Length());
    group->StartReveal();
    group->Update(0.1f);
    EXPECT_EQ(1, alpha(0));
    EXPECT_EQ(1, alpha(1));
    EXPECT_NEAR(0.99994f, alpha(2), 2e-5f);
    EXPECT_EQ(0, alpha(3));
    EXPECT_FLOAT_EQ(0.5f, group->m_Renderers[4]->get_color().r) << "the first sprite's colour";
    EXPECT_EQ(SpriteRevealGroup::kRevealing, group->m_State);
    group->Update(0.1f);
    EXPECT_EQ(SpriteRevealGroup::kShown, group->m_State);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(1, alpha(i));
    group->Update(1);
    EXPECT_EQ(SpriteRevealGroup::kShown, group->m_State) << "shown stays";

    group->StartFadeOut();
    group->Update(0.05f);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(0.75f, alpha(i));
    group->Update(0.16f);
    EXPECT_EQ(SpriteRevealGroup::kHidden, group->m_State);
    EXPECT_FALSE(group->m_Renderers[0]->get_enabled());
}

TEST_F(Gauges, TheRingsStoredReferencesLoadThroughTheLevelFile)
{
    LoadedLevelOptions options;
    options.typeTrees = true;
    options.fill = [](ScriptingObjectPtr instance, int) {
        auto* ring = static_cast<RotatingGaugeRing*>(static_cast<TarnicObject*>(instance));
        ring->m_Rotor = ring->get_transform();
        ring->m_Pointer = ring->get_transform();
    };
    std::vector<::ScriptBehaviour*> loaded = LoadLevel({RotatingGaugeRing::StaticClass()}, true, options);
    ASSERT_EQ(1u, loaded.size());
    auto* ring = static_cast<RotatingGaugeRing*>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
    EXPECT_TRUE(ring->m_Rotor);
    EXPECT_TRUE(ring->m_Pointer);
    ASSERT_TRUE(ring->m_PlayingSet);
    EXPECT_EQ(2, ring->m_PlayingSet->get_Length());
}
