// The per-object light lists of a renderer snapshot: job blocks over the node queue, each
// writing its own entries and its own slice of the offsets, then one combine step that
// concatenates the blocks in order (so the lists do not depend on how the nodes were split).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderers/RendererTypes.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/geometry/Sphere.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"

namespace {

const int32_t kPairsPerJob = 500;
const uint16_t kNoLightmap = 0xFFFE;
const uint32_t kRendererFlagExplicitProbe = 1u << 12;

struct ObjectLightBlock
{
    dynamic_array<ObjectLightEntry> entries{kMemLabelTempJobAlloc};
};

struct ObjectLightJobData
{
    int32_t renderingPath = 1;
    const RenderNodeQueue* queue = nullptr;
    const ActiveLights* lights = nullptr;
    bool hasProbeTetrahedra = false;
    bool hasProbes = false;
    uint32_t nodeCount = 0;
    dynamic_array<uint32_t> forwardBits{kMemLabelTempJobAlloc};
    dynamic_array<uint32_t> offsets{kMemLabelTempJobAlloc};
    IndexBlock blocks[kMaxBlockRanges];
    ObjectLightBlock blockLists[kMaxBlockRanges];
    int32_t blockCount = 0;
    dynamic_array<int32_t>* outEntries = nullptr;
    dynamic_array<int32_t>* outOffsets = nullptr;
};

int32_t RenderQueueOfSlot(const RenderNodeMaterial& slot, const ShaderDesc::RuntimeShader* runtime)
{
    if (slot.customRenderQueue >= 0)
        return slot.customRenderQueue;
    return runtime != nullptr ? runtime->renderQueue : 2000;
}

// On a deferred path only nodes the deferred pass cannot draw are lit forward: a slot above
// the opaque queues, or a shader without a pass for that path.
bool IsForwardNode(const RenderNode& node, int32_t renderingPath)
{
    if (renderingPath <= 1)
        return true;
    if (node.materialCount <= 0 || node.materials == nullptr)
        return false;
    const int32_t pathIndex = renderingPath == 2 ? ShaderDesc::kRenderPathPrepass : ShaderDesc::kRenderPathDeferred;
    for (int32_t m = 0; m < node.materialCount; ++m) {
        const RenderNodeMaterial& slot = node.materials[m];
        const Shader* shader = slot.sharedMaterialData != nullptr ? slot.sharedMaterialData->GetLiveShader() : nullptr;
        const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (RenderQueueOfSlot(slot, runtime) > 2500)
            return true;
        if (runtime == nullptr || runtime->renderPathSubShader[pathIndex] < 0)
            return true;
    }
    return false;
}

float RenderModeBonus(int32_t renderMode)
{
    return renderMode == 1 ? 1000.0f : (renderMode == 2 ? -1000.0f : 0.0f);
}

float LightScore(const ActiveLight& active, const Vector3f& center)
{
    const SharedLightData& light = *active.light;
    float base;
    if (active.lightType == kLightDirectional) {
        base = active.luminance * (light.m_Shadows.m_Type != 0 ? 16.0f : 1.0f);
    } else {
        const float range = light.GetRange();
        const float sqrDistance = SqrMagnitude(center - active.position);
        base = active.luminance * (1.0f / (1.0f + 25.0f * sqrDistance / (range * range)));
    }
    return base + RenderModeBonus(light.m_RenderMode);
}

bool SpotReachesNode(const ActiveLight& active, const RenderNode& node)
{
    const AABB& a = node.worldAABB;
    const AABB& b = active.bounds;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(a.m_Center[axis] - b.m_Center[axis]) >= a.m_Extent[axis] + b.m_Extent[axis])
            return false;
    }
    const SharedLightData& light = *active.light;
    const float range = light.m_Range;
    Matrix4x4f projection;
    projection.SetPerspectiveFromCotangent(light.cotanHalfSpotAngle, std::max(range * 0.00001f, 0.0001f), range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f toClip = projection * flip * light.worldToLocal * node.worldMatrix;
    // The local box is outside when all its corners lie beyond one of the six clip planes.
    uint32_t outsideAll = 0x3F;
    const Vector3f& c = node.localAABB.m_Center;
    const Vector3f& e = node.localAABB.m_Extent;
    for (int corner = 0; corner < 8 && outsideAll != 0; ++corner) {
        const Vector3f p(c.x + ((corner & 1) ? e.x : -e.x), c.y + ((corner & 2) ? e.y : -e.y),
                         c.z + ((corner & 4) ? e.z : -e.z));
        float v[4];
        for (int r = 0; r < 4; ++r)
            v[r] = toClip.Get(r, 0) * p.x + toClip.Get(r, 1) * p.y + toClip.Get(r, 2) * p.z + toClip.Get(r, 3);
        uint32_t outside = 0;
        for (int axis = 0; axis < 3; ++axis) {
            if (v[axis] < -v[3])
                outside |= 1u << (axis * 2);
            if (v[axis] > v[3])
                outside |= 2u << (axis * 2);
        }
        outsideAll &= outside;
    }
    return outsideAll == 0;
}

bool PointReachesNode(const ActiveLight& active, const RenderNode& node)
{
    const float range = active.light->GetRange();
    if (SqrDistancePointAABB(active.position, node.worldAABB) >= range * range)
        return false;
    Sphere sphere;
    sphere.m_Center = active.position;
    sphere.m_Radius = range;
    return IntersectSphereTransformedAABB(node.localAABB, node.worldMatrix,
                                          static_cast<int>(node.transformType & kTransformTypeNonUniformScale ? 2u
                                                           : node.transformType & kTransformTypeUniformScale  ? 1u
                                                                                                              : 0u),
                                          sphere);
}

void CollectNodeLights(const ObjectLightJobData& data, const RenderNode& node, dynamic_array<ObjectLightEntry>& out,
                       bool& outOffscreen)
{
    const ActiveLights& set = *data.lights;
    const uint32_t usage = (node.rendererFlags & kRendererFlagLightProbeMask) >> kRendererFlagLightProbeShift;
    const bool noLightmaps = node.lightmapIndex >= kNoLightmap && node.lightmapIndexDynamic >= kNoLightmap;
    const bool probeLit = ((usage != 0 && data.hasProbeTetrahedra) ||
                           ((node.rendererFlags & kRendererFlagExplicitProbe) != 0 && data.hasProbes)) &&
                          noLightmaps;
    const bool mayUseMixed = !(probeLit && data.renderingPath != 0) && node.lightmapIndex >= kNoLightmap;
    const uint32_t layerBit = 1u << (static_cast<uint32_t>(node.layer) & 31u);
    const size_t first = out.size();
    const auto considered = [&](const ActiveLight& active) {
        return active.light != nullptr && (mayUseMixed || active.lightmapBakeType != 1) &&
               (active.cullingMask & layerBit) != 0;
    };
    const auto add = [&](int32_t index) {
        out.push_back(
            ObjectLightEntry{index, LightScore(set.lights[static_cast<size_t>(index)], node.worldAABB.m_Center)});
    };
    // The records come grouped: directional, visible spot, visible point, off-screen spot,
    // off-screen point lights.
    int32_t index = 0;
    const int32_t lightCount = static_cast<int32_t>(set.lights.size());
    const int32_t groupEnds[5] = {
        set.directionalCount, set.directionalCount + set.visibleSpotCount,
        set.directionalCount + set.visibleSpotCount + set.visiblePointCount,
        set.directionalCount + set.visibleSpotCount + set.visiblePointCount + set.offScreenSpotCount, lightCount};
    for (int group = 0; group < 5; ++group) {
        const int32_t end = std::min(groupEnds[group], lightCount);
        for (; index < end; ++index) {
            const ActiveLight& active = set.lights[static_cast<size_t>(index)];
            if (!considered(active))
                continue;
            bool reaches = true;
            if (group == 1 || group == 3)
                reaches = SpotReachesNode(active, node);
            else if (group == 2 || group == 4)
                reaches = PointReachesNode(active, node);
            if (!reaches)
                continue;
            add(index);
            if (group >= 3)
                outOffscreen = true;
        }
    }
    // Stable: lights of equal score keep the order of the records.
    std::stable_sort(out.begin() + first, out.end(),
                     [](const ObjectLightEntry& a, const ObjectLightEntry& b) { return a.score > b.score; });
}

void CollectObjectLightsJob(void* userData, uint32_t blockIndex)
{
    ObjectLightJobData& data = *static_cast<ObjectLightJobData*>(userData);
    const IndexBlock& block = data.blocks[blockIndex];
    dynamic_array<ObjectLightEntry>& list = data.blockLists[blockIndex].entries;
    list.Reserve(static_cast<size_t>(block.m_Count) * 5);
    const RenderNode* nodes = data.queue->GetNodes();
    for (int64_t i = block.m_StartIndex; i < block.m_StartIndex + block.m_Count; ++i) {
        uint32_t offset = static_cast<uint32_t>(list.size());
        if ((data.forwardBits[static_cast<size_t>(i >> 5)] & (1u << (i & 31))) != 0) {
            bool offscreen = false;
            CollectNodeLights(data, nodes[i], list, offscreen);
            if (offscreen)
                offset |= kObjectLightsOffscreenBit;
        }
        data.offsets[static_cast<size_t>(i)] = offset;
    }
}

void CombineObjectLightLists(void* userData)
{
    ObjectLightJobData* data = static_cast<ObjectLightJobData*>(userData);
    size_t total = 0;
    for (int32_t b = 0; b < data->blockCount; ++b)
        total += data->blockLists[b].entries.size();
    dynamic_array<int32_t>& entries = *data->outEntries;
    entries.resize_uninitialized(total * 2);
    dynamic_array<int32_t>& offsets = *data->outOffsets;
    offsets.resize_uninitialized(data->nodeCount + 1);
    size_t before = 0;
    for (int32_t b = 0; b < data->blockCount; ++b) {
        const dynamic_array<ObjectLightEntry>& list = data->blockLists[b].entries;
        if (!list.empty())
            std::memcpy(entries.data() + before * 2, list.data(), list.size() * sizeof(ObjectLightEntry));
        const IndexBlock& block = data->blocks[b];
        for (int64_t i = block.m_StartIndex; i < block.m_StartIndex + block.m_Count; ++i) {
            const uint32_t value = data->offsets[static_cast<size_t>(i)];
            offsets[static_cast<size_t>(i)] =
                static_cast<int32_t>(((value & ~kObjectLightsOffscreenBit) + static_cast<uint32_t>(before)) |
                                     (value & kObjectLightsOffscreenBit));
        }
        before += list.size();
    }
    offsets[data->nodeCount] = static_cast<int32_t>(total);
    VorlaDelete(data, kMemLabelTempJobAlloc);
}

} // namespace

void ScheduleLightAssignment(const RenderNodeQueue& queue, const ActiveLights& lights, JobGroupHandle& outJobs,
                             dynamic_array<int32_t>& outLightIndices, dynamic_array<int32_t>& outObjectLights,
                             int32_t renderingPath)
{
    WaitForJobGroup(outJobs);
    outLightIndices.clear();
    outObjectLights.clear();
    const uint32_t nodeCount = queue.GetNodeCount();
    const int32_t lightCount = static_cast<int32_t>(lights.lights.size());
    if (nodeCount == 0 || lightCount == 0)
        return;

    ObjectLightJobData* data = VorlaNew<ObjectLightJobData>(kMemLabelTempJobAlloc);
    data->renderingPath = renderingPath;
    data->queue = &queue;
    data->lights = &lights;
    const LightProbes* probes = GetSceneLightProbes();
    data->hasProbes = probes != nullptr && probes->GetProbeCount() > 0;
    data->hasProbeTetrahedra = data->hasProbes && probes->GetTetrahedronCount() > 0;
    data->nodeCount = nodeCount;
    data->forwardBits.resize((nodeCount + 31) / 32);
    const RenderNode* nodes = queue.GetNodes();
    for (uint32_t i = 0; i < nodeCount; ++i) {
        if (IsForwardNode(nodes[i], renderingPath))
            data->forwardBits[i >> 5] |= 1u << (i & 31);
    }
    data->offsets.resize(nodeCount);
    data->outEntries = &outLightIndices;
    data->outOffsets = &outObjectLights;

    const int64_t pairs = static_cast<int64_t>(nodeCount) * lightCount;
    const int32_t jobs = static_cast<int32_t>((pairs + kPairsPerJob - 1) / kPairsPerJob);
    const int32_t minimum = std::max<int32_t>(static_cast<int32_t>(nodeCount) / std::max(jobs, 1), 1);
    data->blockCount = ConfigureBlockRangesWithMinIndicesPerJob(data->blocks, static_cast<int32_t>(nodeCount), minimum);
    ScheduleJobForEach(outJobs, &CollectObjectLightsJob, data, data->blockCount, &CombineObjectLightLists, 0);
}

const ObjectLightEntry* GetObjectLights(const dynamic_array<int32_t>& lightIndices,
                                        const dynamic_array<int32_t>& objectLights, uint32_t node, int32_t& outCount,
                                        bool* offscreen)
{
    outCount = 0;
    if (offscreen != nullptr)
        *offscreen = false;
    if (static_cast<size_t>(node) + 1 >= objectLights.size())
        return nullptr;
    const uint32_t begin = static_cast<uint32_t>(objectLights[node]) & ~kObjectLightsOffscreenBit;
    const uint32_t end = static_cast<uint32_t>(objectLights[node + 1]) & ~kObjectLightsOffscreenBit;
    if (offscreen != nullptr)
        *offscreen = (static_cast<uint32_t>(objectLights[node]) & kObjectLightsOffscreenBit) != 0;
    if (end <= begin || static_cast<size_t>(end) * 2 > lightIndices.size())
        return nullptr;
    outCount = static_cast<int32_t>(end - begin);
    return reinterpret_cast<const ObjectLightEntry*>(lightIndices.data()) + begin;
}
