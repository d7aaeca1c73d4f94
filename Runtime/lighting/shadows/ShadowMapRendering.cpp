#include "Runtime/lighting/shadows/ShadowMapRendering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/camera/renderloops/DepthPasses.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/camera/renderloops/RenderStateCaches.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/shadows/DynamicPropertySheet.h"
#include "Runtime/lighting/shadows/ShadowCulling.h"
#include "Runtime/meshes/BillboardParams.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

ShadowMapStats gStats;

// Set-active flags of a shadow map target: its contents need not be kept or resolved.
const int kShadowTargetFlags = 12;
// 16-bit depth buffer code of the temporary pool.
const int kShadowDepthBits16 = 1;

BuiltinShaderVectorParam VectorParam(const char* name)
{
    int32_t index = -1;
    FindBuiltinVectorParam(name, &index);
    return static_cast<BuiltinShaderVectorParam>(index);
}

BuiltinShaderMatrixParam MatrixParam(const char* name)
{
    int32_t index = -1;
    FindBuiltinMatrixParam(name, &index);
    return static_cast<BuiltinShaderMatrixParam>(index);
}

struct ShadowParams
{
    BuiltinShaderVectorParam lightPos = VectorParam("_WorldSpaceLightPos0");
    BuiltinShaderVectorParam lightPositionRange = VectorParam("_LightPositionRange");
    BuiltinShaderVectorParam shadowBias = VectorParam("vorla_LightShadowBias");
    BuiltinShaderVectorParam splitsNear = VectorParam("_LightSplitsNear");
    BuiltinShaderVectorParam splitsFar = VectorParam("_LightSplitsFar");
    BuiltinShaderVectorParam splitSpheres = VectorParam("vorla_ShadowSplitSpheres0");
    BuiltinShaderVectorParam splitSqRadii = VectorParam("vorla_ShadowSplitSqRadii");
    BuiltinShaderVectorParam cascadeScales = VectorParam("vorla_ShadowCascadeScales");
    BuiltinShaderMatrixParam worldToShadow = MatrixParam("vorla_WorldToShadow0");
    BuiltinShaderVectorParam lodFade = VectorParam("vorla_LODFade");
};

const ShadowParams& Params()
{
    static const ShadowParams params;
    return params;
}

// A new fade value is sent when its sign changes, a cross-fade moves by more than 1e-6 or a
// dithered fade reaches another of its 16 steps.
bool LODFadeChanged(float last, float fade)
{
    const int sign = LODFadeSign(fade);
    if (sign != LODFadeSign(last))
        return true;
    if (sign < 0)
        return std::fabs(fade - last) > 1e-6f;
    return sign > 0 && int(16.0f * fade) != int(16.0f * last);
}

// (|f|, floor(16 |f|) / 16 limited to 0.9375, 0, 0).
Vector4f LODFadeValue(float fade)
{
    const float magnitude = std::fabs(fade);
    return Vector4f(magnitude, std::min(std::floor(16.0f * magnitude) / 16.0f, 0.9375f), 0.0f, 0.0f);
}

void SetVector(GfxDevice& device, BuiltinShaderVectorParam param, const Vector4f& value)
{
    if (param >= 0)
        device.GetBuiltinParamValues().SetVectorParam(param, value);
}

// The six planes (left, right, bottom, top, near, far) of a world-to-clip matrix, normals
// pointing inside.
void ExtractClipPlanes(const Matrix4x4f& m, Plane* planes)
{
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = (i & 1) == 0 ? 1.0f : -1.0f;
        Vector3f normal(m.Get(3, 0) + sign * m.Get(row, 0), m.Get(3, 1) + sign * m.Get(row, 1),
                        m.Get(3, 2) + sign * m.Get(row, 2));
        float distance = m.Get(3, 3) + sign * m.Get(row, 3);
        const float length = Magnitude(normal);
        if (length > 0.0f) {
            normal = normal / length;
            distance /= length;
        }
        planes[i] = Plane(normal, distance);
    }
}

void SetViewAndProjection(GfxDevice& device, const Matrix4x4f& projection, const Matrix4x4f& view)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    SetCameraWorldClipPlanes(device);
}

// The light's command buffers of an event, prepared and run with the pass state.
void RunLightCommandBuffers(SharedLightData& light, int event, ShaderPassState& state, bool prepare, bool execute)
{
    CommandBufferEventLists* lists = light.commandBuffers;
    if (lists == nullptr || !lists->HasBuffers(event))
        return;
    if (prepare)
        lists->Prepare(event, state, lists->GetOwnNodeQueue());
    if (execute)
        lists->Execute(event, state, lists->GetOwnNodeQueue());
}

int32_t WorkerCount()
{
    if (!GetGlobalShaderPassState().jobifiedRendering)
        return 1;
    const JobQueue* queue = GetJobQueue();
    return queue != nullptr ? std::max<int32_t>(queue->GetWorkerCount(), 1) : 1;
}

bool SoftBiasApplies(const ShadowMapJobHeader& header, const ShadowMapSettings& settings)
{
    return header.matrices.shadowType == 2 && settings.shaderLevel > 29 && header.matrices.cascadedShadowsForTier &&
           header.hasShadows && header.hasSoftShadows && header.qualityShadowDistance > 0.0f &&
           header.qualityShadows > 1 && !settings.noSoftShadows;
}

struct CasterSortRecord
{
    uint64_t key;
    int32_t caster;
    int32_t entry;
};

bool IsTwoSided(const RenderNode& node)
{
    return ((node.rendererFlags & kRendererFlagCastShadowsMask) >> kRendererFlagCastShadowsShift) == 2;
}

} // namespace

ShadowMapStats& GetShadowMapStats()
{
    return gStats;
}

ShadowMapJobHeader::ShadowMapJobHeader(SharedLightData& light, const MinMaxAABB& receivers)
    : receiverBounds(receivers), casterNodes(kMemLabelTempJobAlloc)
{
    light.AddRef();
    matrices.light = &light;
    matrices.receiverBounds = &receiverBounds;
    matrices.casterNodes = &casterNodes;
    const float inf = std::numeric_limits<float>::infinity();
    matrices.casterBoundsMin = Vector3f(inf, inf, inf);
    matrices.casterBoundsMax = Vector3f(-inf, -inf, -inf);
    for (Vector4f& sphere : matrices.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -inf);
    for (Matrix4x4f& m : matrices.worldToShadow)
        m.SetZero();
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // The matrices job reads the record: it ends before the record does.
    WaitForJobGroup(matricesFence);
    if (matrices.light != nullptr)
        matrices.light->Release();
}

void* ShadowMapJobHeader::operator new(size_t size)
{
    return VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, size, 16);
}

void ShadowMapJobHeader::operator delete(void* ptr) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelTempJobAlloc);
}

ShadowMapSettings GetShadowMapSettings()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    ShadowMapSettings s;
    s.shaderLevel = caps.shaderCapsLevel;
    s.videoMemoryMB = caps.videoMemoryMB;
    s.maxRenderTextureSize = caps.maxRenderTextureSize;
    s.maxCubeMapSize = caps.maxCubeMapSize;
    s.nativeShadowMaps = caps.hasNativeShadowMap;
    s.cubeShadowMaps = caps.hasCubeShadowMaps;
    s.encodedPointShadows = caps.encodesPointShadows;
    s.supportsRenderTextureFormat = caps.renderTextureFormatSupported;
    s.shadowFilterConditionsOff = caps.shadowFilterConditionsOff;
    s.noShadowFiltering = caps.noShadowFiltering;
    s.noSoftShadows = caps.noSoftShadows;
    s.doubleShadowBias = caps.doubleShadowBias;
    return s;
}

int32_t ShadowNextPowerOfTwo(float x)
{
    const float limit = 1073741824.0f;
    const int64_t value = x >= limit ? int64_t(limit) : (x > 1.0f ? int64_t(x) : 1);
    int64_t p = 1;
    while (p < value)
        p <<= 1;
    return static_cast<int32_t>(p);
}

void CalculateShadowMapSize(int32_t lightType, int32_t customResolution, int32_t resolutionShift, float w, float h,
                            float vw, float vh, int32_t cascadeCount, const ShadowMapSettings& settings,
                            int32_t& outWidth, int32_t& outHeight)
{
    const bool large = settings.videoMemoryMB >= 480.0f;
    const int32_t shift = std::clamp(resolutionShift, 0, 30);
    int32_t f = 0;
    if (customResolution > 0) {
        f = ShadowNextPowerOfTwo(static_cast<float>(customResolution));
    } else if (lightType == kLightSpot) {
        f = ShadowNextPowerOfTwo(std::max(w * vw, h * vh) * 2.0f) >> shift;
    } else if (lightType == kLightDirectional) {
        f = ShadowNextPowerOfTwo(std::trunc(std::max(vw, vh)) * 3.8f) >> shift;
    } else if (lightType == kLightPoint) {
        f = ShadowNextPowerOfTwo(std::max(w * vw, h * vh)) >> shift;
    }
    int32_t size = 128;
    switch (lightType) {
    case kLightSpot:
        size = f < 16 ? 16 : std::min({f, large ? 2048 : 1024, settings.maxRenderTextureSize});
        break;
    case kLightDirectional:
        size = f < 32 ? 32 : std::min({f, large ? 4096 : 2048, settings.maxRenderTextureSize});
        break;
    case kLightPoint:
        size = f < 16 ? 16 : std::min({f, large ? 1024 : 512, settings.maxCubeMapSize});
        break;
    default:
        break;
    }
    outWidth = size;
    outHeight = cascadeCount == 2 ? size / 2 : size;
}

bool ChooseShadowMapFormat(int32_t lightType, const ShadowMapSettings& settings, int32_t& outFormat, bool& outCube)
{
    outCube = false;
    if (lightType != kLightPoint) {
        outFormat = settings.nativeShadowMaps ? kShadowFormatShadowmap : kShadowFormatDepth;
        return true;
    }
    if (!settings.cubeShadowMaps)
        return false;
    outCube = true;
    const auto supported = [&](int32_t format) {
        return settings.supportsRenderTextureFormat != nullptr && format < kRenderTextureFormatCount &&
               settings.supportsRenderTextureFormat[format];
    };
    if (settings.encodedPointShadows) {
        outFormat = kShadowFormatARGB32;
        return supported(kShadowFormatARGB32);
    }
    for (int32_t format : {kShadowFormatRFloat, kShadowFormatRGFloat, kShadowFormatRHalf}) {
        if (supported(format)) {
            outFormat = format;
            return true;
        }
    }
    return false;
}

int64_t EstimateShadowMapMemory(int32_t width, int32_t height, int32_t format, bool cube)
{
    int64_t colourBytes = 0;
    switch (format) {
    case kShadowFormatARGB32:
    case kShadowFormatRFloat:
        colourBytes = 4;
        break;
    case kShadowFormatRGFloat:
        colourBytes = 8;
        break;
    case kShadowFormatRHalf:
        colourBytes = 2;
        break;
    default:
        // Depth and native shadow map formats keep only the depth buffer.
        break;
    }
    const int64_t texels = int64_t(width) * int64_t(height);
    return texels * (colourBytes + 2) * (cube ? 6 : 1);
}

void FitShadowMapToMemoryBudget(int32_t& width, int32_t& height, int32_t format, bool cube, float videoMemoryMB,
                                int64_t usedBytes)
{
    const int64_t budget = static_cast<int64_t>((double(videoMemoryMB) * 1024.0 - double(usedBytes) / 1024.0) * 0.3);
    while (EstimateShadowMapMemory(width, height, format, cube) / 1024 >= budget) {
        if (height < 10 || width <= 9)
            break;
        width /= 2;
        height /= 2;
    }
}

int32_t CalculateShadowMapJobCount(bool pointLight, int32_t workers, int32_t casterCount)
{
    if (pointLight) {
        if (workers >= 6 && casterCount >= 769)
            return 6;
        if (workers >= 3 && casterCount >= 385)
            return 3;
        if (workers >= 2 && casterCount >= 257)
            return 2;
        return 1;
    }
    return std::max(1, std::min(workers, casterCount / 128 + 1));
}

void GetShadowMapJobShare(bool pointLight, int32_t jobs, int32_t job, int32_t casterCount, int32_t& outFirst,
                          int32_t& outLast)
{
    jobs = std::max(jobs, 1);
    if (pointLight) {
        const int32_t faces = 6 / jobs;
        outFirst = faces * job;
        outLast = faces * job + faces - 1;
        return;
    }
    const int32_t share = casterCount / jobs;
    outFirst = share * job;
    outLast = job + 1 == jobs ? casterCount : outFirst + share;
}

void PrepareShadowCasterRenderNodes(const ShadowedLight& shadowed, const SharedLightData& light)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    dynamic_array<BaseRenderer*> renderers(kMemLabelTempAlloc);
    for (int type = 0; type < kVisibleByTypeCount; ++type) {
        if (callbacks.visibleRenderers[type].count == 0)
            continue;
        renderers.clear();
        for (int l = 0; l < kCullListCount; ++l) {
            const SceneNode* nodes = shadowed.casterCullingParameters.input[l].nodes;
            for (int32_t i = 0; i < shadowed.casterCounts[l]; ++i) {
                // A caster destroyed since culling ("OnWillRenderObject", "OnPreRender") may
                // be freed: it is passed over unread.
                const SceneNode& node = nodes[shadowed.casterIndices[l][i]];
                BaseRenderer* renderer = node.pendingRemoval ? nullptr : node.renderer;
                if (renderer != nullptr && static_cast<int>(renderer->GetRendererType()) == type)
                    renderers.push_back(renderer);
            }
        }
        if (!renderers.empty())
            callbacks.visibleRenderers[type].Invoke(renderers.data(), static_cast<int32_t>(renderers.size()), camera,
                                                    light.worldToLocal);
    }
}

ShadowMapJobHeader* PrepareShadowMap(CullResults& results, const ActiveLight& active, const MinMaxAABB& receivers)
{
    const float inf = std::numeric_limits<float>::infinity();
    if ((receivers.m_Min.x == inf && receivers.m_Min.y == inf && receivers.m_Min.z == inf) ||
        (receivers.m_Max.x == -inf && receivers.m_Max.y == -inf && receivers.m_Max.z == -inf))
        return nullptr;
    const dynamic_array<ShadowedLight>& shadowedLights = results.GetShadowedLights();
    const ShadowCullData* cullData = results.GetShadowCullingData();
    if (active.light == nullptr || cullData == nullptr || active.shadowedLightIndex < 0 ||
        static_cast<size_t>(active.shadowedLightIndex) >= shadowedLights.size())
        return nullptr;
    const ShadowedLight& shadowed = shadowedLights[static_cast<size_t>(active.shadowedLightIndex)];
    WaitForJobFence(shadowed.cullFence);
    GetEngineCallbacks().onCullingFinished.Invoke(
        shadowed.casterIndices[kCullListStatic], shadowed.casterCounts[kCullListStatic],
        shadowed.casterIndices[kCullListDynamic], shadowed.casterCounts[kCullListDynamic]);
    SharedLightData& light = *active.light;
    PrepareShadowCasterRenderNodes(shadowed, light);

    ShadowMapJobHeader* header = new ShadowMapJobHeader(light, receivers);
    ShadowMatricesData& m = header->matrices;
    m.cullData = *cullData;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? &quality->GetCurrent() : nullptr;
    const int32_t resolution = light.m_Shadows.m_Resolution != -1 ? light.m_Shadows.m_Resolution
                                                                  : (level != nullptr ? level->shadowResolution : 0);
    header->resolutionShift = 3 - resolution;
    header->customResolution = light.m_Shadows.m_CustomResolution;
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    m.cascadedShadowsForTier = hooks.useCascadedShadowMaps != nullptr && hooks.useCascadedShadowMaps();
    m.shadowProjectionMode = level != nullptr ? level->shadowProjection : 0;
    if (m.shadowProjectionMode == 1) {
        m.stableProjection = m.cullData.shadowProjection;
        m.stableCameraToWorld = m.cullData.cameraToWorld;
    }
    // One cascade for spot and point lights; the splits' tail entries for all.
    CalculateCascadeSplits(m);
    for (int32_t k = m.cascadeCount; k < kMaxShadowCascades; ++k)
        m.worldToShadow[k].SetZero();
    const ShadowBuildSettings build = GetShadowBuildSettings();
    header->hasShadows = build.hasShadows;
    header->hasSoftShadows = build.hasSoftShadows;
    header->qualityShadows = level != nullptr ? level->shadows : 0;
    header->qualityShadowDistance = level != nullptr ? level->shadowDistance : 0.0f;
    m.nearPlaneOffset = level != nullptr ? level->shadowNearPlaneOffset : 0.0f;

    RendererCullResults lists;
    int32_t casterTotal = 0;
    for (int l = 0; l < kCullListCount; ++l) {
        lists.lists[l].nodes = shadowed.casterCullingParameters.input[l].nodes;
        lists.lists[l].indices = shadowed.casterIndices[l];
        lists.lists[l].count = shadowed.casterCounts[l];
        casterTotal += shadowed.casterCounts[l];
    }
    if (casterTotal == 0) {
        header->Release();
        return nullptr;
    }
    const bool added = PrepareRenderNodes(lists, kPrepareShadowCastersOnly, header->casterNodes);

    const ShadowMapSettings settings = GetShadowMapSettings();
    float w = active.screenRects[0].width, h = active.screenRects[0].height;
    if (active.stereo) {
        w = std::max(w, active.screenRects[1].width);
        h = std::max(h, active.screenRects[1].height);
    }
    CalculateShadowMapSize(light.m_Type, header->customResolution, header->resolutionShift, w, h,
                           m.cullData.viewportWidth, m.cullData.viewportHeight, m.cascadeCount, settings, m.width,
                           m.height);
    if (!ChooseShadowMapFormat(light.m_Type, settings, header->format, header->isCube)) {
        header->Release();
        return nullptr;
    }
    const GfxDevice& device = GetGfxDevice();
    FitShadowMapToMemoryBudget(m.width, m.height, header->format, header->isCube, settings.videoMemoryMB,
                               device.GetTextureMemory() + device.GetRenderTextureMemory());
    if (m.width <= 4 || m.height <= 4 || !added) {
        header->Release();
        return nullptr;
    }
    ScheduleJob(header->matricesFence, &CalculateShadowMatricesJob, &header->matrices, 0);
    return header;
}

RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassState& passState)
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (pool == nullptr || !IsGfxDevicePresent())
        return nullptr;
    const ShadowMapSettings settings = GetShadowMapSettings();
    ShadowMatricesData& m = header.matrices;
    SharedLightData& light = header.GetLight();
    RenderTexture* target = pool->GetTemporary(m.width, m.height, kShadowDepthBits16, header.format,
                                               header.isCube ? kRTPoolCube : 0, 1, 0, 1);
    if (target == nullptr)
        return nullptr;
    target->SetName("Shadowmap");
    bool bilinear = header.format == kShadowFormatShadowmap && !settings.noShadowFiltering;
    if (bilinear && !settings.shadowFilterConditionsOff)
        bilinear = m.cascadedShadowsForTier || light.m_Shadows.m_Type > 1;
    target->SetFilterMode(bilinear ? 1 : 0);
    target->ApplySettings();
    if (!target->IsCreated() && !target->Create()) {
        pool->ReleaseTemporary(target);
        return nullptr;
    }
    RunLightCommandBuffers(light, kLightEventBeforeShadowMap, passState, true, false);
    RunLightCommandBuffers(light, kLightEventAfterShadowMap, passState, true, false);
    WaitForJobGroup(header.matricesFence);
    // Devices whose render textures keep their rows top first draw the map turned over: the
    // receivers' coordinates turn over with it (a directional light's cascades turn over
    // within their tiles when the matrices are made).
    if (!GetGraphicsCapabilities().usesOpenGLTextureCoords && m.lightType != kLightDirectional) {
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        flip.SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
        for (Matrix4x4f& worldToShadow : m.worldToShadow)
            worldToShadow = flip * worldToShadow;
    }

    GfxDevice& device = GetGfxDevice();
    const ShadowParams& params = Params();
    if (m.lightType == kLightDirectional) {
        SetVector(device, params.lightPos, Vector4f(m.lightDirection.x, m.lightDirection.y, m.lightDirection.z, 0.0f));
    } else {
        SetVector(device, params.lightPos, Vector4f(m.lightPosition.x, m.lightPosition.y, m.lightPosition.z, 1.0f));
        if (m.lightType == kLightPoint) {
            SetVector(device, params.lightPositionRange,
                      Vector4f(m.lightPosition.x, m.lightPosition.y, m.lightPosition.z,
                               m.lightRange != 0.0f ? 1.0f / m.lightRange : 0.0f));
            SetVector(device, params.shadowBias,
                      Vector4f(settings.doubleShadowBias ? m.bias * 2.0f : m.bias, 0.0f, 0.0f, 0.0f));
        }
    }
    if (m.lightType != kLightPoint) {
        RenderTexture::SetActive(target, 0, -1, 0, kShadowTargetFlags);
        device.Clear(kGfxClearAll, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
    }
    RunLightCommandBuffers(light, kLightEventBeforeShadowMap, passState, false, true);

    const int32_t casterCount = static_cast<int32_t>(m.casters.size());
    const bool point = m.lightType == kLightPoint;
    const int32_t jobs = CalculateShadowMapJobCount(point, WorkerCount(), casterCount);
    const bool batching = GetShadowBuildSettings().dynamicBatching && !GetGlobalShaderPassState().jobifiedRendering;
    dynamic_array<ShadowMapJobHeaderScratch*> scratches(kMemLabelTempAlloc);
    scratches.resize(static_cast<size_t>(jobs));
    gStats.jobs = jobs;
    for (int32_t j = 0; j < jobs; ++j) {
        ShadowMapJobHeaderScratch* scratch = VorlaNew<ShadowMapJobHeaderScratch>(kMemLabelTempJobAlloc);
        scratch->target = target;
        scratch->dynamicBatching = batching;
        scratch->passState.CopyFrom(passState);
        int32_t first = 0, last = 0;
        GetShadowMapJobShare(point, jobs, j, casterCount, first, last);
        if (point) {
            scratch->casters.AssignRange(m.casters.begin(), m.casters.end());
            scratch->firstFace = first;
            scratch->lastFace = last;
        } else {
            scratch->casters.AssignRange(m.casters.begin() + first, m.casters.begin() + last);
        }
        if (j < 8) {
            gStats.jobCasters[j] = static_cast<int32_t>(scratch->casters.size());
            gStats.jobFirstFace[j] = scratch->firstFace;
            gStats.jobLastFace[j] = scratch->lastFace;
        }
        scratches[static_cast<size_t>(j)] = scratch;
    }
    device.ExecuteAsyncCommands(jobs, &RenderShadowMapJob,
                                reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch**>(scratches.data()), &header,
                                JobGroupHandle());
    // The buffers after the map run once, against the whole map.
    if (!point)
        RenderTexture::SetActive(target, 0, -1, 0, kShadowTargetFlags);
    RunLightCommandBuffers(light, kLightEventAfterShadowMap, passState, false, true);
    for (ShadowMapJobHeaderScratch* scratch : scratches) {
        gStats.drawnCasters += scratch->drawnRecords;
        VorlaDelete(scratch, kMemLabelTempJobAlloc);
    }
    return target;
}

void RenderShadowMapJob(GfxDeviceAsyncCommand::ArgScratch* argScratch, const void* userData)
{
    ShadowMapJobHeaderScratch& scratch = *static_cast<ShadowMapJobHeaderScratch*>(argScratch);
    const ShadowMapJobHeader& header = *static_cast<const ShadowMapJobHeader*>(userData);
    const ShadowMatricesData& m = header.matrices;
    GfxDevice& device = *scratch.device;
    const ShadowMapSettings settings = GetShadowMapSettings();
    const ShadowParams& params = Params();
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const bool flip = device.GetUserFrontFaceFlip();
    const bool point = m.lightType == kLightPoint;
    device.SetFrontFaceFlip(point);
    BillboardParamsScope billboards;
    billboards.Begin(scratch.passState.keywords, device.GetBuiltinParamValues());
    const Matrix4x4f identity;

    if (point) {
        billboards.Set(true, identity, m.lightPosition);
        for (int32_t f = std::max(scratch.firstFace, 0); f <= std::min(scratch.lastFace, 5); ++f) {
            RenderTexture::SetActive(scratch.target, 0, f, 0, kShadowTargetFlags);
            device.Clear(kGfxClearAll, ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);
            SetViewAndProjection(device, m.faceProjections[f], m.faceViews[f]);
            Matrix4x4f worldToClip;
            MultiplyMatrices4x4(m.faceProjections[f], m.faceViews[f], worldToClip);
            Plane planes[6];
            ExtractClipPlanes(worldToClip, planes);
            for (ShadowCasterEntry& caster : scratch.casters)
                caster.cascadeMask = caster.bounds != nullptr && IntersectAABBPlanes(*caster.bounds, planes, 4) ? 1 : 0;
            scratch.drawnRecords += RenderShadowCasters(device, 0, m.cullData, scratch.passState, scratch.casters,
                                                        m.drawEntries, header.casterNodes, scratch.dynamicBatching);
        }
    } else if (m.lightType == kLightDirectional) {
        RenderTexture::SetActive(scratch.target, 0, -1, 0, kShadowTargetFlags);
        const float normalBias = m.normalBias * (SoftBiasApplies(header, settings) ? 2.5f : 1.0f);
        int32_t k = 0;
        for (int32_t i = 0; i < m.cascadeRows; ++i) {
            for (int32_t j = 0; j < m.cascadeColumns; ++j, ++k) {
                if (k >= kMaxShadowCascades || k >= m.cascadeCount || !m.cascades[k].valid)
                    continue;
                const ShadowCascadeInfo& cascade = m.cascades[k];
                SetViewAndProjection(device, cascade.projection, cascade.view);
                const float p22 = device.GetDeviceProjectionMatrix().Get(2, 2);
                SetVector(
                    device, params.shadowBias,
                    Vector4f(-m.bias * p22, 1.0f, normalBias * std::max(cascade.texelSizeX, cascade.texelSizeY), 0.0f));
                const RectInt tile{j * m.tileWidth, i * m.tileHeight, m.tileWidth, m.tileHeight};
                device.SetViewport(tile);
                if (m.cascadeCount == 1)
                    device.SetScissorRect(RectInt{tile.x + 1, tile.y + 1, tile.width - 2, tile.height - 2});
                billboards.Set(false, cascade.view, Vector3f(0.0f, 0.0f, 0.0f));
                scratch.drawnRecords += RenderShadowCasters(device, k, m.cullData, scratch.passState, scratch.casters,
                                                            m.drawEntries, header.casterNodes, scratch.dynamicBatching);
                if (m.cascadeCount == 1)
                    device.DisableScissor();
            }
        }
    } else {
        RenderTexture::SetActive(scratch.target, 0, -1, 0, kShadowTargetFlags);
        SetViewAndProjection(device, m.spotProjection, m.spotView);
        SetVector(device, params.shadowBias,
                  Vector4f(settings.doubleShadowBias ? m.bias * 2.0f : m.bias, 0.0f, 0.0f, 0.0f));
        billboards.Set(false, m.spotView, Vector3f(0.0f, 0.0f, 0.0f));
        scratch.drawnRecords += RenderShadowCasters(device, 0, m.cullData, scratch.passState, scratch.casters,
                                                    m.drawEntries, header.casterNodes, scratch.dynamicBatching);
    }
    billboards.End();
    device.SetFrontFaceFlip(flip);
    device.SetWireframe(wireframe);
}

int32_t RenderShadowCasters(GfxDevice& device, int32_t cascade, const ShadowCullData& cullData, ShaderPassState& state,
                            dynamic_array<ShadowCasterEntry>& casters, const dynamic_array<ShadowDrawEntry>& entries,
                            const RenderNodeQueue& queue, bool dynamicBatching)
{
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const RenderNode* nodes = queue.GetNodes();
    dynamic_array<CasterSortRecord> records(kMemLabelTempAlloc);
    const Matrix4x4f& worldToClip = cullData.cullingWorldToClip;
    for (size_t c = 0; c < casters.size(); ++c) {
        const ShadowCasterEntry& caster = casters[c];
        if ((caster.cascadeMask & (1 << cascade)) == 0 || caster.bounds == nullptr)
            continue;
        const Vector3f& p = caster.bounds->m_Center;
        const float clipW = worldToClip.Get(3, 0) * p.x + worldToClip.Get(3, 1) * p.y + worldToClip.Get(3, 2) * p.z +
                            worldToClip.Get(3, 3);
        const float clipZ = worldToClip.Get(2, 0) * p.x + worldToClip.Get(2, 1) * p.y + worldToClip.Get(2, 2) * p.z +
                            worldToClip.Get(2, 3);
        float depth = clipW != 0.0f ? clipZ / clipW : 0.0f;
        depth = std::isnan(depth) ? 0.0f : std::clamp(depth, 0.0f, 1.0f);
        const RenderNode& node = nodes[caster.nodeIndex];
        for (int64_t e = caster.firstDrawEntry; e < caster.endDrawEntry; ++e) {
            const ShadowDrawEntry& entry = entries[static_cast<size_t>(e)];
            const uint64_t materialKey = entry.material != nullptr ? uint64_t(uint32_t(entry.material->owner)) : 0;
            const uint64_t key =
                (uint64_t(IsTwoSided(node) ? 1 : 0) << 63) | ((materialKey & 0x7FFFFFu) << 40) |
                (uint64_t(node.staticBatchIndex != 0 ? 1 : 0) << 39) | (uint64_t(node.meshSortID & 0xFFFFu) << 23) |
                (uint64_t(uint32_t(entry.subsetIndex) & 0xFFu) << 15) | uint64_t(uint32_t(depth * 16383.0f) & 0x7FFFu);
            records.push_back(CasterSortRecord{key, static_cast<int32_t>(c), static_cast<int32_t>(e)});
        }
    }
    std::sort(records.begin(), records.end(),
              [](const CasterSortRecord& a, const CasterSortRecord& b) { return a.key < b.key; });
    if (!records.empty()) {
        device.SetGlobalDepthBias(1.0f, 1.0f);
        SetLODFadeKeywords(state, 0);
        DrawBatcher batcher(device, queue, dynamicBatching);
        // The casters' LOD fades go out through this sheet, applied before the draw that
        // follows a flush.
        DynamicPropertySheet perDraw(device);
        const BuiltinShaderVectorParam fadeParam = Params().lodFade;
        if (fadeParam >= 0)
            device.GetBuiltinParamValues().SetVectorParam(fadeParam, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        float lastFade = 0.0f;
        const BuiltinShaderVectorParam biasParam = Params().shadowBias;
        Vector4f bias(0.0f, 0.0f, 0.0f, 0.0f), noNormalBias(0.0f, 0.0f, 0.0f, 0.0f);
        if (biasParam >= 0) {
            bias = device.GetBuiltinParamValues().GetVectorParam(biasParam);
            noNormalBias = bias;
            noNormalBias.z = 0.0f;
        }
        int lastBiasChoice = -1;
        int lastSign = 2;
        uint64_t lastTop = ~uint64_t(0);
        uint32_t lastBatchKey = 0;
        int lastTwoSided = -1;
        for (const CasterSortRecord& record : records) {
            const ShadowCasterEntry& caster = casters[static_cast<size_t>(record.caster)];
            const ShadowDrawEntry& entry = entries[static_cast<size_t>(record.entry)];
            const RenderNode& node = nodes[caster.nodeIndex];
            const uint32_t type = node.rendererFlags & kRendererFlagTypeMask;
            const int biasChoice = (type >> 2) == 1 ? 1 : 0;
            if (biasParam >= 0 && biasChoice != lastBiasChoice) {
                batcher.Flush();
                device.GetBuiltinParamValues().SetVectorParam(biasParam, biasChoice == 1 ? noNormalBias : bias);
                lastBiasChoice = biasChoice;
            }
            if (fadeParam >= 0 && LODFadeChanged(lastFade, caster.lodFade)) {
                batcher.Flush();
                const Vector4f fade = LODFadeValue(caster.lodFade);
                device.GetBuiltinParamValues().SetVectorParam(fadeParam, fade);
                perDraw.SetDynamicVector(GetBuiltinShaderVectorID(fadeParam), fade);
                lastFade = caster.lodFade;
            }
            const int sign = LODFadeSign(caster.lodFade);
            const uint64_t top = record.key >> 40;
            const bool topChanged = top != lastTop;
            if (sign != lastSign || topChanged || node.propertiesHash != lastBatchKey) {
                batcher.Flush();
                lastSign = sign;
                lastBatchKey = node.propertiesHash;
                SetLODFadeKeywords(state, sign);
                const int twoSided = IsTwoSided(node) ? 1 : 0;
                if (twoSided != lastTwoSided) {
                    device.SetForcedCullMode(twoSided == 1 ? 0 : -1);
                    lastTwoSided = twoSided;
                }
                if (topChanged) {
                    lastTop = top;
                    int32_t passIndex = 0;
                    const ShaderDesc::Pass* pass = GetShadowCasterPass(entry.shader, entry.subShaderIndex, passIndex);
                    if (pass == nullptr || entry.material == nullptr) {
                        batcher.SetAppliedPass(nullptr, nullptr, false, false);
                        continue;
                    }
                    SetOddNegativeScaleSign(device, (node.transformType & kTransformTypeOddNegativeScale) != 0);
                    batcher.ApplyPass(state, *entry.material, entry.shader, const_cast<ShaderDesc::Pass&>(*pass),
                                      passIndex, false, nullptr);
                }
            } else if (entry.shader != nullptr && entry.shader->IsBatchingDisabled(caster.lodFade != 0.0f)) {
                batcher.Flush();
            }
            perDraw.Apply(state);
            batcher.Add(static_cast<uint32_t>(caster.nodeIndex), entry.subsetIndex);
        }
        batcher.Flush();
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForcedCullMode(-1);
    return static_cast<int32_t>(records.size());
}

void SetShadowKeywords(ShaderPassState& state, int32_t lightType, int32_t shadowType, bool stableFit, bool screenSpace,
                       bool softAllowed)
{
    ShaderKeywordSet& keywords = state.keywords;
    const auto set = [&](int keyword, bool on) {
        if (on)
            keywords.Enable(keyword);
        else
            keywords.Disable(keyword);
    };
    set(kShaderKeywordShadowsSoft, shadowType == 2 && softAllowed);
    set(kShaderKeywordShadowsSplitSpheres, lightType == kLightDirectional && shadowType != 0 && stableFit);
    set(kShaderKeywordShadowsScreen, screenSpace);
    set(kShaderKeywordShadowsCube, !screenSpace && lightType == kLightPoint);
    set(kShaderKeywordShadowsDepth, !screenSpace && lightType != kLightPoint);
}

void ClearShadowKeywords(ShaderPassState& state)
{
    for (int keyword = kShaderKeywordShadowsDepth; keyword <= kShaderKeywordShadowsSingleCascade; ++keyword)
        state.keywords.Disable(keyword);
}

bool AreSoftShadowsAllowed(bool hasShadows, bool hasSoftShadows, int32_t qualityShadows, float shadowDistance)
{
    return hasShadows && hasSoftShadows && qualityShadows > 1 && !GetGraphicsCapabilities().noSoftShadows &&
           shadowDistance > 0.0f;
}

void SetCascadeShadowParams(GfxDevice& device, const Matrix4x4f* worldToShadow, const float* splitDistances,
                            const Vector4f* splitSpheres, int32_t cascadeCount, ShaderPassState& state)
{
    const ShadowParams& params = Params();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    if (params.worldToShadow >= 0)
        for (int k = 1; k < 4; ++k)
            values.SetMatrixParam(static_cast<BuiltinShaderMatrixParam>(params.worldToShadow + k), worldToShadow[k]);
    SetVector(device, params.splitsNear,
              Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    SetVector(device, params.splitsFar,
              Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    if (params.splitSpheres >= 0)
        for (int k = 0; k < 4; ++k)
            values.SetVectorParam(static_cast<BuiltinShaderVectorParam>(params.splitSpheres + k), splitSpheres[k]);
    SetVector(device, params.splitSqRadii,
              Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    float scales[4];
    for (int k = 0; k < 4; ++k) {
        const Matrix4x4f& m = worldToShadow[k];
        scales[k] = Magnitude(Vector3f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0))) + 1e-6f;
    }
    SetVector(device, params.cascadeScales,
              Vector4f(1.0f, scales[0] / scales[1], scales[0] / scales[2], scales[0] / scales[3]));
    if (cascadeCount < 2)
        state.keywords.Enable(kShaderKeywordShadowsSingleCascade);
    else
        state.keywords.Disable(kShaderKeywordShadowsSingleCascade);
}

void CalculateShadowFadeCenterAndType(Camera& camera, Vector4f& out, float& outDistance, float& outRadius)
{
    outDistance = outRadius = camera.GetShadowDistance();
    Vector3f center;
    if (CalculateShadowCullingSphere(camera, center, outRadius)) {
        out = Vector4f(center.x, center.y, center.z, 1.0f);
    } else {
        const Vector3f position = camera.GetPosition();
        out = Vector4f(position.x, position.y, position.z, 0.0f);
    }
}

void CalculateShadowFadeParams(Camera& camera, Vector4f& out, float strength, float distance, float radius)
{
    if (radius > 0.0f && distance > 0.0f) {
        const float band = 0.2f * distance;
        out = Vector4f(1.0f - strength, camera.GetFar() / distance, 1.0f / band, -(radius - band) / band);
    } else {
        out = Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    }
}
