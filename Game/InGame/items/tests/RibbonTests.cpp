// The ribbon mesh on a real engine mesh: what each head move adds, its uvs, its expiry and
// its capacity.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Game/InGame/items/DynamicMesh.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace {

using Game::InGame::DynamicMesh;
using VorlaEngine::Color;
using VorlaEngine::Vector3;

class Ribbon : public LoadedLevelTest
{
protected:
    void TearDown() override
    {
        for (Ref<VorlaEngine::Mesh>& mesh : m_Meshes)
            VorlaEngine::Object::DestroyImmediate(mesh);
        m_Meshes.clear();
        LoadedLevelTest::TearDown();
    }
    // A ribbon of `points` at 10 degrees a split, started at the origin heading +z.
    Ref<DynamicMesh> Make(int32_t points, float lifetime)
    {
        Ref<VorlaEngine::Mesh> mesh = TarnicNew<VorlaEngine::Mesh>();
        m_Meshes.push_back(mesh);
        Ref<DynamicMesh> ribbon = TarnicNew<DynamicMesh>();
        ribbon->Create(mesh, points, 10, Color(1, 0, 0, 1));
        ribbon->BuildPolyline(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0), 2, lifetime);
        return ribbon;
    }
    static Vector3 Mid(const Ref<DynamicMesh>& r, int32_t k)
    {
        return (r->vertices[2 * k] + r->vertices[2 * k + 1]) * 0.5f;
    }

    std::vector<Ref<VorlaEngine::Mesh>> m_Meshes;
};

TEST_F(Ribbon, HeadMovesAddPointsByTheirBendAndTheUvsSpanTheLivePoints)
{
    const float s = std::sin(25 * 0.01745329f);
    const float c = std::cos(25 * 0.01745329f);
    struct Case
    {
        const char* name;
        std::vector<Vector3> heads; // one BuildCurve each, 1/60 s apart
        int32_t points;             // live points after them
    };
    const Case cases[] = {
        {"a head that stays", {Vector3(0, 0, 0)}, 1},
        {"a move of exactly 1", {Vector3(0, 0, 1)}, 1},
        {"a move of 1 sideways", {Vector3(1, 0, 0)}, 1},
        {"a straight move", {Vector3(0, 0, 5)}, 2},
        {"two straight moves", {Vector3(0, 0, 5), Vector3(0, 0, 10)}, 3},
        {"a 25 degree bend", {Vector3(0, 0, 5), Vector3(10 * s, 0, 5 + 10 * c)}, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ref<DynamicMesh> ribbon = Make(50, 1);
        for (const Vector3& head : k.heads)
            EXPECT_TRUE(ribbon->BuildCurve(1.0f / 60, head, Vector3(0, 1, 0)));
        ASSERT_EQ(k.points, ribbon->pointCount);
        // u runs 0 .. 1 over the live points; one point has u 0, never NaN.
        for (int32_t p = 0; p < k.points; ++p) {
            const float u = k.points > 1 ? static_cast<float>(p) / (k.points - 1) : 0.0f;
            EXPECT_NEAR(u, ribbon->uvs[2 * p].x, 1e-5f) << p;
            EXPECT_EQ(ribbon->uvs[2 * p].x, ribbon->uvs[2 * p + 1].x);
            EXPECT_EQ(0, ribbon->uvs[2 * p].y);
            EXPECT_EQ(1, ribbon->uvs[2 * p + 1].y);
        }
        // The newest point sits on the head, the ribbon 4 wide across it.
        if (k.points > 1) {
            const int32_t last = k.points - 1;
            EXPECT_NEAR(0, Vector3::Magnitude(Mid(ribbon, last) - k.heads.back()), 1e-4f);
            EXPECT_NEAR(4, Vector3::Magnitude(ribbon->vertices[2 * last + 1] - ribbon->vertices[2 * last]), 1e-4f);
            // The tail past the live points collapses onto the last live vertex.
            EXPECT_EQ(ribbon->vertices[2 * last + 1], ribbon->vertices[2 * k.points]);
            EXPECT_EQ(ribbon->vertices[2 * last + 1], ribbon->vertices[2 * k.points + 1]);
        }
    }
}

TEST_F(Ribbon, ExpiredPointsLeaveFromTheTailAndNoneLeftCollapsesEverythingToTheOrigin)
{
    struct Case
    {
        const char* name;
        std::function<void(const Ref<DynamicMesh>&)> age; // after four points were laid 0.05 s apart
    };
    const Case cases[] = {
        {"all at once",
         [](const Ref<DynamicMesh>& r) { EXPECT_FALSE(r->BuildCurve(1, Vector3(0, 0, 15), Vector3(0, 1, 0))); }},
        {"one frame at a time",
         [](const Ref<DynamicMesh>& r) {
             int32_t before = r->pointCount;
             bool alive = true;
             for (int i = 0; i < 10 && alive; ++i) {
                 alive = r->BuildCurve(0.05f, Vector3(0, 0, 15), Vector3(0, 1, 0));
                 EXPECT_LE(r->pointCount, before);
                 before = r->pointCount;
             }
             EXPECT_FALSE(alive);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ref<DynamicMesh> ribbon = Make(50, 0.12f);
        for (int i = 1; i <= 3; ++i)
            ribbon->BuildCurve(0.05f, Vector3(0, 0, 5.0f * i), Vector3(0, 1, 0));
        ASSERT_EQ(3, ribbon->pointCount) << "the starting point expired at 0.15 s";
        EXPECT_NEAR(0, Vector3::Magnitude(Mid(ribbon, 0) - Vector3(0, 0, 5)), 1e-4f) << "oldest first";
        k.age(ribbon);
        EXPECT_EQ(0, ribbon->pointCount);
        for (int32_t i = 2; i < ribbon->vertexCount; ++i)
            EXPECT_EQ(Vector3(0, 0, 0), ribbon->vertices[i]) << i;
    }
}

TEST_F(Ribbon, ABendingHeadAtCapacityKeepsTheArraysAndTheHeadExtends)
{
    Ref<DynamicMesh> ribbon = Make(50, 10);
    EXPECT_EQ(100, ribbon->vertexCount);
    ASSERT_EQ(6 * 50 - 6, ribbon->triangles->GetLength());
    EXPECT_EQ((std::vector<int32_t>{0, 3, 1, 0, 2, 3}),
              (std::vector<int32_t>(ribbon->triangles->Data(), ribbon->triangles->Data() + 6)));
    for (int frame = 1; frame <= 200; ++frame) {
        // A tightening spiral: every move bends, some by more than the capacity left.
        const float a = 0.35f * frame;
        const float r = 40.0f - 0.15f * frame;
        const Vector3 head(r * std::sin(a), 0, r * std::cos(a));
        ASSERT_TRUE(ribbon->BuildCurve(1.0f / 60, head, Vector3(0, 1, 0))) << frame;
        ASSERT_LE(ribbon->pointCount, 50);
        ASSERT_EQ(100, ribbon->vertices->GetLength());
        EXPECT_NEAR(0, Vector3::Magnitude(Mid(ribbon, ribbon->pointCount - 1) - head), 1e-3f) << frame;
    }
    EXPECT_EQ(50, ribbon->pointCount);
    EXPECT_EQ(100, m_Meshes[0]->get_vertexCount());
    EXPECT_NEAR(1, ribbon->uvs[99].x, 1e-4f);

    // Clear collapses the live points after the first two onto the origin, for the next start.
    ribbon->Clear();
    EXPECT_NE(Vector3(0, 0, 0), ribbon->vertices[3]);
    for (int32_t i = 4; i < 100; ++i)
        EXPECT_EQ(Vector3(0, 0, 0), ribbon->vertices[i]) << i;
    EXPECT_EQ(Vector3(0, 0, 0), m_Meshes[0]->get_vertices()[99]);
}

TEST_F(Ribbon, SetColorPaintsEveryVertexAndTheSmallestCapacityIsOneSegment)
{
    Ref<DynamicMesh> ribbon = Make(50, 1);
    ribbon->SetColor(Color(0, 1, 0, 0.5f));
    Ref<Array<Color>> colors = m_Meshes[0]->get_colors();
    ASSERT_EQ(100, colors->GetLength());
    EXPECT_EQ(Color(0, 1, 0, 0.5f), colors[0]);
    EXPECT_EQ(Color(0, 1, 0, 0.5f), colors[99]);

    for (int32_t points : {0, 1, 2}) {
        Ref<DynamicMesh> small = Make(points, 1);
        EXPECT_EQ(4, small->vertexCount) << points;
        for (int i = 1; i <= 5; ++i)
            small->BuildCurve(0.01f, Vector3(3.0f * i, 0, 10.0f * i), Vector3(0, 1, 0));
        EXPECT_EQ(2, small->pointCount) << points;
    }
}

} // namespace
