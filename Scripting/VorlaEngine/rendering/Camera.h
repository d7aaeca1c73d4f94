// VorlaEngine.Camera: a camera's projection, viewport and clearing, the conversions between
// world, viewport and screen space, the main camera, and the three events the engine raises
// by name around each camera's cull and render.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/math/Ray.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

class GameObject;
class RenderTexture;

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
    void set_renderingPath(int32_t value);
    void set_transparencySortMode(int32_t value);
    void set_depthTextureMode(int32_t value);
    // Null renders to the screen.
    Ref<RenderTexture> get_targetTexture();
    void set_targetTexture(Ref<RenderTexture> value);
    // Renders this camera once, now, with the replacement shader for the objects whose tag
    // matches.
    void RenderWithShader(Ref<Shader> shader, Ref<System::String> replacementTag);
    int32_t get_eventMask();
    void set_eventMask(int32_t value);
    void set_rect(Rect value) { INTERNAL_set_rect(value); }
    Rect get_pixelRect();
    Matrix4x4 get_worldToCameraMatrix();
    Matrix4x4 get_projectionMatrix();

    Vector3 WorldToViewportPoint(Vector3 position);
    Vector3 ViewportToWorldPoint(Vector3 position);
    Vector3 ScreenToViewportPoint(Vector3 position);
    Ray ScreenPointToRay(Vector3 position);

    // The enabled camera of the first active object tagged "MainCamera", or null.
    static Ref<Camera> get_main();
    static int32_t get_allCamerasCount();
    // Fills the array (too short an array throws) and returns the number of cameras.
    static int32_t GetAllCameras(Ref<Array<Ref<Camera>>> cameras);

    // The object hit along the ray within the distance, tested against the layers the
    // camera both draws and sends events to; null without a physics module, for a
    // zero-length direction or a distance of (nearly) 0. The mask argument is not used.
    Ref<GameObject> RaycastTry(Ray ray, float distance, int32_t layerMask)
    {
        return INTERNAL_CALL_RaycastTry(this, ray, distance, layerMask, 0);
    }
    Ref<GameObject> RaycastTry2D(Ray ray, float distance, int32_t layerMask)
    {
        return INTERNAL_CALL_RaycastTry2D(this, ray, distance, layerMask);
    }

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
    void INTERNAL_set_rect(Rect& value);
    void INTERNAL_get_pixelRect(Rect& value);
    void INTERNAL_get_worldToCameraMatrix(Matrix4x4& value);
    void INTERNAL_get_projectionMatrix(Matrix4x4& value);
    static Ref<GameObject> INTERNAL_CALL_RaycastTry(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask,
                                                    int32_t triggerInteraction);
    static Ref<GameObject> INTERNAL_CALL_RaycastTry2D(Ref<Camera> self, Ray& ray, float distance, int32_t layerMask);
};

} // namespace VorlaEngine
