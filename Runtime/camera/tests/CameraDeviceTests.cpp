// What cameras hand the device: pixel matrices with and without the half-texel offset,
// matrix scopes that give the device its matrices back with their clip planes, explicit
// target buffers that are released under the camera, the camera's velocity, and rays
// through the physics query.
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/testing/LogCapture.h"

namespace {

class CameraDeviceTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        m_HalfTexel = GetGraphicsCapabilities().needsHalfTexelOffset;
    }
    void TearDown() override
    {
        GetGraphicsCapabilities().needsHalfTexelOffset = m_HalfTexel;
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        CameraTest::TearDown();
    }

    GfxDeviceRecording* m_Device = nullptr;
    bool m_HalfTexel = false;
};

Matrix4x4f Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, nearPlane, farPlane);
    return m;
}

struct RaycastCall
{
    Ray ray;
    float distance = 0.0f;
    uint32_t mask = 0;
    int triggers = 0;
    int count = 0;
};
RaycastCall gRaycast;
GameObject* gHit = nullptr;

} // namespace

TEST_F(CameraDeviceTest, PixelMatricesShiftByHalfATexelOnlyWhenTheDeviceAsks)
{
    const Rectf rect(0.0f, 0.0f, 100.0f, 50.0f);
    const Matrix4x4f plain = MakePixelMatrix(rect);
    EXPECT_TRUE(plain.NearlyEqual(Ortho(0.0f, 100.0f, 0.0f, 50.0f, -1.0f, 100.0f), 0.0f));
    // The y shift turns over on the back buffer, and once more for a flipped matrix.
    const RenderSurface* active = m_Device->GetActiveRenderColorSurface(0);
    const float y = active != nullptr && active->backBuffer ? -1.0f : 1.0f;
    const struct
    {
        bool halfTexel;
        bool flipped;
        float dx, dy;
    } cases[] = {
        {false, false, 0.0f, 0.0f},
        {false, true, 0.0f, 0.0f},
        {true, false, -0.5f * plain[0], -y * 0.5f * plain[5]},
        {true, true, -0.5f * plain[0], y * 0.5f * plain[5]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.halfTexel << c.flipped);
        GetGraphicsCapabilities().needsHalfTexelOffset = c.halfTexel;
        Matrix4x4f view;
        view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
        m_Device->SetViewMatrix(view);
        LoadPixelMatrix(rect, *m_Device, true, c.flipped);
        Matrix4x4f expected = plain;
        expected[12] += c.dx;
        expected[13] += c.dy;
        EXPECT_TRUE(m_Device->GetProjectionMatrix().NearlyEqual(expected, 1e-7f));
        EXPECT_TRUE(m_Device->GetViewMatrix().NearlyEqual(Matrix4x4f(), 0.0f));
    }

    // The full-screen matrix moves its range by half a pixel of the current viewport.
    m_Device->SetViewport(RectInt{0, 0, 100, 50});
    GetGraphicsCapabilities().needsHalfTexelOffset = true;
    LoadFullScreenOrthoMatrix(-1.0f, 1.0f, false, *m_Device);
    EXPECT_TRUE(m_Device->GetProjectionMatrix().NearlyEqual(
        Ortho(0.005f, 1.005f, y * 0.01f, 1.0f + y * 0.01f, -1.0f, 1.0f), 1e-6f));
    LoadFullScreenOrthoMatrix(-1.0f, 1.0f, true, *m_Device);
    EXPECT_TRUE(m_Device->GetProjectionMatrix().NearlyEqual(Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f), 1e-6f));
    GetGraphicsCapabilities().needsHalfTexelOffset = false;
    LoadFullScreenOrthoMatrix(-1.0f, 1.0f, false, *m_Device);
    EXPECT_TRUE(m_Device->GetProjectionMatrix().NearlyEqual(Ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f), 1e-6f));

    // The whole 100 x 50 screen as viewport and pixel matrix.
    SetupPixelCorrectViewport(*m_Device);
    EXPECT_EQ(m_Device->GetViewport(), (RectInt{0, 0, 100, 50}));
    EXPECT_TRUE(m_Device->GetProjectionMatrix().NearlyEqual(plain, 1e-7f));
}

TEST_F(CameraDeviceTest, MatrixScopesGiveTheDeviceItsMatricesBackWithTheirClipPlanes)
{
    Camera& camera = MakeCamera("Main");
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.0f, 4.0f, 0.0f));
    m_Device->SetWorldMatrix(world);
    m_Device->SetViewMatrix(camera.GetWorldToCameraMatrix());
    m_Device->SetProjectionMatrix(camera.GetProjectionMatrix());
    for (bool keepWorld : {true, false}) {
        SCOPED_TRACE(keepWorld);
        const Matrix4x4f worldBefore = m_Device->GetWorldMatrix();
        auto change = [&] {
            m_Device->SetWorldMatrix(Matrix4x4f());
            m_Device->SetViewMatrix(world);
            LoadFullScreenOrthoMatrix(-1.0f, 1.0f, true, *m_Device);
        };
        if (keepWorld) {
            DeviceMatrixScope scope(*m_Device);
            change();
        } else {
            DeviceViewProjectionMatrixScope scope(*m_Device);
            change();
        }
        EXPECT_TRUE(m_Device->GetViewMatrix().NearlyEqual(camera.GetWorldToCameraMatrix(), 0.0f));
        EXPECT_TRUE(m_Device->GetProjectionMatrix().NearlyEqual(camera.GetProjectionMatrix(), 0.0f));
        EXPECT_TRUE(m_Device->GetWorldMatrix().NearlyEqual(keepWorld ? worldBefore : Matrix4x4f(), 0.0f));
    }
    // The clip planes are those of the restored device matrices.
    float planes[6][4];
    ExtractProjectionPlanes(m_Device->GetDeviceProjectionMatrix() * m_Device->GetViewMatrix(), planes);
    int32_t first = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("vorla_CameraWorldClipPlanes0", &first));
    for (int i = 0; i < 6; ++i) {
        const Vector4f& plane =
            m_Device->GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(first + i));
        EXPECT_EQ(plane.x, planes[i][0]) << i;
        EXPECT_EQ(plane.w, planes[i][3]) << i;
    }
}

TEST_F(CameraDeviceTest, ReleasedTargetBuffersSendTheCameraBackToTheScreen)
{
    Camera& camera = MakeCamera("Main");
    RenderSurface color = {};
    color.width = 40;
    color.height = 10;
    color.colorSurface = 1;
    RenderSurface depth = {};
    RenderSurface other = {};
    RenderSurfaceHandle colors[1] = {&color};
    camera.SetTargetBuffers(nullptr, 1, colors, &depth, nullptr);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), &color);
    // The viewport and the aspect follow the explicit buffer's size.
    EXPECT_EQ(camera.GetPixelRect(), (RectInt{0, 0, 40, 10}));
    EXPECT_EQ(camera.GetAspect(), 4.0f);
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"Main"}));

    LogCapture capture;
    GetRenderManager().OnRenderSurfaceReleased(&other, nullptr);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), &color);
    EXPECT_TRUE(capture.messages.empty());
    GetRenderManager().OnRenderSurfaceReleased(&depth, nullptr);
    EXPECT_EQ(camera.GetTargetColorBuffer(0), nullptr);
    EXPECT_EQ(camera.GetTargetDepthBuffer(), nullptr);
    EXPECT_EQ(camera.GetTargetColorBufferCount(), 1);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Releasing render texture whose render buffer is set as Camera's target buffer with "
                                   "Camera.SetTargetBuffers!");
}

TEST_F(CameraDeviceTest, VelocityIsTheMoveSinceTheLastRender)
{
    Camera& camera = MakeCamera("Main");
    Transform& transform = *camera.GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    camera.UpdateVelocity();
    const TimeManager* time = GetTimeManagerPtr();
    const float perSecond = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
    EXPECT_EQ(camera.GetVelocity(), Vector3f(2.0f * perSecond, 0.0f, 0.0f));
    camera.UpdateVelocity();
    EXPECT_EQ(camera.GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(CameraDeviceTest, RaysReachThePhysicsQueryThroughTheCameraMasks)
{
    Camera& camera = MakeCamera("Main");
    camera.SetCullingMask(0x0000FFFFu);
    camera.SetEventMask(0x00FF00FFu);
    const Ray ray(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 4.0f));
    // Without a physics query there is no hit.
    EXPECT_EQ(camera.RaycastTry(ray, 10.0f, 1), nullptr);

    gRaycast = RaycastCall{};
    gHit = &camera.GetGameObject();
    GetCameraRenderHooks().raycast = [](const Ray& r, float distance, uint32_t mask, int triggers, GameObject** hit) {
        gRaycast.ray = r;
        gRaycast.distance = distance;
        gRaycast.mask = mask;
        gRaycast.triggers = triggers;
        ++gRaycast.count;
        *hit = gHit;
        return gHit != nullptr;
    };
    EXPECT_EQ(camera.RaycastTry(ray, 10.0f, 1), &camera.GetGameObject());
    EXPECT_EQ(gRaycast.count, 1);
    EXPECT_EQ(gRaycast.ray.m_Direction, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(gRaycast.distance, 10.0f);
    EXPECT_EQ(gRaycast.mask, 0x000000FBu);
    EXPECT_EQ(gRaycast.triggers, 1);
    // A distance below the float epsilon and a null direction never reach the query.
    EXPECT_EQ(camera.RaycastTry(ray, 1e-8f, 1), nullptr);
    EXPECT_EQ(camera.RaycastTry(Ray(ray.m_Origin, Vector3f(0.0f, 1e-6f, 0.0f)), 10.0f, 1), nullptr);
    EXPECT_EQ(gRaycast.count, 1);
    gHit = nullptr;
    EXPECT_EQ(camera.RaycastTry(ray, 10.0f, 0), nullptr);
    // The 2D query is its own.
    EXPECT_EQ(camera.RaycastTry2D(ray, 10.0f, 0), nullptr);
    EXPECT_EQ(gRaycast.count, 2);
    gHit = &camera.GetGameObject();
    GetCameraRenderHooks().raycast2D = GetCameraRenderHooks().raycast;
    GetCameraRenderHooks().raycast = nullptr;
    EXPECT_EQ(camera.RaycastTry2D(ray, 10.0f, 0), &camera.GetGameObject());
    EXPECT_EQ(camera.RaycastTry(ray, 10.0f, 0), nullptr);
    EXPECT_EQ(gRaycast.count, 3);
}
