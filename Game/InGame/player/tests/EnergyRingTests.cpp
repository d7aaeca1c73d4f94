// The craft's energy ring driven by the craft: its energy set through SetEnergy and its frames
// through the play step in the player loop at 1/60 s, on a ring of 60 vertices with its tint,
// end marker, four orbs under two parents and an orbit ring of 24 satellites.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/effects/OrbitRing.h"
#include "Game/InGame/effects/OrbitSatellite.h"
#include "Game/InGame/hud/HudGauge.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/panels/RendererTints.h"
#include "Game/InGame/player/EnergyRing.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/tests/CombatFixture.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::EnergyRing;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Quaternion;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

constexpr int32_t kPerLevel = 200;

Color Level(int32_t k)
{
    return Game::InGame::DirectionTable::GetStatics().levelColors[k];
}

class EnergyRingTest : public CombatTests::CombatTest
{
protected:
    template <class T> Ref<T> AddScript(Ref<GameObject> object)
    {
        auto* type = static_cast<System::Type*>(ManagedClassGetSystemType(T::StaticClass()));
        return TarnicCast<T>(object->AddComponent(type).Get());
    }
    Ref<GameObject> Child(const char* name, Ref<Transform> parent)
    {
        Ref<GameObject> o = TarnicNew<GameObject>(tarnic_string_new(name));
        o->get_transform()->SetParent(parent, false);
        return o;
    }

    void SetUp() override
    {
        CombatTest::SetUp();
        m_Craft = Start(false);
        ASSERT_TRUE(m_Craft);
        Ref<GameObject> root = Child("Energy Ring", m_Craft->get_transform());
        m_Ring = AddScript<EnergyRing>(root);

        // The ring mesh: 60 vertices around a circle, a strip of quads between inner and outer.
        Ref<GameObject> holder = Child("Ring Mesh", root->get_transform());
        m_Mesh = TarnicNew<VorlaEngine::Mesh>();
        Ref<Array<Vector3>> vertices = Array<Vector3>::New(60);
        Ref<Array<VorlaEngine::Vector2>> uv = Array<VorlaEngine::Vector2>::New(60);
        Ref<Array<int32_t>> triangles = Array<int32_t>::New(29 * 6);
        for (int32_t j = 0; j < 60; ++j) {
            const float a = 6.2831853f * static_cast<float>(j / 2) / 30;
            const float r = (j & 1) != 0 ? 30.0f : 26.0f;
            vertices[j] = Vector3(r * std::sin(a), r * std::cos(a), 0);
            uv[j] = VorlaEngine::Vector2(static_cast<float>(j / 2) / 30, static_cast<float>(j & 1));
        }
        for (int32_t q = 0; q < 29; ++q) {
            const int32_t u = 2 * q;
            const int32_t quad[6] = {u, u + 1, u + 2, u + 1, u + 3, u + 2};
            for (int32_t i = 0; i < 6; ++i)
                triangles[6 * q + i] = quad[i];
        }
        m_Mesh->set_vertices(vertices);
        m_Mesh->set_uv(uv);
        m_Mesh->set_triangles(triangles);
        holder->AddComponent<VorlaEngine::MeshFilter>()->set_sharedMesh(m_Mesh);
        Ref<VorlaEngine::MeshRenderer> renderer = holder->AddComponent<VorlaEngine::MeshRenderer>();
        m_Ring->m_MeshHolder = holder->get_transform();
        m_Ring->m_Tint = AddScript<Game::InGame::RendererTint>(holder);
        m_Ring->m_Tint->m_Renderer = renderer;

        Ref<GameObject> marker = Child("End Marker", root->get_transform());
        marker->get_transform()->set_localPosition(Vector3(0, 28, 0));
        m_Ring->m_EndMarker = marker->AddComponent<VorlaEngine::SpriteRenderer>();
        m_Ring->m_OrbsClockwise = Child("Orbs A", root->get_transform())->get_transform();
        m_Ring->m_OrbsCounter = Child("Orbs B", root->get_transform())->get_transform();
        m_Ring->m_Orbs = Array<Ref<VorlaEngine::SpriteRenderer>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            m_Ring->m_Orbs[i] = Child("Orb", i < 2 ? m_Ring->m_OrbsClockwise : m_Ring->m_OrbsCounter)
                                    ->AddComponent<VorlaEngine::SpriteRenderer>();
        Ref<GameObject> orbit = Child("Orbit Ring", root->get_transform());
        AddScript<Game::InGame::OrbitRing>(orbit);
        for (int32_t i = 0; i < 24; ++i) {
            Ref<GameObject> satellite = Child("Satellite", orbit->get_transform());
            satellite->AddComponent<VorlaEngine::SpriteRenderer>();
            AddScript<Game::InGame::OrbitSatellite>(satellite);
            Child("Beam", satellite->get_transform())->AddComponent<VorlaEngine::SpriteRenderer>();
        }
        // As the craft's set-up does.
        m_Craft->energyRing = m_Ring;
        m_Ring->Init(0);
        ASSERT_TRUE(m_Ring->m_Ready);
    }
    void TearDown() override
    {
        if (m_Ring) {
            if (m_Ring->m_Tint && m_Ring->m_Tint->m_Block)
                m_Ring->m_Tint->m_Block->DestroyBlock();
            if (m_Ring->m_RingMesh)
                m_Roots.push_back(m_Ring->m_RingMesh->GetInstanceID());
        }
        if (m_Mesh)
            m_Roots.push_back(m_Mesh->GetInstanceID());
        m_Ring = nullptr;
        m_Craft = nullptr;
        CombatTest::TearDown();
    }
    // Frames until the ring has settled on its level's fill (at most n).
    int Settle(int n = 300)
    {
        int frames = 0;
        while ((!m_Ring->m_Settled || m_Ring->m_ShownLevel != m_Ring->m_Level) && !m_Ring->m_OrbsShown && frames < n) {
            Frames(1);
            ++frames;
        }
        return frames;
    }

    Ref<Game::InGame::Player> m_Craft;
    Ref<EnergyRing> m_Ring;
    Ref<VorlaEngine::Mesh> m_Mesh;
};

} // namespace

TEST_F(EnergyRingTest, EachLevelLightsOneFifthOfTheRingsVerticesInOrder)
{
    const Color empty = Game::InGame::DirectionTable::GetStatics().ringEmptyColors[0];
    for (int32_t k = 0; k <= 5; ++k) {
        SCOPED_TRACE(k);
        Ref<Array<Color>> colors = m_Ring->m_LevelVertexColors[k];
        ASSERT_EQ(60, colors->get_Length());
        Color lit = Level(k);
        lit.a = 1;
        for (int32_t j = 0; j < 60; ++j)
            EXPECT_EQ(j < 12 * k ? lit : empty, colors[j]) << j;
    }
    // The craft's energy reaches the mesh.
    m_Craft->SetEnergy(2 * kPerLevel + 20);
    Ref<Array<Color>> shown = m_Ring->m_RingMesh->get_colors();
    EXPECT_EQ(m_Ring->m_LevelVertexColors[2][23], shown[23]);
    EXPECT_EQ(empty, shown[24]);
}

TEST_F(EnergyRingTest, TheCraftsEnergyReachesTheHudGaugeAsALevelAndAFillWithinIt)
{
    // A gauge without its pieces keeps what it is given.
    Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Power"));
    m_Roots.push_back(object->GetInstanceID());
    Ref<Game::InGame::HudGauge> gauge = AddScript<Game::InGame::HudGauge>(object);
    Game::InGame::InGameSystem::GetStatics().hud->m_PowerGauge = gauge;
    struct Case
    {
        int32_t energy;
        int32_t level;
        float fill;
    };
    const Case cases[] = {{3 * kPerLevel + kPerLevel / 4, 3, 0.25f}, {1000, 5, 0}, {kPerLevel - 1, 0, 0.995f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.energy);
        m_Craft->SetEnergy(c.energy);
        EXPECT_EQ(c.level, gauge->m_Level);
        EXPECT_FLOAT_EQ(c.fill, gauge->m_TargetFill);
        EXPECT_EQ(c.level == 5, Game::InGame::InGameSystem::GetStatics().hud->IsPowerGaugeFull());
    }
    m_Craft->ResetEnergy();
    EXPECT_EQ(0, gauge->m_Level);
    EXPECT_EQ(0.0f, gauge->m_TargetFill);
}

TEST_F(EnergyRingTest, ARiseOfTwoLevelsFillsTwoTurnsEachFromMinusOneThenTheFill)
{
    m_Craft->SetEnergy(kPerLevel + kPerLevel / 2);
    Settle();
    EXPECT_NEAR(0.5f, m_Ring->m_Fill, 1e-6f);

    m_Craft->SetEnergy(3 * kPerLevel + kPerLevel / 4);
    EXPECT_NEAR(0.25f, m_Ring->m_TargetFill, 1e-6f);
    int turns = 0;
    float previous = m_Ring->m_Fill;
    for (int frame = 0; frame < 400 && !(m_Ring->m_Settled && m_Ring->m_ShownLevel == 3); ++frame) {
        Frames(1);
        if (m_Ring->m_Fill < previous - 1) {
            ++turns;
            EXPECT_EQ(-1.0f, m_Ring->m_Fill);
            EXPECT_EQ(Level(1 + turns), m_Ring->m_ToColor) << "each turn moves to the next level's colour";
        }
        previous = m_Ring->m_Fill;
    }
    EXPECT_EQ(2, turns);
    EXPECT_EQ(3, m_Ring->m_ShownLevel);
    EXPECT_EQ(0.25f, m_Ring->m_Fill);
    EXPECT_EQ(Level(3), m_Ring->m_Color);
}

TEST_F(EnergyRingTest, ADropToLevelZeroDrainsTowardItsColourAndSettles)
{
    m_Craft->SetEnergy(4 * kPerLevel + kPerLevel / 2);
    Settle(600);
    ASSERT_EQ(4, m_Ring->m_ShownLevel);
    m_Craft->SetEnergy(0);
    EXPECT_EQ(0, m_Ring->m_ShownLevel);
    Frames(3);
    EXPECT_GT(m_Ring->m_Fill, 0.0f);
    EXPECT_LT(m_Ring->m_Fill, 0.5f);
    EXPECT_NE(Level(0), m_Ring->m_Color) << "on its way";
    Frames(60);
    EXPECT_EQ(0.0f, m_Ring->m_Fill);
    EXPECT_EQ(Level(0), m_Ring->m_Color);
    EXPECT_FALSE(m_Ring->m_EndMarker->get_enabled());
}

TEST_F(EnergyRingTest, TheFullLevelShowsFourOrbsTurningInOppositeSenses)
{
    m_Craft->SetEnergy(1000);
    Settle(900);
    ASSERT_TRUE(m_Ring->m_OrbsShown);
    EXPECT_TRUE(m_Ring->m_OrbitRing->m_Spinning);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(m_Ring->m_Orbs[i]->get_enabled());
    EXPECT_FALSE(m_Ring->m_EndMarker->get_enabled());
    Frames(30);
    const Quaternion a = m_Ring->m_OrbsClockwise->get_localRotation();
    const Quaternion b = m_Ring->m_OrbsCounter->get_localRotation();
    // Half a second at 120 degrees a second (the frame the orbs came on did not turn them).
    EXPECT_GT(std::fabs(Quaternion::Dot(a, Quaternion::AngleAxis(60, Vector3(0, 0, -1)))), 0.9999f);
    EXPECT_GT(std::fabs(Quaternion::Dot(b, Quaternion::AngleAxis(-60, Vector3(0, 0, -1)))), 0.9999f);
    // Losing energy hides them again.
    m_Craft->SetEnergy(3 * kPerLevel);
    EXPECT_FALSE(m_Ring->m_OrbsShown);
    EXPECT_FALSE(m_Ring->m_OrbitRing->m_Spinning);
}

TEST_F(EnergyRingTest, ARingWithoutItsPiecesIsLoggedAndOnlyFollowsTheLevels)
{
    Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Bare Ring"));
    m_Roots.push_back(object->GetInstanceID());
    Ref<EnergyRing> bare = AddScript<EnergyRing>(object);
    LogCapture log;
    bare->Init(1);
    EXPECT_TRUE(log.Contains("EnergyRing: the tint, a mesh holder with a mesh"));
    EXPECT_FALSE(bare->m_Ready);
    bare->SetLevel(2, false, 2.5f);
    for (int i = 0; i < 120; ++i)
        bare->Update(1.0f / 60);
    bare->RefreshColors();
    EXPECT_EQ(2, bare->m_ShownLevel);
    EXPECT_NEAR(0.5f, bare->m_Fill, 1e-6f);
}
