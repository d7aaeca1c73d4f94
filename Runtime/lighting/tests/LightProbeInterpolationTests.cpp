// The walk through a five-probe tetrahedralization (two inner tetrahedra and one outer cell
// under the hull), damaged cells, and the interpolation renderers get through their node
// fill in a camera's shared renderer scene.
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/lighting/LightProbeCell.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/tests/LightProbeTestSupport.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/ScreenManager.h"

VORLA_IMPLEMENT_OBJECT_CLASS(ProbeBoxRenderer)

// P0..P3 the unit corner tetrahedron (cell 0), P4 = (1, 1, 1) with the face P1 P2 P3
// (cell 1), and the outer cell under the face P0 P1 P2 in z = 0 with rays straight down
// (cell 2, the quadratic kind).
void MakeFiveProbes(LightProbes& probes)
{
    const Vector3f p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 5; ++i) {
        probes.m_Data.m_Positions.push_back(p[i]);
        probes.m_Data.m_Tetrahedralization.m_HullRays.push_back(Vector3f(0, 0, -1));
        SphericalHarmonicsL2 sh;
        sh.sh[0] = float(1 << i);
        probes.m_BakedCoefficients.push_back(sh);
    }
    Tetrahedron a;
    const int32_t ai[4] = {0, 1, 2, 3}, an[4] = {1, -1, -1, 2};
    Tetrahedron b;
    const int32_t bi[4] = {1, 2, 3, 4}, bn[4] = {-1, -1, -1, 0};
    for (int k = 0; k < 4; ++k) {
        a.indices[k] = ai[k];
        a.neighbors[k] = an[k];
        b.indices[k] = bi[k];
        b.neighbors[k] = bn[k];
    }
    SetBarycentricRows(a.matrix, p[0] - p[3], p[1] - p[3], p[2] - p[3]);
    SetBarycentricRows(b.matrix, p[1] - p[4], p[2] - p[4], p[3] - p[4]);
    Tetrahedron outer;
    const int32_t oi[4] = {0, 1, 2, -2}, on[4] = {-1, -1, -1, 0};
    for (int k = 0; k < 4; ++k) {
        outer.indices[k] = oi[k];
        outer.neighbors[k] = on[k];
    }
    // A = 0, B = 1, C = z: t = -z, the depth below the face.
    outer.matrix.Get(1, 3) = 1.0f;
    outer.matrix.Get(2, 2) = 1.0f;
    probes.m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(a);
    probes.m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(b);
    probes.m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(outer);
}

namespace {

class LightProbeInterpolationTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        m_Probes = static_cast<LightProbes*>(
            CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        MakeFiveProbes(*m_Probes);
    }
    void TearDown() override
    {
        SetSceneLightProbes(0);
        DestroySingleObject(m_Probes);
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        Renderer::ProcessPendingUpdates(true);
        StoredObjectTest::TearDown();
    }
    LightProbes* m_Probes = nullptr;
    std::vector<GameObject*> m_Objects;
};

} // namespace

TEST_F(LightProbeInterpolationTest, TheWalkFindsTheCellOfAPointFromAnyHint)
{
    struct Case
    {
        const char* what;
        Vector3f point;
        int32_t hint;
        int32_t cell;
        float w[4];
    };
    const Case cases[] = {
        {"on the shared face, from cell 0", {0.5f, 0.25f, 0.25f}, 0, 0, {0, 0.5f, 0.25f, 0.25f}},
        {"on the shared face, from cell 1", {0.5f, 0.25f, 0.25f}, 1, 1, {0.5f, 0.25f, 0.25f, 0}},
        {"at a probe", {0, 0, 0}, 0, 0, {1, 0, 0, 0}},
        {"at the centroid of cell 0", {0.25f, 0.25f, 0.25f}, 1, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
        {"below the hull: the outer cell", {0.2f, 0.2f, -0.5f}, 0, 2, {0.6f, 0.2f, 0.2f, 0}},
        {"behind the hull triangle of the outer cell: back inside", {0.1f, 0.1f, 0.1f}, 2, 0, {0.7f, 0.1f, 0.1f, 0.1f}},
        {"a stale hint above the count restarts at 0", {0.5f, 0.5f, 0.5f}, 99, 1, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t hint = c.hint;
        float w[4] = {9, 9, 9, 9};
        float t = 0.0f;
        EXPECT_TRUE(m_Probes->m_Data.FindTetrahedron(c.point, hint, w, t));
        EXPECT_EQ(c.cell, hint);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c.w[k], w[k], 1e-5f) << k;
        if (c.cell == 2) {
            EXPECT_FLOAT_EQ(0.5f, t);
        }
    }

    // The cubic kind with all coefficients 0 (p = q = 0): the root is 0, not NaN.
    Tetrahedron& outer = m_Probes->m_Data.m_Tetrahedralization.m_Tetrahedra[2];
    outer.indices[3] = -1;
    outer.matrix = Matrix3x4f();
    int32_t hint = 2;
    float w[4] = {9, 9, 9, 9};
    float t = 1.0f;
    EXPECT_TRUE(m_Probes->m_Data.FindTetrahedron(Vector3f(0.2f, 0.2f, -0.5f), hint, w, t));
    EXPECT_EQ(2, hint);
    EXPECT_EQ(0.0f, t);
    EXPECT_NEAR(0.6f, w[0], 1e-5f);
    EXPECT_EQ(0.0f, w[3]);

    // Interpolated coefficients: probe i holds 2^i in its first coefficient.
    const float centroid[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    SphericalHarmonicsL2 sh;
    m_Probes->InterpolateCoefficients(1, centroid, 1.0f, sh);
    EXPECT_FLOAT_EQ(0.25f * (2 + 4 + 8 + 16), sh.sh[0]);
    const float outerWeights[4] = {0.6f, 0.2f, 0.2f, 0.0f};
    m_Probes->InterpolateCoefficients(2, outerWeights, 1.0f, sh);
    EXPECT_FLOAT_EQ(0.6f * 1 + 0.2f * 2 + 0.2f * 4, sh.sh[0]);
    m_Probes->InterpolateCoefficients(7, centroid, 1.0f, sh);
    EXPECT_EQ(0.0f, sh.sh[0]);
    EXPECT_FLOAT_EQ(1.0f, m_Probes->InterpolateOcclusion(0, centroid, 3));
}

TEST_F(LightProbeInterpolationTest, ADamagedCellIsReportedOnceAndGivesNoTetrahedron)
{
    m_Probes->SetName("Damaged");
    m_Probes->m_Data.m_Tetrahedralization.m_Tetrahedra[1].indices[3] = 9;
    m_Probes->m_Data.m_Tetrahedralization.m_Tetrahedra[2].neighbors[1] = 40;
    LogCapture log;
    SerializedFileWriter writer(true, false);
    ASSERT_TRUE(writer.AddObject(1, *m_Probes));
    const std::string path = m_Folder + "/damaged";
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
    ASSERT_NE(nullptr, object);
    m_Loaded.push_back(object->GetInstanceID());
    const LightProbes& loaded = *static_cast<LightProbes*>(object);
    int errors = 0;
    for (const std::string& message : log.messages)
        errors += message.find("Light probes 'Damaged' have damaged tetrahedra") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, errors);
    // The walk into the damaged cell stops there with nothing.
    int32_t hint = 0;
    float w[4] = {9, 9, 9, 9};
    float t = 0.0f;
    EXPECT_FALSE(loaded.m_Data.FindTetrahedron(Vector3f(0.5f, 0.5f, 0.5f), hint, w, t));
    EXPECT_EQ(-1, hint);
    EXPECT_EQ(0.0f, w[0] + w[1] + w[2] + w[3]);
    // The sound cell still works.
    hint = 0;
    EXPECT_TRUE(loaded.m_Data.FindTetrahedron(Vector3f(0.25f, 0.25f, 0.25f), hint, w, t));
    EXPECT_EQ(0, hint);
}

TEST_F(LightProbeInterpolationTest, RenderersGetTheirProbeWeightsThroughTheNodeFillAndKeepTheirCell)
{
    SetSceneLightProbes(m_Probes->GetInstanceID());
    GetScreenManager().SetResolutionImmediate(100, 100, true, 0);
    Renderer::ProcessPendingUpdates(true);
    GameObject* eye = CreateGameObjectWithTransform("Eye");
    m_Objects.push_back(eye);
    eye->GetTransform()->SetPosition(Vector3f(0.5f, 0.5f, -10.0f));
    Camera* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
    ASSERT_NE(camera, nullptr);
    struct Placed
    {
        Vector3f position;
        uint32_t usage;
        int32_t cell;
        float w[4];
    };
    const Placed placed[] = {
        {{0, 0, 0}, kLightProbeUsageBlendProbes, 0, {1, 0, 0, 0}},
        {{0.25f, 0.25f, 0.25f}, kLightProbeUsageBlendProbes, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
        {{0.5f, 0.5f, 0.5f}, kLightProbeUsageBlendProbes, 1, {0.25f, 0.25f, 0.25f, 0.25f}},
        // No proxy volume exists: ordinary blending.
        {{0.25f, 0.25f, 0.25f}, kLightProbeUsageProxyVolume, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    std::vector<ProbeBoxRenderer*> renderers;
    for (const Placed& p : placed) {
        GameObject* gameObject = CreateGameObjectWithTransform("Lit");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(p.position);
        auto* renderer = static_cast<ProbeBoxRenderer*>(AddComponent(*gameObject, ProbeBoxRenderer::kClassID));
        ASSERT_NE(renderer, nullptr);
        renderer->SetLightProbeUsage(p.usage);
        renderers.push_back(renderer);
    }
    Renderer::ProcessPendingUpdates(true);
    CullResults results;
    camera->Cull(results);
    SharedRendererScene* scene = results.GetSharedRendererScene();
    ASSERT_NE(nullptr, scene);
    EXPECT_TRUE(scene->m_LightProbes.hasLightProbeData);
    ASSERT_EQ(renderers.size(), scene->m_RenderNodeQueue.GetNodeCount());
    for (size_t n = 0; n < scene->m_RenderNodeQueue.GetNodeCount(); ++n) {
        const RenderNode& node = scene->m_RenderNodeQueue.GetNodes()[n];
        size_t i = 0;
        while (i < renderers.size() && node.renderer != renderers[i])
            ++i;
        ASSERT_LT(i, renderers.size());
        SCOPED_TRACE(i);
        EXPECT_EQ(placed[i].cell, node.lightProbeCoords.tetIndex);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(placed[i].w[k], node.lightProbeCoords.weights[k], 1e-5f) << k;
        EXPECT_EQ(-1, node.lightProbeProxyVolumeIndex);
        EXPECT_EQ(placed[i].cell, renderers[i]->GetLastLightProbeTetIndex());
    }
}
