// A camera made by code: its settings, the warnings of its setters, its viewport on the
// screen and its rounding, when it can render, and its matrices and conversions.
#include <cmath>

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/testing/LogCapture.h"

namespace {

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace

TEST_F(CameraTest, ACameraMadeByCodeHasTheResetSettings)
{
    Camera& camera = MakeCamera("Main");
    EXPECT_EQ(camera.GetClearFlags(), 1u);
    EXPECT_EQ(camera.GetBackgroundColor(), ColorRGBA(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_EQ(camera.GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetDepth(), 0.0f);
    EXPECT_EQ(camera.GetRenderingPathSetting(), -1);
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetEventMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(camera.GetEnabled());
    EXPECT_EQ(camera.GetTargetTextureID(), 0);
    // The aspect follows the 100 x 50 screen.
    EXPECT_EQ(camera.GetAspect(), 2.0f);
    EXPECT_TRUE(camera.IsValidToRender());
    // The class set-up registered the colour-space keyword for the render set-up.
    EXPECT_EQ(Camera::GetColorSpaceGammaKeyword(), GetShaderKeywordIndex("VORLA_COLORSPACE_GAMMA"));
    EXPECT_GE(Camera::GetColorSpaceGammaKeyword(), 0);
}

TEST_F(CameraTest, MotionVectorsWithoutDepthGetDepthAndOneWarning)
{
    Camera& camera = MakeCamera("Main");
    LogCapture capture;
    camera.SetDepthTextureMode(Camera::kDepthTextureMotionVectors);
    EXPECT_EQ(camera.GetDepthTextureMode(), 5u);
    camera.SetDepthTextureMode(Camera::kDepthTextureMotionVectors | Camera::kDepthTextureDepth);
    camera.SetDepthTextureMode(Camera::kDepthTextureDepthNormals);
    EXPECT_EQ(camera.GetDepthTextureMode(), 2u);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Motion vectors require depth texture. Adding this flag to depthTexureMode");
}

TEST_F(CameraTest, ViewportsAreClippedToTheScreenAndRoundedToPixels)
{
    Camera& camera = MakeCamera("Main");
    const struct
    {
        Rectf viewport;
        Rectf screen;
        RectInt pixels;
    } viewports[] = {
        {{-0.5f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 50.0f, 50.0f}, {0, 0, 50, 50}},
        {{0.5f, 0.5f, 1.0f, 1.0f}, {50.0f, 25.0f, 50.0f, 25.0f}, {50, 25, 50, 25}},
        {{1.5f, 0.0f, 1.0f, 1.0f}, {150.0f, 0.0f, 0.0f, 50.0f}, {150, 0, 0, 50}},
    };
    for (const auto& c : viewports) {
        camera.SetNormalizedViewportRect(c.viewport);
        EXPECT_EQ(camera.GetScreenViewportRect(), c.screen) << c.viewport.x;
        EXPECT_EQ(camera.GetPixelRect(), c.pixels) << c.viewport.x;
    }

    const struct
    {
        Rectf rect;
        RectInt pixels;
    } roundings[] = {
        {{10.5f, 10.49f, 20.2f, 5.5f}, {11, 10, 20, 6}},
        {{-0.7f, 0.0f, 10.0f, 10.0f}, {-1, 0, 10, 10}},
        {{-0.5f, -0.5f, 1.0f, 1.0f}, {0, 0, 1, 1}},
        // A far edge below zero saturates to 0 instead of wrapping.
        {{-20.0f, -30.0f, 5.0f, 5.0f}, {-20, -30, 20, 30}},
    };
    for (const auto& c : roundings)
        EXPECT_EQ(RoundRectToPixels(c.rect), c.pixels) << c.rect.x << ", " << c.rect.y;
}

TEST_F(CameraTest, ACameraRendersOnlyWithAViewportAndADepthRange)
{
    Camera& camera = MakeCamera("Main");
    const struct
    {
        const char* what;
        void (*change)(Camera&);
    } cases[] = {
        {"zero viewport", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f)); }},
        {"viewport from x = 1", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(1.0f, 0.0f, 1.0f, 1.0f)); }},
        {"viewport left of the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(-1.0f, 0.0f, 1.0f, 1.0f)); }},
        {"near = far", [](Camera& c) { c.SetFar(c.GetNear()); }},
        {"perspective near 0", [](Camera& c) { c.SetNear(0.0f); }},
        {"zero field of view", [](Camera& c) { c.SetFieldOfView(0.0f); }},
        {"orthographic size 0",
         [](Camera& c) {
             c.SetOrthographic(true);
             c.SetOrthographicSize(0.0f);
         }},
    };
    for (const auto& c : cases) {
        camera.Reset();
        ASSERT_TRUE(camera.IsValidToRender());
        c.change(camera);
        EXPECT_FALSE(camera.IsValidToRender()) << c.what;
    }
    // An orthographic camera renders from a near plane of 0.
    camera.Reset();
    camera.SetOrthographic(true);
    camera.SetNear(0.0f);
    EXPECT_TRUE(camera.IsValidToRender());
}

TEST_F(CameraTest, RaysAndScreenPointsFollowTheEye)
{
    Camera& camera = MakeCamera("Main");
    Transform& transform = *camera.GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f));
    const Vector3f forward = transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));

    for (bool orthographic : {false, true}) {
        SCOPED_TRACE(orthographic);
        camera.SetOrthographic(orthographic);
        // The ray through the centre points forward; an orthographic camera's rays all do.
        const Ray centre = camera.ScreenPointToRay(50.0f, 25.0f);
        ExpectNear(forward, centre.m_Direction);
        if (orthographic)
            ExpectNear(forward, camera.ScreenPointToRay(3.0f, 40.0f).m_Direction);

        // A point in front maps back onto itself; one behind the eye has negative depth.
        const Vector3f ahead = transform.GetPosition() + forward * 7.0f + Vector3f(0.0f, 0.5f, 0.0f);
        bool success = false;
        const Vector3f screen = camera.WorldToScreenPoint(ahead, &success);
        EXPECT_TRUE(success);
        EXPECT_NEAR(screen.z, 7.0f, 1e-3f);
        ExpectNear(ahead, camera.ScreenToWorldPoint(screen), 1e-3f);
        ExpectNear(ahead, camera.ViewportToWorldPoint(camera.WorldToViewportPoint(ahead)), 1e-3f);
        const Vector3f behind = transform.GetPosition() - forward * 4.0f;
        EXPECT_LT(camera.WorldToScreenPoint(behind).z, 0.0f);
    }
}

TEST_F(CameraTest, ExplicitMatricesStayUntilTheyAreReset)
{
    Camera& camera = MakeCamera("Main");
    Transform& transform = *camera.GetGameObject().GetTransform();
    CameraMatrixState saved;
    camera.SaveMatrices(saved);

    // The implicit view follows the transform.
    transform.SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    EXPECT_FLOAT_EQ(camera.GetWorldToCameraMatrix()[14], 5.0f);

    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    camera.SetWorldToCameraMatrix(view);
    transform.SetPosition(Vector3f(0.0f, 0.0f, 9.0f));
    EXPECT_TRUE(camera.GetWorldToCameraMatrix().NearlyEqual(view, 0.0f));
    EXPECT_FLOAT_EQ(camera.GetWorldToClipMatrix()[14], (camera.GetProjectionMatrix() * view)[14]);
    camera.RestoreMatrices(saved);
    EXPECT_FLOAT_EQ(camera.GetWorldToCameraMatrix()[14], 9.0f);

    // A projection whose depth row mixes in x leaves the skybox its own; one without serves
    // the skybox too.
    Matrix4x4f oblique;
    oblique.SetPerspective(40.0f, 1.0f, 1.0f, 10.0f);
    oblique[2] = 0.25f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_FALSE(camera.IsImplicitProjectionMatrix());
    EXPECT_TRUE(camera.IsImplicitSkyboxProjectionMatrix());
    Matrix4x4f centred;
    centred.SetPerspective(40.0f, 1.0f, 1.0f, 10.0f);
    camera.SetProjectionMatrix(centred);
    EXPECT_FALSE(camera.IsImplicitSkyboxProjectionMatrix());
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 1.0f);
    EXPECT_NEAR(camera.GetProjectionFar(), 10.0f, 1e-3f);
    camera.ResetProjectionMatrix();
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());
    EXPECT_TRUE(camera.IsImplicitSkyboxProjectionMatrix());
    EXPECT_EQ(camera.GetProjectionNear(), 0.3f);
}

TEST_F(CameraTest, TheSkyboxProjectionMovesOnlyTheNearPlane)
{
    Camera& camera = MakeCamera("Main");
    for (bool orthographic : {false, true}) {
        camera.SetOrthographic(orthographic);
        Matrix4x4f expected;
        if (orthographic)
            expected.SetOrtho(-10.0f, 10.0f, -5.0f, 5.0f, 0.003f, 1000.0f);
        else
            expected.SetPerspective(60.0f, 2.0f, 0.003f, 1000.0f);
        EXPECT_TRUE(camera.GetSkyboxProjectionMatrix(0.003f).NearlyEqual(expected, 1e-3f)) << orthographic;
    }
}

TEST_F(CameraTest, FrustumPlanesPointInwards)
{
    Camera& camera = MakeCamera("Main");
    float planes[6][4];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);
    // The eye looks down +z: a point 10 ahead is inside all six, one behind is outside near.
    auto distance = [&](int plane, const Vector3f& p) {
        return planes[plane][0] * p.x + planes[plane][1] * p.y + planes[plane][2] * p.z + planes[plane][3];
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_GT(distance(i, Vector3f(0.0f, 0.0f, 10.0f)), 0.0f) << i;
        EXPECT_NEAR(Magnitude(Vector3f(planes[i][0], planes[i][1], planes[i][2])), 1.0f, 1e-5f);
    }
    EXPECT_LT(distance(4, Vector3f(0.0f, 0.0f, -1.0f)), 0.0f);
    EXPECT_NEAR(distance(4, Vector3f(0.0f, 0.0f, 0.3f)), 0.0f, 1e-4f);
}
