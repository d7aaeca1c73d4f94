#include "Runtime/GfxDevice/CameraUtility.h"

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/settings/ScreenManager.h"

RectInt RoundRectToPixels(const Rectf& rect)
{
    auto roundToInt = [](float value) {
        float sum = value + 0.5f;
        if (sum < 0.0f)
            sum += -0.99999994f;
        return static_cast<int>(sum);
    };
    // A far edge left of (or below) the origin is 0 pixels, as the phone's conversion
    // saturates; converting a negative float to unsigned would be undefined.
    auto edge = [](float value) {
        const float sum = value + 0.5f;
        return sum > 0.0f ? static_cast<int>(static_cast<unsigned>(sum)) : 0;
    };
    RectInt out;
    out.x = roundToInt(rect.x);
    out.y = roundToInt(rect.y);
    out.width = edge(rect.x + rect.width) - out.x;
    out.height = edge(rect.y + rect.height) - out.y;
    return out;
}

void SetViewportFromRect(const Rectf& rect)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().SetViewport(RoundRectToPixels(rect));
}

Matrix4x4f MakePixelMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    m.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return m;
}

namespace {
// Row r of the matrix as four floats.
void GetRow(const Matrix4x4f& m, int r, float out[4])
{
    for (int c = 0; c < 4; ++c)
        out[c] = m.Get(r, c);
}

bool BackBufferIsActive(const GfxDevice& device)
{
    const RenderSurface* surface = device.GetActiveRenderColorSurface(0);
    return surface != nullptr && surface->backBuffer != 0;
}
} // namespace

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView, bool flipped)
{
    Matrix4x4f m = MakePixelMatrix(rect);
    if (GetGraphicsCapabilities().needsHalfTexelOffset) {
        float s = BackBufferIsActive(device) ? -1.0f : 1.0f;
        if (flipped)
            s = -s;
        m[12] -= 0.5f * m[0];
        m[13] -= s * 0.5f * m[5];
    }
    device.SetProjectionMatrix(m);
    if (resetView)
        device.SetViewMatrix(Matrix4x4f());
}

void LoadFullScreenOrthoMatrix(float nearDistance, float farDistance, bool skipOffset, GfxDevice& device)
{
    float left = 0.0f, right = 1.0f, bottom = 0.0f, top = 1.0f;
    if (!skipOffset && GetGraphicsCapabilities().needsHalfTexelOffset) {
        const RectInt viewport = device.GetViewport();
        const float x = viewport.width != 0 ? 0.5f / static_cast<float>(viewport.width) : 0.0f;
        float t = viewport.height != 0 ? 0.5f / static_cast<float>(viewport.height) : 0.0f;
        if (BackBufferIsActive(device))
            t = -t;
        left += x;
        right += x;
        bottom += t;
        top += t;
    }
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, nearDistance, farDistance);
    device.SetProjectionMatrix(m);
    device.SetViewMatrix(Matrix4x4f());
}

void SetupPixelCorrectViewport(GfxDevice& device)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const Rectf rect(0.0f, 0.0f, screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f,
                     screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f);
    device.SetViewport(RoundRectToPixels(rect));
    LoadPixelMatrix(rect, device, true, false);
}

void SetCameraWorldClipPlanes(GfxDevice& device)
{
    static int32_t firstPlane = -1;
    if (firstPlane < 0 && !FindBuiltinVectorParam("vorla_CameraWorldClipPlanes0", &firstPlane))
        return;
    float planes[6][4];
    ExtractProjectionPlanes(device.GetDeviceProjectionMatrix() * device.GetViewMatrix(), planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(firstPlane + i),
                              Vector4f(planes[i][0], planes[i][1], planes[i][2], planes[i][3]));
}

DeviceMatrixScope::DeviceMatrixScope(GfxDevice& device, bool keepWorld)
    : m_Device(device), m_View(device.GetViewMatrix()), m_World(device.GetWorldMatrix()),
      m_Projection(device.GetProjectionMatrix()), m_KeepWorld(keepWorld)
{
}

DeviceMatrixScope::~DeviceMatrixScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    if (m_KeepWorld)
        m_Device.SetWorldMatrix(m_World);
    SetCameraWorldClipPlanes(m_Device);
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, float planes[6][4])
{
    float rows[4][4];
    for (int r = 0; r < 4; ++r)
        GetRow(matrix, r, rows[r]);
    // left = r3 + r0, right = r3 - r0, bottom = r3 + r1, top = r3 - r1, near = r3 + r2, far = r3 - r2.
    for (int i = 0; i < 6; ++i) {
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        const float* row = rows[i / 2];
        for (int c = 0; c < 4; ++c)
            planes[i][c] = rows[3][c] + sign * row[c];
        const float length = Magnitude(Vector3f(planes[i][0], planes[i][1], planes[i][2]));
        if (length > 0.0f) {
            for (int c = 0; c < 4; ++c)
                planes[i][c] /= length;
        }
    }
}
