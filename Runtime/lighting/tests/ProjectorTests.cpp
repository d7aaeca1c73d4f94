// The projector matrices: texture coordinates across the frustum, the depth fractions of
// the distance and clip matrices, and the culling frustum, for perspective and
// orthographic projectors on a moved and turned game object.
#include <cmath>
#include <gtest/gtest.h>

#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/Projector.h"
#include "Runtime/lighting/tests/LightTestSupport.h"

namespace {

Vector3f Projected(const Matrix4x4f& m, const Vector3f& p)
{
    float out[4];
    for (int row = 0; row < 4; ++row)
        out[row] = m.Get(row, 0) * p.x + m.Get(row, 1) * p.y + m.Get(row, 2) * p.z + m.Get(row, 3);
    return Vector3f(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

} // namespace

TEST(ProjectorMatrices, MapTheFrustumToTextureCoordinatesAndDepthFractions)
{
    GameObject* holder = CreateGameObjectWithTransform("Projector");
    // At (1, 2, 3) looking along world +x: local (x, y, z) is world (3 - z', ...) turned.
    holder->GetTransform()->SetPosition(Vector3f(1, 2, 3));
    holder->GetTransform()->SetRotation(Quaternionf::FromToRotation(Vector3f(0, 0, 1), Vector3f(1, 0, 0)));
    // The material's state sets are built for a device.
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    SetGfxDevice(device);
    Shader* shader =
        static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_TRUE(shader->SetText(EngineString(TaggedShader("Vorla/Projected", "\"Queue\" = \"Geometry\"").c_str())));
    Material* material = Material::CreateMaterial(shader, 0);
    Projector projector;
    projector.gameObject = holder;
    projector.nearClipPlane = 1.0f;
    projector.farClipPlane = 11.0f;
    projector.fieldOfView = 90.0f;
    projector.aspectRatio = 2.0f;
    const struct
    {
        bool orthographic;
        Vector3f local;   // in the projector's space: x right, y up, z along its view
        Vector3f uvDepth; // u, v, distance fraction
        float clip;
    } cases[] = {
        {false, {0, 0, 6}, {0.5f, 0.5f, 6.0f / 11.0f}, 0.5f},
        // 90 degrees: half height = depth, half width = 2 x depth.
        {false, {12, 6, 6}, {1.0f, 1.0f, 6.0f / 11.0f}, 0.5f},
        {false, {-2, -1, 1}, {0.0f, 0.0f, 1.0f / 11.0f}, 0.0f},
        {false, {0, 0, 11}, {0.5f, 0.5f, 1.0f}, 1.0f},
        // Size 3: 6 wide each way, 3 high, at any depth.
        {true, {6, -3, 2}, {1.0f, 0.0f, 2.0f / 11.0f}, 0.1f},
        {true, {-3, 1.5f, 9}, {0.25f, 0.75f, 9.0f / 11.0f}, 0.8f},
    };
    for (const auto& c : cases) {
        projector.orthographic = c.orthographic;
        projector.orthographicSize = 3.0f;
        ProjectorDrawData data;
        ComputeProjectorMatrices(projector, *material, data);
        EXPECT_EQ(data.passCount, 1);
        const Vector3f world = holder->GetTransform()->TransformPoint(c.local);
        const Vector3f uv = Projected(data.projectorMatrix, world);
        EXPECT_NEAR(uv.x, c.uvDepth.x, 1e-4f) << c.local.x << " " << c.local.y << " " << c.local.z;
        EXPECT_NEAR(uv.y, c.uvDepth.y, 1e-4f) << c.local.x << " " << c.local.y << " " << c.local.z;
        EXPECT_NEAR(data.distanceMatrix.MultiplyPoint3(world).x, c.uvDepth.z, 1e-4f);
        EXPECT_NEAR(data.clipMatrix.MultiplyPoint3(world).x, c.clip, 1e-4f);
        // On the frustum's faces or inside: the culling clip coordinates lie in [-1, 1].
        const Vector3f clip = Projected(data.cullingMatrix, world);
        EXPECT_LE(std::fabs(clip.x), 1.0001f);
        EXPECT_LE(std::fabs(clip.y), 1.0001f);
        EXPECT_LE(std::fabs(clip.z), 1.0001f);
    }
    DestroySingleObject(material);
    DestroySingleObject(shader);
    SetGfxDevice(nullptr);
    VorlaDelete(device, kMemLabelGfxDevice);
    DestroyObjectImmediate(holder);
}
