#include "Runtime/camera/renderloops/DepthPasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommandArg.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/camera/renderloops/DrawBatcher.h"
#include "Runtime/camera/renderloops/RenderObjectSort.h"
#include "Runtime/camera/renderloops/RenderStateCaches.h"
#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"

namespace {

const size_t kRecordsPerChunk = 256;

DepthPassStats gDepthPassStats;

struct DepthRecord
{
    uint64_t key;
    uint32_t nodeIndex;
    int32_t subShader;
    Shader* shader;
    int32_t slot;
    float lodFade;
};

struct ReplacementRecord
{
    uint64_t key;
    uint32_t nodeIndex;
    int32_t subShader;
    Shader* shader;
    int32_t slot;
    float lodFade;
    uint32_t sortingKey;
    uint16_t drawOrder;
};

// One pass call: the records, the view and the batching options; released through the
// device once every chunk has run.
template <class Record> class DepthOrReplacementPass : public GfxDeviceAsyncCommand::Arg
{
public:
    explicit DepthOrReplacementPass(const RenderNodeQueue& q) : queue(&q), records(kMemLabelTempJobAlloc) {}
    static void* operator new(size_t size) { return VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, size, 16); }
    static void operator delete(void* ptr) noexcept { LabelledFreeNoExcept(ptr, kMemLabelTempJobAlloc); }

    const RenderNodeQueue* queue;
    dynamic_array<Record> records;
    Matrix4x4f worldToCamera;
    int32_t shadowProjection = 0;
    bool dynamicBatching = false;
};
typedef DepthOrReplacementPass<DepthRecord> DepthPass;
typedef DepthOrReplacementPass<ReplacementRecord> ReplacementPass;

class DepthOrReplacementPassScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    ShaderPassState passState{kMemLabelTempJobAlloc};
    size_t first = 0;
    size_t count = 0;
};

int32_t SlotRenderQueue(const RenderNodeMaterial& material)
{
    if (material.customRenderQueue >= 0)
        return material.customRenderQueue;
    const Shader* shader = material.sharedMaterialData->GetLiveShader();
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->renderQueue : 2000;
}

float CameraSpaceZ(const Matrix4x4f& m, const RenderNode& node)
{
    const Vector3f& c = node.worldAABB.m_Center;
    return m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
}

bool BatchingAllowed(const ShaderPassState& global)
{
    const BuildSettings* build = GetBuildSettingsIfAvailable();
    return (build == nullptr || build->enableDynamicBatching) && !global.jobifiedRendering;
}

// The subshader field of a draw key with the odd-negative-scale and LOD-fade bits.
uint32_t DrawKeyFlags(int32_t subShader, const RenderNode& node)
{
    return (subShader < 0 ? 0x7FFFu : uint32_t(subShader) & 0x7FFFu) |
           ((node.transformType & kTransformTypeOddNegativeScale) != 0 ? 1u << 15 : 0) |
           (node.lodFade != 0.0f ? 1u << 16 : 0) | (node.lodFade < 0.0f ? 1u << 17 : 0);
}

int32_t SubsetOf(const RenderNode& node, int32_t slot)
{
    return node.subsetIndices != nullptr ? node.subsetIndices[slot] : 0;
}

// A depth record for the slot when it is opaque and has a shadow-caster pass.
void AddDepthRecord(DepthPass& pass, const RenderNode& node, uint32_t nodeIndex, int32_t slot, float distance,
                    const ReplacementShaderInfo& replacement)
{
    const RenderNodeMaterial& material = node.materials[slot];
    const SharedMaterialData* data = material.sharedMaterialData;
    // A slot whose shader a script destroyed after the nodes were made draws nothing.
    if (data == nullptr || data->IsShaderDestroyed() || SlotRenderQueue(material) > kLastOpaqueRenderQueue)
        return;
    const int32_t subShader = GetReplacementSubShaderIndex(data->GetLiveShader(), replacement, data->tags);
    if (subShader < 0)
        return;
    Shader* shader = replacement.shader != nullptr ? replacement.shader : data->GetLiveShader();
    int32_t passIndex = 0;
    if (GetShadowCasterPass(shader, subShader, passIndex) == nullptr)
        return;
    pass.records.push_back(
        DepthRecord{DepthPassSortKey(slot, node.meshSortID, data->owner, distance, node.staticBatchIndex, subShader),
                    nodeIndex, subShader, shader, slot, node.lodFade});
}

void AddReplacementRecord(ReplacementPass& pass, const RenderNode& node, uint32_t nodeIndex, int32_t slot,
                          float distance, const ReplacementShaderInfo& replacement)
{
    const SharedMaterialData* data = node.materials[slot].sharedMaterialData;
    if (data == nullptr || data->IsShaderDestroyed())
        return;
    const int32_t subShader = GetReplacementSubShaderIndex(data->GetLiveShader(), replacement, data->tags);
    if (subShader < 0)
        return;
    pass.records.push_back(ReplacementRecord{
        DepthPassSortKey(slot, node.meshSortID, data->owner, distance, node.staticBatchIndex, subShader), nodeIndex,
        subShader, replacement.shader, slot, node.lodFade, node.sortingKey, node.drawOrder});
}

void DepthChunk(GfxDeviceAsyncCommand::ArgScratch* argScratch, const void* userData)
{
    DepthOrReplacementPassScratch& scratch = *static_cast<DepthOrReplacementPassScratch*>(argScratch);
    const DepthPass& pass = *static_cast<const DepthPass*>(userData);
    GfxDevice& device = *scratch.device;
    ShaderPassState& state = scratch.passState;
    const RenderNode* nodes = pass.queue->GetNodes();

    DrawBatcher batcher(device, *pass.queue, pass.dynamicBatching);
    LODFadeCache fadeCache;
    fadeCache.Init(device, batcher);
    device.SetViewMatrix(pass.worldToCamera);
    static const int32_t s_ShadowBias = [] {
        int32_t index = -1;
        FindBuiltinVectorParam("vorla_LightShadowBias", &index);
        return index;
    }();
    if (s_ShadowBias >= 0) {
        Vector4f& bias =
            device.GetBuiltinParamValues().AccessVectorParam(static_cast<BuiltinShaderVectorParam>(s_ShadowBias));
        bias.x = bias.y = bias.z = 0.0f;
    }
    // Shadow casters draw as for a directional light with hard shadows.
    state.keywords.Enable(kShaderKeywordShadowsDepth);
    if (pass.shadowProjection == 1)
        state.keywords.Enable(kShaderKeywordShadowsSplitSpheres);

    const SharedMaterialData* lastMaterial = nullptr;
    const Shader* lastShader = nullptr;
    const ShaderDesc::Pass* lastPass = nullptr;
    uint32_t lastFlags = 0xFFFFFFFFu;
    for (size_t i = scratch.first; i < scratch.first + scratch.count; ++i) {
        const DepthRecord& record = pass.records[i];
        const RenderNode& node = nodes[record.nodeIndex];
        const SharedMaterialData* material = node.materials[record.slot].sharedMaterialData;
        int32_t passIndex = 0;
        const ShaderDesc::Pass* caster = GetShadowCasterPass(record.shader, record.subShader, passIndex);
        if (material == nullptr || caster == nullptr)
            continue;
        const uint32_t flags = DrawKeyFlags(record.subShader, node);
        fadeCache.Apply(record.lodFade);
        if (material != lastMaterial || record.shader != lastShader || caster != lastPass || flags != lastFlags ||
            node.propertiesHash != batcher.GetPropertiesHash()) {
            batcher.Flush();
            lastMaterial = material;
            lastShader = record.shader;
            lastPass = caster;
            lastFlags = flags;
            SetLODFadeKeywords(state, LODFadeSign(node.lodFade));
            SetOddNegativeScaleSign(device, (flags & (1u << 15)) != 0);
            batcher.ApplyPass(state, *material, record.shader, const_cast<ShaderDesc::Pass&>(*caster), passIndex, false,
                              nullptr);
        } else if (record.shader != nullptr && record.shader->IsBatchingDisabled(node.lodFade != 0.0f)) {
            batcher.Flush();
        }
        batcher.Add(record.nodeIndex, SubsetOf(node, record.slot));
    }
    batcher.Flush();
}

void ReplacementChunk(GfxDeviceAsyncCommand::ArgScratch* argScratch, const void* userData)
{
    DepthOrReplacementPassScratch& scratch = *static_cast<DepthOrReplacementPassScratch*>(argScratch);
    const ReplacementPass& pass = *static_cast<const ReplacementPass*>(userData);
    GfxDevice& device = *scratch.device;
    ShaderPassState& state = scratch.passState;
    const RenderNode* nodes = pass.queue->GetNodes();

    DrawBatcher batcher(device, *pass.queue, pass.dynamicBatching);
    device.SetViewMatrix(pass.worldToCamera);
    for (size_t i = scratch.first; i < scratch.first + scratch.count; ++i) {
        const ReplacementRecord& record = pass.records[i];
        const RenderNode& node = nodes[record.nodeIndex];
        const SharedMaterialData* material = node.materials[record.slot].sharedMaterialData;
        const ShaderDesc::RuntimeShader* runtime =
            record.shader != nullptr ? record.shader->GetRuntimeShader() : nullptr;
        if (material == nullptr || runtime == nullptr || record.subShader >= int32_t(runtime->subShaders.size()))
            continue;
        SetLODFadeDirect(device, state, record.lodFade);
        SetOddNegativeScaleSign(device, (node.transformType & kTransformTypeOddNegativeScale) != 0);
        const ShaderDesc::SubShader& subShader = *runtime->subShaders[static_cast<size_t>(record.subShader)];
        const uint32_t subset = static_cast<uint32_t>(SubsetOf(node, record.slot));
        for (size_t p = 0; p < subShader.passes.size(); ++p)
            batcher.DrawDirect(state, *material, record.shader, *subShader.passes[p], static_cast<int>(p), nullptr,
                               record.nodeIndex, subset);
    }
    batcher.Flush();
}

// Sorts, splits into chunks and draws them after the sort; then releases the pass.
template <class Record, class Less>
void ExecutePass(DepthOrReplacementPass<Record>* pass, Less less, GfxAsyncCommandFunction chunk, ShaderPassState& state)
{
    SortRenderRecords(pass->records.begin(), pass->records.end(), less);
    const size_t count = pass->records.size();
    const ShaderPassState& global = GetGlobalShaderPassState();
    size_t workers = 1;
    if (global.jobifiedRendering) {
        const JobQueue* queue = GetJobQueue();
        workers = queue != nullptr ? static_cast<size_t>(std::max<int32_t>(queue->GetWorkerCount(), 1)) : 1;
    }
    const size_t chunkCount = std::min(workers, count / kRecordsPerChunk + 1);
    const size_t perChunk = count / chunkCount;
    std::vector<DepthOrReplacementPassScratch*> scratches(chunkCount);
    for (size_t c = 0; c < chunkCount; ++c) {
        DepthOrReplacementPassScratch* scratch = VorlaNew<DepthOrReplacementPassScratch>(kMemLabelTempJobAlloc);
        scratch->passState.CopyFrom(state);
        scratch->first = c * perChunk;
        scratch->count = c + 1 == chunkCount ? count - scratch->first : perChunk;
        scratches[c] = scratch;
    }
    gDepthPassStats.records = static_cast<int32_t>(count);
    gDepthPassStats.chunks = static_cast<int32_t>(chunkCount);
    GfxDevice& device = GetGfxDevice();
    device.ExecuteAsyncCommands(static_cast<int>(chunkCount), chunk,
                                reinterpret_cast<GfxDeviceAsyncCommand::ArgScratch**>(scratches.data()), pass,
                                JobGroupHandle());
    for (DepthOrReplacementPassScratch* scratch : scratches)
        VorlaDelete(scratch, kMemLabelTempJobAlloc);
    device.ReleaseAsyncCommandHeader(pass);
}

struct DepthOrder
{
    bool operator()(const DepthRecord& a, const DepthRecord& b) const { return a.key < b.key; }
};

struct ReplacementOrder
{
    bool operator()(const ReplacementRecord& a, const ReplacementRecord& b) const
    {
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.key != b.key)
            return a.key < b.key;
        return a.drawOrder > b.drawOrder;
    }
};

DepthPass* NewDepthPass(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera, bool disableBatching)
{
    DepthPass* pass = new DepthPass(queue);
    pass->worldToCamera = worldToCamera;
    const QualitySettings* quality = GetQualitySettingsPtr();
    pass->shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    pass->dynamicBatching = BatchingAllowed(GetGlobalShaderPassState()) && !disableBatching;
    return pass;
}

ReplacementPass* NewReplacementPass(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera)
{
    ReplacementPass* pass = new ReplacementPass(queue);
    pass->worldToCamera = worldToCamera;
    pass->dynamicBatching = BatchingAllowed(GetGlobalShaderPassState());
    return pass;
}

ReplacementShaderInfo ReplacementFor(Shader* shader, const char* tag)
{
    return ReplacementShaderInfo{shader, tag != nullptr && tag[0] != '\0' ? ShaderDesc::GetShaderTagID(tag) : -1};
}

void ReplacementForList(const RenderObjectList& list, const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                        const ReplacementShaderInfo& replacement, ShaderPassState& state)
{
    ReplacementPass* pass = NewReplacementPass(queue, worldToCamera);
    const RenderNode* nodes = queue.GetNodes();
    for (const RenderObjectEntry& entry : list)
        AddReplacementRecord(*pass, nodes[entry.nodeIndex], entry.nodeIndex, entry.materialSlot, entry.distanceKey,
                             replacement);
    ExecutePass(pass, ReplacementOrder{}, &ReplacementChunk, state);
}

// ---- the render loop's steps ------------------------------------------------------------------

const RenderNodeQueue* QueueOf(CullResults& results)
{
    SharedRendererScene* scene = results.GetSharedRendererScene();
    return scene != nullptr ? &scene->m_RenderNodeQueue : nullptr;
}

void CameraDepthPass(Camera& camera, CullResults& results, ShaderPassState& state)
{
    if (const RenderNodeQueue* queue = QueueOf(results)) {
        const CullingParameters& culling = results.GetCullingParameters();
        RenderDepthPass(*queue, camera.GetWorldToCameraMatrix(),
                        ReplacementShaderInfo{culling.replacementShader, culling.replacementTag}, false, state);
    }
}

void CameraReplacementPass(Camera& camera, CullResults& results, Shader* shader, const char* tag,
                           ShaderPassState& state)
{
    if (const RenderNodeQueue* queue = QueueOf(results))
        RenderReplacementPass(*queue, camera.GetWorldToCameraMatrix(), shader, tag, state);
}

// The depth pass without a replacement shader, the replacement pass with one.
void ListPass(RenderLoopContext& context, RenderObjectList& list, const ReplacementShaderInfo& replacement,
              ShaderPassState& state)
{
    if (replacement.shader == nullptr) {
        RenderDepthPassForList(list, *context.renderNodeQueue, context.worldToCamera, replacement, false, state);
        return;
    }
    ReplacementForList(list, *context.renderNodeQueue, context.worldToCamera, replacement, state);
}

struct ConnectDepthPasses
{
    ConnectDepthPasses()
    {
        RenderLoopSteps& steps = GetRenderLoopSteps();
        steps.depthPass = &CameraDepthPass;
        steps.replacementPass = &CameraReplacementPass;
        steps.depthListPass = &ListPass;
    }
} s_ConnectDepthPasses;

} // namespace

uint64_t DepthPassSortKey(int32_t slot, uint32_t meshSortID, int32_t materialSortKey, float distance,
                          uint32_t staticBatchIndex, int32_t subShader)
{
    uint32_t distanceBits;
    std::memcpy(&distanceBits, &distance, sizeof(distanceBits));
    return (uint64_t(uint32_t(slot) & 0xFu) << 16) | (uint64_t(meshSortID & 0xFFFFu) << 20) |
           (uint64_t((uint32_t(materialSortKey) >> 1) & 0x1Fu) << 36) |
           (uint64_t((distanceBits >> 22) & 0x3FFu) << 41) | (uint64_t(staticBatchIndex & 0xFFu) << 51) |
           (uint64_t(uint32_t(subShader) & 0x1Fu) << 59);
}

const DepthPassStats& GetLastDepthPassStats()
{
    return gDepthPassStats;
}

const ShaderDesc::Pass* GetShadowCasterPass(const Shader* shader, int32_t subShader, int32_t& passIndex)
{
    passIndex = 0;
    return shader != nullptr ? shader->GetShadowCasterPassForSubShader(subShader, passIndex) : nullptr;
}

void RenderDepthPass(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                     const ReplacementShaderInfo& replacement, bool disableBatching, ShaderPassState& state)
{
    if (queue.GetNodeCount() == 0)
        return;
    DepthPass* pass = NewDepthPass(queue, worldToCamera, disableBatching);
    const RenderNode* nodes = queue.GetNodes();
    for (uint32_t index = 0; index < queue.GetNodeCount(); ++index) {
        const RenderNode& node = nodes[index];
        if ((node.rendererFlags & kRendererFlagCastShadowsMask) == kRendererFlagCastShadowsMask ||
            node.materialCount <= 0 || node.nodeKind != kRenderNodeKindRenderer)
            continue;
        const float distance = CameraSpaceZ(worldToCamera, node);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddDepthRecord(*pass, node, index, slot, distance, replacement);
    }
    ExecutePass(pass, DepthOrder{}, &DepthChunk, state);
}

void RenderDepthPassForList(const RenderObjectList& list, const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                            const ReplacementShaderInfo& replacement, bool disableBatching, ShaderPassState& state)
{
    if (list.empty())
        return;
    DepthPass* pass = NewDepthPass(queue, worldToCamera, disableBatching);
    const RenderNode* nodes = queue.GetNodes();
    for (const RenderObjectEntry& entry : list)
        AddDepthRecord(*pass, nodes[entry.nodeIndex], entry.nodeIndex, entry.materialSlot, entry.distanceKey,
                       replacement);
    ExecutePass(pass, DepthOrder{}, &DepthChunk, state);
}

void RenderReplacementPass(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera, Shader* replacement,
                           const char* tag, ShaderPassState& state)
{
    ReplacementPass* pass = NewReplacementPass(queue, worldToCamera);
    const ReplacementShaderInfo info = ReplacementFor(replacement, tag);
    const RenderNode* nodes = queue.GetNodes();
    for (uint32_t index = 0; index < queue.GetNodeCount(); ++index) {
        const RenderNode& node = nodes[index];
        if (node.nodeKind != kRenderNodeKindRenderer)
            continue;
        const float distance = CameraSpaceZ(worldToCamera, node);
        for (int32_t slot = 0; slot < node.materialCount; ++slot)
            AddReplacementRecord(*pass, node, index, slot, distance, info);
    }
    ExecutePass(pass, ReplacementOrder{}, &ReplacementChunk, state);
}

void RenderReplacementPassForList(const RenderObjectList& list, const RenderNodeQueue& queue,
                                  const Matrix4x4f& worldToCamera, Shader* replacement, const char* tag,
                                  ShaderPassState& state)
{
    ReplacementForList(list, queue, worldToCamera, ReplacementFor(replacement, tag), state);
}
