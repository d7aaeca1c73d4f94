// VorlaEngine.Camera: a camera's projection, viewport and clearing, the conversions between
// world, viewport and screen space, the main camera, and the three events the engine raises
// by name around each camera's cull and render.
#pragma once

#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Ray.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"

namespace VorlaEngine {

class GameObject;
class Texture;

class Camera : public Behaviour
{
    TARNIC_CLASS(Camera, Behaviour)

    class CameraCallback final : public System::DelegateOf<void(Ref<Camera>)>
    {
        TARNIC_DELEGATE(CameraCallback, void(Ref<Camera>))
    };
    struct Statics
    {
        Ref<CameraCallback> onPreCull;
        Ref<CameraCallback> onPreRender;
        Ref<CameraCallback> onPostRender;
    };
    static Statics& GetStatics();

    float get_fieldOfView();
    void set_fieldOfView(float value);
    float get_nearClipPlane();
    void set_nearClipPlane(float value);
    float get_farClipPlane();
    void set_farClipPlane(float value);
    float get_orthographicSize();
    void set_orthographicSize(float value);
    bool get_orthographic();
    void set_orthographic(bool value);
    float get_depth();
    void set_depth(float value);
    int32_t get_cullingMask();
    void set_cullingMask(int32_t value);
    int32_t get_clearFlags();
    void set_clearFlags(int32_t value);
    Color get_backgroundColor();
    void set_backgroundColor(Color value);

    int32_t get_eventMask();
    void set_eventMask(int32_t value);
    // The camera's viewport on the screen in pixels.
    Rect get_pixelRect();
    void INTERNAL_get_pixelRect(Rect& value);
    // The texture the camera renders into, or null when it renders to the screen.
    Ref<Texture> get_targetTexture();
    // Fills the array (at least allCamerasCount long) with the cameras; returns their count.
    static int32_t GetAllCameras(Ref<Array<Ref<Camera>>> cameras);
    // The GameObject the first hit of the ray belongs to (culling and event masks, layer 2
    // never), or null.
    Ref<GameObject> RaycastTry(Ray ray, float distance, int32_t layerMask);
    Ref<GameObject> RaycastTry2D(Ray ray, float distance, int32_t layerMask);
    static Ref<GameObject> INTERNAL_CALL_RaycastTry(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask,
                                                    int32_t queryTriggerInteraction);
    static Ref<GameObject> INTERNAL_CALL_RaycastTry2D(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask);

    Vector3 WorldToViewportPoint(Vector3 position);
    Vector3 ViewportToWorldPoint(Vector3 position);
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector3 position);

    // The enabled camera of the first active object tagged "MainCamera", or null.
    static Ref<Camera> get_main();
    static int32_t get_allCamerasCount();

    // Called by the engine with the camera being culled or rendered: invoke the event when
    // it has handlers.
    static void FireOnPreCull(Ref<Camera> camera);
    static void FireOnPreRender(Ref<Camera> camera);
    static void FireOnPostRender(Ref<Camera> camera);

    void INTERNAL_get_backgroundColor(Color& value);
    void INTERNAL_set_backgroundColor(Color& value);
    static void INTERNAL_CALL_WorldToViewportPoint(Ref<Camera> self, Vector3& position, Vector3& value);
    static void INTERNAL_CALL_ViewportToWorldPoint(Ref<Camera> self, Vector3& position, Vector3& value);
    static void INTERNAL_CALL_ScreenToViewportPoint(Ref<Camera> self, Vector3& position, Vector3& value);
    static void INTERNAL_CALL_ScreenPointToRay(Ref<Camera> self, Vector3& position, Ray& value);
};

} // namespace VorlaEngine
