#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommandArg.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/camera/renderloops/RenderLoopHelpers.h"
#include "Runtime/camera/renderloops/RenderNodeSetup.h"
#include "Runtime/camera/renderloops/RenderObjectSort.h"
#include "Runtime/camera/renderloops/RenderStateCaches.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/ForwardLights.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightmapSettingsData.h"
#include "Runtime/lighting/shadows/CameraShadowMapCache.h"
#include "Runtime/lighting/shadows/ScreenSpaceShadows.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/runtime/GrabPass.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

// The calling thread's CPU clock.
int64_t ThreadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const int kEventBeforeForwardOpaque = 10;
const int kEventAfterForwardOpaque = 11;
const int kEventBeforeForwardAlpha = 16;
const int kEventAfterForwardAlpha = 17;
const int kTransparentStartQueue = 2501;
const int kTransparentEndQueue = 5000;
const size_t kMinChunkSize = 128;
// Sorting a thousand passes takes some tens of microseconds, less than a sleeping worker
// needs to start (and the system call that wakes it).
const size_t kPassesWorthASortJob = 2048;

enum ForwardLoopFlags : uint8_t
{
    kLoopShadowsPresent = 1,
    kLoopDynamicBatching = 2,
    kLoopSoftShadows = 8,
    kLoopGrabPassDrawn = 16,
};

// The draw key's bit for draws that receive the main light's shadows.
const uint32_t kDrawKeyReceivesShadows = 1u << 18;

// One shadowed light of the loop: its map (or screen-space texture) and matrix for the
// receivers, the bounds of those receivers, and where the map comes from (the camera's
// cache, or the casters culled for this loop).
struct ShadowLightRecord
{
    const ActiveLight* light = nullptr;
    RenderTexture* shadowMap = nullptr;
    RenderTexture* keptTexture = nullptr;
    Matrix4x4f worldToShadow;
    MinMaxAABB receiverBounds;
    CachedShadowMap* cached = nullptr;
    ShadowMapJobHeader* casterData = nullptr;
    bool release = false;
};

ForwardLoopStats gStats[2];
ForwardLoopStats* gCurrentStats = &gStats[0];

// The loop of one call: a private copy of the records, one light record per object, the
// sorted pass list. Released through the device once every chunk has run.
class ForwardShaderRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit ForwardShaderRenderLoop(RenderLoopContext& c)
        : context(&c), objects(kMemLabelTempJobAlloc), lightOffsets(kMemLabelTempJobAlloc),
          lightBytes(kMemLabelTempJobAlloc), passes(kMemLabelTempJobAlloc), grabs(kMemLabelTempJobAlloc)
    {
        context->AddRef();
        lightmapData = AcquireSharedLightmapSettingsData();
    }
    ~ForwardShaderRenderLoop() override
    {
        ReleaseShadowCasterData();
        if (lightmapData != nullptr)
            lightmapData->Release();
        context->Release();
    }
    static void* operator new(size_t size) { return VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, size, 16); }
    static void operator delete(void* ptr) noexcept { LabelledFreeNoExcept(ptr, kMemLabelTempJobAlloc); }

    const ForwardObjectLights& LightsOf(int32_t objectIndex) const
    {
        return *reinterpret_cast<const ForwardObjectLights*>(lightBytes.data() + lightOffsets[objectIndex]);
    }
    // The lines of an object's light record that a draw compares and uploads.
    void PrefetchLightsOf(int32_t objectIndex) const
    {
        const char* bytes = reinterpret_cast<const char*>(&LightsOf(objectIndex));
        for (size_t offset = 0; offset < sizeof(ForwardObjectLights); offset += 64)
            __builtin_prefetch(bytes + offset);
        __builtin_prefetch(bytes + sizeof(ForwardObjectLights) - 1);
    }

    // The record of a light: the main record for the main shadow light, null for a light
    // without one.
    const ShadowLightRecord* ShadowRecordOf(const ActiveLight* light) const
    {
        if (light == nullptr)
            return nullptr;
        if (light == mainShadowLight)
            return &mainShadow;
        for (const ShadowLightRecord& record : shadowLights)
            if (record.light == light)
                return &record;
        return nullptr;
    }
    // Drops the references on the casters' culling results.
    void ReleaseShadowCasterData()
    {
        if (mainShadow.casterData != nullptr)
            mainShadow.casterData->Release();
        mainShadow.casterData = nullptr;
        for (ShadowLightRecord& record : shadowLights) {
            if (record.casterData != nullptr)
                record.casterData->Release();
            record.casterData = nullptr;
        }
    }

    RenderLoopContext* context;
    SharedLightmapSettingsData* lightmapData = nullptr;
    const ActiveLight* mainShadowLight = nullptr;
    ShadowLightRecord mainShadow;
    // The spot lights' texture when they have no cookie: the render settings' spot cookie.
    const Texture* defaultSpotCookie = nullptr;
    std::vector<ShadowLightRecord> shadowLights;
    float shadowFadeDistance = 0.0f;
    float shadowFadeEnd = 0.0f;
    int32_t shadowProjection = 0;
    dynamic_array<RenderObjectEntry> objects;
    dynamic_array<uint32_t> lightOffsets;
    dynamic_array<uint8_t> lightBytes;
    dynamic_array<ForwardPassEntry> passes;
    PreparedGrabMap grabs;
    ForwardLightProbeContext probeContext;
    uint8_t flags = 0;
};

// One chunk's range of the sorted passes with its own pass state and callback position.
class ForwardShaderRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    ShaderPassState passState{kMemLabelTempJobAlloc};
    ForwardShaderRenderLoop* loop = nullptr;
    size_t begin = 0, end = 0;
    uint32_t callbackIndex = 0;
    int32_t queueReached = 0;
    int32_t endQueue = 0;
    bool last = false;
};

// What decides whether the next pass needs its state applied anew.
struct ForwardDrawKey
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const ShaderDesc::Pass* pass = nullptr;
    // The low half: sub-shader, odd negative scale and LOD fade bits; the high half: the
    // node's lightmap indices. One word, so that the cached key is compared as it was
    // stored.
    uint64_t flags = ~uint64_t(0);
    const ForwardObjectLights* lights = nullptr;

    static bool Differs(const ForwardDrawKey& cached, const ForwardDrawKey& next)
    {
        if (cached.material != next.material || cached.shader != next.shader || cached.pass != next.pass ||
            cached.flags != next.flags)
            return true;
        if (cached.lights == next.lights)
            return false; // one shared record: the same lights
        if (cached.lights == nullptr || next.lights == nullptr)
            return true;
        const ForwardObjectLights& a = *cached.lights;
        const ForwardObjectLights& b = *next.lights;
        if (a.mainLight != b.mainLight || a.pixelLightCount != b.pixelLightCount ||
            a.vertexLightCount != b.vertexLightCount)
            return true;
        const int count = a.pixelLightCount + a.vertexLightCount;
        for (int i = 0; i < count; ++i) {
            if (a.Lights()[i] != b.Lights()[i])
                return true;
        }
        return std::fabs(a.lastPixelLightFade - b.lastPixelLightFade) > 1e-6f ||
               std::fabs(a.lastVertexLightFade - b.lastVertexLightFade) > 1e-6f ||
               std::fabs(a.mainLightOcclusion - b.mainLightOcclusion) > 1e-6f;
    }
};

// The built-in constants of the receivers' shadows, looked up by name once.
struct ShadowConstants
{
    int32_t worldToShadow = -1;
    int32_t lightPositionRange = -1;
    int32_t lightShadowData = -1;
    int32_t lightmapFade = -1;
    int32_t shadowOffsets = -1;
    int32_t fadeCenterAndType = -1;
    int32_t shadowMapTexture = -1;

    ShadowConstants()
    {
        FindBuiltinMatrixParam("vorla_WorldToShadow0", &worldToShadow);
        FindBuiltinVectorParam("_LightPositionRange", &lightPositionRange);
        FindBuiltinVectorParam("_LightShadowData", &lightShadowData);
        FindBuiltinVectorParam("vorla_LightmapFade", &lightmapFade);
        FindBuiltinVectorParam("_ShadowOffsets0", &shadowOffsets);
        FindBuiltinVectorParam("vorla_ShadowFadeCenterAndType", &fadeCenterAndType);
        shadowMapTexture = FastPropertyName("_ShadowMapTexture").GetIndex();
    }
};

const ShadowConstants& ShadowNames()
{
    static const ShadowConstants names;
    return names;
}

void MergeBounds(MinMaxAABB& bounds, const AABB& box)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    for (int axis = 0; axis < 3; ++axis) {
        bounds.m_Min[axis] = std::min(bounds.m_Min[axis], low[axis]);
        bounds.m_Max[axis] = std::max(bounds.m_Max[axis], high[axis]);
    }
}

MinMaxAABB EmptyBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
}

// Merges the receiver into the light's record, or makes the record; a point or spot light
// whose sphere starts beyond the shadow distance gets none.
void AddShadowReceiver(const AABB& receiver, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                       std::vector<ShadowLightRecord>& records, float shadowDistance)
{
    for (ShadowLightRecord& record : records) {
        if (record.light == &light) {
            MergeBounds(record.receiverBounds, receiver);
            return;
        }
    }
    if (light.lightType != kLightDirectional) {
        const Vector3f p = light.position;
        const float viewDepth = -(worldToCamera.Get(2, 0) * p.x + worldToCamera.Get(2, 1) * p.y +
                                  worldToCamera.Get(2, 2) * p.z + worldToCamera.Get(2, 3));
        const float range = light.light->GetRange();
        if (viewDepth - range > shadowDistance)
            return;
    }
    ShadowLightRecord record;
    record.light = &light;
    record.receiverBounds = MinMaxAABB(receiver.GetMin(), receiver.GetMax());
    records.push_back(record);
}

// The light's map from the camera's cache, or its casters culled against the receivers
// grown by 0.01 (so that a receiver of no size still culls casters).
void PrepareShadowLightRecord(ShadowLightRecord& record, CullResults* results, CameraShadowMapCache* cache)
{
    if (cache != nullptr) {
        record.cached = cache->Find(record.light->light->ownerInstanceID);
        if (record.cached != nullptr)
            return;
    }
    if (results == nullptr)
        return;
    MinMaxAABB bounds = record.receiverBounds;
    for (int axis = 0; axis < 3; ++axis) {
        bounds.m_Min[axis] -= 0.01f;
        bounds.m_Max[axis] += 0.01f;
    }
    record.casterData = PrepareShadowMap(*results, *record.light, bounds);
}

void PrepareShadowLights(ForwardShaderRenderLoop& loop)
{
    RenderLoopContext& context = *loop.context;
    if (loop.mainShadowLight != nullptr) {
        PrepareShadowLightRecord(loop.mainShadow, context.cullResults, context.shadowCache);
        if (loop.mainShadow.cached != nullptr) {
            loop.mainShadow.shadowMap = loop.mainShadow.cached->shadowTexture;
            loop.mainShadow.worldToShadow = loop.mainShadow.cached->shadowMatrices[0];
        } else if (loop.mainShadow.casterData == nullptr) {
            loop.mainShadowLight = nullptr;
            loop.mainShadow.light = nullptr;
        }
    }
    for (ShadowLightRecord& record : loop.shadowLights) {
        if (record.light == loop.mainShadowLight)
            continue;
        PrepareShadowLightRecord(record, context.cullResults, context.shadowCache);
        if (record.cached != nullptr) {
            record.shadowMap = record.cached->shadowTexture;
            record.worldToShadow = record.cached->shadowMatrices[0];
        }
    }
}

// The receivers' constants of one light: its matrix and map, the point light's position
// and range, the strength and fade, the filter offsets.
void SetupShadowMapConstants(ForwardShaderRenderLoop& loop, const ActiveLight& light, RenderTexture* shadowMap,
                             const Matrix4x4f& worldToShadow, ShaderPassState& state)
{
    if (shadowMap == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const ShadowConstants& names = ShadowNames();
    if (names.worldToShadow >= 0)
        device.GetBuiltinParamValues().SetMatrixParam(static_cast<BuiltinShaderMatrixParam>(names.worldToShadow),
                                                      worldToShadow);
    state.properties.SetTextureID(names.shadowMapTexture, shadowMap->GetTextureID(), shadowMap->GetDimension());
    const SharedLightData& data = *light.light;
    if (light.lightType == kLightPoint) {
        const Vector3f p = data.GetPosition();
        SetBuiltinVector(device, names.lightPositionRange,
                         Vector4f(p.x, p.y, p.z, data.m_Range > 0.0f ? 1.0f / data.m_Range : 0.0f));
    }
    Vector4f fade;
    CalculateShadowFadeParams(*loop.context->camera, fade, data.m_Shadows.m_Strength, loop.shadowFadeDistance,
                              loop.shadowFadeEnd);
    SetBuiltinVector(device, names.lightShadowData, fade);
    SetBuiltinVector(device, names.lightmapFade, fade);
    const float u = 0.5f / static_cast<float>(std::max(shadowMap->GetDataWidth(), 1));
    const float v = 0.5f / static_cast<float>(std::max(shadowMap->GetDataHeight(), 1));
    if (names.shadowOffsets >= 0) {
        SetBuiltinVector(device, names.shadowOffsets, Vector4f(-u, -v, 0, 0));
        SetBuiltinVector(device, names.shadowOffsets + 1, Vector4f(u, -v, 0, 0));
        SetBuiltinVector(device, names.shadowOffsets + 2, Vector4f(-u, v, 0, 0));
        SetBuiltinVector(device, names.shadowOffsets + 3, Vector4f(u, v, 0, 0));
    }
}

// The cascaded map of a directional light gathered into a screen-space shadow texture.
RenderTexture* CollectScreenSpaceShadows(ForwardShaderRenderLoop& loop, RenderTexture* shadowMap,
                                         const Matrix4x4f* matrices, const float* splitDistances,
                                         const Vector4f* splitSpheres, int32_t cascadeCount, const ActiveLight& light,
                                         bool soft, ShaderPassState& state)
{
    Camera& camera = *loop.context->camera;
    camera.SetupRender(state, camera.GetRenderParams(), 0);
    // The screen-space pass draws once for both eyes: single-pass stereo is off around it.
    static const int kSinglePassStereo = GetShaderKeywordIndex("VORLA_SINGLE_PASS_STEREO");
    const bool singlePassStereo = state.keywords.IsEnabled(kSinglePassStereo);
    state.keywords.Disable(kSinglePassStereo);
    GfxDevice& device = GetGfxDevice();
    SetupShadowMapConstants(loop, light, shadowMap, matrices[0], state);
    SetCascadeShadowParams(device, matrices, splitDistances, splitSpheres, cascadeCount, state);
    // The light's colour, cookie (or the settings' spot cookie) and keywords for the pass.
    SetupPixelLight(device, light, state, loop.defaultSpotCookie, nullptr, 1.0f);
    if (singlePassStereo)
        state.keywords.Enable(kSinglePassStereo);
    const int32_t shadowType = soft ? light.light->m_Shadows.m_Type : std::min(light.light->m_Shadows.m_Type, 1);
    return RenderScreenSpaceShadowMap(camera, *light.light, shadowMap, shadowType, loop.shadowProjection == 1, state);
}

// Draws (or takes from the camera's cache) one light's map; a directional light's cascades
// become a screen-space texture, which goes into the cache for the camera's later loops.
void RenderLightShadowMap(ForwardShaderRenderLoop& loop, ShadowLightRecord& record, bool soft, ShaderPassState& state)
{
    RenderLoopContext& context = *loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const ActiveLight& light = *record.light;
    const int32_t shadowType = light.light->m_Shadows.m_Type;
    SetShadowKeywords(state, light.lightType, shadowType, loop.shadowProjection == 1, false, soft);
    device.SetViewMatrix(context.worldToCamera);

    RenderTexture* map = nullptr;
    Matrix4x4f matrices[4];
    float splits[5] = {};
    Vector4f spheres[4];
    int32_t cascades = 1;
    const bool cached = record.cached != nullptr;
    if (cached) {
        map = record.cached->shadowTexture;
        for (int k = 0; k < 4; ++k) {
            matrices[k] = record.cached->shadowMatrices[k];
            spheres[k] = record.cached->cascadeSpheres[k];
            splits[k] = record.cached->cascadeVector[k];
        }
        std::memcpy(&splits[4], &record.cached->trailingValue, sizeof(float));
        cascades = record.cached->cascadeValue;
        ++gCurrentStats->shadowMapsReused;
    } else {
        const bool stereo = camera.IsRenderingStereo();
        map = RenderShadowMap(*record.casterData, state);
        camera.SetIsRenderingStereo(stereo);
        const ShadowMatricesData& m = record.casterData->matrices;
        for (int k = 0; k < 4; ++k) {
            matrices[k] = m.worldToShadow[k];
            spheres[k] = m.splitSpheres[k];
        }
        std::memcpy(splits, m.splitDistances, sizeof(splits));
        cascades = m.cascadeCount;
        if (map != nullptr)
            ++gCurrentStats->shadowMapsRendered;
    }
    record.shadowMap = map;
    record.worldToShadow = matrices[0];
    record.release = false;

    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    const bool cascaded = hooks.useCascadedShadowMaps != nullptr && hooks.useCascadedShadowMaps();
    if (!cascaded || map == nullptr || light.lightType != kLightDirectional) {
        ClearShadowKeywords(state);
    } else if (camera.IsRenderingStereo() || !cached) {
        SetShadowKeywords(state, kLightDirectional, shadowType, loop.shadowProjection == 1, false, soft);
        RenderTexture* screen =
            CollectScreenSpaceShadows(loop, map, matrices, splits, spheres, cascades, light, soft, state);
        record.shadowMap = screen;
        if (camera.IsRenderingStereo()) {
            record.keptTexture = screen;
            record.release = screen != nullptr;
        } else {
            map = screen; // the screen-space texture is what later loops bind
        }
    }
    if (!cached && map != nullptr && context.shadowCache != nullptr) {
        CachedShadowMap entry;
        entry.shadowTexture = map;
        for (int k = 0; k < 4; ++k) {
            entry.shadowMatrices[k] = matrices[k];
            entry.cascadeSpheres[k] = spheres[k];
            entry.cascadeVector[k] = splits[k];
        }
        std::memcpy(&entry.trailingValue, &splits[4], sizeof(float));
        entry.cascadeValue = cascades;
        context.shadowCache->Insert(entry, light.light->ownerInstanceID);
        record.cached = context.shadowCache->Find(light.light->ownerInstanceID);
    } else if (!cached && map != nullptr && !record.release) {
        // Without a cache the loop keeps the texture until it ends.
        record.keptTexture = map;
        record.release = true;
    }
}

bool SoftShadowsAllowed()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr)
        return false;
    const QualitySetting& level = quality->GetCurrent();
    return level.shadows >= 2 && GetGfxDevice().GetRenderer() != kGfxRendererOpenGLES20 && level.shadowDistance > 0.0f;
}

// Every record's map before the draws, then the camera set up again for the objects.
void RenderShadowMaps(ForwardShaderRenderLoop& loop, int cameraSetupFlags, ShaderPassState& state)
{
    ClearShadowKeywords(state);
    if (SoftShadowsAllowed())
        loop.flags |= kLoopSoftShadows;
    const bool soft = (loop.flags & kLoopSoftShadows) != 0;
    if (loop.mainShadowLight != nullptr || !loop.shadowLights.empty())
        loop.flags |= kLoopShadowsPresent;
    Camera& camera = *loop.context->camera;
    Vector4f fadeCenter;
    CalculateShadowFadeCenterAndType(camera, fadeCenter, loop.shadowFadeDistance, loop.shadowFadeEnd);
    SetBuiltinVector(GetGfxDevice(), ShadowNames().fadeCenterAndType, fadeCenter);
    if (loop.mainShadowLight != nullptr && (loop.mainShadow.cached != nullptr || loop.mainShadow.casterData != nullptr))
        RenderLightShadowMap(loop, loop.mainShadow, soft, state);
    for (ShadowLightRecord& record : loop.shadowLights) {
        if (record.light != loop.mainShadowLight && (record.cached != nullptr || record.casterData != nullptr))
            RenderLightShadowMap(loop, record, soft, state);
    }
    if ((loop.flags & kLoopShadowsPresent) != 0) {
        camera.SetupRender(state, camera.GetRenderParams(), cameraSetupFlags | 4);
        ClearShadowKeywords(state);
    }
    gCurrentStats->softShadows = soft;
}

// The per-draw shadow set-up of a light with a record; keywordsSet is then true.
void SetupLightShadows(ForwardShaderRenderLoop& loop, const ShadowLightRecord& record, ShaderPassState& state,
                       bool& keywordsSet)
{
    const ActiveLight& light = *record.light;
    SetupShadowMapConstants(loop, light, record.shadowMap, record.worldToShadow, state);
    const bool directional = light.lightType == kLightDirectional;
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    const bool screenSpace = directional && hooks.useCascadedShadowMaps != nullptr && hooks.useCascadedShadowMaps();
    SetShadowKeywords(state, light.lightType, light.light->m_Shadows.m_Type, loop.shadowProjection == 1, screenSpace,
                      (loop.flags & kLoopSoftShadows) != 0);
    keywordsSet = true;
}

// The argument block of the sort job: the loop's pass list with the order's data. Once the
// job's fence has completed the main thread hands the block to the device (devices are not
// called from jobs), which drops it and with it the loop reference it holds.
class ForwardSortJobArgs : public GfxDeviceAsyncCommand::Arg
{
public:
    ForwardSortJobArgs(ForwardShaderRenderLoop& sorted, bool isOpaque, bool sortFrontToBack)
        : loop(&sorted), first(sorted.passes.begin()), last(sorted.passes.end()), count(sorted.passes.size()),
          opaque(isOpaque), frontToBack(sortFrontToBack)
    {
        loop->AddRef();
    }
    ~ForwardSortJobArgs() override { loop->Release(); }
    static void* operator new(size_t size) { return VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, size, 16); }
    static void operator delete(void* ptr) noexcept { LabelledFreeNoExcept(ptr, kMemLabelTempJobAlloc); }

    ForwardShaderRenderLoop* loop;
    ForwardPassEntry* first;
    ForwardPassEntry* last;
    size_t count;
    bool opaque;
    bool frontToBack;
};

void SortPassesJob(void* userData)
{
    ForwardSortJobArgs* args = static_cast<ForwardSortJobArgs*>(userData);
    const RenderObjectSortData data{args->loop->objects.data(), args->loop->context->renderNodeQueue->GetNodes(),
                                    args->frontToBack};
    if (args->opaque)
        SortForwardOpaquePasses(args->first, args->last, data);
    else
        SortForwardTransparentPasses(args->first, args->last, data);
}

// Opaque lists go front to back when the camera asks for it (mode 1), or by default (mode 0)
// on a device that does not leave that to the camera.
bool SortsOpaqueFrontToBack(int32_t opaqueSortMode)
{
    if (opaqueSortMode != 0)
        return opaqueSortMode == 1;
    return !GetGraphicsCapabilities().hasFrontToBackSortOnRequest;
}

// Both lines a draw record may span.
void PrefetchObjectRecord(const RenderObjectEntry& object)
{
    const char* bytes = reinterpret_cast<const char*>(&object);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + sizeof(RenderObjectEntry) - 1);
}

int32_t LightModeOf(const ForwardPassEntry& entry)
{
    return static_cast<int32_t>((entry.flags & kForwardPassLightModeMask) >> kForwardPassLightModeShift);
}

// Callback nodes draw at their render queue (their layer field); they follow the renderer
// nodes.
void RunCallbacksUpTo(const RenderNodeQueue& queue, uint32_t& index, int32_t upToQueue, bool inclusive,
                      const ShaderPassState& state)
{
    const RenderNode* nodes = queue.GetNodes();
    const uint32_t count = queue.GetTotalNodeCount();
    while (index < count) {
        const RenderNode& node = nodes[index];
        if (node.nodeKind != kRenderNodeKindCallback) {
            ++index;
            continue;
        }
        if (inclusive ? node.layer > upToQueue : node.layer >= upToQueue)
            return;
        if (node.drawCallback != nullptr)
            node.drawCallback(queue, index, state, 0);
        ++index;
    }
}

// The passes an object draws follow from its subshader, its lightmapped, vertex-lit and
// pixel-light state (the quality and device settings hold for the whole loop): an object
// with the same as the one before it takes the passes chosen for that one.
struct ForwardPassChoice
{
    static const int kMaxPasses = 8;
    const ShaderDesc::SubShader* sub = nullptr; // null: nothing kept
    bool lightmapped = false;
    bool vertexLit = false;
    bool hasPixelLights = false;
    int count = 0;
    ShaderDesc::Pass* passes[kMaxPasses];
    uint32_t flags[kMaxPasses];

    bool Matches(const ShaderDesc::SubShader& s, bool lightmappedObject, bool vertexLitObject, bool pixelLights) const
    {
        return sub == &s && lightmapped == lightmappedObject && vertexLit == vertexLitObject &&
               hasPixelLights == pixelLights;
    }
    void Keep(const ShaderDesc::SubShader* s, bool lightmappedObject, bool vertexLitObject, bool pixelLights,
              const ForwardPassEntry* chosen, size_t chosenCount)
    {
        sub = chosenCount <= size_t(kMaxPasses) ? s : nullptr;
        lightmapped = lightmappedObject;
        vertexLit = vertexLitObject;
        hasPixelLights = pixelLights;
        count = sub != nullptr ? static_cast<int>(chosenCount) : 0;
        for (int k = 0; k < count; ++k) {
            passes[k] = chosen[k].pass;
            flags[k] = chosen[k].flags;
        }
    }
};

bool HasForwardAddPass(const ShaderDesc::SubShader& sub)
{
    for (const ShaderDesc::Pass* pass : sub.passes)
        if (pass->setup.lightMode == ShaderDesc::kLightModeForwardAdd)
            return true;
    return false;
}

uint32_t FirstCallbackIndex(const RenderNodeQueue& queue)
{
    const RenderNode* nodes = queue.GetNodes();
    uint32_t index = queue.GetNodeCount();
    while (index < queue.GetTotalNodeCount() && nodes[index].nodeKind != kRenderNodeKindCallback)
        ++index;
    return index;
}

VORLA_DRAW_PATH void RenderChunk(GfxDeviceAsyncCommand::ArgScratch* argScratch, const void*)
{
    ForwardShaderRenderLoopScratch& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(argScratch);
    ForwardShaderRenderLoop& loop = *scratch.loop;
    RenderLoopContext& context = *loop.context;
    GfxDevice& device = *scratch.device;
    const RenderNodeQueue& queue = *context.renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    ShaderPassState& state = scratch.passState;

    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();
    DrawBatcher batcher(device, queue, (loop.flags & kLoopDynamicBatching) != 0);
    SHConstantCache shCache;
    shCache.Init(device, batcher);
    LightmapSTCache lightmapCache;
    lightmapCache.Init(device, batcher);
    LODFadeCache fadeCache;
    fadeCache.Init(device, batcher);
    ProbeVolumeCache volumeCache;
    volumeCache.Init(device, batcher);
    ReflectionProbeCache reflectionCache;
    reflectionCache.Init(device, batcher);
    // The cull's copy of the probe data; a node's probes are worked out once per run of its passes.
    const ReflectionProbesData* reflectionProbes =
        context.scene != nullptr ? &context.scene->m_ReflectionProbes : nullptr;
    RendererReflectionProbeData nodeProbes;
    uint32_t probesOfNode = ~0u;
    ForwardDrawKey cachedKey;
    static const float kZeroSH[SphericalHarmonicsL2::kFloatCount] = {};
    const float* lastSH = nullptr;
    const Shader* batchingShader = nullptr;
    bool batchingFading = false;
    bool batchingDisabled = false;
    const LightmapData& lightmaps = loop.lightmapData != nullptr ? loop.lightmapData->data : GetLightmapData();

    // Callbacks below the chunk's queue belong to an earlier part.
    uint32_t callback = scratch.callbackIndex;
    while (callback < queue.GetTotalNodeCount() &&
           (nodes[callback].nodeKind != kRenderNodeKindCallback || nodes[callback].layer < scratch.queueReached))
        ++callback;
    bool previousWasAdd = false;
    bool shadowKeywordsSet = false;
    // The sorted passes visit the objects in any order: the object record four passes
    // ahead is fetched, and with the one two ahead (fetched by then) its node and lights.
    const size_t kPrefetchAhead = 2;
    const size_t kObjectPrefetchAhead = 4;
    for (size_t i = scratch.begin; i < scratch.end; ++i) {
        if (i + kObjectPrefetchAhead < scratch.end)
            PrefetchObjectRecord(loop.objects[loop.passes[i + kObjectPrefetchAhead].objectIndex]);
        if (i + kPrefetchAhead < scratch.end) {
            const int32_t ahead = loop.passes[i + kPrefetchAhead].objectIndex;
            PrefetchRenderNodeForDraw(nodes[loop.objects[ahead].nodeIndex]);
            loop.PrefetchLightsOf(ahead);
        }
        // The next draw's node has come by now: the renderer's data its draw reads.
        if (i + 1 < scratch.end)
            __builtin_prefetch(nodes[loop.objects[loop.passes[i + 1].objectIndex].nodeIndex].rendererData);
        const ForwardPassEntry& entry = loop.passes[i];
        const RenderObjectEntry& object = loop.objects[entry.objectIndex];
        const RenderNode& node = nodes[object.nodeIndex];
        if (object.renderQueue > scratch.queueReached) {
            batcher.Flush();
            if (!context.skipRenderQueueCallbacks)
                RunCallbacksUpTo(queue, callback, object.renderQueue, true, state);
            scratch.queueReached = object.renderQueue;
        }
        const int32_t lightMode = LightModeOf(entry);
        const SharedMaterialData& material = *object.material;
        ForwardDrawKey key;
        key.material = &material;
        key.shader = object.shader;
        key.pass = entry.pass;
        key.flags = (object.subShaderIndex < 0 ? 0x7FFFu : uint32_t(object.subShaderIndex) & 0x7FFFu) |
                    ((node.transformType & kTransformTypeOddNegativeScale) != 0 ? 1u << 15 : 0) |
                    (node.lodFade != 0.0f ? 1u << 16 : 0) | (node.lodFade < 0.0f ? 1u << 17 : 0);
        key.flags |= uint64_t(LightmapIndicesKey(node)) << 32;
        key.lights = &loop.LightsOf(entry.objectIndex);
        const bool receives = (node.rendererFlags & kRendererFlagReceiveShadows) != 0;
        if (receives && loop.mainShadowLight != nullptr && key.lights->mainLight == loop.mainShadowLight)
            key.flags |= kDrawKeyReceivesShadows;

        bool changed = false;
        if (lightMode == ShaderDesc::kLightModeForwardAdd || previousWasAdd ||
            ForwardDrawKey::Differs(cachedKey, key) || node.propertiesHash != batcher.GetPropertiesHash()) {
            batcher.Flush();
            cachedKey = key;
            SetLODFadeKeywords(state, LODFadeSign(node.lodFade));
            SetOddNegativeScaleSign(device, (key.flags & (1u << 15)) != 0);
            changed = true;
        } else if (object.shader != nullptr) {
            // A shader's batching does not change while the loop draws: asked once per shader
            // and fade state in a row.
            const bool fading = node.lodFade != 0.0f;
            if (object.shader != batchingShader || fading != batchingFading) {
                batchingShader = object.shader;
                batchingFading = fading;
                batchingDisabled = object.shader->IsBatchingDisabled(fading);
            }
            if (batchingDisabled)
                batcher.Flush();
        }
        previousWasAdd = lightMode == ShaderDesc::kLightModeForwardAdd;

        lightmapCache.Apply(node);
        fadeCache.Apply(node.lodFade);
        // The records and the zero SH do not change while the loop draws: the coefficients
        // last applied from the same address are the ones the cache holds.
        const float* sh = lightMode == ShaderDesc::kLightModeForwardBase ? key.lights->sh : kZeroSH;
        if (sh != lastSH) {
            shCache.Apply(sh);
            lastSH = sh;
        }
        if ((loop.probeContext.flags & 1) != 0 && uint16_t(node.lightProbeProxyVolumeIndex) != volumeCache.LastIndex())
            volumeCache.Apply(uint16_t(node.lightProbeProxyVolumeIndex));
        if (reflectionProbes != nullptr) {
            if (object.nodeIndex != probesOfNode) {
                SetupNodeReflectionProbes(*reflectionProbes, node, reflectionProbes->defaultData, nodeProbes);
                probesOfNode = object.nodeIndex;
            }
            reflectionCache.Apply(nodeProbes);
        }

        // The lights of the pass: the base pass takes the main and vertex lights, an add
        // pass draws once per pixel light, the vertex-lit passes take up to eight lights.
        if (lightMode == ShaderDesc::kLightModeForwardAdd) {
            const ForwardObjectLights& lights = *key.lights;
            const int passIndex = static_cast<int>(entry.flags & kForwardPassIndexMask);
            for (int32_t k = 0; k < lights.pixelLightCount; ++k) {
                const float fade = k + 1 == lights.pixelLightCount ? lights.lastPixelLightFade : 1.0f;
                SetupPixelLight(device, *lights.Lights()[k], state, loop.defaultSpotCookie, nullptr, fade);
                const ShadowLightRecord* record = receives ? loop.ShadowRecordOf(lights.Lights()[k]) : nullptr;
                if (record != nullptr && record->shadowMap != nullptr)
                    SetupLightShadows(loop, *record, state, shadowKeywordsSet);
                else if (shadowKeywordsSet) {
                    ClearShadowKeywords(state);
                    shadowKeywordsSet = false;
                }
                SetupNodeLightmaps(lightmaps, node.lightmapIndex, node.lightmapIndexDynamic, state);
                batcher.ApplyPass(state, material, object.shader, *entry.pass, passIndex,
                                  (entry.flags & kForwardPassObjectHasMultiple) != 0, &loop.grabs);
                ++gCurrentStats->appliedPasses;
                batcher.Add(object.nodeIndex, object.subsetIndex);
                batcher.Flush();
            }
            continue;
        }
        if (changed) {
            if (lightMode == ShaderDesc::kLightModeVertex || lightMode == ShaderDesc::kLightModeVertexLM ||
                lightMode == ShaderDesc::kLightModeVertexLMRGBM) {
                SetupVertexLitLights(device, key.lights->vertexLightCount, key.lights->Lights(), context.worldToCamera,
                                     state.keywords);
                device.SetWorldMatrix(Matrix4x4f());
            } else if (lightMode == ShaderDesc::kLightModeForwardBase) {
                SetupForwardBaseLights(device, *key.lights, state, loop.defaultSpotCookie, nullptr);
                if ((key.flags & kDrawKeyReceivesShadows) != 0 && loop.mainShadow.shadowMap != nullptr)
                    SetupLightShadows(loop, loop.mainShadow, state, shadowKeywordsSet);
                else if (shadowKeywordsSet) {
                    ClearShadowKeywords(state);
                    shadowKeywordsSet = false;
                }
            }
            SetupNodeLightmaps(lightmaps, node.lightmapIndex, node.lightmapIndexDynamic, state);
            batcher.ApplyPass(state, material, object.shader, *entry.pass,
                              static_cast<int>(entry.flags & kForwardPassIndexMask),
                              (entry.flags & kForwardPassObjectHasMultiple) != 0, &loop.grabs);
            ++gCurrentStats->appliedPasses;
        }
        batcher.Add(object.nodeIndex, object.subsetIndex);
    }
    batcher.Flush();
    if (scissor)
        device.SetScissorRect(scissorRect);
    else
        device.DisableScissor();
    if (scratch.last && !context.skipRenderQueueCallbacks)
        RunCallbacksUpTo(queue, callback, scratch.endQueue, false, state);
}

void RunCommandBuffers(Camera& camera, int event)
{
    if (GetRenderLoopSteps().cameraCommandBuffers != nullptr)
        GetRenderLoopSteps().cameraCommandBuffers(camera, event);
}

void ScheduleChunks(ForwardShaderRenderLoop& loop, bool opaque, const ShaderPassState& passState,
                    JobGroupHandle& sortFence)
{
    // Chunks run one after another on this thread (the global state's second option byte is
    // 0), so one chunk draws the list unless it is large; a grab pass forces one.
    const size_t divisor = 1;
    const size_t count = loop.passes.size();
    const size_t chunkSize = std::max(count / divisor + 1, kMinChunkSize);
    const size_t chunkCount = std::max<size_t>(1, (count + chunkSize - 1) / chunkSize);
    const RenderNodeQueue& queue = *loop.context->renderNodeQueue;
    std::vector<ForwardShaderRenderLoopScratch*> scratches(chunkCount);
    uint32_t callback = FirstCallbackIndex(queue);
    int32_t queueReached = opaque ? 0 : kTransparentStartQueue;
    // The callback starts of later chunks are read from the sorted list.
    if (chunkCount > 1)
        WaitForJobGroup(sortFence);
    for (size_t c = 0; c < chunkCount; ++c) {
        ForwardShaderRenderLoopScratch* scratch = VorlaNew<ForwardShaderRenderLoopScratch>(kMemLabelTempJobAlloc);
        scratch->passState.CopyFrom(passState);
        scratch->loop = &loop;
        scratch->begin = c * chunkSize;
        scratch->end = std::min(count, (c + 1) * chunkSize);
        scratch->endQueue = opaque ? kTransparentStartQueue : kTransparentEndQueue;
        scratch->last = c + 1 == chunkCount;
        // Each chunk starts at the callbacks its first pass has passed.
        scratch->callbackIndex = callback;
        scratch->queueReached = queueReached;
        for (size_t i = scratch->begin; c + 1 < chunkCount && i < scratch->end; ++i) {
            const int32_t objectQueue = loop.objects[loop.passes[i].objectIndex].renderQueue;
            if (objectQueue > queueReached) {
                if (!loop.context->skipRenderQueueCallbacks) {
                    const RenderNode* nodes = queue.GetNodes();
                    while (
                        callback < queue.GetTotalNodeCount() &&
                        (nodes[callback].nodeKind != kRenderNodeKindCallback || nodes[callback].layer <= objectQueue))
                        ++callback;
                }
                queueReached = objectQueue;
            }
        }
        scratches[c] = scratch;
    }
    gCurrentStats->chunks = static_cast<int32_t>(chunkCount);
    GfxDevice& device = GetGfxDevice();
    device.ExecuteAsyncCommands(static_cast<int>(chunkCount), &RenderChunk,
                                reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch**>(scratches.data()), &loop,
                                sortFence);
    // The device waited for the fence; a device that did not is waited for here.
    WaitForJobGroup(sortFence);
    for (ForwardShaderRenderLoopScratch* scratch : scratches)
        VorlaDelete(scratch, kMemLabelTempJobAlloc);
}

} // namespace

const ForwardLoopStats& GetLastForwardLoopStats(bool opaque)
{
    return gStats[opaque ? 0 : 1];
}

bool DeviceUsesRGBMLightmaps()
{
    return GetGfxDevice().GetRenderer() == kGfxRendererOpenGLCore && GetGraphicsCapabilities().maxTextureUnits >= 3;
}

bool IsForwardPassEligible(bool softVegetation, int32_t passFlags, int32_t lightMode, bool lightmapped,
                           bool rgbmLightmaps, bool vertexLit, bool hasPixelLights)
{
    if ((passFlags & ShaderDesc::kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    if (vertexLit) {
        switch (lightMode) {
        case ShaderDesc::kLightModeAlways:
            return true;
        case ShaderDesc::kLightModeVertex:
            return !lightmapped;
        case ShaderDesc::kLightModeVertexLM:
            return lightmapped && !rgbmLightmaps;
        case ShaderDesc::kLightModeVertexLMRGBM:
            return lightmapped && rgbmLightmaps;
        default:
            return false;
        }
    }
    switch (lightMode) {
    case ShaderDesc::kLightModeAlways:
    case ShaderDesc::kLightModeForwardBase:
        return true;
    case ShaderDesc::kLightModeForwardAdd:
        return hasPixelLights;
    default:
        return false;
    }
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectList& list, bool opaque,
                               bool disableDynamicBatching, bool clearAfterShadows, int cameraSetupFlags)
{
    gCurrentStats = &gStats[opaque ? 0 : 1];
    *gCurrentStats = ForwardLoopStats();
    Camera& camera = *context.camera;
    const RenderNodeQueue& queue = *context.renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    const bool softVegetation = GetSoftVegetation();
    const bool rgbm = DeviceUsesRGBMLightmaps();

    ForwardShaderRenderLoop* loop = new ForwardShaderRenderLoop(context);
    loop->objects.AssignRange(list.begin(), list.end());
    loop->lightOffsets.Reserve(list.size());
    loop->lightBytes.Reserve(list.size() * (sizeof(ForwardObjectLights) + 3 * sizeof(void*)));
    RenderSettings* settings = GetRenderSettingsPtr();
    loop->defaultSpotCookie = settings != nullptr ? settings->GetSpotCookie() : nullptr;
    static const SphericalHarmonicsL2 kNoAmbient;
    TakeLightProbeContext(loop->probeContext, settings != nullptr ? settings->GetAmbientProbeInUse() : kNoAmbient,
                          loop->lightmapData != nullptr ? loop->lightmapData->indirectOutputScale : 1.0f);

    const bool vertexLitCamera = camera.GetRenderingPath() == 0;
    const QualitySettings* quality = GetQualitySettingsPtr();
    ForwardLightInput input;
    input.pixelLightCount = quality != nullptr ? std::max(quality->GetCurrent().pixelLightCount, 0) : 0;
    input.probes = loop->probeContext;
    // The per-object light lists of the scene, made by jobs started with the cull.
    SharedRendererScene* scene = context.scene;
    if (scene != nullptr)
        WaitForJobGroup(scene->m_LightAssignmentJobs);
    static const ActiveLights kNoLights;
    const ActiveLights& activeLights = scene != nullptr ? scene->m_ActiveLights : kNoLights;
    const bool listsForQueue = scene != nullptr && &queue == &scene->m_RenderNodeQueue;

    // Realtime shadows: the camera's main light casts them into the main record, other
    // pixel lights get records as their receivers come.
    const bool shadows =
        context.cullResults != nullptr && context.shadowCullingData != nullptr && AreRealtimeShadowsEnabled();
    const float shadowDistance = camera.GetShadowDistance();
    loop->shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    if (shadows && activeLights.hasMainLight && !activeLights.lights.empty() &&
        activeLights.lights[0].shadowedLightIndex >= 0) {
        loop->mainShadowLight = &activeLights.lights[0];
        loop->mainShadow.light = loop->mainShadowLight;
        loop->mainShadow.receiverBounds = EmptyBounds();
    }

    ForwardPassChoice lastChoice;
    uint32_t lastLightOffset = 0;
    uint32_t lastLightNode = ~0u;
    uint8_t lastLightState = 0;
    for (size_t objectIndex = 0; objectIndex < list.size(); ++objectIndex) {
        RenderObjectEntry& entry = list[objectIndex];
        const RenderNode& node = nodes[entry.nodeIndex];
        const bool lightmapped = node.lightmapIndex < kLightmapIndexNotLightmapped;
        const ShaderDesc::RuntimeShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
        int32_t subShader = entry.subShaderIndex;
        bool vertexLit = false;
        if (runtime != nullptr && subShader < 0) {
            const int32_t forward = runtime->renderPathSubShader[ShaderDesc::kRenderPathForward];
            if (vertexLitCamera || forward < 0) {
                subShader = runtime->renderPathSubShader[lightmapped ? ShaderDesc::kRenderPathVertexLightmapped
                                                                     : ShaderDesc::kRenderPathVertex];
                vertexLit = true;
            } else {
                subShader = forward;
            }
            entry.subShaderIndex = static_cast<int16_t>(subShader);
            loop->objects[objectIndex].subShaderIndex = entry.subShaderIndex;
        } else if (runtime != nullptr && subShader >= 0) {
            vertexLit = subShader != runtime->renderPathSubShader[ShaderDesc::kRenderPathForward] &&
                        (subShader == runtime->renderPathSubShader[ShaderDesc::kRenderPathVertex] ||
                         subShader == runtime->renderPathSubShader[ShaderDesc::kRenderPathVertexLightmapped]);
        }
        const bool validSubShader =
            runtime != nullptr && subShader >= 0 && subShader < static_cast<int32_t>(runtime->subShaders.size());
        input.state =
            (lightmapped ? kForwardLightLightmapped : 0) | (vertexLit ? kForwardLightVertexLit : 0) |
            (validSubShader && !HasForwardAddPass(*runtime->subShaders[subShader]) ? kForwardLightNoAddPass : 0);
        // The slots of one node share its block while they draw with the same light state.
        if (objectIndex == 0 || entry.nodeIndex != lastLightNode || input.state != lastLightState) {
            int32_t lightCount = 0;
            const ObjectLightEntry* lights =
                listsForQueue
                    ? GetObjectLights(scene->m_LightIndices, scene->m_ObjectLights, entry.nodeIndex, lightCount)
                    : nullptr;
            lastLightOffset =
                BuildForwardLightsBlock(loop->lightBytes, lights, lightCount, activeLights, node, false, input);
            lastLightNode = entry.nodeIndex;
            lastLightState = input.state;
        }
        loop->lightOffsets.push_back(lastLightOffset);
        const ForwardObjectLights& lights = loop->LightsOf(static_cast<int32_t>(objectIndex));
        if (shadows && (node.rendererFlags & kRendererFlagReceiveShadows) != 0) {
            if (loop->mainShadowLight != nullptr && lights.mainLight == loop->mainShadowLight)
                MergeBounds(loop->mainShadow.receiverBounds, node.worldAABB);
            for (int32_t k = 0; k < lights.pixelLightCount; ++k) {
                const ActiveLight& light = *lights.Lights()[k];
                if (&light != loop->mainShadowLight && light.shadowedLightIndex >= 0)
                    AddShadowReceiver(node.worldAABB, light, context.worldToCamera, loop->shadowLights, shadowDistance);
            }
        }

        if (!validSubShader)
            continue;
        const ShaderDesc::SubShader& sub = *runtime->subShaders[subShader];
        const bool hasPixelLights = lights.pixelLightCount > 0;
        if (lastChoice.Matches(sub, lightmapped, vertexLit, hasPixelLights)) {
            for (int k = 0; k < lastChoice.count; ++k)
                loop->passes.push_back(
                    ForwardPassEntry{lastChoice.passes[k], static_cast<int32_t>(objectIndex), lastChoice.flags[k]});
            continue;
        }
        const size_t firstPass = loop->passes.size();
        bool grabs = false;
        int eligible = 0;
        for (size_t p = 0; p < sub.passes.size() && eligible < 2; ++p) {
            const ShaderDesc::Pass& pass = *sub.passes[p];
            if (IsForwardPassEligible(softVegetation, pass.flags, pass.setup.lightMode, lightmapped, rgbm, vertexLit,
                                      hasPixelLights))
                ++eligible;
        }
        bool first = true;
        for (size_t p = 0; p < sub.passes.size(); ++p) {
            ShaderDesc::Pass& pass = *sub.passes[p];
            if (!IsForwardPassEligible(softVegetation, pass.flags, pass.setup.lightMode, lightmapped, rgbm, vertexLit,
                                       hasPixelLights))
                continue;
            uint32_t flags = static_cast<uint32_t>(p & kForwardPassIndexMask) |
                             (static_cast<uint32_t>(pass.setup.lightMode) << kForwardPassLightModeShift);
            if (first)
                flags |= kForwardPassFirstOfObject;
            if (eligible > 1)
                flags |= kForwardPassObjectHasMultiple;
            if (pass.kind == ShaderDesc::kPassGrab) {
                grabs = true;
                if (PrepareGrabPass(loop->grabs, pass)) {
                    flags |= kForwardPassPerformGrab;
                    loop->flags |= kLoopGrabPassDrawn;
                }
            }
            first = false;
            loop->passes.push_back(ForwardPassEntry{&pass, static_cast<int32_t>(objectIndex), flags});
        }
        // Kept for the next objects unless a grab pass (prepared per object) is among them.
        lastChoice.Keep(grabs ? nullptr : &sub, lightmapped, vertexLit, hasPixelLights, loop->passes.data() + firstPass,
                        loop->passes.size() - firstPass);
    }
    gCurrentStats->passEntries = static_cast<int32_t>(loop->passes.size());

    // The sort runs as a job; the chunks wait for its fence. A short list is sorted here
    // at once: that takes less than waking a worker for it.
    JobGroupHandle sortFence;
    ForwardSortJobArgs* sortArgs =
        new ForwardSortJobArgs(*loop, opaque, opaque && SortsOpaqueFrontToBack(camera.GetOpaqueSortMode()));
    if (loop->passes.size() < kPassesWorthASortJob)
        RunJobHere(sortFence, &SortPassesJob, sortArgs);
    else
        ScheduleJob(sortFence, &SortPassesJob, sortArgs, kJobScheduleDeferred);

    PrepareShadowLights(*loop);
    gCurrentStats->shadowRecords =
        static_cast<int32_t>(loop->shadowLights.size()) + (loop->mainShadowLight != nullptr ? 1 : 0);

    GfxDevice& device = GetGfxDevice();
    ShaderPassState& passState = GetGlobalShaderPassState();
    // The thread's clock is a system call: read only around shadow maps there are.
    const bool shadowMaps = gCurrentStats->shadowRecords > 0;
    const int64_t shadowStart = shadowMaps ? ThreadCpuNanoseconds() : 0;
    RenderShadowMaps(*loop, cameraSetupFlags, passState);
    gCurrentStats->shadowCpuNanoseconds = shadowMaps ? ThreadCpuNanoseconds() - shadowStart : 0;
    const Vector4f realtimeDecode(5.0f, GetActiveColorSpace() == 1 ? 1.0f : 0.4545454681f, 0.0f, 0.0f);
    SetLightmapDecodeValues(loop->lightmapData != nullptr ? loop->lightmapData->decodeValues
                                                          : GetLightmapDecodeValues(),
                            realtimeDecode, passState);
    device.SetViewMatrix(context.worldToCamera);
    if (clearAfterShadows)
        camera.Clear(false);
    else
        device.ResetActiveSurfaceFlags();
    if (settings != nullptr)
        settings->ApplyAmbientToDevice();
    RunCommandBuffers(camera, opaque ? kEventBeforeForwardOpaque : kEventBeforeForwardAlpha);
    if (!disableDynamicBatching)
        loop->flags |= kLoopDynamicBatching;
    ScheduleChunks(*loop, opaque, passState, sortFence);
    device.ReleaseAsyncCommandHeader(sortArgs);
    device.SetViewMatrix(context.worldToCamera);
    RunCommandBuffers(camera, opaque ? kEventAfterForwardOpaque : kEventAfterForwardAlpha);
    // Textures the loop kept (stereo screen-space textures, maps without a camera cache)
    // go back to the pool; the casters' culling results are dropped.
    for (ShadowLightRecord* record : {&loop->mainShadow}) {
        if (record->release && record->keptTexture != nullptr && GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseTemporary(record->keptTexture);
        record->keptTexture = nullptr;
    }
    for (ShadowLightRecord& record : loop->shadowLights) {
        if (record.release && record.keptTexture != nullptr && GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseTemporary(record.keptTexture);
        record.keptTexture = nullptr;
    }
    loop->ReleaseShadowCasterData();
    device.ReleaseAsyncCommandHeader(loop);
}
