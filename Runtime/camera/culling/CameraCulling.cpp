#include "Runtime/camera/culling/CameraCulling.h"

#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/lod/LODGroupManager.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/lighting/CullingGroupManager.h"
#include "Runtime/lighting/shadows/ShadowCulling.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/shaders/ShaderTags.h"

namespace {

// "VorlaEngine.Camera::FireOnPreCull" with the camera, when the scripts are loaded.
void FireOnPreCull(Camera& camera)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr method = engine.Method(engine.camera_FireOnPreCull);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.m_Arguments.PushObject(GetManagedWrapper(&camera));
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
}

void CullForRenderLoop(Camera& camera, CullResults& results)
{
    camera.Cull(results);
}

void RegisterCull(void*)
{
    GetCameraRenderHooks().cull = &CullForRenderLoop;
}

void UnregisterCull(void*)
{
    if (GetCameraRenderHooks().cull == &CullForRenderLoop)
        GetCameraRenderHooks().cull = nullptr;
}

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(0, &RegisterCull, &UnregisterCull, 0, nullptr);

} // namespace

int32_t ReplacementTagID(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return -1;
    return ShaderDesc::GetShaderTagID(name);
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    for (int i = 0; i < 32; ++i)
        m_LayerCullDistances[i] = distances[i];
}

float Camera::GetShadowDistance() const
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const float shadowDistance = quality != nullptr ? quality->GetCurrentShadowDistance() : m_FarClip;
    return std::fmin(m_FarClip, shadowDistance);
}

void Camera::Cull(CullResults& results, bool stereo)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.flags =
        kCullFlagNeedsLighting | (m_OcclusionCulling ? kCullFlagOcclusionCull : 0) | (stereo ? kCullFlagStereo : 0);
    // No replacement shader is stored on a camera in this player; the tag still applies.
    parameters.replacementTag = ReplacementTagID(m_ReplacementTag.c_str());
    CullCustom(parameters, results);
}

void Camera::CullWithReplacement(Shader* replacementShader, const char* replacementTag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.flags = kCullFlagForceEvenIfCameraIsNotActive | kCullFlagNeedsLighting |
                       (m_OcclusionCulling ? kCullFlagOcclusionCull : 0);
    if (replacementShader != nullptr) {
        parameters.replacementShader = replacementShader;
        parameters.replacementTag = ReplacementTagID(replacementTag);
    } else {
        parameters.replacementTag = ReplacementTagID(m_ReplacementTag.c_str());
    }
    CullCustom(parameters, results);
}

void Camera::CullCustom(const CameraCullingParameters& parameters, CullResults& results)
{
    if (m_IsCulling) {
        ErrorStringObject("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    // Raised before the pre-cull callbacks, so that a script culling this camera from its
    // own "OnPreCull" meets the guard instead of recursing without end.
    m_IsCulling = true;
    // Either callback may destroy the camera: the cull then ends, touching nothing of it.
    const int32_t selfID = GetInstanceID();
    SendMessage(kOnPreCull, nullptr);
    if (!IsAlive(this, selfID))
        return;
    FireOnPreCull(*this);
    if (!IsAlive(this, selfID))
        return;
    if ((parameters.flags & kCullFlagForceEvenIfCameraIsNotActive) == 0) {
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActive() || !GetEnabled()) {
            m_IsCulling = false;
            return;
        }
    }

    // The renderer scene holds no occlusion data in this player, with or without flag 2.
    results.SetupOcclusion(nullptr);
    CullingParameters& culling = results.GetCullingParameters();
    CalculateCullingParameters(culling);
    culling.cullLights = true;
    culling.cullShadowCasters = (parameters.flags & kCullFlagNeedsLighting) != 0;
    culling.stereo = (parameters.flags & kCullFlagStereo) != 0;
    culling.renderingPath = GetRenderingPath();
    culling.cameraType = m_CameraType;
    culling.occlusionUserData = parameters.occlusionUserData;
    culling.occlusionValue = parameters.occlusionValue;

    if (CullingGroupManager* groups = GetCullingGroupManagerPtr()) {
        groups->CullAndSendEvents(culling, GetInstanceID(), JobGroupHandle());
        if (!IsAlive(this, selfID))
            return;
    }
    Renderer::ProcessPendingUpdates(false);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();
    FillCullingInput(parameters, results);

    culling.replacementShader = parameters.replacementShader;
    culling.replacementTag = parameters.replacementShader != nullptr ? parameters.replacementTag
                                                                     : ReplacementTagID(m_ReplacementTag.c_str());
    // The shadowed lights' casters are culled from this data during the light step.
    if (culling.cullShadowCasters && CameraCanRenderShadows(*this))
        PrepareShadowCulling(*this, culling.replacementShader, culling.replacementTag, culling,
                             results.MakeShadowCullingData());
    else
        results.FreeShadowCullingData();
    results.FinishCull(this);
    // "OnWillRenderObject" and the visibility callbacks may have destroyed the camera.
    if (!IsAlive(this, selfID))
        return;

    results.SetCullDone(true);
    m_IsCulling = false;
}

void Camera::CalculateCullingParameters(CullingParameters& out)
{
    out.cullingMatrix = GetCullingMatrix();
    out.position = GetPosition();
    Plane planes[6];
    float base = 0.0f;
    CalculateFrustumPlanes(planes, out.cullingMatrix, base, m_FarClip);

    LODParameters lod;
    lod.cameraPosition = out.position;
    lod.fieldOfView = GetFieldOfView();
    lod.orthoSize = m_OrthographicSize;
    lod.cameraPixelHeight = static_cast<int32_t>(GetScreenViewportRect().height);
    lod.isOrthographic = m_Orthographic;
    out.Init(m_Orthographic, lod, m_CullingMask, planes, 6);

    out.layerCullNormal = planes[kCullPlaneFar].m_Normal;
    if (m_LayerCullSpherical) {
        for (int i = 0; i < 32; ++i)
            out.layerCullDistances[i] = m_LayerCullDistances[i];
        out.layerCullMode = kLayerCullSpherical;
    } else {
        for (int i = 0; i < 32; ++i) {
            const float distance = m_LayerCullDistances[i] != 0.0f ? m_LayerCullDistances[i] : m_FarClip;
            out.layerCullDistances[i] = base + distance;
        }
        out.layerCullMode = kLayerCullPlanar;
    }
}

void Camera::CalculateFrustumPlanes(Plane* planes, const Matrix4x4f& cullingMatrix, float& outBase, float farDistance)
{
    float extracted[6][4];
    ExtractProjectionPlanes(cullingMatrix, extracted);
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(extracted[i][0], extracted[i][1], extracted[i][2], extracted[i][3]);
    if (!m_ImplicitWorldToCameraMatrix) {
        outBase = planes[kCullPlaneFar].m_Distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f position = cameraToWorld.GetPosition();
    Vector3f axis = cameraToWorld.GetAxisZ();
    const float length = Magnitude(axis);
    axis = length > 1e-5f ? axis / length : Vector3f(0.0f, 0.0f, 0.0f);
    const float along = Dot(position, axis);
    planes[kCullPlaneNear] = Plane(-axis, along - m_NearClip);
    planes[kCullPlaneFar] = Plane(axis, -along + farDistance);
    outBase = -along;
}

void Camera::FillCullingInput(const CameraCullingParameters& parameters, CullResults& results)
{
    (void)parameters;
    CullingParameters& culling = results.GetCullingParameters();
    for (CullingInputList& list : culling.input)
        list = CullingInputList();
    if (RendererScene* scene = GetRendererScenePtr()) {
        culling.input[kCullListStatic] =
            CullingInputList{scene->GetNodes(), scene->GetBounds(), scene->GetStaticCount()};
        culling.input[kCullListDynamic] =
            CullingInputList{scene->GetDynamicNodes(), scene->GetDynamicBounds(), scene->GetDynamicCount()};
        IntermediateRenderers& sceneIntermediate = scene->GetIntermediateRenderers();
        culling.input[kCullListSceneIntermediate] =
            CullingInputList{sceneIntermediate.GetNodes(), sceneIntermediate.GetBounds(),
                             static_cast<int32_t>(sceneIntermediate.GetCount())};
        IntermediateRenderers& cameraIntermediate = GetCameraIntermediateRenderers(GetInstanceID());
        culling.input[kCullListCameraIntermediate] =
            CullingInputList{cameraIntermediate.GetNodes(), cameraIntermediate.GetBounds(),
                             static_cast<int32_t>(cameraIntermediate.GetCount())};
    }
    // The module-supplied list stays empty: no such module is part of this player.
    results.AllocateVisibleLists();
    PrepareLODData(results);
}

void Camera::PrepareLODData(CullResults& results)
{
    // One entry per LOD manager index; the arrays stay the manager's, valid for this cull.
    dynamic_array<LODGroupManager*> managers(kMemLabelTempAlloc);
    CollectLODGroupManagers(*this, managers, false);
    dynamic_array<LODDataEntry>& data = results.GetLODData();
    data.clear();
    data.resize(managers.size());
    CullingParameters& culling = results.GetCullingParameters();
    const TimeManager* time = GetTimeManagerPtr();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (size_t i = 0; i < managers.size(); ++i) {
        if (managers[i] == nullptr)
            continue;
        const LODCameraData lod = managers[i]->GetCameraLODData(culling.lodParameters, this, deltaTime);
        managers[i]->PruneCameraStates();
        data[i] = LODDataEntry{lod.masks, lod.fades, lod.count};
    }
    culling.lodData = data.data();
    culling.lodDataCount = static_cast<int32_t>(data.size());
}
