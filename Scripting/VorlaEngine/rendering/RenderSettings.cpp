#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace VorlaEngine {

void RenderSettings::set_fog(bool value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.RenderSettings::set_fog(System.Boolean)")(value ? 1 : 0);
}

void RenderSettings::set_fogStartDistance(float value)
{
    typedef void (*Native)(float);
    TARNIC_ICALL(Native, "VorlaEngine.RenderSettings::set_fogStartDistance(System.Single)")(value);
}

void RenderSettings::set_fogEndDistance(float value)
{
    typedef void (*Native)(float);
    TARNIC_ICALL(Native, "VorlaEngine.RenderSettings::set_fogEndDistance(System.Single)")(value);
}

Ref<Material> RenderSettings::get_skybox()
{
    typedef Material* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.RenderSettings::get_skybox()")();
}

void RenderSettings::set_skybox(Ref<Material> value)
{
    typedef void (*Native)(Material*);
    TARNIC_ICALL(Native, "VorlaEngine.RenderSettings::set_skybox(VorlaEngine.Material)")(value.Get());
}

void RenderSettings::INTERNAL_set_fogColor(Color& value)
{
    typedef void (*Native)(Color*);
    TARNIC_ICALL(Native, "VorlaEngine.RenderSettings::INTERNAL_set_fogColor(VorlaEngine.Color&)")(&value);
}

void QualitySettings::set_shadowDistance(float value)
{
    typedef void (*Native)(float);
    TARNIC_ICALL(Native, "VorlaEngine.QualitySettings::set_shadowDistance(System.Single)")(value);
}

void QualitySettings::set_shadowResolution(int32_t value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.QualitySettings::set_shadowResolution(VorlaEngine.ShadowResolution)")(value);
}

void QualitySettings::set_asyncUploadTimeSlice(int32_t value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.QualitySettings::set_asyncUploadTimeSlice(System.Int32)")(value);
}

int32_t QualitySettings::get_activeColorSpace()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.QualitySettings::get_activeColorSpace()")();
}

Ref<Array<Plane>> GeometryUtility::CalculateFrustumPlanes(Ref<Camera> camera)
{
    // A null camera throws System.NullReferenceException.
    return CalculateFrustumPlanes(
        Matrix4x4::op_Multiply(camera->get_projectionMatrix(), camera->get_worldToCameraMatrix()));
}

Ref<Array<Plane>> GeometryUtility::CalculateFrustumPlanes(Matrix4x4 worldToProjectionMatrix)
{
    Ref<Array<Plane>> planes = Array<Plane>::New(6);
    Internal_ExtractPlanes(planes, worldToProjectionMatrix);
    return planes;
}

void GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes(Ref<Array<Plane>> planes, Matrix4x4& worldToProjectionMatrix)
{
    typedef void (*Native)(Array<Plane>*, Matrix4x4*);
    TARNIC_ICALL(Native, "VorlaEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes(VorlaEngine.Plane[],"
                         "VorlaEngine.Matrix4x4&)")
    (planes.Get(), &worldToProjectionMatrix);
}

bool GeometryUtility::INTERNAL_CALL_TestPlanesAABB(Ref<Array<Plane>> planes, Bounds& bounds)
{
    typedef int32_t (*Native)(Array<Plane>*, Bounds*);
    return TARNIC_ICALL(
               Native,
               "VorlaEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB(VorlaEngine.Plane[],VorlaEngine.Bounds&)")(
               planes.Get(), &bounds) != 0;
}

} // namespace VorlaEngine

using VorlaEngine::GeometryUtility;
using VorlaEngine::QualitySettings;
using VorlaEngine::RenderSettings;

TARNIC_DEFINE_CLASS(VorlaEngine::RenderSettings, "VorlaEngine", "RenderSettings", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, RenderSettings, set_fog);
    TARNIC_METHOD(b, RenderSettings, set_fogColor);
    TARNIC_METHOD(b, RenderSettings, set_fogStartDistance);
    TARNIC_METHOD(b, RenderSettings, set_fogEndDistance);
    TARNIC_METHOD(b, RenderSettings, get_skybox);
    TARNIC_METHOD(b, RenderSettings, set_skybox);
})
TARNIC_DEFINE_CLASS(VorlaEngine::QualitySettings, "VorlaEngine", "QualitySettings", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, QualitySettings, set_shadowDistance);
    TARNIC_METHOD(b, QualitySettings, set_shadowResolution);
    TARNIC_METHOD(b, QualitySettings, set_asyncUploadTimeSlice);
    TARNIC_METHOD(b, QualitySettings, get_activeColorSpace);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GeometryUtility, "VorlaEngine", "GeometryUtility", [](TarnicClassBuilder& b) {
    VORLA_OVERLOAD(b, GeometryUtility, CalculateFrustumPlanes,
                   Ref<Array<VorlaEngine::Plane>>(*)(Ref<VorlaEngine::Camera>));
    VORLA_OVERLOAD(b, GeometryUtility, CalculateFrustumPlanes,
                   Ref<Array<VorlaEngine::Plane>>(*)(VorlaEngine::Matrix4x4));
    TARNIC_METHOD(b, GeometryUtility, TestPlanesAABB);
})
