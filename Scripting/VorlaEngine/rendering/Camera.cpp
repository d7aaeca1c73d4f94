#include "Scripting/VorlaEngine/rendering/Camera.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

namespace {
void Fire(Ref<Camera::CameraCallback> handler, Ref<Camera> camera)
{
    if (handler)
        handler->Invoke(camera);
}
} // namespace

Camera::Statics& Camera::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

float Camera::get_fieldOfView()
{
    typedef float (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_fieldOfView()")(this);
}

void Camera::set_fieldOfView(float value)
{
    typedef void (*Native)(Camera*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_fieldOfView(System.Single)")(this, value);
}

float Camera::get_nearClipPlane()
{
    typedef float (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_nearClipPlane()")(this);
}

void Camera::set_nearClipPlane(float value)
{
    typedef void (*Native)(Camera*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_nearClipPlane(System.Single)")(this, value);
}

float Camera::get_farClipPlane()
{
    typedef float (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_farClipPlane()")(this);
}

void Camera::set_farClipPlane(float value)
{
    typedef void (*Native)(Camera*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_farClipPlane(System.Single)")(this, value);
}

float Camera::get_orthographicSize()
{
    typedef float (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_orthographicSize()")(this);
}

void Camera::set_orthographicSize(float value)
{
    typedef void (*Native)(Camera*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_orthographicSize(System.Single)")(this, value);
}

bool Camera::get_orthographic()
{
    typedef int32_t (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_orthographic()")(this) != 0;
}

void Camera::set_orthographic(bool value)
{
    typedef void (*Native)(Camera*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_orthographic(System.Boolean)")(this, value ? 1 : 0);
}

float Camera::get_depth()
{
    typedef float (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_depth()")(this);
}

void Camera::set_depth(float value)
{
    typedef void (*Native)(Camera*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_depth(System.Single)")(this, value);
}

int32_t Camera::get_cullingMask()
{
    typedef int32_t (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_cullingMask()")(this);
}

void Camera::set_cullingMask(int32_t value)
{
    typedef void (*Native)(Camera*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_cullingMask(System.Int32)")(this, value);
}

int32_t Camera::get_clearFlags()
{
    typedef int32_t (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_clearFlags()")(this);
}

void Camera::set_clearFlags(int32_t value)
{
    typedef void (*Native)(Camera*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_clearFlags(VorlaEngine.CameraClearFlags)")(this, value);
}

Vector3 Camera::WorldToViewportPoint(Vector3 position)
{
    Vector3 value = {};
    INTERNAL_CALL_WorldToViewportPoint(this, position, value);
    return value;
}

void Camera::INTERNAL_CALL_WorldToViewportPoint(Ref<Camera> self, Vector3& position, Vector3& value)
{
    typedef void (*Native)(Camera*, Vector3*, Vector3*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(VorlaEngine.Camera,VorlaEngine.Vector3&,"
                 "VorlaEngine.Vector3&)")
    (self.Get(), &position, &value);
}

Vector3 Camera::ViewportToWorldPoint(Vector3 position)
{
    Vector3 value = {};
    INTERNAL_CALL_ViewportToWorldPoint(this, position, value);
    return value;
}

void Camera::INTERNAL_CALL_ViewportToWorldPoint(Ref<Camera> self, Vector3& position, Vector3& value)
{
    typedef void (*Native)(Camera*, Vector3*, Vector3*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.Camera::INTERNAL_CALL_ViewportToWorldPoint(VorlaEngine.Camera,VorlaEngine.Vector3&,"
                 "VorlaEngine.Vector3&)")
    (self.Get(), &position, &value);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    Vector3 value = {};
    INTERNAL_CALL_ScreenToViewportPoint(this, position, value);
    return value;
}

void Camera::INTERNAL_CALL_ScreenToViewportPoint(Ref<Camera> self, Vector3& position, Vector3& value)
{
    typedef void (*Native)(Camera*, Vector3*, Vector3*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(VorlaEngine.Camera,VorlaEngine.Vector3&,"
                 "VorlaEngine.Vector3&)")
    (self.Get(), &position, &value);
}

Ray Camera::ScreenPointToRay(Vector3 position)
{
    Ray value = {};
    INTERNAL_CALL_ScreenPointToRay(this, position, value);
    return value;
}

void Camera::INTERNAL_CALL_ScreenPointToRay(Ref<Camera> self, Vector3& position, Ray& value)
{
    typedef void (*Native)(Camera*, Vector3*, Ray*);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::INTERNAL_CALL_ScreenPointToRay(VorlaEngine.Camera,VorlaEngine.Vector3&,"
                         "VorlaEngine.Ray&)")
    (self.Get(), &position, &value);
}

Color Camera::get_backgroundColor()
{
    Color value = {};
    INTERNAL_get_backgroundColor(value);
    return value;
}

void Camera::set_backgroundColor(Color value)
{
    INTERNAL_set_backgroundColor(value);
}

void Camera::INTERNAL_get_backgroundColor(Color& value)
{
    typedef void (*Native)(Camera*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::INTERNAL_get_backgroundColor(VorlaEngine.Color&)")(this, &value);
}

void Camera::INTERNAL_set_backgroundColor(Color& value)
{
    typedef void (*Native)(Camera*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::INTERNAL_set_backgroundColor(VorlaEngine.Color&)")(this, &value);
}

Ref<Camera> Camera::get_main()
{
    typedef Camera* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_main()")();
}

int32_t Camera::get_allCamerasCount()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_allCamerasCount()")();
}

int32_t Camera::get_eventMask()
{
    typedef int32_t (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_eventMask()")(this);
}

void Camera::set_eventMask(int32_t value)
{
    typedef void (*Native)(Camera*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::set_eventMask(System.Int32)")(this, value);
}

Rect Camera::get_pixelRect()
{
    Rect value = {};
    INTERNAL_get_pixelRect(value);
    return value;
}

void Camera::INTERNAL_get_pixelRect(Rect& value)
{
    typedef void (*Native)(Camera*, Rect*);
    TARNIC_ICALL(Native, "VorlaEngine.Camera::INTERNAL_get_pixelRect(VorlaEngine.Rect&)")(this, &value);
}

Ref<Texture> Camera::get_targetTexture()
{
    typedef Texture* (*Native)(Camera*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::get_targetTexture()")(this);
}

int32_t Camera::GetAllCameras(Ref<Array<Ref<Camera>>> cameras)
{
    typedef int32_t (*Native)(Array<Ref<Camera>>*);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::GetAllCameras(VorlaEngine.Camera[])")(cameras.Get());
}

Ref<GameObject> Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
{
    return INTERNAL_CALL_RaycastTry(this, ray, distance, layerMask, 0);
}

Ref<GameObject> Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
{
    return INTERNAL_CALL_RaycastTry2D(this, ray, distance, layerMask);
}

Ref<GameObject> Camera::INTERNAL_CALL_RaycastTry(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask,
                                                 int32_t queryTriggerInteraction)
{
    typedef GameObject* (*Native)(Camera*, Ray*, float, int32_t, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::INTERNAL_CALL_RaycastTry(VorlaEngine.Camera,VorlaEngine.Ray&,"
                                "System.Single,System.Int32,VorlaEngine.QueryTriggerInteraction)")(
        self.Get(), &ray, distance, layerMask, queryTriggerInteraction);
}

Ref<GameObject> Camera::INTERNAL_CALL_RaycastTry2D(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask)
{
    typedef GameObject* (*Native)(Camera*, Ray*, float, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Camera::INTERNAL_CALL_RaycastTry2D(VorlaEngine.Camera,VorlaEngine.Ray&,"
                                "System.Single,System.Int32)")(self.Get(), &ray, distance, layerMask);
}

void Camera::FireOnPreCull(Ref<Camera> camera)
{
    Fire(GetStatics().onPreCull, camera);
}

void Camera::FireOnPreRender(Ref<Camera> camera)
{
    Fire(GetStatics().onPreRender, camera);
}

void Camera::FireOnPostRender(Ref<Camera> camera)
{
    Fire(GetStatics().onPostRender, camera);
}

} // namespace VorlaEngine

using VorlaEngine::Camera;

TARNIC_DEFINE_CLASS(VorlaEngine::Camera::CameraCallback, "VorlaEngine", "CameraCallback", [](TarnicClassBuilder& b) {
    TarnicDelegateMembers<Camera::CameraCallback>(b);
    b.DeclaringClass(&Camera::StaticClass);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Camera, "VorlaEngine", "Camera", [](TarnicClassBuilder& b) {
    b.Statics<Camera::Statics>();
    TARNIC_STATIC_FIELD(b, Camera::Statics, onPreCull, kTarnicFieldPublic);
    TARNIC_STATIC_FIELD(b, Camera::Statics, onPreRender, kTarnicFieldPublic);
    TARNIC_STATIC_FIELD(b, Camera::Statics, onPostRender, kTarnicFieldPublic);
    TARNIC_METHOD(b, Camera, get_main);
    TARNIC_METHOD(b, Camera, get_eventMask);
    TARNIC_METHOD(b, Camera, GetAllCameras);
    TARNIC_METHOD(b, Camera, RaycastTry);
    TARNIC_METHOD(b, Camera, get_backgroundColor);
    TARNIC_METHOD(b, Camera, set_backgroundColor);
    TARNIC_METHOD(b, Camera, FireOnPreCull);
    TARNIC_METHOD(b, Camera, FireOnPreRender);
    TARNIC_METHOD(b, Camera, FireOnPostRender);
})
