#include "Runtime/camera/renderloops/DeferredRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/ClearCurrentTarget.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommandArg.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/camera/renderloops/DeferredLightPass.h"
#include "Runtime/camera/renderloops/DeferredReflections.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/camera/renderloops/RenderLoopHelpers.h"
#include "Runtime/camera/renderloops/RenderNodeSetup.h"
#include "Runtime/camera/renderloops/RenderObjectSort.h"
#include "Runtime/camera/renderloops/RenderStateCaches.h"
#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/ForwardLights.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/LightmapSettingsData.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

const int kEventBeforeGBuffer = 4;
const int kEventAfterGBuffer = 5;
const int kEventBeforeFinalPass = 8;
const int kEventAfterFinalPass = 9;
const int kDeferredMaterialHideFlags = 61;
const uint16_t kNoLightmap = 0xFFFE;
const int kGBufferSlot = 10;
const int kDepthNormalsSlot = 4;
const int kDeferredDepthSlot = 5;
const size_t kMinJobRange = 128;

DeferredLoopStats gDeferredLoopStats;
Material* s_DeferredMaterial = nullptr;
// Instance ids of the materials this unit made, for the clean-up.
std::vector<int32_t> s_MadeMaterials;

void NoteMaterial(Material* material)
{
    if (material != nullptr &&
        std::find(s_MadeMaterials.begin(), s_MadeMaterials.end(), material->GetInstanceID()) == s_MadeMaterials.end())
        s_MadeMaterials.push_back(material->GetInstanceID());
}
Material* s_DepthNormalsMaterial = nullptr;
bool s_DepthNormalsLooked = false;

struct LoopNames
{
    int32_t gbuffer[4] = {
        FastPropertyName("_CameraGBufferTexture0").GetIndex(), FastPropertyName("_CameraGBufferTexture1").GetIndex(),
        FastPropertyName("_CameraGBufferTexture2").GetIndex(), FastPropertyName("_CameraGBufferTexture3").GetIndex()};
    int32_t cameraDepth = FastPropertyName("_CameraDepthTexture").GetIndex();
    int32_t lastCameraDepth = FastPropertyName("_LastCameraDepthTexture").GetIndex();
    int32_t cameraNormals = FastPropertyName("_CameraNormalsTexture").GetIndex();
    int32_t lastCameraNormals = FastPropertyName("_LastCameraNormalsTexture").GetIndex();
    int32_t lightBuffer = FastPropertyName("_LightBuffer").GetIndex();
    int32_t stencilNonBackground = FastPropertyName("_StencilNonBackground").GetIndex();
    int32_t cameraToWorld = FastPropertyName("_DeferredCameraToWorld").GetIndex();
    int32_t ambient = -1;
    int32_t lightmapFade = -1;
    int32_t fadeCenterAndType = -1;
    LoopNames()
    {
        FindBuiltinVectorParam("vorla_Ambient", &ambient);
        FindBuiltinVectorParam("vorla_LightmapFade", &lightmapFade);
        FindBuiltinVectorParam("vorla_ShadowFadeCenterAndType", &fadeCenterAndType);
    }
};

const LoopNames& DeferredLoopNames()
{
    static const LoopNames names;
    return names;
}

float GammaToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

// The first subshader from the active one on that has a pass of the light mode; -1 when none.
int32_t PassTypeSubShader(const Shader* shader, int lightMode)
{
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const int32_t active = std::max(shader->GetActiveSubShaderIndex(), 0);
    for (size_t i = static_cast<size_t>(active); i < runtime->subShaders.size(); ++i)
        for (const ShaderDesc::Pass* pass : runtime->subShaders[i]->passes)
            if (pass->setup.lightMode == lightMode)
                return static_cast<int32_t>(i);
    return -1;
}

const ShaderDesc::SubShader* SubShaderAt(const Shader* shader, int32_t index)
{
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || index < 0 || static_cast<size_t>(index) >= runtime->subShaders.size())
        return nullptr;
    return runtime->subShaders[static_cast<size_t>(index)];
}

bool SortsFrontToBack(int32_t opaqueSortMode)
{
    if (opaqueSortMode != 0)
        return opaqueSortMode == 1;
    return !GetGraphicsCapabilities().hasHiddenSurfaceRemoval;
}

// Record flags.
const uint8_t kWithinShadowDistance = 1;
const uint8_t kMovedToForward = 2;

// The loop of one call; released through the device once its G-buffer jobs ran.
class DeferredRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit DeferredRenderLoop(RenderLoopContext& c)
        : context(&c), records(kMemLabelTempJobAlloc), subShaders(kMemLabelTempJobAlloc),
          recordFlags(kMemLabelTempJobAlloc), drawOrder(kMemLabelTempJobAlloc)
    {
        context->AddRef();
        lightmapData = AcquireSharedLightmapSettingsData();
        const float inf = std::numeric_limits<float>::infinity();
        receiverBounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
        flags = 2;
    }
    ~DeferredRenderLoop() override
    {
        if (lightmapData != nullptr)
            lightmapData->Release();
        context->Release();
    }
    static void* operator new(size_t size) { return VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, size, 16); }
    static void operator delete(void* ptr) noexcept { LabelledFreeNoExcept(ptr, kMemLabelTempJobAlloc); }

    RenderLoopContext* context;
    SharedLightmapSettingsData* lightmapData = nullptr;
    dynamic_array<RenderObjectEntry> records;
    // The subshader each record draws with (-1: forward).
    dynamic_array<int32_t> subShaders;
    dynamic_array<uint8_t> recordFlags;
    MinMaxAABB receiverBounds;
    bool forwardReceivers = false;
    RenderObjectList* forwardList = nullptr;
    dynamic_array<uint32_t> drawOrder;
    int32_t layerTable[kLightLayerTableSize] = {};
    Vector4f lightmapDecode;
    Vector4f realtimeDecode;
    ForwardLightProbeContext probeContext;
    // Bit 0 deferred reflections, bit 1 dynamic batching.
    uint8_t flags = 0;
};

class DeferredRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    explicit DeferredRenderLoopScratch(RenderLoopContext& c) : context(&c) { context->AddRef(); }
    ~DeferredRenderLoopScratch() override { Release(); }
    void Release() override
    {
        if (context != nullptr)
            context->Release();
        context = nullptr;
    }

    ShaderPassState passState{kMemLabelTempJobAlloc};
    RenderLoopContext* context;
    const DeviceStencilState* stencil = nullptr;
    bool mainLightMixed = false;
    size_t begin = 0, end = 0;
};

void GrowBounds(MinMaxAABB& bounds, const AABB& box)
{
    const Vector3f low = box.GetMin(), high = box.GetMax();
    for (int axis = 0; axis < 3; ++axis) {
        bounds.m_Min[axis] = std::min(bounds.m_Min[axis], low[axis]);
        bounds.m_Max[axis] = std::max(bounds.m_Max[axis], high[axis]);
    }
}

bool BoundsEmpty(const MinMaxAABB& bounds)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (bounds.m_Min.x == inf && bounds.m_Min.y == inf && bounds.m_Min.z == inf) ||
           (bounds.m_Max.x == -inf && bounds.m_Max.y == -inf && bounds.m_Max.z == -inf);
}

void EnlargeBounds(MinMaxAABB& bounds)
{
    if (BoundsEmpty(bounds))
        return;
    for (int axis = 0; axis < 3; ++axis) {
        bounds.m_Min[axis] -= 0.01f;
        bounds.m_Max[axis] += 0.01f;
    }
}

float ShadowDistance()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowDistance : 0.0f;
}

bool WithinShadowDistance(const RenderObjectEntry& record, const RenderNode& node, const Matrix4x4f& view,
                          float distance)
{
    if (record.viewDepth <= distance)
        return true;
    const Vector3f& e = node.worldAABB.m_Extent;
    const float extent =
        std::fabs(view.Get(2, 0)) * e.x + std::fabs(view.Get(2, 1)) * e.y + std::fabs(view.Get(2, 2)) * e.z;
    return record.viewDepth - extent <= distance;
}

bool Lightmapped(const RenderNode& node)
{
    return node.lightmapIndex < kNoLightmap;
}

// The records that the G-buffer draws, the ones that go forward, and the shadow receivers.
void PrepareRecords(DeferredRenderLoop& loop, bool mainLightMixed, int lightMode)
{
    const size_t count = loop.records.size();
    loop.recordFlags.clear();
    loop.recordFlags.resize(count);
    loop.subShaders.clear();
    loop.subShaders.resize(count);
    const RenderNode* nodes = loop.context->renderNodeQueue->GetNodes();
    const float distance = ShadowDistance();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t position = loop.drawOrder[i];
        const RenderObjectEntry& record = loop.records[position];
        const RenderNode& node = nodes[record.nodeIndex];
        const int32_t sub =
            record.subShaderIndex >= 0 ? record.subShaderIndex : PassTypeSubShader(record.shader, lightMode);
        loop.subShaders[position] = sub;
        const bool within = WithinShadowDistance(record, node, loop.context->worldToCamera, distance);
        const bool receives = within && (node.rendererFlags & kRendererFlagReceiveShadows) != 0;
        if (within) {
            loop.recordFlags[position] |= kWithinShadowDistance;
            if (receives)
                GrowBounds(loop.receiverBounds, node.worldAABB);
        }
        if (sub < 0) {
            loop.forwardList->push_back(record);
            if (receives)
                loop.forwardReceivers = true;
            continue;
        }
        if (mainLightMixed && (Lightmapped(node) || NodeUsesProbeLighting(node, loop.probeContext))) {
            loop.forwardList->push_back(record);
            loop.recordFlags[position] |= kMovedToForward;
            if (receives)
                loop.forwardReceivers = true;
        }
    }
}

// Records interpolated SH of a probe-lit node, the ambient's for the others.
void NodeSH(const DeferredRenderLoop& loop, const RenderNode& node, float* out)
{
    std::copy(loop.probeContext.ambientSH, loop.probeContext.ambientSH + SphericalHarmonicsL2::kFloatCount, out);
    const uint32_t usage = (node.rendererFlags & kRendererFlagLightProbeMask) >> kRendererFlagLightProbeShift;
    if (!NodeUsesProbeLighting(node, loop.probeContext) || usage != kLightProbeUsageBlendProbes ||
        loop.probeContext.probes == nullptr)
        return;
    SphericalHarmonicsL2 probe;
    loop.probeContext.probes->InterpolateCoefficients(node.lightProbeCoords.tetIndex, node.lightProbeCoords.weights,
                                                      loop.probeContext.indirectScale, probe);
    for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
        out[k] += probe.sh[k];
}

struct GBufferDrawKey
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const ShaderDesc::Pass* pass = nullptr;
    uint32_t flags = 0xFFFFFFFFu;
    uint32_t lightmaps = 0xFFFFFFFFu;
    int32_t stencil = -1;
    uint32_t propertiesHash = 0;
    bool operator!=(const GBufferDrawKey& o) const
    {
        return material != o.material || shader != o.shader || pass != o.pass || flags != o.flags ||
               lightmaps != o.lightmaps || stencil != o.stencil || propertiesHash != o.propertiesHash;
    }
};

// The batching key of one draw: subshader, odd negative scale, LOD fade and its sign.
uint32_t DeferredDrawFlags(const RenderNode& node, int32_t subShader)
{
    return (uint32_t(subShader) & 0x7FFFu) |
           ((node.transformType & kTransformTypeOddNegativeScale) != 0 ? 1u << 15 : 0) |
           (node.lodFade != 0.0f ? 1u << 16 : 0) | (node.lodFade < 0.0f ? 1u << 17 : 0);
}

// The stencil mark of one object: 128, 64 when neither lightmapped nor probe lit, 32 beyond
// the shadow distance, and the bit of its light layer.
int32_t StencilMark(const RenderNode& node, bool probeLit, bool withinShadowDistance, const int32_t* layerTable)
{
    int32_t reference = 128;
    if (!Lightmapped(node) && !probeLit)
        reference += 64;
    if (!withinShadowDistance)
        reference += 32;
    if (node.layer >= 0 && node.layer < 32 && layerTable[1 + node.layer] >= 0)
        reference += 1 << layerTable[1 + node.layer];
    return reference;
}

GBufferDrawKey DrawKey(const RenderObjectEntry& record, const ShaderDesc::Pass* pass, const RenderNode& node,
                       int32_t subShader, int32_t stencil)
{
    GBufferDrawKey key;
    key.material = record.material;
    key.shader = record.shader;
    key.pass = pass;
    key.flags = DeferredDrawFlags(node, subShader);
    key.lightmaps = LightmapIndicesKey(node);
    key.stencil = stencil;
    key.propertiesHash = node.propertiesHash;
    return key;
}

void GBufferJob(GfxDeviceAsyncCommand::ArgScratch* argScratch, const void* userData)
{
    DeferredRenderLoopScratch& scratch = *static_cast<DeferredRenderLoopScratch*>(argScratch);
    const DeferredRenderLoop& loop = *static_cast<const DeferredRenderLoop*>(userData);
    GfxDevice& device = *scratch.device;
    ShaderPassState& state = scratch.passState;
    const RenderNodeQueue& queue = *loop.context->renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    SetLightmapDecodeValues(loop.lightmapDecode, loop.realtimeDecode, state);
    DrawBatcher batcher(device, queue, (loop.flags & 2) != 0);
    LightmapSTCache lightmapCache;
    lightmapCache.Init(device, batcher);
    LODFadeCache fadeCache;
    fadeCache.Init(device, batcher);
    ProbeVolumeCache volumeCache;
    volumeCache.Init(device, batcher);
    SHConstantCache shCache;
    shCache.Init(device, batcher);
    const LightmapData& lightmaps = loop.lightmapData != nullptr ? loop.lightmapData->data : GetLightmapData();
    GBufferDrawKey cached;
    float sh[SphericalHarmonicsL2::kFloatCount];
    for (size_t i = scratch.begin; i < scratch.end; ++i) {
        const uint32_t position = loop.drawOrder[i];
        const int32_t sub = loop.subShaders[position];
        if (sub < 0 || (loop.recordFlags[position] & kMovedToForward) != 0)
            continue;
        const RenderObjectEntry& record = loop.records[position];
        const RenderNode& node = nodes[record.nodeIndex];
        const ShaderDesc::SubShader* subShader = SubShaderAt(record.shader, sub);
        if (subShader == nullptr || record.material == nullptr)
            continue;
        lightmapCache.Apply(node);
        fadeCache.Apply(node.lodFade);
        NodeSH(loop, node, sh);
        shCache.Apply(sh);
        if ((loop.probeContext.flags & 1) != 0 && uint16_t(node.lightProbeProxyVolumeIndex) != volumeCache.LastIndex())
            volumeCache.Apply(uint16_t(node.lightProbeProxyVolumeIndex));

        const int32_t reference =
            StencilMark(node, NodeUsesProbeLighting(node, loop.probeContext),
                        (loop.recordFlags[position] & kWithinShadowDistance) != 0, loop.layerTable);

        for (size_t p = 0; p < subShader->passes.size(); ++p) {
            ShaderDesc::Pass* pass = subShader->passes[p];
            if (pass->setup.lightMode != ShaderDesc::kLightModeDeferred)
                continue;
            const GBufferDrawKey key = DrawKey(record, pass, node, sub, reference);
            if (key != cached) {
                batcher.Flush();
                cached = key;
                SetLODFadeKeywords(state, LODFadeSign(node.lodFade));
                SetOddNegativeScaleSign(device, (key.flags & (1u << 15)) != 0);
                SetupNodeLightmaps(lightmaps, node.lightmapIndex, node.lightmapIndexDynamic, state);
                batcher.ApplyPass(state, *record.material, record.shader, *pass, static_cast<int>(p), false, nullptr);
                device.SetStencilState(scratch.stencil, reference | static_cast<int>(device.GetGlobalStencilBits()));
            } else if (record.shader != nullptr && record.shader->IsBatchingDisabled(node.lodFade != 0.0f)) {
                batcher.Flush();
            }
            gDeferredLoopStats.stencilRefs.push_back(reference);
            ++gDeferredLoopStats.gbufferDraws;
            batcher.Add(record.nodeIndex, record.subsetIndex);
        }
    }
    batcher.Flush();
}

RenderTexture* Temporary(int width, int height, int depthFormat, int colorFormat, int flags, int readWrite,
                         int antiAliasing, const char* name)
{
    if (GetRenderTexturePoolPtr() == nullptr)
        return nullptr;
    RenderTexture* texture =
        GetRenderTexturePool().GetTemporary(width, height, depthFormat, colorFormat, flags, readWrite, 0, antiAliasing);
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    texture->SetFilterMode(0);
    texture->Create();
    return texture;
}

void TargetSize(Camera& camera, RenderTexture* target, int& width, int& height)
{
    if (target != nullptr) {
        width = target->GetDataWidth();
        height = target->GetDataHeight();
        return;
    }
    const RectInt pixels = camera.GetPixelRect();
    width = std::max(pixels.width, 1);
    height = std::max(pixels.height, 1);
}

void BindTargets(int count, RenderTexture* const* textures, RenderTexture* cameraTarget)
{
    RenderSurfaceHandle colors[4];
    for (int i = 0; i < count; ++i)
        colors[i] = textures[i]->GetColorSurface();
    RenderSurfaceHandle depth = cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : nullptr;
    RenderTexture::SetActiveTargets(count, colors, depth, textures, 0, -1, 0, 0);
}

void RenderGBuffer(DeferredRenderLoop& loop, RenderTexture* cameraTarget, RenderTexture* (&gbuffer)[4], bool hdr,
                   DeferredRenderLoopScratch& mainScratch)
{
    RenderLoopContext& context = *loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    device.SetNegativeScaleFlip(false);
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.readMask = 0xFF;
    stencil.writeMask = 0xEF;
    stencil.stencilFuncFront = stencil.stencilFuncBack = 8;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = 2;
    const DeviceStencilState* stencilState = device.CreateStencilState(stencil);

    const GraphicsCaps& caps = GetGraphicsCapabilities();
    int width = 0, height = 0;
    TargetSize(camera, cameraTarget, width, height);
    const int srgbMode = caps.srgbUnusableForGBuffer ? 1 : 0;
    const int normalsFormat = caps.renderTextureFormatSupported[8] ? 8 : 0;
    // Target 1 holds the surface's packed view depth in this engine's layout: always linear.
    const int formats[4] = {0, 0, normalsFormat, normalsFormat};
    const int modes[4] = {srgbMode, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        gbuffer[i] =
            i == 3 && hdr ? cameraTarget : Temporary(width, height, 0, formats[i], 0, modes[i], 1, "Deferred GBuffer");
        if (!(i == 3 && hdr))
            context.renderLoop->SetTexture(kGBufferSlot + i, gbuffer[i]);
    }
    const bool keepDepth = camera.GetClearFlags() == Camera::kClearNothing;
    if (hdr) {
        RenderTexture::SetActive(cameraTarget);
        camera.Clear(false);
    }
    const int poolCount = hdr ? 3 : 4;
    bool complete = true;
    for (int i = 0; i < 4; ++i)
        complete = complete && gbuffer[i] != nullptr;
    if (complete) {
        BindTargets(poolCount, gbuffer, cameraTarget);
        ClearCurrentTarget(keepDepth ? kGfxClearColor : kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
        if (hdr)
            BindTargets(4, gbuffer, cameraTarget);
    }
    device.SetViewMatrix(context.worldToCamera);
    RunCommandBuffersHook(camera, kEventBeforeGBuffer);
    loop.lightmapDecode = loop.lightmapData != nullptr ? loop.lightmapData->decodeValues : GetLightmapDecodeValues();
    loop.realtimeDecode = GetRealtimeLightmapDecodeValues();

    // One range per job-queue worker when the pass state draws on several jobs, else one.
    const size_t count = loop.records.size();
    size_t jobs = 1;
    if (GetGlobalShaderPassState().jobifiedRendering) {
        const JobQueue* queue = GetJobQueue();
        jobs = queue != nullptr ? static_cast<size_t>(std::max<int32_t>(queue->GetWorkerCount(), 1)) : 1;
    }
    const size_t range = std::max(kMinJobRange, count / jobs + 1);
    std::vector<DeferredRenderLoopScratch*> scratches;
    for (size_t begin = 0; begin < count || scratches.empty(); begin += range) {
        DeferredRenderLoopScratch* scratch =
            scratches.empty() ? &mainScratch : VorlaNew<DeferredRenderLoopScratch>(kMemLabelTempJobAlloc, context);
        if (scratch != &mainScratch)
            scratch->passState.CopyFrom(GetGlobalShaderPassState());
        scratch->stencil = stencilState;
        scratch->mainLightMixed = mainScratch.mainLightMixed;
        scratch->begin = std::min(begin, count);
        scratch->end = std::min(begin + range, count);
        scratches.push_back(scratch);
        if (count == 0)
            break;
    }
    gDeferredLoopStats.jobs = static_cast<int32_t>(scratches.size());
    if (complete)
        device.ExecuteAsyncCommands(static_cast<int>(scratches.size()), &GBufferJob,
                                    reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch**>(scratches.data()), &loop,
                                    JobGroupHandle());
    RunCommandBuffersHook(camera, kEventAfterGBuffer);
    for (DeferredRenderLoopScratch* scratch : scratches)
        if (scratch != &mainScratch)
            VorlaDelete(scratch, kMemLabelTempJobAlloc);
}

void RenderFinalPass(DeferredRenderLoop& loop, RenderTexture* cameraTarget, RenderTexture* lighting)
{
    Camera& camera = *loop.context->camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassState& state = GetGlobalShaderPassState();
    const LoopNames& n = DeferredLoopNames();
    device.SetNegativeScaleFlip(false);
    RenderTexture::SetActive(cameraTarget);
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    state.properties.SetFloat(n.stencilNonBackground, 0, 128.0f);
    camera.Clear(false);
    if (lighting != nullptr)
        state.properties.SetTexture(n.lightBuffer, lighting);
    else
        state.properties.SetTexture(n.lightBuffer, GetWhiteTexture());
    RunCommandBuffersHook(camera, kEventBeforeFinalPass);
    if (s_DeferredMaterial != nullptr)
        ImageFilters::Blit(state, nullptr, cameraTarget, s_DeferredMaterial, 1, false, -1, Vector2f(1, 1),
                           Vector2f(0, 0));
    gDeferredLoopStats.finalPass = true;
    RunCommandBuffersHook(camera, kEventAfterFinalPass);
    device.SetWireframe(wireframe);
}

// A depth copy where the renderer makes one (OpenGL ES 3 and Metal).
RenderTexture* ResolveDeferredDepth(RenderLoopContext& context, RenderTexture* cameraTarget, bool& separate)
{
    GfxDevice& device = GetGfxDevice();
    const int renderer = static_cast<int>(device.GetRenderer());
    if (renderer != 11 && renderer != 16 && renderer != 17)
        return nullptr;
    int width = 0, height = 0;
    TargetSize(*context.camera, cameraTarget, width, height);
    const int depthFormat = cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : 2;
    RenderTexture* depth = Temporary(width, height, depthFormat, 1, 4, 1, 1, "Deferred Depth");
    if (depth == nullptr)
        return nullptr;
    context.renderLoop->SetTexture(kDeferredDepthSlot, depth);
    device.CopyRenderSurfaceContents(depth->GetColorSurface(), depth->GetDepthSurface());
    separate = true;
    gDeferredLoopStats.depthCopy = true;
    return depth;
}

void RenderDeferredDepthPass(RenderLoopContext& context, RenderObjectList& list, RenderTexture* color,
                             RenderTexture* cameraTarget, bool all)
{
    if (list.empty() || color == nullptr)
        return;
    RenderObjectList chosen(kMemLabelTempAlloc);
    RenderObjectList* drawn = &list;
    if (!all) {
        const RenderNode* nodes = context.renderNodeQueue->GetNodes();
        for (const RenderObjectEntry& record : list) {
            if ((nodes[record.nodeIndex].rendererFlags & kRendererFlagReceiveShadows) != 0 &&
                record.shader != nullptr && record.shader->GetShadowCasterPass() != nullptr)
                chosen.push_back(record);
        }
        if (chosen.empty())
            return;
        drawn = &chosen;
    }
    BindTargets(1, &color, cameraTarget);
    GfxDevice& device = GetGfxDevice();
    const bool bias = GetGraphicsCapabilities().wantsGlobalDepthBiasForDepthPass;
    if (bias)
        device.SetGlobalDepthBias(1.0f, 0.0f);
    if (GetRenderLoopSteps().depthListPass != nullptr)
        GetRenderLoopSteps().depthListPass(context, *drawn, context.noReplacement, GetGlobalShaderPassState());
    if (bias)
        device.SetGlobalDepthBias(0.0f, 0.0f);
}

void RefreshMaterial(int type, Material*& slot, int minPasses)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr) {
        slot = nullptr;
        return;
    }
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(type);
    if (entry.m_Mode == 0) {
        slot = nullptr;
        return;
    }
    GraphicsSettings::GetBuiltinShaderMaterial(entry, slot, minPasses, kDeferredMaterialHideFlags);
    if (slot != nullptr && slot->GetShader() != entry.m_Shader.Get())
        slot = nullptr;
    NoteMaterial(slot);
}

void ComputeShadowFade(Camera& camera, float* fade, Vector4f& centerAndType)
{
    float distance = 0.0f, radius = 0.0f;
    CalculateShadowFadeCenterAndType(camera, centerAndType, distance, radius);
    Vector4f values;
    CalculateShadowFadeParams(camera, values, 0.0f, distance, radius);
    fade[0] = values.x;
    fade[1] = values.y;
    fade[2] = values.z;
    fade[3] = values.w;
}

void SetAmbient(GfxDevice& device)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    ColorRGBA ambient = settings != nullptr ? settings->GetAmbientSkyColor() : ColorRGBA(0, 0, 0, 0);
    if (GetActiveColorSpace() == 1) {
        ambient.r = GammaToLinear(ambient.r);
        ambient.g = GammaToLinear(ambient.g);
        ambient.b = GammaToLinear(ambient.b);
    }
    SetBuiltinVector(device, DeferredLoopNames().ambient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));
}

void TakeProbeContext(ForwardLightProbeContext& context, const SharedLightmapSettingsData* lightmaps)
{
    static const SphericalHarmonicsL2 kNoAmbient;
    RenderSettings* settings = GetRenderSettingsPtr();
    TakeLightProbeContext(context, settings != nullptr ? settings->GetAmbientProbeInUse() : kNoAmbient,
                          lightmaps != nullptr ? lightmaps->indirectOutputScale : 1.0f);
}

} // namespace

const DeferredLoopStats& GetLastDeferredLoopStats()
{
    return gDeferredLoopStats;
}

RenderTexture* CombineDepthNormals(RenderLoopContext& context)
{
    if (!s_DepthNormalsLooked || s_DepthNormalsMaterial == nullptr) {
        Shader* shader = FindShaderThroughScriptMapper("Hidden/Internal-CombineDepthNormals");
        if (shader != nullptr)
            s_DepthNormalsMaterial = Material::CreateMaterial(shader, kDeferredMaterialHideFlags);
        NoteMaterial(s_DepthNormalsMaterial);
        s_DepthNormalsLooked = shader != nullptr;
    }
    if (s_DepthNormalsMaterial == nullptr)
        return nullptr;
    Camera& camera = *context.camera;
    int width = 0, height = 0;
    TargetSize(camera, camera.GetCurrentTargetTexture(), width, height);
    RenderTexture* texture = Temporary(width, height, 0, 0, 0, 1, 1, "Camera DepthNormals");
    if (texture == nullptr)
        return nullptr;
    RenderTexture::SetActive(texture);
    ClearCurrentTarget(kGfxClearColor, ColorRGBA(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    ShaderPassState& state = GetGlobalShaderPassState();
    ImageFilters::Blit(state, nullptr, texture, s_DepthNormalsMaterial, 0, false, -1, Vector2f(1, 1), Vector2f(0, 0));
    context.renderLoop->SetTexture(kDepthNormalsSlot, texture);
    static const int32_t depthNormals = FastPropertyName("_CameraDepthNormalsTexture").GetIndex();
    static const int32_t lastDepthNormals = FastPropertyName("_LastCameraDepthNormalsTexture").GetIndex();
    state.properties.SetTexture(depthNormals, texture);
    state.properties.SetTexture(lastDepthNormals, texture);
    return texture;
}

void DoDeferredRenderLoop(RenderLoopContext& context, RenderObjectList& opaque, RenderObjectList& forwardList,
                          CullResults& results, RenderTexture*& depthSource, RenderTexture*& depthNormals,
                          bool& separateDepth)
{
    gDeferredLoopStats = DeferredLoopStats();
    depthSource = nullptr;
    depthNormals = nullptr;
    separateDepth = false;
    RefreshMaterial(kBuiltinShaderDeferred, s_DeferredMaterial, 2);
    if (s_DeferredMaterial == nullptr)
        return;
    gDeferredLoopStats.ran = true;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassState& state = GetGlobalShaderPassState();
    const LoopNames& n = DeferredLoopNames();

    DeferredRenderLoop* loop = new DeferredRenderLoop(context);
    const BuildSettings* build = GetBuildSettingsIfAvailable();
    if ((build == nullptr || build->enableDynamicBatching) && !state.jobifiedRendering)
        loop->flags |= 2;
    else
        loop->flags &= ~2;
    loop->records.AssignRange(opaque.begin(), opaque.end());
    loop->drawOrder.resize_uninitialized(loop->records.size());
    for (size_t i = 0; i < loop->drawOrder.size(); ++i)
        loop->drawOrder[i] = static_cast<uint32_t>(i);
    gDeferredLoopStats.records = static_cast<int32_t>(loop->records.size());

    // The sort and the preparation run here: every device of this system runs the G-buffer
    // draws on this thread after them.
    gDeferredLoopStats.distanceSort = SortsFrontToBack(camera.GetOpaqueSortMode());
    const RenderObjectSortData sortData{loop->records.data(), context.renderNodeQueue->GetNodes(),
                                        gDeferredLoopStats.distanceSort};
    SortRenderRecords(loop->records.begin(), loop->records.end(), LegacyDeferredOrder{sortData, false});
    TakeProbeContext(loop->probeContext, loop->lightmapData);

    DeferredRenderLoopScratch mainScratch(context);
    mainScratch.passState.CopyFrom(state);
    const ActiveLights& lights = results.GetActiveLights();
    const bool hasMain = lights.hasMainLight && !lights.lights.empty();
    const SharedLightData* mainLight = hasMain ? lights.lights[0].light : nullptr;
    mainScratch.mainLightMixed =
        mainLight != nullptr && mainLight->m_Type != kLightArea && mainLight->m_Lightmapping == 1;
    loop->forwardList = &forwardList;
    PrepareRecords(*loop, mainScratch.mainLightMixed, ShaderDesc::kLightModeDeferred);
    gDeferredLoopStats.forwardRecords = static_cast<int32_t>(forwardList.size());

    float fade[4];
    Vector4f centerAndType;
    ComputeShadowFade(camera, fade, centerAndType);
    SetBuiltinVector(device, n.fadeCenterAndType, centerAndType);
    SetAmbient(device);

    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    if (cameraTarget != nullptr)
        cameraTarget->Create();
    BuildLightLayerStencilTable(loop->layerTable, GetLightExcludedLayers());
    const bool reflections = PrepareDeferredReflections();
    if (reflections)
        loop->flags |= 1;
    const bool applyStencil = state.applyStencilState;
    state.applyStencilState = false;
    mainScratch.passState.applyStencilState = false;
    SetBuiltinVector(device, n.lightmapFade, Vector4f(fade[0], fade[1], 1.0f, 1.0f));

    const bool hdr = camera.GetUsingHDR() && cameraTarget != nullptr;
    RenderTexture* gbuffer[4] = {};
    RenderGBuffer(*loop, cameraTarget, gbuffer, hdr, mainScratch);
    depthSource = gbuffer[0];
    EnlargeBounds(loop->receiverBounds);

    ShadowedLightList shadowed;
    PrepareShadowedLights(shadowed, lights, context.cullResults, context.shadowCache, loop->receiverBounds);

    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool wantsDepth = (camera.GetDepthTextureMode() & Camera::kDepthTextureDepth) != 0;
    const bool mainShadows =
        mainLight != nullptr && mainLight->m_Type == kLightDirectional && mainLight->m_Shadows.m_Type != 0;
    if (caps.hasReadableDepthBuffer && (wantsDepth || mainShadows)) {
        RenderDeferredDepthPass(context, forwardList, gbuffer[0], cameraTarget, wantsDepth);
        if (hdr)
            RenderTexture::SetActive(cameraTarget);
    }
    if (caps.hasReadableDepthBuffer) {
        if (RenderTexture* depth = ResolveDeferredDepth(context, cameraTarget, separateDepth)) {
            depthSource = depth;
            state.properties.SetTexture(n.cameraDepth, depth);
            state.properties.SetTexture(n.lastCameraDepth, depth);
        }
    }
    for (int i = 0; i < 4; ++i)
        if (gbuffer[i] != nullptr)
            state.properties.SetTexture(n.gbuffer[i], gbuffer[i]);
    state.properties.SetMatrix(n.cameraToWorld, camera.GetCameraToWorldMatrix(), 0);

    RenderTexture* lighting = gbuffer[3];
    if (reflections && lighting != nullptr) {
        RenderTexture* reflectionsTexture = RenderDeferredReflections(context, cameraTarget, loop->probeContext);
        CompositeDeferredReflections(context, reflectionsTexture, lighting, hdr);
        gDeferredLoopStats.reflections = true;
        gDeferredLoopStats.reflectionProbes = GetLastDeferredReflectionProbeCount();
    }

    SetBuiltinVector(device, n.lightmapFade, Vector4f(fade[0], fade[1], fade[2], fade[3]));
    if (gbuffer[2] != nullptr) {
        state.properties.SetTexture(n.cameraNormals, gbuffer[2]);
        state.properties.SetTexture(n.lastCameraNormals, gbuffer[2]);
    }
    DeferredLightPassSetup setup;
    setup.context = &context;
    setup.material = s_DeferredMaterial;
    setup.lightingTarget = lighting;
    setup.cameraTarget = cameraTarget;
    std::copy(fade, fade + 4, setup.fade);
    setup.layerTable = loop->layerTable;
    setup.forwardReceivers = loop->forwardReceivers;
    setup.hdr = hdr;
    RenderDeferredLights(setup, shadowed, state, nullptr);
    state.applyStencilState = applyStencil;

    if (hdr) {
        RunCommandBuffersHook(camera, kEventBeforeFinalPass);
        RunCommandBuffersHook(camera, kEventAfterFinalPass);
    } else {
        RenderFinalPass(*loop, cameraTarget, lighting);
    }
    if ((camera.GetDepthTextureMode() & Camera::kDepthTextureDepthNormals) != 0)
        depthNormals = CombineDepthNormals(context);
    RenderTexture::SetActive(cameraTarget);
    if (camera.GetClearStencilAfterLightingPass())
        ClearCurrentTarget(kGfxClearStencil, ColorRGBA(0, 0, 0, 0), 1.0f, 0);

    device.SetViewMatrix(context.worldToCamera);
    device.SetNegativeScaleFlip(false);
    SetOddNegativeScaleSign(device, false);
    ReleaseShadowedLights(shadowed);
    mainScratch.Release();
    device.ReleaseAsyncCommandHeader(loop);
}

namespace {

Material* s_LegacyMaterial = nullptr;
const int kNormalsSpecSlot = 7;
const int kBasePassDepthSlot = 6;
const int kLightBufferSlot = 8;

// The light pre-pass's call state.
struct LegacyLoop
{
    explicit LegacyLoop(RenderLoopContext& c) : context(&c), subShaders(kMemLabelTempAlloc)
    {
        const float inf = std::numeric_limits<float>::infinity();
        receiverBounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    }
    RenderLoopContext* context;
    dynamic_array<int32_t> subShaders;
    ForwardLightProbeContext probeContext;
    int32_t layerTable[kLightLayerTableSize] = {};
    MinMaxAABB receiverBounds;
    bool forwardReceivers = false;
};

RenderTexture* RenderNormalsSpecPass(LegacyLoop& loop, RenderObjectList& records, RenderTexture* cameraTarget,
                                     RenderObjectList& forwardList)
{
    RenderLoopContext& context = *loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassState& state = GetGlobalShaderPassState();
    device.SetNegativeScaleFlip(false);
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.writeMask = 0xEF;
    stencil.stencilFuncFront = stencil.stencilFuncBack = 8;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = 2;
    const DeviceStencilState* stencilState = device.CreateStencilState(stencil);
    int width = 0, height = 0;
    TargetSize(camera, cameraTarget, width, height);
    const int antiAliasing = cameraTarget != nullptr ? std::max(cameraTarget->GetAntiAliasing(), 1) : 1;
    RenderTexture* normals = Temporary(width, height, 0, 0, 0, 1, antiAliasing, "Deferred NormalsSpec");
    if (normals == nullptr)
        return nullptr;
    BindTargets(1, &normals, cameraTarget);
    context.renderLoop->SetTexture(kNormalsSpecSlot, normals);
    const bool keepDepth = camera.GetClearFlags() == Camera::kClearNothing;
    ClearCurrentTarget(keepDepth ? kGfxClearColor : kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    RunCommandBuffersHook(camera, kEventBeforeGBuffer);
    forwardList.Reserve(forwardList.size() + records.size() / 16);
    loop.forwardReceivers = false;

    const RenderNodeQueue& queue = *context.renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    DrawBatcher batcher(device, queue, false);
    LODFadeCache fadeCache;
    fadeCache.Init(device, batcher);
    const float distance = ShadowDistance();
    loop.subShaders.clear();
    loop.subShaders.resize(records.size());
    GBufferDrawKey cached;
    for (size_t i = 0; i < records.size(); ++i) {
        const RenderObjectEntry& record = records[i];
        const RenderNode& node = nodes[record.nodeIndex];
        const bool within = WithinShadowDistance(record, node, context.worldToCamera, distance);
        const bool receiving = within && (node.rendererFlags & kRendererFlagReceiveShadows) != 0;
        const int32_t sub = record.subShaderIndex >= 0
                                ? record.subShaderIndex
                                : PassTypeSubShader(record.shader, ShaderDesc::kLightModePrepassBase);
        loop.subShaders[i] = sub;
        const ShaderDesc::SubShader* subShader = SubShaderAt(record.shader, sub);
        if (subShader == nullptr || record.material == nullptr) {
            if (receiving) {
                GrowBounds(loop.receiverBounds, node.worldAABB);
                loop.forwardReceivers = true;
            }
            loop.subShaders[i] = -1;
            forwardList.push_back(record);
            continue;
        }
        fadeCache.Apply(node.lodFade);
        const int32_t reference =
            StencilMark(node, NodeUsesProbeLighting(node, loop.probeContext), within, loop.layerTable);
        for (size_t p = 0; p < subShader->passes.size(); ++p) {
            ShaderDesc::Pass* pass = subShader->passes[p];
            if (pass->setup.lightMode != ShaderDesc::kLightModePrepassBase)
                continue;
            const GBufferDrawKey key = DrawKey(record, pass, node, sub, reference);
            if (key != cached) {
                batcher.Flush();
                cached = key;
                SetLODFadeKeywords(state, LODFadeSign(node.lodFade));
                SetOddNegativeScaleSign(device, (key.flags & (1u << 15)) != 0);
                batcher.ApplyPass(state, *record.material, record.shader, *pass, static_cast<int>(p), false, nullptr);
                device.SetStencilState(stencilState, reference | static_cast<int>(device.GetGlobalStencilBits()));
            } else if (record.shader != nullptr && record.shader->IsBatchingDisabled(node.lodFade != 0.0f)) {
                batcher.Flush();
            }
            if (receiving)
                GrowBounds(loop.receiverBounds, node.worldAABB);
            gDeferredLoopStats.stencilRefs.push_back(reference);
            ++gDeferredLoopStats.gbufferDraws;
            batcher.Add(record.nodeIndex, record.subsetIndex);
        }
    }
    batcher.Flush();
    RunCommandBuffersHook(camera, kEventAfterGBuffer);
    return normals;
}

// OpenGL ES 2 reads no depth-stencil buffer: the base passes draw once more into a depth target.
RenderTexture* RenderBasePassDepth(LegacyLoop& loop, RenderObjectList& records, RenderTexture* cameraTarget)
{
    RenderLoopContext& context = *loop.context;
    GfxDevice& device = GetGfxDevice();
    int width = 0, height = 0;
    TargetSize(*context.camera, cameraTarget, width, height);
    RenderTexture* depth = Temporary(width, height, 2, 1, 0, 1, 1, "Deferred BasePassDepth");
    if (depth == nullptr)
        return nullptr;
    RenderTexture::SetActive(depth);
    context.renderLoop->SetTexture(kBasePassDepthSlot, depth);
    ClearCurrentTarget(kGfxClearAll, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    const RenderNodeQueue& queue = *context.renderNodeQueue;
    DrawBatcher batcher(device, queue, false);
    ShaderPassState& state = GetGlobalShaderPassState();
    for (size_t i = 0; i < records.size(); ++i) {
        const ShaderDesc::SubShader* subShader = SubShaderAt(records[i].shader, loop.subShaders[i]);
        if (subShader == nullptr || loop.subShaders[i] < 0)
            continue;
        const RenderNode& node = queue.GetNodes()[records[i].nodeIndex];
        SetLODFadeDirect(device, state, node.lodFade);
        SetOddNegativeScaleSign(device, (node.transformType & kTransformTypeOddNegativeScale) != 0);
        for (size_t p = 0; p < subShader->passes.size(); ++p)
            if (subShader->passes[p]->setup.lightMode == ShaderDesc::kLightModePrepassBase)
                batcher.DrawDirect(state, *records[i].material, records[i].shader, *subShader->passes[p],
                                   static_cast<int>(p), nullptr, records[i].nodeIndex, records[i].subsetIndex);
    }
    batcher.Flush();
    return depth;
}

// The "Light Buffer" made at the first light and bound with the camera's depth-stencil.
void EnsureLegacyLightBuffer(DeferredLightPassSetup& setup)
{
    Camera& camera = *setup.context->camera;
    int width = 0, height = 0;
    TargetSize(camera, setup.cameraTarget, width, height);
    int format = 0;
    if (setup.hdr) {
        format = GetGfxDevice().GetDefaultHDRRTFormat();
        if (format < 0)
            format = 0;
    }
    RenderTexture* buffer = Temporary(width, height, 0, format, 0, 1, 1, "Light Buffer");
    if (buffer == nullptr)
        return;
    setup.lightingTarget = buffer;
    setup.context->renderLoop->SetTexture(kLightBufferSlot, buffer);
    BindTargets(1, &buffer, setup.cameraTarget);
    const float v = setup.hdr ? 0.0f : 1.0f;
    ClearCurrentTarget(kGfxClearColor, ColorRGBA(v, v, v, v), 1.0f, 0);
}

void RenderLegacyFinalPass(LegacyLoop& loop, RenderObjectList& records, RenderTexture* cameraTarget,
                           RenderTexture* lightBuffer, bool hdr)
{
    RenderLoopContext& context = *loop.context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassState& state = GetGlobalShaderPassState();
    device.SetNegativeScaleFlip(false);
    RenderTexture::SetActive(cameraTarget);
    camera.Clear(false);
    if (lightBuffer != nullptr)
        state.properties.SetTexture(DeferredLoopNames().lightBuffer, lightBuffer);
    else
        state.properties.SetTexture(DeferredLoopNames().lightBuffer, hdr ? GetBlackTexture() : GetWhiteTexture());
    device.SetViewMatrix(context.worldToCamera);
    RunCommandBuffersHook(camera, kEventBeforeFinalPass);
    SetLightmapDecodeValues(GetLightmapDecodeValues(), GetRealtimeLightmapDecodeValues(), state);
    const RenderNodeQueue& queue = *context.renderNodeQueue;
    const RenderNode* nodes = queue.GetNodes();
    DrawBatcher batcher(device, queue, false);
    LightmapSTCache lightmapCache;
    lightmapCache.Init(device, batcher);
    LODFadeCache fadeCache;
    fadeCache.Init(device, batcher);
    SHConstantCache shCache;
    shCache.Init(device, batcher);
    const LightmapData& lightmaps = GetLightmapData();
    GBufferDrawKey cached;
    float sh[SphericalHarmonicsL2::kFloatCount];
    DeferredRenderLoop probeOwner(context);
    probeOwner.probeContext = loop.probeContext;
    for (size_t i = 0; i < records.size(); ++i) {
        const int32_t sub = loop.subShaders[i];
        const ShaderDesc::SubShader* subShader = SubShaderAt(records[i].shader, sub);
        if (sub < 0 || subShader == nullptr)
            continue;
        const RenderObjectEntry& record = records[i];
        const RenderNode& node = nodes[record.nodeIndex];
        lightmapCache.Apply(node);
        fadeCache.Apply(node.lodFade);
        NodeSH(probeOwner, node, sh);
        shCache.Apply(sh);
        for (size_t p = 0; p < subShader->passes.size(); ++p) {
            ShaderDesc::Pass* pass = subShader->passes[p];
            if (pass->setup.lightMode != ShaderDesc::kLightModePrepassFinal)
                continue;
            GBufferDrawKey key;
            key.material = record.material;
            key.shader = record.shader;
            key.pass = pass;
            key.flags = DeferredDrawFlags(node, sub);
            key.lightmaps = LightmapIndicesKey(node);
            key.propertiesHash = node.propertiesHash;
            if (key != cached) {
                batcher.Flush();
                cached = key;
                SetLODFadeKeywords(state, LODFadeSign(node.lodFade));
                SetOddNegativeScaleSign(device, (key.flags & (1u << 15)) != 0);
                SetupNodeLightmaps(lightmaps, node.lightmapIndex, node.lightmapIndexDynamic, state);
                batcher.ApplyPass(state, *record.material, record.shader, *pass, static_cast<int>(p), false, nullptr);
            } else if (record.shader != nullptr && record.shader->IsBatchingDisabled(node.lodFade != 0.0f)) {
                batcher.Flush();
            }
            ++gDeferredLoopStats.finalDraws;
            batcher.Add(record.nodeIndex, record.subsetIndex);
        }
    }
    batcher.Flush();
    RunCommandBuffersHook(camera, kEventAfterFinalPass);
}

} // namespace

void DoLegacyDeferredRenderLoop(RenderLoopContext& context, RenderObjectList& opaque, RenderObjectList& forwardList,
                                CullResults& results, RenderTexture*& depthSource, RenderTexture*& depthNormals,
                                bool& separateDepth)
{
    gDeferredLoopStats = DeferredLoopStats();
    gDeferredLoopStats.ran = true;
    depthSource = nullptr;
    depthNormals = nullptr;
    separateDepth = false;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassState& state = GetGlobalShaderPassState();
    const LoopNames& n = DeferredLoopNames();
    LegacyLoop loop(context);
    TakeProbeContext(loop.probeContext, nullptr);
    gDeferredLoopStats.records = static_cast<int32_t>(opaque.size());
    gDeferredLoopStats.distanceSort = SortsFrontToBack(camera.GetOpaqueSortMode());
    const RenderObjectSortData sortData{opaque.data(), context.renderNodeQueue->GetNodes(),
                                        gDeferredLoopStats.distanceSort};
    SortRenderRecords(opaque.begin(), opaque.end(), LegacyDeferredOrder{sortData, true});

    float fade[4];
    Vector4f centerAndType;
    ComputeShadowFade(camera, fade, centerAndType);
    SetBuiltinVector(device, n.lightmapFade, Vector4f(fade[0], fade[1], fade[2], fade[3]));
    SetBuiltinVector(device, n.fadeCenterAndType, centerAndType);
    SetAmbient(device);
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    if (cameraTarget != nullptr)
        cameraTarget->Create();
    BuildLightLayerStencilTable(loop.layerTable, GetLightExcludedLayers());
    const bool applyStencil = state.applyStencilState;
    state.applyStencilState = false;

    RenderTexture* normals = RenderNormalsSpecPass(loop, opaque, cameraTarget, forwardList);
    gDeferredLoopStats.forwardRecords = static_cast<int32_t>(forwardList.size());
    depthSource = normals;
    EnlargeBounds(loop.receiverBounds);
    ShadowedLightList shadowed;
    const ActiveLights& lights = results.GetActiveLights();
    PrepareShadowedLights(shadowed, lights, context.cullResults, context.shadowCache, loop.receiverBounds);

    const bool es2 = static_cast<int>(device.GetRenderer()) == 8;
    RenderTexture* depthColor = normals;
    if (es2) {
        if (RenderTexture* baseDepth = RenderBasePassDepth(loop, opaque, cameraTarget)) {
            depthSource = baseDepth;
            depthColor = baseDepth;
            separateDepth = true;
        }
    }
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const SharedLightData* mainLight = lights.hasMainLight && !lights.lights.empty() ? lights.lights[0].light : nullptr;
    const bool wantsDepth = (camera.GetDepthTextureMode() & Camera::kDepthTextureDepth) != 0;
    const bool mainShadows =
        mainLight != nullptr && mainLight->m_Type == kLightDirectional && mainLight->m_Shadows.m_Type != 0;
    if (caps.hasReadableDepthBuffer && (wantsDepth || mainShadows))
        RenderDeferredDepthPass(context, forwardList, depthColor, es2 && separateDepth ? depthColor : cameraTarget,
                                wantsDepth);
    RenderTexture* depthTexture = depthSource;
    if (!es2) {
        if (RenderTexture* depth = ResolveDeferredDepth(context, cameraTarget, separateDepth)) {
            depthSource = depth;
            depthTexture = depth;
        }
    }
    gDeferredLoopStats.depthSource = depthSource != nullptr ? depthSource->GetName() : "";

    const bool hdr = camera.GetUsingHDR() && cameraTarget != nullptr;
    RefreshMaterial(kBuiltinShaderLegacyDeferred, s_LegacyMaterial, 2);
    DeferredLightPassSetup setup;
    setup.context = &context;
    setup.material = s_LegacyMaterial;
    setup.cameraTarget = cameraTarget;
    std::copy(fade, fade + 4, setup.fade);
    setup.layerTable = loop.layerTable;
    setup.forwardReceivers = loop.forwardReceivers;
    setup.hdr = hdr;
    setup.legacy = true;
    if (s_LegacyMaterial != nullptr) {
        if (caps.hasReadableDepthBuffer && depthTexture != nullptr) {
            state.properties.SetTexture(n.cameraDepth, depthTexture);
            state.properties.SetTexture(n.lastCameraDepth, depthTexture);
        }
        if (normals != nullptr) {
            state.properties.SetTexture(n.cameraNormals, normals);
            state.properties.SetTexture(n.lastCameraNormals, normals);
        }
        state.properties.SetMatrix(n.cameraToWorld, camera.GetCameraToWorldMatrix(), 0);
        RenderDeferredLights(setup, shadowed, state, &EnsureLegacyLightBuffer);
        if (setup.lightingTarget == nullptr) {
            // No light was drawn: a small buffer of no light stands in.
            RenderTexture* fake = Temporary(16, 16, 0, 0, 0, 1, 1, "Fake Light Buffer");
            if (fake != nullptr) {
                RenderTexture::SetActive(fake);
                const float v = hdr ? 0.0f : 1.0f;
                ClearCurrentTarget(kGfxClearColor, ColorRGBA(v, v, v, v), 1.0f, 0);
                context.renderLoop->SetTexture(kLightBufferSlot, fake);
                setup.lightingTarget = fake;
                gDeferredLoopStats.fakeLightBuffer = true;
            }
        }
        RunCommandBuffersHook(camera, 7);
    }
    state.applyStencilState = applyStencil;
    if (camera.GetClearStencilAfterLightingPass())
        ClearCurrentTarget(kGfxClearStencil, ColorRGBA(0, 0, 0, 0), 1.0f, 0);
    RenderLegacyFinalPass(loop, opaque, cameraTarget, setup.lightingTarget, hdr);
    gDeferredLoopStats.finalPass = true;
    if ((camera.GetDepthTextureMode() & Camera::kDepthTextureDepthNormals) != 0) {
        depthNormals = CombineDepthNormals(context);
        RenderTexture::SetActive(cameraTarget);
    }
    device.SetViewMatrix(context.worldToCamera);
    device.SetNegativeScaleFlip(false);
    ReleaseShadowedLights(shadowed);
}

void CleanupDeferredRenderLoopStatics()
{
    for (int32_t id : s_MadeMaterials)
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    s_MadeMaterials.clear();
    s_DeferredMaterial = nullptr;
    s_DepthNormalsMaterial = nullptr;
    s_DepthNormalsLooked = false;
    s_LegacyMaterial = nullptr;
    CleanupDeferredLightPassStatics();
    CleanupDeferredReflectionStatics();
}
