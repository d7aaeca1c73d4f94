// Rendering one culled camera: the re-entrance guard, the pre- and post-render callbacks,
// the depth textures, the target and viewport, the matrices and shader values, the render
// loop, halos and "OnRenderObject", and the release of the render's temporaries. Also the
// camera's clear and skybox, the stand-alone render and the render into a cubemap.
#include <chrono>
#include <cmath>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/ClearCurrentTarget.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/renderloops/RenderLoopHelpers.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/lighting/FlareManager.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/lighting/gi/GISystemDebugVisualiser.h"
#include "Runtime/lighting/shadows/CameraShadowMapCache.h"
#include "Runtime/meshes/BillboardParams.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/shaders/ShaderTimeParameters.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

// Keyword indices of the registry's pre-registered names.
const int kKeywordSoftParticles = 22;
const int kKeywordHDR = 23;

// Camera events of the command buffers a render runs.
enum CameraEvent
{
    kEventBeforeDepthTexture = 0,
    kEventAfterDepthTexture = 1,
    kEventBeforeDepthNormalsTexture = 2,
    kEventAfterDepthNormalsTexture = 3,
    kEventBeforeSkybox = 14,
    kEventAfterSkybox = 15,
    kEventAfterEverything = 20,
};

// The built-in parameters a render sets, by name, resolved on first use.
struct CameraParams
{
    int32_t worldSpaceCameraPos = -1, projectionParams = -1, screenParams = -1, zBufferParams = -1, orthoParams = -1;
    int32_t worldToCamera = -1, cameraToWorld = -1, cameraProjection = -1, cameraInvProjection = -1;
    CameraParams()
    {
        FindBuiltinVectorParam("_WorldSpaceCameraPos", &worldSpaceCameraPos);
        FindBuiltinVectorParam("_ProjectionParams", &projectionParams);
        FindBuiltinVectorParam("_ScreenParams", &screenParams);
        FindBuiltinVectorParam("_ZBufferParams", &zBufferParams);
        FindBuiltinVectorParam("vorla_OrthoParams", &orthoParams);
        FindBuiltinMatrixParam("vorla_WorldToCamera", &worldToCamera);
        FindBuiltinMatrixParam("vorla_CameraToWorld", &cameraToWorld);
        FindBuiltinMatrixParam("vorla_CameraProjection", &cameraProjection);
        FindBuiltinMatrixParam("vorla_CameraInvProjection", &cameraInvProjection);
    }
};

const CameraParams& Params()
{
    static const CameraParams s_Params;
    return s_Params;
}

struct GlobalNames
{
    FastPropertyName reflection{"_Reflection"};
    FastPropertyName cameraDepthTexture{"_CameraDepthTexture"};
    FastPropertyName lastCameraDepthTexture{"_LastCameraDepthTexture"};
    FastPropertyName cameraDepthNormalsTexture{"_CameraDepthNormalsTexture"};
    FastPropertyName lastCameraDepthNormalsTexture{"_LastCameraDepthNormalsTexture"};
};

const GlobalNames& Names()
{
    static const GlobalNames s_Names;
    return s_Names;
}

const QualitySetting* CurrentQuality()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? &quality->GetCurrent() : nullptr;
}

int QualityAntiAliasing()
{
    const QualitySetting* quality = CurrentQuality();
    return quality != nullptr ? quality->antiAliasing : 0;
}

// Multisampling is in force: the quality level asks for it, the device has multisampled
// targets and the back buffer itself is not multisampled.
bool MultisamplingInForce()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return QualityAntiAliasing() >= 2 && caps.hasMultiSample && !caps.hasMultiSampleBackBuffer;
}

RenderTexture* AsRenderTexture(Texture* texture)
{
    return texture != nullptr && IsDerivedFrom(texture, RenderTexture::kClassID) ? static_cast<RenderTexture*>(texture)
                                                                                 : nullptr;
}

void CallManaged(Camera& camera, const void* method)
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingMethodPtr function = engine.Method(method);
    if (function == nullptr)
        return;
    ScriptingInvocation invocation(function);
    invocation.m_Arguments.PushObject(GetManagedWrapper(&camera));
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
}

Shader* BuiltinShader(int index)
{
    return GetCameraRenderHooks().builtinShader != nullptr ? GetCameraRenderHooks().builtinShader(index) : nullptr;
}

void ReturnTemporary(RenderTexture*& texture)
{
    if (texture != nullptr && GetRenderTexturePoolPtr() != nullptr)
        GetRenderTexturePool().ReleaseTemporary(texture);
    texture = nullptr;
}

ColorRGBA LinearBackground(const ColorRGBA& color)
{
    return ColorRGBA(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// What a stand-alone or cubemap render puts back when it ends.
struct RenderStateSnapshot
{
    RectInt viewport;
    RectInt scissor;
    int32_t camera = 0;
    int32_t renderTexture = 0;
    bool sRGBWrite = false;
    bool scissorEnabled = false;
    Matrix4x4f world, view, projection;
    ShaderTextureRecord depthTexture = {};
    ShaderTextureRecord depthNormalsTexture = {};
    bool hasDepthTexture = false, hasDepthNormalsTexture = false;

    void Save(GfxDevice& device, ShaderPassState& state)
    {
        viewport = device.GetViewport();
        scissor = device.GetScissorRect();
        Camera* current = GetRenderManagerPtr() != nullptr ? GetRenderManager().GetCurrentCamera() : nullptr;
        camera = current != nullptr ? current->GetInstanceID() : 0;
        RenderTexture* active = RenderTexture::GetActive();
        renderTexture = active != nullptr ? active->GetInstanceID() : 0;
        sRGBWrite = device.GetSRGBWrite();
        scissorEnabled = device.IsScissorEnabled();
        world = device.GetWorldMatrix();
        view = device.GetViewMatrix();
        projection = device.GetProjectionMatrix();
        hasDepthTexture = Take(state, Names().cameraDepthTexture.GetIndex(), depthTexture);
        hasDepthNormalsTexture = Take(state, Names().cameraDepthNormalsTexture.GetIndex(), depthNormalsTexture);
    }

    void Restore(GfxDevice& device, ShaderPassState& state) const
    {
        Object* saved = Object::IDToPointer(camera);
        if (saved != nullptr && IsDerivedFrom(saved, Camera::kClassID)) {
            Camera& previous = *static_cast<Camera*>(saved);
            GetRenderManager().SetCurrentCamera(&previous);
            previous.SetupRender(state, previous.GetRenderParams(), 0);
        }
        Object* texture = Object::IDToPointer(renderTexture);
        RenderTexture::SetActive(texture != nullptr && IsDerivedFrom(texture, RenderTexture::kClassID)
                                     ? static_cast<RenderTexture*>(texture)
                                     : nullptr);
        device.SetSRGBWrite(sRGBWrite);
        device.SetViewport(viewport);
        if (scissorEnabled)
            device.SetScissorRect(scissor);
        else
            device.DisableScissor();
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        SetCameraWorldClipPlanes(device);
        if (hasDepthTexture)
            state.properties.SetTextureRecord(Names().cameraDepthTexture.GetIndex(), depthTexture);
        if (hasDepthNormalsTexture)
            state.properties.SetTextureRecord(Names().cameraDepthNormalsTexture.GetIndex(), depthNormalsTexture);
    }

    static bool Take(const ShaderPassState& state, int32_t id, ShaderTextureRecord& out)
    {
        const int32_t offset = state.properties.FindTexture(id);
        if (offset < 0)
            return false;
        out = state.properties.GetTextureRecordAt(offset);
        return true;
    }
};

// Begins the device frame when none is open; false when the device is then unusable.
bool BeginFrameIfNeeded(GfxDevice& device, bool& began)
{
    began = false;
    if (device.IsInsideFrame())
        return true;
    device.BeginFrame();
    began = true;
    if (!device.IsValidState()) {
        device.EndFrame();
        began = false;
        return false;
    }
    return true;
}

// Rows of the rotation of each cube face.
const float kFaceRotations[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

Matrix4x4f FaceRotation(int face)
{
    Matrix4x4f m;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            m.Get(row, column) = kFaceRotations[face][row][column];
    return m;
}

void RenderFromLoop(Camera& camera, CullResults& results, int flags)
{
    // Nothing is drawn before the engine's graphics start-up made the global pass state.
    if (ShaderPassState* state = GetGlobalShaderPassStatePtr())
        camera.Render(results, *state, nullptr, flags);
}

struct Connect
{
    Connect() { GetCameraRenderHooks().render = &RenderFromLoop; }
} s_Connect;

} // namespace

CameraRenderParams Camera::GetRenderParams()
{
    CameraRenderParams params;
    params.worldToCamera = GetWorldToCameraMatrix();
    params.projection = GetProjectionMatrix();
    params.position = GetCameraToWorldMatrix().GetPosition();
    return params;
}

int32_t Camera::GetRenderingPath()
{
    int32_t path = m_RenderingPath;
    if (path == -1) {
        const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
        path = settings != nullptr ? settings->m_RenderingPath : 1;
    }
    if (path != 2 && path != 3)
        return path;
    // The deferred loops need their capability; without it such cameras render forward.
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool capable = path == 2 ? caps.hasLegacyDeferredLighting : caps.hasDeferredShading;
    if (!capable)
        return 1;
    const Matrix4x4f& projection = GetProjectionMatrix();
    if (m_Orthographic || !caps.hasRenderTextures || projection[2] != 0.0f || projection[6] != 0.0f)
        return 1;
    return path;
}

bool Camera::UsesHDR()
{
    if (!m_HDR || !IsGfxDevicePresent())
        return false;
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const int format = GetGfxDevice().GetDefaultHDRRTFormat();
    if (format < 0 || format >= kRenderTextureFormatCount || !caps.renderTextureFormatSupported[format])
        return false;
    const int path = GetRenderingPath();
    if (QualityAntiAliasing() != 0 && path != 2 && path != 3)
        return false;
    return path != 3 || caps.hasHDRDeferred;
}

bool Camera::NeedsIntermediateTexture()
{
    const int path = GetRenderingPath();
    if (path == 2 || path == 3)
        return true;
    const ImageFilters* filters = m_RenderLoop->imageFilters;
    const bool afterOpaque = filters != nullptr && !filters->GetAfterOpaqueFilters().empty();
    const bool final = filters != nullptr && !filters->GetFinalFilters().empty();
    if (MultisamplingInForce())
        return GetGraphicsCapabilities().hasMultiSampleResolvedContinue && (afterOpaque || final);
    return afterOpaque;
}

int Camera::GetAntiAliasingSamples()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const int path = GetRenderingPath();
    if (!caps.hasMultiSample || path == 2 || path == 3)
        return 1;
    if (RenderTexture* target = AsRenderTexture(GetTargetTexture()))
        return target->GetAntiAliasing();
    if (caps.hasMultiSampleResolvedContinue && MultisamplingInForce())
        return QualityAntiAliasing();
    return 1;
}

bool Camera::RendersDirectlyToScreen(bool needsIntermediate)
{
    if (needsIntermediate || AsRenderTexture(GetTargetTexture()) != nullptr)
        return false;
    if (m_TargetColorBuffers[0] != nullptr && !m_TargetColorBuffers[0]->backBuffer)
        return false;
    if (MultisamplingInForce())
        return true;
    return m_ClearFlags != kClearSkybox && m_ClearFlags != kClearSolidColor;
}

bool Camera::SetActiveTargets()
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle colors[kMaxColorRenderTargets] = {};
    RenderTexture* origins[kMaxColorRenderTargets] = {};
    RenderSurfaceHandle depth = nullptr;
    int count = 1;
    if (m_CurrentTargetTexture != nullptr) {
        colors[0] = m_CurrentTargetTexture->GetColorSurface();
        depth = m_CurrentTargetTexture->GetDepthSurface();
        origins[0] = m_CurrentTargetTexture;
    } else {
        count = m_TargetColorBufferCount;
        for (int i = 0; i < count; ++i) {
            colors[i] = m_TargetColorBuffers[i];
            origins[i] = AsRenderTexture(m_TargetBuffersOriginatedFrom[i]);
        }
        if (colors[0] == nullptr)
            colors[0] = device.GetBackBufferColorSurface();
        depth = m_TargetDepthBuffer != nullptr ? m_TargetDepthBuffer : device.GetBackBufferDepthSurface();
        m_CurrentTargetTexture = origins[0];
    }
    RenderTexture::SetActiveTargets(count, colors, depth, origins, 0, -1, 0, 1);
    return colors[0] != nullptr && colors[0]->backBuffer;
}

Rectf Camera::GetRenderTargetViewport()
{
    RenderTexture* target = m_CurrentTargetTexture;
    if (target != nullptr && target != AsRenderTexture(GetTargetTexture()) &&
        target != AsRenderTexture(m_TargetBuffersOriginatedFrom[0]))
        return Rectf(0.0f, 0.0f, static_cast<float>(target->GetDataWidth()),
                     static_cast<float>(target->GetDataHeight()));
    return GetScreenViewportRect();
}

void Camera::SetCameraShaderProps(ShaderPassState& state, const CameraRenderParams& params)
{
    GfxDevice& device = GetGfxDevice();
    const CameraParams& names = Params();
    SetShaderTimeParameters(-1.0f);
    SetBuiltinVector(device, names.worldSpaceCameraPos,
                     Vector4f(params.position.x, params.position.y, params.position.z, 0));

    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToCamera = flipZ * params.worldToCamera;
    Matrix4x4f cameraToWorld;
    worldToCamera.InvertAffineMatrix3D(cameraToWorld);
    SetBuiltinMatrix(device, names.worldToCamera, worldToCamera);
    SetBuiltinMatrix(device, names.cameraToWorld, cameraToWorld);

    Matrix4x4f rotation = worldToCamera;
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    state.properties.SetMatrix(Names().reflection.GetIndex(), rotation * flipY, 0);

    SetCameraWorldClipPlanes(device);

    const float nearDistance = GetProjectionNear();
    const float farDistance = GetProjectionFar();
    const float inverseFar = farDistance != 0.0f ? 1.0f / farDistance : 1.0f;
    SetBuiltinVector(
        device, names.projectionParams,
        Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearDistance, farDistance, inverseFar));

    const Rectf screen = GetScreenViewportRect();
    SetBuiltinVector(device, names.screenParams,
                     Vector4f(screen.width, screen.height, 1.0f + 1.0f / screen.width, 1.0f + 1.0f / screen.height));

    const float inverseNear = nearDistance != 0.0f ? 1.0f / nearDistance : 1.0f;
    const float ratio = farDistance * inverseNear;
    SetBuiltinVector(device, names.zBufferParams,
                     Vector4f(1.0f - ratio, ratio, (1.0f - ratio) * inverseFar, ratio * inverseFar));

    const Matrix4x4f& projection = params.projection;
    const bool orthographicProjection =
        projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f && projection[15] == 1.0f;
    SetBuiltinVector(
        device, names.orthoParams,
        Vector4f(m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, orthographicProjection ? 1.0f : 0.0f));

    Matrix4x4f inverseProjection;
    projection.Invert(inverseProjection);
    SetBuiltinMatrix(device, names.cameraProjection, projection);
    SetBuiltinMatrix(device, names.cameraInvProjection, inverseProjection);
}

void Camera::SetupRender(ShaderPassState& state, const CameraRenderParams& params, int renderFlags)
{
    GfxDevice& device = GetGfxDevice();
    m_UsingHDR = UsesHDR();
    if (m_UsingHDR)
        state.keywords.Enable(kKeywordHDR);
    else
        state.keywords.Disable(kKeywordHDR);
    if (s_ColorSpaceGammaKeyword >= 0) {
        if (GetActiveColorSpace() == 1)
            state.keywords.Disable(s_ColorSpaceGammaKeyword);
        else
            state.keywords.Enable(s_ColorSpaceGammaKeyword);
    }

    const bool needs = NeedsIntermediateTexture();
    const int samples = GetAntiAliasingSamples();
    ImageFilters& filters = *m_RenderLoop->imageFilters;
    if ((renderFlags & kRenderFlagPrepareImageEffects) != 0)
        filters.Prepare(needs, m_UsingHDR, samples);
    m_CurrentTargetTexture = nullptr;
    if (!RendersDirectlyToScreen(needs)) {
        RenderTexture* taken = nullptr;
        if ((renderFlags & kRenderFlagAlternativeTarget) != 0) {
            taken = filters.GetTargetFor(needs, false);
        } else {
            taken = filters.GetFirstTarget();
            RenderSurfaceHandle color = taken != nullptr ? taken->GetColorSurface() : nullptr;
            if (color != nullptr && needs && GetGraphicsCapabilities().hasMultiSampleResolvedContinue &&
                !filters.HasFilters() && color->samples >= 2) {
                device.ModifyRenderSurfaceFlags(color, 4, 0);
                if (taken->GetDepthSurface() != nullptr)
                    device.ModifyRenderSurfaceFlags(taken->GetDepthSurface(), 4, 0);
            }
            RenderTexture* target = AsRenderTexture(GetTargetTexture());
            if (taken != nullptr && target != nullptr && (renderFlags & kRenderFlagNoTargetCopy) == 0 &&
                (m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing))
                ImageFilters::BlitCopy(state, target, taken);
        }
        m_CurrentTargetTexture = taken != nullptr ? taken : AsRenderTexture(GetTargetTexture());
    }

    if ((renderFlags & kRenderFlagSetTarget) != 0) {
        if (m_CurrentTargetTexture != nullptr &&
            (!GetGraphicsCapabilities().hasRenderTextures || !m_CurrentTargetTexture->IsCreated()))
            m_CurrentTargetTexture = nullptr;
        const bool backBuffer = SetActiveTargets();
        const RectInt viewport = RoundRectToPixels(backBuffer ? GetScreenViewportRect() : GetRenderTargetViewport());
        device.SetViewport(viewport);
    }
    device.SetProjectionMatrix(params.projection);
    device.SetViewMatrix(params.worldToCamera);
    SetCameraShaderProps(state, params);
    SetBillboardParameters(state, params);
}

void Camera::SetBillboardParameters(ShaderPassState& state, const CameraRenderParams& params)
{
    const QualitySetting* quality = CurrentQuality();
    SetBillboardCameraParams(state.keywords, GetGfxDevice().GetBuiltinParamValues(),
                             quality != nullptr && quality->billboardsFaceCameraPosition, params.worldToCamera,
                             params.position);
}

Material* Camera::GetSkyboxMaterial() const
{
    // No Skybox component exists in this player: the render settings' skybox alone.
    return GetCameraRenderHooks().renderSettingsSkybox != nullptr ? GetCameraRenderHooks().renderSettingsSkybox()
                                                                  : nullptr;
}

void Camera::Clear(bool colorOnly)
{
    GfxDevice& device = GetGfxDevice();
    Material* skybox = GetSkyboxMaterial();
    uint32_t mode = m_ClearFlags;
    ColorRGBA color(0.0f, 0.0f, 0.0f, 0.0f);
    if (skybox == nullptr || m_ClearFlags != kClearSkybox) {
        mode = m_ClearFlags == kClearSkybox ? kClearSolidColor : m_ClearFlags;
        color = GetActiveColorSpace() == 1 ? LinearBackground(m_BackGroundColor) : m_BackGroundColor;
    }
    uint32_t bits;
    if (mode == kClearSkybox)
        bits = GetGraphicsCapabilities().wantsFullClearWithSkybox ? kGfxClearAll : kGfxClearDepth | kGfxClearStencil;
    else if (mode == kClearNothing)
        bits = 0;
    else if (mode == kClearDepthOnly)
        bits = kGfxClearDepth | kGfxClearStencil;
    else
        bits = kGfxClearAll;
    if (colorOnly)
        bits &= ~(kGfxClearDepth | kGfxClearStencil);
    if (bits == 0)
        return;
    const auto start = std::chrono::steady_clock::now();
    device.SetScissorRect(RoundRectToPixels(GetRenderTargetViewport()));
    ClearCurrentTarget(bits, color, 1.0f, 0);
    device.AccessFrameStats().counters.clearTime +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    device.DisableScissor();
}

void Camera::RenderSkybox()
{
    Material* skybox = GetSkyboxMaterial();
    if (m_ClearFlags != kClearSkybox || skybox == nullptr)
        return;
    RunCommandBuffersHook(*this, kEventBeforeSkybox);
    ::RenderSkybox(skybox, *this);
    RunCommandBuffersHook(*this, kEventAfterSkybox);
}

bool Camera::CanUseScreenSpaceShadows()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const QualitySetting* quality = CurrentQuality();
    // The shadow capabilities arrive with the lighting; none are reported yet.
    const bool shadows = caps.hasNativeShadowMap && caps.hasShadowSamplers && caps.hasNativeDepthTexture &&
                         caps.hasRenderTextures && quality != nullptr && quality->shadows != 0 &&
                         quality->shadowDistance > 0.0f;
    const Matrix4x4f& projection = GetProjectionMatrix();
    return shadows && projection[2] == 0.0f && projection[6] == 0.0f;
}

void Camera::RenderDepthTextures(CullResults& results, ShaderPassState& state)
{
    state.keywords.Disable(kKeywordSoftParticles);
    const QualitySetting* quality = CurrentQuality();
    const bool soft = !m_Orthographic && quality != nullptr && quality->softParticles;
    uint32_t mode = m_DepthTextureMode;
    const int path = GetRenderingPath();
    const bool deferred = path == 2 || path == 3;
    if (soft && deferred)
        state.keywords.Enable(kKeywordSoftParticles);
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    // The deferred loops make these textures themselves when the device lets them.
    const bool deferredSuppliesDepth = caps.hasNativeDepthTexture && caps.hasReadableDepthBuffer;
    if (deferred && !deferredSuppliesDepth)
        mode |= kDepthTextureDepth;
    if (!deferred && GetCameraRenderHooks().useCascadedShadowMaps != nullptr &&
        GetCameraRenderHooks().useCascadedShadowMaps() && results.GetCullingParameters().replacementShader == nullptr &&
        BuiltinShader(3) != nullptr && !results.GetShadowedLights().empty() && CanUseScreenSpaceShadows())
        mode |= kDepthTextureDepth;
    if (deferred && deferredSuppliesDepth)
        mode &= ~kDepthTextureDepth;
    if (deferred)
        mode &= ~kDepthTextureDepthNormals;
    mode &= kDepthTextureDepth | kDepthTextureDepthNormals;
    if (mode == 0 || !caps.hasDepthRenderTextures || !IsValidToRender() || !caps.hasRenderTextures)
        return;
    if ((mode & kDepthTextureDepth) != 0 && soft)
        state.keywords.Enable(kKeywordSoftParticles);

    GfxDevice& device = GetGfxDevice();
    const RectInt pixels = GetPixelRect();
    bool rendered = false;
    RenderLoopSteps& steps = GetRenderLoopSteps();
    if ((mode & kDepthTextureDepth) != 0 && GetRenderTexturePoolPtr() != nullptr) {
        ReturnTemporary(m_DepthTexture);
        m_DepthTexture = GetRenderTexturePool().GetTemporary(pixels.width, pixels.height, 2, 1, 0, 1, 0, 1);
        if (m_DepthTexture != nullptr) {
            m_DepthTexture->SetName("Camera DepthTexture");
            m_DepthTexture->SetFilterMode(0);
            RenderTexture::SetActive(m_DepthTexture);
            ClearCurrentTarget(kGfxClearAll, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
            SetupRender(state, GetRenderParams(), 0);
            RunCommandBuffersHook(*this, kEventBeforeDepthTexture);
            if (steps.depthPass != nullptr)
                steps.depthPass(*this, results, state);
            device.SetNegativeScaleFlip(false);
            state.properties.SetTexture(Names().cameraDepthTexture.GetIndex(), m_DepthTexture);
            state.properties.SetTexture(Names().lastCameraDepthTexture.GetIndex(), m_DepthTexture);
            RunCommandBuffersHook(*this, kEventAfterDepthTexture);
            rendered = true;
        }
    }
    Shader* depthNormals = BuiltinShader(4);
    if ((mode & kDepthTextureDepthNormals) != 0 && depthNormals != nullptr && GetRenderTexturePoolPtr() != nullptr) {
        ReturnTemporary(m_DepthNormalsTexture);
        const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
        const int depthCode = settings != nullptr && settings->uiUse16BitDepthBuffer ? 1 : 2;
        m_DepthNormalsTexture =
            GetRenderTexturePool().GetTemporary(pixels.width, pixels.height, depthCode, 0, 0, 1, 0, 1);
        if (m_DepthNormalsTexture != nullptr) {
            m_DepthNormalsTexture->SetName("Camera DepthNormalsTexture");
            m_DepthNormalsTexture->SetFilterMode(0);
            RenderTexture::SetActive(m_DepthNormalsTexture);
            ClearCurrentTarget(kGfxClearAll, ColorRGBA(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
            SetupRender(state, GetRenderParams(), 0);
            RunCommandBuffersHook(*this, kEventBeforeDepthNormalsTexture);
            if (steps.replacementPass != nullptr)
                steps.replacementPass(*this, results, depthNormals, "RenderType", state);
            device.SetNegativeScaleFlip(false);
            state.properties.SetTexture(Names().cameraDepthNormalsTexture.GetIndex(), m_DepthNormalsTexture);
            state.properties.SetTexture(Names().lastCameraDepthNormalsTexture.GetIndex(), m_DepthNormalsTexture);
            RunCommandBuffersHook(*this, kEventAfterDepthNormalsTexture);
            rendered = true;
        }
    }
    const int renderer = static_cast<int>(device.GetRenderer());
    if (rendered && (renderer == 8 || renderer == 11 || renderer == 17))
        RenderTexture::SetActive(m_CurrentTargetTexture);
}

bool Camera::DoRender(CullResults& results, int renderFlags)
{
    const int32_t selfID = GetInstanceID();
    if (IsValidToRender()) {
        SharedRendererScene* scene = results.GetSharedRendererScene();
        if (scene != nullptr) {
            RenderLoopContext::Create(*this, *scene, *m_RenderLoop);
            DoRenderLoop(*m_RenderLoop, results.GetCullingParameters().renderingPath, results, m_ShadowCache, false);
        }
    }
    bool alive = IsAlive(this, selfID);
    if (alive && (renderFlags & kRenderFlagReplacement) == 0) {
        SendMessage(kOnPostRender, nullptr);
        alive = IsAlive(this, selfID) &&
                (CallManaged(*this, GetEngineScriptingClasses().camera_FireOnPostRender), IsAlive(this, selfID));
    }
    // The GI system debug view follows each stand-alone render and each enabled camera's.
    if (alive && ((renderFlags & kRenderFlagStandalone) != 0 || GetEnabled()) && HasGISystemDebugVisualiser())
        GetGISystemDebugVisualiser().Update();
    GetGfxDevice().SetNegativeScaleFlip(false);
    // Shaders found unusable during this render are mended before the next camera draws.
    ProcessPendingShaderFixups();
    return alive;
}

void Camera::RenderHalosFlaresAndRenderObjects(CullResults& results, ShaderPassState& state)
{
    if (GetCameraRenderHooks().drawHalos != nullptr)
        GetCameraRenderHooks().drawHalos(*this, results, state, GetWorldToCameraMatrix());
    // Flares of a camera with a FlareLayer; never under a replacement shader.
    if (results.GetCullingParameters().replacementShader == nullptr)
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->RenderFlares(GetWorldToCameraMatrix(), state);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->InvokeOnRenderObject();
}

void Camera::Render(CullResults& results, ShaderPassState& state, const CameraRenderParams* params, int renderFlags)
{
    if (!IsValidToRender() || !results.IsCullDone() || !IsGfxDevicePresent())
        return;
    if (m_IsRendering) {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camera.CopyFrom) if you wish to do this.",
                            GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // Scripts called below may destroy the camera; the render then ends at once, reading
    // nothing more of it (its clean-up returned the frame's temporaries and left it the loop).
    const int32_t selfID = GetInstanceID();
    RenderLoop* const loop = m_RenderLoop;
    // A script destroyed the camera: its loop was left to this render, which ends here.
    auto ended = [&]() {
        if (IsAlive(this, selfID))
            return false;
        RenderLoop::DestroyOrphaned(loop);
        return true;
    };
    m_IsRendering = true;
    m_FrameOpen = true;
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    GetEngineCallbacks().onCameraWillRender.Invoke(this);
    if ((renderFlags & kRenderFlagReplacement) == 0) {
        RendererScene* scene = GetRendererScenePtr();
        if (scene != nullptr)
            scene->SetPreventAddRemoveRenderer(true);
        SendMessage(kOnPreRender, nullptr);
        const bool alive =
            IsAlive(this, selfID) &&
            (CallManaged(*this, GetEngineScriptingClasses().camera_FireOnPreRender), IsAlive(this, selfID));
        if (scene != nullptr)
            scene->SetPreventAddRemoveRenderer(false);
        if (!alive && ended())
            return;
    }
    CameraRenderParams computed;
    if (params == nullptr) {
        computed = GetRenderParams();
        params = &computed;
    }
    RenderDepthTextures(results, state);
    SetupRender(state, *params, renderFlags | kRenderFlagPrepareImageEffects);
    if (!DoRender(results, renderFlags) && ended())
        return;

    const bool postSteps = (renderFlags & kRenderFlagStandalone) != 0 || GetEnabled();
    RenderTexture* resolvedTarget = AsRenderTexture(GetTargetTexture());
    if (postSteps) {
        // "OnRenderObject" and the final image filters are scripts' callbacks.
        if (results.GetCullingParameters().replacementShader == nullptr) {
            RenderHalosFlaresAndRenderObjects(results, state);
            if (ended())
                return;
        }
        ResolveImageEffects(*loop, resolvedTarget, false);
        if (ended())
            return;
    }
    // A final filter may have destroyed the target texture.
    m_CurrentTargetTexture = AsRenderTexture(GetTargetTexture());
    m_IsRendering = false;
    if (postSteps) {
        if ((renderFlags & kRenderFlagReplacement) == 0 && GetCameraRenderHooks().renderGUILayer != nullptr) {
            GetCameraRenderHooks().renderGUILayer(*this);
            if (ended())
                return;
        }
        RunCommandBuffersHook(*this, kEventAfterEverything);
    }
    results.WaitForJobs();
    AfterRender(&results);
    // A stereo render keeps the maps for the second eye; its path empties the cache after both.
    if (!m_IsRenderingStereo)
        m_ShadowCache->Clear();
    m_FrameOpen = false;
}

void Camera::AfterRender(CullResults*)
{
    // The lights' command buffers come with the lighting; the camera's release theirs.
    m_CommandBuffers->ReleaseFrameResources();
    m_RenderLoop->Cleanup();
    ReturnFrameTemporaries();
}

void Camera::ReturnFrameTemporaries()
{
    ReturnTemporary(m_DepthTexture);
    ReturnTemporary(m_DepthNormalsTexture);
}

RenderTexture* Camera::GetCameraTexture(int index) const
{
    if (index == 2)
        return m_CurrentTargetTexture;
    return m_RenderLoop != nullptr ? m_RenderLoop->GetTexture(index) : nullptr;
}

void Camera::StandaloneRender(int renderFlags, Shader* replacementShader, const char* replacementTag)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassState& state = GetGlobalShaderPassState();
    PrepareSceneForRender();
    if (m_CameraType != 4) {
        PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
        if (loop.standaloneCameraFirst != nullptr)
            loop.standaloneCameraFirst(this);
        if (loop.standaloneCameraSecond != nullptr)
            loop.standaloneCameraSecond();
        GetEngineCallbacks().onStandaloneRender.Invoke(this);
    }
    RenderStateSnapshot snapshot;
    snapshot.Save(device, state);
    GetRenderManager().SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();
    CullResults results;
    CullWithReplacement(replacementShader, replacementTag, results);
    bool began = false;
    if (!BeginFrameIfNeeded(device, began))
        return;
    UpdateVelocity();
    Render(results, state, nullptr,
           renderFlags | kRenderFlagStandalone | (replacementShader != nullptr ? kRenderFlagReplacement : 0));
    if (GetCameraRenderHooks().clearCameraIntermediateRenderers != nullptr)
        GetCameraRenderHooks().clearCameraIntermediateRenderers(*this);
    snapshot.Restore(device, state);
    if (began)
        device.EndFrame();
}

bool Camera::RenderToCubemap(Texture* target, int faceMask, CustomCullCallback cullCallback, void* userData)
{
    Cubemap* cubemap =
        target != nullptr && IsDerivedFrom(target, Cubemap::kClassID) ? static_cast<Cubemap*>(target) : nullptr;
    RenderTexture* renderTexture = cubemap == nullptr ? AsRenderTexture(target) : nullptr;
    if (cubemap != nullptr) {
        if (!cubemap->IsReadable()) {
            ErrorStringObject("Unable to render to cubemap, make sure it's marked as'Readable'", GetInstanceID());
            return false;
        }
        const TextureFormat format = cubemap->GetTextureFormat();
        if (format != kTexFormatARGB32 && format != kTexFormatRGB24) {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
    } else {
        if (renderTexture == nullptr) {
            ErrorStringObject("A valid Cubemap texture or render texture must be provided", GetInstanceID());
            return false;
        }
        if (renderTexture->GetDimension() != kTexDimCube) {
            ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
    }
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (!caps.hasRenderTextures || !caps.hasCubeRenderTextures || !IsGfxDevicePresent() ||
        GetRenderTexturePoolPtr() == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    bool began = false;
    if (!BeginFrameIfNeeded(device, began))
        return false;
    PrepareSceneForRender();

    const int size = target->GetDataWidth();
    const int samples = renderTexture != nullptr ? renderTexture->GetAntiAliasing() : 1;
    const int format = renderTexture != nullptr ? renderTexture->GetColorFormat() : device.GetDefaultRTFormat();
    RenderTexture* temporary = GetRenderTexturePool().GetTemporary(size, size, 2, format, 0, 0, 0, samples);
    if (temporary == nullptr) {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", GetInstanceID());
        if (began)
            device.EndFrame();
        return false;
    }

    ShaderPassState& state = GetGlobalShaderPassState();
    RenderStateSnapshot snapshot;
    snapshot.Save(device, state);
    GetRenderManager().SetCurrentCamera(this);
    const int32_t savedTarget = m_TargetTexture;
    const int32_t savedPath = m_RenderingPath;
    const float savedFieldOfView = m_FieldOfView;
    const bool savedImplicitFieldOfView = m_ImplicitFieldOfView;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const float savedAspect = m_Aspect;
    m_FieldOfView = 90.0f;
    SetAspect(1.0f);
    m_TargetTexture = temporary->GetInstanceID();
    SetProjectionDirty();
    const int path = GetRenderingPath();
    if (path == 2 || path == 3)
        m_RenderingPath = 1;
    device.SetFrontFaceFlip(true);
    Matrix4x4f translation;
    translation.SetTranslate(-GetPosition());
    if (renderTexture != nullptr && !renderTexture->IsCreated())
        renderTexture->Create();

    for (int face = 0; face < 6; ++face) {
        if ((faceMask & (1 << face)) == 0)
            continue;
        RenderTexture::SetActive(temporary);
        SetWorldToCameraMatrix(FaceRotation(face) * translation);
        CullResults results;
        results.GetCullingParameters().customCull = cullCallback;
        results.GetCullingParameters().customCullUserData = userData;
        CullWithReplacement(nullptr, "", results);
        UpdateVelocity();
        Render(results, state, nullptr, kRenderFlagStandalone | kRenderFlagSetTarget);
        if (GetCameraRenderHooks().clearCameraIntermediateRenderers != nullptr)
            GetCameraRenderHooks().clearCameraIntermediateRenderers(*this);
        if (cubemap != nullptr) {
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, 0);
        } else {
            RenderTexture::SetActive(renderTexture, 0, face, 0, 12);
            if (Material* copy = GetBlitCopyMaterial())
                ImageFilters::Blit(state, temporary, renderTexture, copy, -1, false, face, Vector2f(1.0f, 1.0f),
                                   Vector2f(0.0f, 0.0f));
            else
                ErrorString("Unable to use Blit. Shader is not yet initialized!");
        }
    }

    m_RenderingPath = savedPath;
    m_FieldOfView = savedFieldOfView;
    // The faces set explicit views: the camera's own view comes back (dirty).
    m_ImplicitWorldToCameraMatrix = true;
    ResetWorldToCameraMatrix();
    m_Aspect = savedAspect;
    m_ImplicitAspect = savedImplicitAspect;
    m_ImplicitFieldOfView = savedImplicitFieldOfView;
    m_TargetTexture = savedTarget;
    SetAllDirty();
    snapshot.Restore(device, state);
    device.SetFrontFaceFlip(false);
    GetRenderTexturePool().ReleaseTemporary(temporary);
    if (cubemap != nullptr)
        cubemap->Apply(false, false);
    if (began)
        device.EndFrame();
    return true;
}
