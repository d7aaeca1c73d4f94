// VorlaEngine.RenderSettings, VorlaEngine.QualitySettings and VorlaEngine.GeometryUtility:
// the scene's fog and skybox, the current quality level's shadow and upload settings, and
// frustum planes with the box-against-planes test.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Bounds.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/math/Plane.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

class Camera;

class RenderSettings : public Object
{
    TARNIC_CLASS(RenderSettings, Object)
    static void set_fog(bool value);
    static void set_fogColor(Color value) { INTERNAL_set_fogColor(value); }
    static void set_fogStartDistance(float value);
    static void set_fogEndDistance(float value);
    static Ref<Material> get_skybox();
    static void set_skybox(Ref<Material> value);
    static void INTERNAL_set_fogColor(Color& value);
};

class QualitySettings : public Object
{
    TARNIC_CLASS(QualitySettings, Object)
    // The setters change the current quality level and clamp their values.
    static void set_shadowDistance(float value);
    static void set_shadowResolution(int32_t value);
    static void set_asyncUploadTimeSlice(int32_t value);
    // 0 gamma, 1 linear.
    static int32_t get_activeColorSpace();
};

class GeometryUtility : public System::Object
{
    TARNIC_CLASS(GeometryUtility, System::Object)
    // Six planes, normals inwards: left, right, bottom, top, near, far.
    static Ref<Array<Plane>> CalculateFrustumPlanes(Ref<Camera> camera);
    static Ref<Array<Plane>> CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix);
    // True unless the box lies wholly behind one of the planes; a null array tests none.
    static bool TestPlanesAABB(Ref<Array<Plane>> planes, Bounds bounds)
    {
        return INTERNAL_CALL_TestPlanesAABB(planes, bounds);
    }

    // An array of fewer than six planes throws System.ArgumentException.
    static void Internal_ExtractPlanes(Ref<Array<Plane>> planes, Matrix4x4 worldToProjectionMatrix)
    {
        INTERNAL_CALL_Internal_ExtractPlanes(planes, worldToProjectionMatrix);
    }
    static void INTERNAL_CALL_Internal_ExtractPlanes(Ref<Array<Plane>> planes, Matrix4x4& worldToProjectionMatrix);
    static bool INTERNAL_CALL_TestPlanesAABB(Ref<Array<Plane>> planes, Bounds& bounds);
};

} // namespace VorlaEngine
