// Internal calls of VorlaEngine.Camera: each converts its receiver (a null or destroyed one
// throws System.NullReferenceException) and reads or sets one property of the camera, or
// converts a point between world, viewport and screen space. Values cross by address.
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraScripting.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/textures/Texture.h"

namespace {

Camera& SelfCamera(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Camera>(self);
}

float Camera_get_fieldOfView(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetFieldOfView();
}

void Camera_set_fieldOfView(ScriptingObjectPtr self, float value)
{
    SelfCamera(self).SetFieldOfView(value);
}

float Camera_get_nearClipPlane(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetNear();
}

void Camera_set_nearClipPlane(ScriptingObjectPtr self, float value)
{
    SelfCamera(self).SetNear(value);
}

float Camera_get_farClipPlane(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetFar();
}

void Camera_set_farClipPlane(ScriptingObjectPtr self, float value)
{
    SelfCamera(self).SetFar(value);
}

float Camera_get_orthographicSize(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetOrthographicSize();
}

void Camera_set_orthographicSize(ScriptingObjectPtr self, float value)
{
    SelfCamera(self).SetOrthographicSize(value);
}

int32_t Camera_get_orthographic(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetOrthographic() ? 1 : 0;
}

void Camera_set_orthographic(ScriptingObjectPtr self, int32_t value)
{
    SelfCamera(self).SetOrthographic(ManagedBoolean(value));
}

float Camera_get_depth(ScriptingObjectPtr self)
{
    return SelfCamera(self).GetDepth();
}

// Re-sorts the camera in the render manager's lists when it is active.
void Camera_set_depth(ScriptingObjectPtr self, float value)
{
    SelfCamera(self).SetDepth(value);
}

int32_t Camera_get_cullingMask(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfCamera(self).GetCullingMask());
}

void Camera_set_cullingMask(ScriptingObjectPtr self, int32_t value)
{
    SelfCamera(self).SetCullingMask(static_cast<uint32_t>(value));
}

int32_t Camera_get_clearFlags(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfCamera(self).GetClearFlags());
}

void Camera_set_clearFlags(ScriptingObjectPtr self, int32_t value)
{
    SelfCamera(self).SetClearFlags(static_cast<uint32_t>(value));
}

void Camera_INTERNAL_get_backgroundColor(ScriptingObjectPtr self, ColorRGBA* value)
{
    *value = SelfCamera(self).GetBackgroundColor();
}

void Camera_INTERNAL_set_backgroundColor(ScriptingObjectPtr self, const ColorRGBA* value)
{
    SelfCamera(self).SetBackgroundColor(*value);
}

void Camera_INTERNAL_CALL_WorldToViewportPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* value)
{
    *value = SelfCamera(self).WorldToViewportPoint(*position);
}

void Camera_INTERNAL_CALL_ViewportToWorldPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* value)
{
    *value = SelfCamera(self).ViewportToWorldPoint(*position);
}

void Camera_INTERNAL_CALL_ScreenToViewportPoint(ScriptingObjectPtr self, const Vector3f* position, Vector3f* value)
{
    *value = SelfCamera(self).ScreenToViewportPoint(*position);
}

void Camera_INTERNAL_CALL_ScreenPointToRay(ScriptingObjectPtr self, const Vector3f* position, Ray* value)
{
    *value = SelfCamera(self).ScreenPointToRay(position->x, position->y);
}

ScriptingObjectPtr Camera_get_main()
{
    return GetManagedWrapper(FindMainCamera());
}

int32_t Camera_get_allCamerasCount()
{
    return GetAllCamerasCount();
}

void Camera_set_renderingPath(ScriptingObjectPtr self, int32_t path)
{
    SelfCamera(self).SetRenderingPath(path);
}

void Camera_set_transparencySortMode(ScriptingObjectPtr self, int32_t mode)
{
    SelfCamera(self).SetTransparencySortMode(mode);
}

void Camera_set_depthTextureMode(ScriptingObjectPtr self, int32_t bits)
{
    SelfCamera(self).SetDepthTextureMode(static_cast<uint32_t>(bits));
}

ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return GetManagedWrapper(SelfCamera(self).GetTargetTexture());
}

void Camera_set_targetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    SelfCamera(self).SetTargetTexture(static_cast<Texture*>(ManagedObjectGetNativePtr(texture)));
}

// A render of this camera now, outside the player loop's camera list.
void Camera_RenderWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader, ScriptingStringPtr tag)
{
    Camera& camera = SelfCamera(self);
    const EngineString replacementTag = ManagedStringToUtf8(tag);
    camera.StandaloneRender(4, static_cast<Shader*>(ManagedObjectGetNativePtr(shader)), replacementTag.c_str());
}

int32_t Camera_get_eventMask(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfCamera(self).GetEventMask());
}

void Camera_set_eventMask(ScriptingObjectPtr self, int32_t value)
{
    SelfCamera(self).SetEventMask(static_cast<uint32_t>(value));
}

void Camera_INTERNAL_set_rect(ScriptingObjectPtr self, const Rectf* value)
{
    SelfCamera(self).SetNormalizedViewportRect(*value);
}

void Camera_INTERNAL_get_pixelRect(ScriptingObjectPtr self, Rectf* value)
{
    *value = SelfCamera(self).GetScreenViewportRect();
}

void Camera_INTERNAL_get_worldToCameraMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = SelfCamera(self).GetWorldToCameraMatrix();
}

void Camera_INTERNAL_get_projectionMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = SelfCamera(self).GetProjectionMatrix();
}

int32_t Camera_GetAllCameras(ScriptingArrayPtr cameras)
{
    ManagedReferenceOrThrowNull(cameras);
    return FillAllCamerasArray(cameras);
}

// What both raycasts check before asking the physics module: a distance of (nearly) zero
// or a direction of (nearly) zero length finds nothing. A NaN distance goes on.
bool RaycastIsDegenerate(const Ray& ray, float distance)
{
    if (distance < 1.1920929e-7f)
        return true;
    return Magnitude(ray.m_Direction) <= 1e-5f;
}

// The camera's ray through the installed raycast interface (none: no hit). The layer-mask
// argument is not used; the camera's culling and event masks choose the layers.
ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t,
                                                   int32_t queryTriggerInteraction)
{
    Camera& camera = SelfCamera(self);
    if (RaycastIsDegenerate(*ray, distance))
        return nullptr;
    return GetManagedWrapper(camera.RaycastTry(*ray, distance, queryTriggerInteraction));
}

ScriptingObjectPtr Camera_INTERNAL_CALL_RaycastTry2D(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    Camera& camera = SelfCamera(self);
    if (RaycastIsDegenerate(*ray, distance))
        return nullptr;
    return GetManagedWrapper(camera.RaycastTry2D(*ray, distance, 0));
}

} // namespace

void RegisterCameraBindings()
{
    RegisterBinding("VorlaEngine.Camera::set_renderingPath", &Camera_set_renderingPath);
    RegisterBinding("VorlaEngine.Camera::set_transparencySortMode", &Camera_set_transparencySortMode);
    RegisterBinding("VorlaEngine.Camera::set_depthTextureMode", &Camera_set_depthTextureMode);
    RegisterBinding("VorlaEngine.Camera::get_targetTexture", &Camera_get_targetTexture);
    RegisterBinding("VorlaEngine.Camera::set_targetTexture", &Camera_set_targetTexture);
    RegisterBinding("VorlaEngine.Camera::RenderWithShader", &Camera_RenderWithShader);
    RegisterBinding("VorlaEngine.Camera::get_eventMask", &Camera_get_eventMask);
    RegisterBinding("VorlaEngine.Camera::set_eventMask", &Camera_set_eventMask);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_set_rect", &Camera_INTERNAL_set_rect);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_get_pixelRect", &Camera_INTERNAL_get_pixelRect);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_get_worldToCameraMatrix", &Camera_INTERNAL_get_worldToCameraMatrix);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_get_projectionMatrix", &Camera_INTERNAL_get_projectionMatrix);
    RegisterBinding("VorlaEngine.Camera::GetAllCameras", &Camera_GetAllCameras);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_CALL_RaycastTry", &Camera_INTERNAL_CALL_RaycastTry);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_CALL_RaycastTry2D", &Camera_INTERNAL_CALL_RaycastTry2D);
    RegisterBinding("VorlaEngine.Camera::get_fieldOfView", &Camera_get_fieldOfView);
    RegisterBinding("VorlaEngine.Camera::set_fieldOfView", &Camera_set_fieldOfView);
    RegisterBinding("VorlaEngine.Camera::get_nearClipPlane", &Camera_get_nearClipPlane);
    RegisterBinding("VorlaEngine.Camera::set_nearClipPlane", &Camera_set_nearClipPlane);
    RegisterBinding("VorlaEngine.Camera::get_farClipPlane", &Camera_get_farClipPlane);
    RegisterBinding("VorlaEngine.Camera::set_farClipPlane", &Camera_set_farClipPlane);
    RegisterBinding("VorlaEngine.Camera::get_orthographicSize", &Camera_get_orthographicSize);
    RegisterBinding("VorlaEngine.Camera::set_orthographicSize", &Camera_set_orthographicSize);
    RegisterBinding("VorlaEngine.Camera::get_orthographic", &Camera_get_orthographic);
    RegisterBinding("VorlaEngine.Camera::set_orthographic", &Camera_set_orthographic);
    RegisterBinding("VorlaEngine.Camera::get_depth", &Camera_get_depth);
    RegisterBinding("VorlaEngine.Camera::set_depth", &Camera_set_depth);
    RegisterBinding("VorlaEngine.Camera::get_cullingMask", &Camera_get_cullingMask);
    RegisterBinding("VorlaEngine.Camera::set_cullingMask", &Camera_set_cullingMask);
    RegisterBinding("VorlaEngine.Camera::get_clearFlags", &Camera_get_clearFlags);
    RegisterBinding("VorlaEngine.Camera::set_clearFlags", &Camera_set_clearFlags);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_get_backgroundColor", &Camera_INTERNAL_get_backgroundColor);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_set_backgroundColor", &Camera_INTERNAL_set_backgroundColor);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint",
                    &Camera_INTERNAL_CALL_WorldToViewportPoint);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint",
                    &Camera_INTERNAL_CALL_ViewportToWorldPoint);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint",
                    &Camera_INTERNAL_CALL_ScreenToViewportPoint);
    RegisterBinding("VorlaEngine.Camera::INTERNAL_CALL_ScreenPointToRay", &Camera_INTERNAL_CALL_ScreenPointToRay);
    RegisterBinding("VorlaEngine.Camera::get_main", &Camera_get_main);
    RegisterBinding("VorlaEngine.Camera::get_allCamerasCount", &Camera_get_allCamerasCount);
}
