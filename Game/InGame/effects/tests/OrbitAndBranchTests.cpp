// The orbit ring as its displays drive it (Init, Reset, Start, Stop and an Update per frame at
// the fixed step) and the branch line mesh built by its start message in the player loop, on
// live scene objects.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/InGame/effects/BranchLineMesh.h"
#include "Game/InGame/effects/tests/OrbitRingFixture.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/time/FixedStep.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace {

using Game::InGame::BranchLineMesh;
using Game::InGame::OrbitRing;
using Game::InGame::OrbitSatellite;
using VorlaEngine::Vector3;

constexpr float kTwoPi = 6.2831853f;

class OrbitRingTest : public OrbitRingSceneOf<LoadedLevelTest>
{
protected:
    void SetUp() override
    {
        OrbitRingSceneOf<LoadedLevelTest>::SetUp();
        VorlaEngine::Random::InitState(7);
        Game::InGame::InGameSystem::GetStatics().playerManager = TarnicNew<Game::InGame::PlayerManager>();
        m_Ring = MakeOrbitRing(nullptr);
        m_Ring->Init();
    }
    void TearDown() override
    {
        Game::InGame::InGameSystem::GetStatics().playerManager = nullptr;
        OrbitRingSceneOf<LoadedLevelTest>::TearDown();
    }
    void Updates(int n, float dt = Game::kTick)
    {
        for (int i = 0; i < n; ++i)
            m_Ring->Update(dt);
    }
    Ref<OrbitSatellite> Satellite(int32_t i) { return m_Ring->m_Satellites[i]; }

    Ref<OrbitRing> m_Ring;
};

using BranchLines = OrbitRingSceneOf<LoadedLevelTest>;

} // namespace

TEST_F(OrbitRingTest, SatellitesStartTwentyTimesFasterAndEaseToTheirOrbitSpeedWithinASecond)
{
    ASSERT_TRUE(m_Ring->IsReady());
    EXPECT_TRUE(m_Ring->m_Visible);
    for (int32_t i = 0; i < OrbitRing::kSatelliteCount; ++i) {
        SCOPED_TRACE(i);
        Ref<OrbitSatellite> s = Satellite(i);
        const float factor = (i & 1) != 0 ? 1.25f : 1.0f;
        EXPECT_GE(std::fabs(s->m_OrbitSpeed), 0.47123894f * factor - 1e-6f);
        EXPECT_LE(std::fabs(s->m_OrbitSpeed), 0.7853982f * factor + 1e-6f);
        EXPECT_FLOAT_EQ(20 * s->m_OrbitSpeed, s->m_Speed);
        EXPECT_EQ((i & 1) != 0 ? 45.0f : 42.0f, s->m_Radius);
        EXPECT_EQ(Satellite((i + 8) % 24)->get_transform().Get(), s->m_TargetTransform.Get());
    }
    Ref<OrbitSatellite> first = Satellite(0);
    Updates(30);
    EXPECT_LT(std::fabs(first->m_Speed), std::fabs(20 * first->m_OrbitSpeed));
    EXPECT_GT(std::fabs(first->m_Speed), std::fabs(first->m_OrbitSpeed));
    Updates(31);
    EXPECT_EQ(first->m_OrbitSpeed, first->m_Speed) << "at its orbit speed after a second";
    const Vector3 at = first->get_transform()->get_localPosition();
    EXPECT_NEAR(42.0f, std::sqrt(at.x * at.x + at.y * at.y), 1e-3f);
}

TEST_F(OrbitRingTest, StartFoldsTheAngleIntoHalfATurnGlidesHomeAndSpinsThirtyDegreesPerUpdate)
{
    Satellite(5)->m_Angle = 4.0f;
    m_Ring->Start();
    EXPECT_NEAR(kTwoPi - 4.0f, Satellite(5)->m_Angle, 1e-5f);
    EXPECT_NEAR(kTwoPi - 4.0f, Satellite(5)->m_FromAngle, 1e-5f);
    Updates(25);
    for (int32_t i = 0; i < OrbitRing::kSatelliteCount; ++i) {
        EXPECT_FLOAT_EQ(Satellite(i)->m_HomeAngle, Satellite(i)->m_Angle);
        EXPECT_EQ(OrbitRing::GetStatics().groupColors[i / 8], Satellite(i)->GetColor()) << "the group's colour";
    }
    // The formed ring turns a fixed 30 degrees per update, whatever the step; boosting does
    // not change it.
    EXPECT_EQ(30.0f, std::fabs(m_Ring->m_SpinSpeed));
    m_Ring->m_SpinAngle = 0;
    Game::InGame::InGameSystem::GetStatics().playerManager->m_Boosting = true;
    for (float dt : {0.001f, 0.1f, Game::kTick}) {
        const float before = m_Ring->m_SpinAngle;
        m_Ring->Update(dt);
        EXPECT_FLOAT_EQ(std::fmod(before + m_Ring->m_SpinSpeed, 360.0f), m_Ring->m_SpinAngle);
    }
    m_Ring->Stop(false);
    EXPECT_FALSE(m_Ring->m_Spinning);
    EXPECT_EQ(OrbitSatellite::kOrbit, Satellite(0)->m_StepIndex);
}

TEST_F(OrbitRingTest, BoostingQuadruplesTheFreeOrbitOnly)
{
    Updates(61);
    Ref<OrbitSatellite> s = Satellite(3);
    const float plain = s->m_Angle;
    Updates(1);
    const float step = s->m_Angle - plain;
    Game::InGame::InGameSystem::GetStatics().playerManager->m_Boosting = true;
    const float boosted = s->m_Angle;
    Updates(1);
    EXPECT_NEAR(4 * step, s->m_Angle - boosted, 1e-5f);
}

TEST_F(OrbitRingTest, ABeamToASatelliteCloserThanOneUnitCollapses)
{
    struct Case
    {
        Vector3 target;
        float scaleX;
    };
    // The beam sprite is 2 texels wide: a beam of length L is scaled L / 2.
    const Case cases[] = {{Vector3(0.5f, 42, 0), 0.00001f}, {Vector3(0, 42.9f, 0), 0.00001f}, {Vector3(10, 42, 0), 5}};
    Ref<OrbitSatellite> s = Satellite(0);
    for (const Case& c : cases) {
        s->m_Position = Vector3(0, 42, 0);
        s->m_TargetTransform->set_localPosition(c.target);
        s->PointAtTarget();
        EXPECT_NEAR(c.scaleX, s->m_BeamTransform->get_localScale().x, 1e-5f);
    }
}

TEST_F(OrbitRingTest, ARingWithoutTwentyFourSatellitesIsLoggedAndStaysHidden)
{
    Ref<OrbitRing> small = MakeOrbitRing(nullptr, 23);
    LogCapture log;
    small->Init();
    EXPECT_TRUE(log.Contains("OrbitRing 'Orbit Ring': 23 active satellites"));
    EXPECT_FALSE(small->IsReady());
    EXPECT_FALSE(small->get_gameObject()->get_activeSelf());
    small->Reset(true);
    small->Start();
    small->Update(Game::kTick);
    EXPECT_FALSE(small->m_Spinning);
    EXPECT_FALSE(small->get_gameObject()->get_activeSelf());
}

TEST_F(BranchLines, TheStartMessageBuildsTheMeshOfAPatternThatStaysInTheGrid)
{
    VorlaEngine::Random::InitState(3);
    Ref<BranchLineMesh> lines = Script<BranchLineMesh>();
    Ref<VorlaEngine::MeshFilter> filter = lines->get_gameObject()->AddComponent<VorlaEngine::MeshFilter>();
    Frame();
    Ref<VorlaEngine::Mesh> mesh = filter->get_sharedMesh();
    ASSERT_TRUE(mesh);
    m_Roots.push_back(mesh->GetInstanceID());
    EXPECT_EQ(468, mesh->get_vertexCount());
    Ref<Array<int32_t>> indices = mesh->GetIndices(0);
    ASSERT_EQ(702, indices->get_Length());
    const int32_t quad[6] = {4, 7, 5, 4, 6, 7};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(quad[i], indices[6 + i]) << "quad 1";

    // Points widen toward the far rows.
    for (auto [c, r] : {std::pair{0, 0}, {8, 0}, {4, 7}, {8, 13}}) {
        const Vector3 p = BranchLineMesh::CellPoint(c, r);
        EXPECT_NEAR((35.0f * c - 140) * (1 + 0.6f * r / 14), p.x, 1e-4f);
        EXPECT_FLOAT_EQ(-45.0f * r - 57, p.y);
    }

    for (int32_t seed : {3, 11, 42, 1000}) {
        SCOPED_TRACE(seed);
        VorlaEngine::Random::InitState(seed);
        lines->RequestRegenerate(0);
        for (int32_t c = 0; c < BranchLineMesh::kColumns; ++c) {
            const bool root = c >= 3 && c <= 5;
            EXPECT_EQ(root, lines->m_Columns[c][1].active) << "row 1 holds the roots' lines";
            EXPECT_EQ(root, lines->m_Columns[c][0].links[1]);
        }
        for (int32_t r = 0; r < BranchLineMesh::kRows; ++r) {
            EXPECT_FALSE(lines->m_Columns[0][r].links[0]) << "no line leaves column 0";
            EXPECT_FALSE(lines->m_Columns[8][r].links[2]) << "no line leaves column 8";
        }
        ASSERT_GT(lines->m_SegmentCount, 0);
        ASSERT_LT(lines->m_SegmentCount, BranchLineMesh::kMaxSegments);
        // The unused quads collapse 800 below the last drawn vertex.
        Ref<Array<Vector3>> vertices = mesh->get_vertices();
        const Vector3 last = vertices[4 * lines->m_SegmentCount - 1];
        for (int32_t i = 4 * lines->m_SegmentCount; i < 468; ++i)
            EXPECT_EQ(Vector3(last.x, last.y - 800, 0), vertices[i]);
        const BranchLineMesh::Segment& s = lines->m_SegmentList[0];
        EXPECT_EQ(Vector3(s.from.x + 4, s.from.y, 0), vertices[0]);
        EXPECT_EQ(Vector3(s.to.x - 4, s.to.y, 0), vertices[3]);
    }
}

TEST_F(BranchLines, MoreThanTheSegmentsThereAreQuadsForAreDropped)
{
    Ref<BranchLineMesh> lines = Script<BranchLineMesh>();
    lines->Build(nullptr);
    m_Roots.push_back(lines->m_Mesh->GetInstanceID());
    // Every cell of rows 0-12 active with its three links: far more than 117 segments.
    for (int32_t c = 0; c < BranchLineMesh::kColumns; ++c) {
        for (int32_t r = 0; r < BranchLineMesh::kRows - 1; ++r) {
            lines->m_Columns[c][r].active = true;
            for (int32_t d = 0; d < 3; ++d)
                lines->m_Columns[c][r].links[d] = true;
        }
    }
    lines->Collect();
    EXPECT_EQ(BranchLineMesh::kMaxSegments, lines->m_SegmentCount);
    // Collected column by column (26 from column 0, 39 from each next): the last kept one is
    // the first link of cell (3, 4).
    const BranchLineMesh::Segment& last = lines->m_SegmentList[BranchLineMesh::kMaxSegments - 1];
    EXPECT_EQ(BranchLineMesh::CellPoint(3, 4).x, last.from.x);
    EXPECT_EQ(BranchLineMesh::CellPoint(3, 4).y, last.from.y);
    EXPECT_EQ(0, last.direction);
    lines->WriteVertices();
    Ref<Array<Vector3>> vertices = lines->m_Mesh->get_vertices();
    EXPECT_EQ(Vector3(last.to.x - 4, last.to.y, 0), vertices[467]);
}
