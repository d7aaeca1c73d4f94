// The camera's matrices, viewport and coordinate conversions, and the small pixel-matrix
// helpers of the render loops.
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/textures/Texture.h"

namespace {

// p as (x, y, z, 1) through the matrix: the first three components and w.
void MultiplyPoint4(const Matrix4x4f& m, const Vector3f& p, Vector3f& xyz, float& w)
{
    xyz = m.MultiplyPoint3(p);
    w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
}

} // namespace

// ---- matrices -------------------------------------------------------------------------

const Matrix4x4f& Camera::GetWorldToCameraMatrix()
{
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix) {
        Matrix4x4f flipZ;
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Transform* transform = GetTransformPtr();
        m_WorldToCameraMatrix = transform != nullptr ? flipZ * transform->GetWorldToLocalMatrixWithoutScale() : flipZ;
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

void Camera::BuildImplicitProjection(Matrix4x4f& out) const
{
    if (m_Orthographic) {
        const float s = m_OrthographicSize;
        const float a = m_Aspect;
        out.SetOrtho(-s * a, s * a, -s, s, m_NearClip, m_FarClip);
    } else {
        out.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
    }
}

const Matrix4x4f& Camera::GetProjectionMatrix()
{
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix) {
        BuildImplicitProjection(m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix()
{
    if (m_DirtyWorldToClipMatrix) {
        const Matrix4x4f projection = GetProjectionMatrix();
        MultiplyMatrices4x4(projection, GetWorldToCameraMatrix(), m_WorldToClipMatrix);
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix()
{
    Matrix4x4f inverse;
    GetWorldToCameraMatrix().Invert(inverse);
    return inverse;
}

Matrix4x4f Camera::GetSkyboxProjectionMatrix(float nearDistance)
{
    if (m_ImplicitSkyboxProjectionMatrix && m_DirtySkyboxProjectionMatrix) {
        BuildImplicitProjection(m_SkyboxProjectionMatrix);
        m_DirtySkyboxProjectionMatrix = false;
    }
    Matrix4x4f result = m_SkyboxProjectionMatrix;
    result.AdjustDepthRange(m_NearClip, nearDistance, m_FarClip);
    return result;
}

const Matrix4x4f& Camera::GetCullingMatrix()
{
    if (m_ImplicitCullingMatrix)
        m_CullingMatrix = GetWorldToClipMatrix();
    return m_CullingMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // Without an off-centre term the matrix serves the skybox too.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f) {
        m_SkyboxProjectionMatrix = matrix;
        m_ImplicitSkyboxProjectionMatrix = false;
    }
}

void Camera::ResetWorldToCameraMatrix()
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitSkyboxProjectionMatrix = true;
    SetProjectionDirty();
}

void Camera::CalculateProjectionMatrix(Matrix4x4f& out, float nearDistance, float farDistance, float fieldOfView,
                                       float aspect) const
{
    if (m_Orthographic) {
        const float s = m_OrthographicSize;
        out.SetOrtho(-s * m_Aspect, s * m_Aspect, -s, s, nearDistance, farDistance);
    } else {
        out.SetPerspective(fieldOfView, aspect, nearDistance, farDistance);
    }
}

void Camera::SaveMatrices(CameraMatrixState& state) const
{
    state.worldToCamera = m_WorldToCameraMatrix;
    state.projection = m_ProjectionMatrix;
    state.skyboxProjection = m_SkyboxProjectionMatrix;
    state.implicitWorldToCamera = m_ImplicitWorldToCameraMatrix;
    state.implicitProjection = m_ImplicitProjectionMatrix;
    state.implicitSkyboxProjection = m_ImplicitSkyboxProjectionMatrix;
}

void Camera::RestoreMatrices(const CameraMatrixState& state)
{
    m_WorldToCameraMatrix = state.worldToCamera;
    m_ProjectionMatrix = state.projection;
    m_SkyboxProjectionMatrix = state.skyboxProjection;
    m_ImplicitWorldToCameraMatrix = state.implicitWorldToCamera;
    m_ImplicitProjectionMatrix = state.implicitProjection;
    m_ImplicitSkyboxProjectionMatrix = state.implicitSkyboxProjection;
    SetAllDirty();
}

float Camera::GetProjectionNear()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjectionMatrix || m[1] != 0.0f || m[2] != 0.0f || m[4] != 0.0f || m[6] != 0.0f || m[8] != 0.0f ||
        m[9] != 0.0f)
        return m_NearClip;
    return -(m[15] + m[14]) / Magnitude(Vector3f(m[3] + m[2], m[7] + m[6], m[11] + m[10]));
}

float Camera::GetProjectionFar()
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_ImplicitProjectionMatrix || m[1] != 0.0f || m[2] != 0.0f || m[4] != 0.0f || m[6] != 0.0f || m[8] != 0.0f ||
        m[9] != 0.0f)
        return m_FarClip;
    return (m[15] - m[14]) / Magnitude(Vector3f(m[3] - m[2], m[7] - m[6], m[11] - m[10]));
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Matrix4x4f Camera::GetNonJitteredProjectionMatrix()
{
    return m_UseNonJitteredProjection ? m_NonJitteredProjectionMatrix : GetProjectionMatrix();
}

Matrix4x4f Camera::CalculateDeviceViewProjection()
{
    Matrix4x4f projection = GetProjectionMatrix();
    if (IsGfxDevicePresent()) {
        const GfxDevice& device = GetGfxDevice();
        device.CalculateDeviceProjectionMatrix(projection, GetGraphicsCapabilities().usesOpenGLTextureCoords,
                                               device.GetInvertProjectionMatrix());
    }
    return projection * GetWorldToCameraMatrix();
}

void Camera::UpdatePreviousViewProjection()
{
    m_PreviousViewProjectionMatrix = CalculateDeviceViewProjection();
    m_UseNonJitteredProjection = false;
}

void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    // The time manager's inverse delta is 1 for frames of at most 1e-5 seconds.
    const float inverseDelta = time != nullptr ? time->GetInvDeltaTime() : 1.0f;
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
}

// ---- viewport ---------------------------------------------------------------------------

void Camera::GetTargetSize(float& width, float& height) const
{
    if (const Texture* texture = GetTargetTexture()) {
        width = static_cast<float>(texture->GetDataWidth());
        height = static_cast<float>(texture->GetDataHeight());
        return;
    }
    if (const RenderSurface* surface = m_TargetColorBuffers[0]; surface != nullptr && !surface->backBuffer) {
        width = static_cast<float>(surface->width);
        height = static_cast<float>(surface->height);
        return;
    }
    // Only display 0 exists: other displays have no size of their own, so the screen's.
    const ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

Rectf Camera::GetScreenViewportRect() const
{
    float width = 0.0f, height = 0.0f;
    GetTargetSize(width, height);
    const Rectf& v = m_NormalizedViewPortRect;
    const float x = v.x * width, y = v.y * height;
    const float w = v.width * width, h = v.height * height;
    Rectf rect;
    rect.x = std::max(x, 0.0f);
    rect.y = std::max(y, 0.0f);
    rect.width = std::max(std::min(x + w, width) - rect.x, 0.0f);
    rect.height = std::max(std::min(y + h, height) - rect.y, 0.0f);
    return rect;
}

RectInt Camera::GetPixelRect() const
{
    return RoundRectToPixels(GetScreenViewportRect());
}

bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (!(v.width > 1e-5f && v.height > 1e-5f))
        return false;
    if (!(v.x < 1.0f && v.x + v.width > 0.0f && v.y < 1.0f && v.y + v.height > 0.0f))
        return false;
    if (!(m_FarClip > m_NearClip))
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

// ---- conversions ------------------------------------------------------------------------

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* success)
{
    const Matrix4x4f clip = GetWorldToClipMatrix();
    const RectInt rect = GetPixelRect();
    Vector3f projected;
    float w = 0.0f;
    MultiplyPoint4(clip, point, projected, w);
    if (std::fabs(w) <= 1e-7f) {
        if (success != nullptr)
            *success = false;
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f screen;
    screen.x = static_cast<float>(rect.x) + (projected.x / w + 1.0f) * static_cast<float>(rect.width) * 0.5f;
    screen.y = static_cast<float>(rect.y) + (projected.y / w + 1.0f) * static_cast<float>(rect.height) * 0.5f;
    screen.z = -Dot(point - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    if (success != nullptr)
        *success = true;
    return screen;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, bool* success)
{
    if (success != nullptr)
        *success = false;
    Matrix4x4f inverse;
    GetWorldToClipMatrix().Invert(inverse);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const RectInt rect = GetPixelRect();
    const Vector3f ndc((point.x - static_cast<float>(rect.x)) * 2.0f / static_cast<float>(rect.width) - 1.0f,
                       (point.y - static_cast<float>(rect.y)) * 2.0f / static_cast<float>(rect.height) - 1.0f, 0.95f);
    Vector3f q;
    float w = 0.0f;
    MultiplyPoint4(inverse, ndc, q, w);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    q = q / w;
    const Vector3f eye = cameraToWorld.GetPosition();
    const Vector3f forward = -cameraToWorld.GetAxisZ();
    const Vector3f d = q - eye;
    const float distance = Dot(d, forward);
    if (std::fabs(distance) < 1e-6f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (success != nullptr)
        *success = true;
    const bool orthographic = inverse[3] == 0.0f && inverse[7] == 0.0f && inverse[11] == 0.0f && inverse[15] == 1.0f;
    if (orthographic)
        return q - forward * (distance - point.z);
    return eye + d * (point.z / distance);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point)
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetScreenViewportRect();
    return Vector3f((point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height, point.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point)
{
    const Rectf rect = GetScreenViewportRect();
    return ScreenToWorldPoint(Vector3f(rect.x + point.x * rect.width, rect.y + point.y * rect.height, point.z));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point)
{
    Matrix4x4f inverse;
    GetProjectionMatrix().Invert(inverse);
    const Vector3f ndc(2.0f * point.x - 1.0f, 2.0f * point.y - 1.0f, 2.0f * (point.z - m_NearClip) / m_FarClip - 1.0f);
    Vector3f q;
    float w = 0.0f;
    MultiplyPoint4(inverse, ndc, q, w);
    if (std::fabs(w) > 1e-7f)
        return Vector3f(q.x / w, q.y / w, point.z);
    return Vector3f(0.0f, 0.0f, point.z);
}

Ray Camera::ScreenPointToRay(float x, float y)
{
    const Ray fallback(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    bool success = false;
    const Vector3f nearPoint = ScreenToWorldPoint(Vector3f(x, y, m_NearClip), &success);
    if (!success)
        return fallback;
    if (m_Orthographic)
        return Ray(nearPoint, Normalize(-GetCameraToWorldMatrix().GetAxisZ()));
    const Vector3f farPoint = ScreenToWorldPoint(Vector3f(x, y, m_NearClip + 1000.0f), &success);
    if (!success)
        return fallback;
    return Ray(nearPoint, Normalize(farPoint - nearPoint));
}

float Camera::GetFarPlaneWidth()
{
    const Rectf rect = GetScreenViewportRect();
    const Vector3f left = ScreenToWorldPoint(Vector3f(rect.x, rect.y, m_FarClip));
    const Vector3f right = ScreenToWorldPoint(Vector3f(rect.x + rect.width, rect.y, m_FarClip));
    return Magnitude(right - left);
}
