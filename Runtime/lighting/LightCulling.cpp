#include "Runtime/lighting/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/geometry/FrustumGeometry.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/shadows/ShadowCullData.h"
#include "Runtime/lighting/shadows/ShadowCulling.h"
#include "Runtime/textures/Texture.h"

ActiveLights::ActiveLights() : lights(kMemLabelTempJobAlloc), spheres(kMemLabelTempJobAlloc) {}

ActiveLights::~ActiveLights()
{
    Clear();
}

void ActiveLights::CopyFrom(const ActiveLights& other)
{
    if (&other == this)
        return;
    Clear();
    lights = other.lights;
    for (const ActiveLight& light : lights)
        if (light.light != nullptr)
            light.light->AddRef();
    hasMainLight = other.hasMainLight;
    directionalCount = other.directionalCount;
    visibleSpotCount = other.visibleSpotCount;
    visiblePointCount = other.visiblePointCount;
    offScreenSpotCount = other.offScreenSpotCount;
    offScreenPointCount = other.offScreenPointCount;
    hasShadowedDirectional = other.hasShadowedDirectional;
    spheres = other.spheres;
}

void ActiveLights::Clear()
{
    for (const ActiveLight& light : lights)
        if (light.light != nullptr)
            light.light->Release();
    lights.clear();
    spheres.clear();
    hasMainLight = false;
    directionalCount = 0;
    visibleSpotCount = 0;
    visiblePointCount = 0;
    offScreenSpotCount = 0;
    offScreenPointCount = 0;
    hasShadowedDirectional = false;
}

void FreeShadowedLights(dynamic_array<ShadowedLight>& lights)
{
    for (ShadowedLight& light : lights) {
        // The caster jobs write the lists until the fence is done.
        WaitForJobGroup(light.cullFence);
        for (int32_t*& indices : light.casterIndices) {
            if (indices != nullptr)
                VORLA_FREE(kMemLabelTempJobAlloc, indices);
            indices = nullptr;
        }
    }
    lights.clear();
}

int32_t GetActiveLightListCount()
{
    const LightManager* manager = GetLightManagerPtr();
    return manager != nullptr ? manager->GetLightCount() : 0;
}

bool IsLightCandidate(const SharedLightData& light, uint32_t cullingMask)
{
    if (light.m_Type == kLightArea)
        return false;
    if (light.m_BakedIndex >= 0 && light.m_Lightmapping != kLightmappingMixed)
        return false;
    if ((light.m_CullingMask & cullingMask) == 0 || light.m_Intensity < 0.001f)
        return false;
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return light.m_Range >= 0.001f && light.m_SpotAngle >= 0.001f;
    return true;
}

int32_t FindMainLightIndex(const SharedLightData* const* lights, int32_t count)
{
    int32_t best = -1;
    float bestValue = -1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const SharedLightData& light = *lights[i];
        if (light.m_RenderMode == 2)
            continue;
        float value = GetLightLuminance(light);
        if (light.m_Shadows.m_Type != 0)
            value *= 16.0f;
        if (value > bestValue) {
            bestValue = value;
            best = i;
        }
    }
    return best;
}

Light* FindMainLight(bool onlyUsable)
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr || manager->IsEmpty())
        return nullptr;
    dynamic_array<Light*> candidates(kMemLabelTempAlloc);
    dynamic_array<const SharedLightData*> data(kMemLabelTempAlloc);
    candidates.Reserve(static_cast<size_t>(manager->GetLightCount()));
    data.Reserve(static_cast<size_t>(manager->GetLightCount()));
    for (Light* light = manager->GetFirst(); light != nullptr; light = LightManager::GetNext(*light)) {
        const SharedLightData* record = light->GetSharedLightData();
        if (record == nullptr || record->m_Type != kLightDirectional)
            continue;
        if (onlyUsable && !IsLightCandidate(*record, 0xFFFFFFFFu))
            continue;
        candidates.push_back(light);
        data.push_back(record);
    }
    const int32_t index = FindMainLightIndex(data.data(), static_cast<int32_t>(data.size()));
    return index >= 0 ? candidates[static_cast<size_t>(index)] : nullptr;
}

void FillLightCookieInfo(LightCookieInfo& info, const Texture* texture, bool direct)
{
    if (texture == nullptr) {
        info.textureID = 0;
        return;
    }
    info.textureID = static_cast<int32_t>(texture->GetTextureID());
    info.dimension = texture->GetDimension();
    info.width = direct ? texture->GetDataWidth() : texture->GetGPUWidth();
    info.height = direct ? texture->GetDataHeight() : texture->GetGPUHeight();
    info.texelSizeX = info.width > 0 ? 1.0f / static_cast<float>(info.width) : 0.0f;
    info.texelSizeY = info.height > 0 ? 1.0f / static_cast<float>(info.height) : 0.0f;
    info.decodeValues = GetTextureDecodeValues(texture->GetLightmapFormat(), texture->GetActiveTextureColorSpace());
}

namespace {

constexpr int32_t kMinimumLightsPerJob = 16;
constexpr int32_t kMaxLightJobs = 16;

int32_t LightmapBakeType(const SharedLightData& light)
{
    if (light.m_Type == kLightArea)
        return 2;
    if (light.m_BakedIndex < 0)
        return 0;
    return light.m_Lightmapping == kLightmappingMixed ? 1 : 2;
}

// The fields every record fills from the light's data; one reference is taken.
void FillCommonRecord(SharedLightData& light, ActiveLight& record)
{
    light.AddRef();
    record.light = &light;
    record.shadowedLightIndex = -1;
    record.lightmapBakeType = LightmapBakeType(light);
    record.cullingMask = light.m_CullingMask;
    record.hasCookie = light.hasCookie;
    FillLightCookieInfo(record.cookie, light.hasCookie ? light.m_Cookie.Get() : nullptr, true);
    record.renderMode = light.m_RenderMode;
    record.lightType = light.m_Type;
    record.luminance = GetLightLuminance(light);
}

// The job data of the point and spot tests: blocks of the light list, each writing only
// its own range of the output arrays.
struct LocalLightCullContext
{
    const LightCullingInput* input;
    SharedLightData* const* lights;
    const Vector4f* spheres;
    int32_t lightCount;
    IndexBlock blocks[kMaxLightJobs];
    int32_t blockCount;
    // Per light: eyes' rectangles and their visibility bytes.
    Rectf* rects;
    uint8_t* rectVisible;
    // Per block, at the block's start: visible indices, off-screen indices and fades.
    int32_t* visible;
    int32_t* offscreen;
    float* offscreenFades;
    int32_t visibleCounts[kMaxLightJobs];
    int32_t offscreenCounts[kMaxLightJobs];
    // After the combine step: the concatenated lists.
    int32_t visibleTotal;
    int32_t offscreenTotal;
};

void CalculateLightScreenRects(const LightCullingInput& input, const SharedLightData& light, Rectf* rects,
                               uint8_t* visible)
{
    Vector3f vertices[24];
    uint8_t counts[6];
    uint8_t faceCount = 0;
    const Vector3f center = light.GetPosition();
    if (light.m_Type == kLightPoint) {
        const float r = light.m_Range;
        Vector3f c[8];
        for (int i = 0; i < 8; ++i)
            c[i] = center + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        static const uint8_t kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f) {
            for (int v = 0; v < 4; ++v)
                vertices[f * 4 + v] = c[kFaces[f][v]];
            counts[f] = 4;
        }
        faceCount = 6;
    } else if (light.m_Type == kLightSpot) {
        Vector3f p[5];
        CalculatePyramidPoints(light.localToWorld, light.m_Range, light.cotanHalfSpotAngle, p);
        int n = 0;
        for (int v = 1; v <= 4; ++v)
            vertices[n++] = p[v];
        counts[faceCount++] = 4;
        for (int side = 0; side < 4; ++side) {
            vertices[n++] = p[0];
            vertices[n++] = p[1 + side];
            vertices[n++] = p[1 + (side + 1) % 4];
            counts[faceCount++] = 3;
        }
    }
    const Vector3f& forward = input.cameraForward;
    const float b = Dot(forward, input.cameraPosition + forward * input.projectionNear);
    const Plane clip(forward, -b - 0.0001f * (light.GetRange() - std::fabs(b)));
    for (int eye = 0; eye < input.eyeCount; ++eye) {
        MinMaxAABB box;
        if (faceCount > 0)
            CalculateProjectedBounds(vertices, counts, faceCount, clip, input.worldToClip[eye], box);
        if (faceCount > 0 && box.m_Min.x < box.m_Max.x && box.m_Min.y < box.m_Max.y) {
            rects[eye] = Rectf((box.m_Min.x + 1.0f) * 0.5f, (box.m_Min.y + 1.0f) * 0.5f,
                               (box.m_Max.x - box.m_Min.x) * 0.5f, (box.m_Max.y - box.m_Min.y) * 0.5f);
            visible[eye] = 1;
        } else {
            rects[eye] = Rectf();
            visible[eye] = 0;
        }
    }
}

void LocalLightCullJob(void* userData, uint32_t blockIndex)
{
    LocalLightCullContext& context = *static_cast<LocalLightCullContext*>(userData);
    const IndexBlock& block = context.blocks[blockIndex];
    const LightCullingInput& input = *context.input;
    int32_t visibleCount = 0, offscreenCount = 0;
    const int32_t start = static_cast<int32_t>(block.m_StartIndex);
    for (int32_t i = start; i < start + static_cast<int32_t>(block.m_Count); ++i) {
        Rectf* rects = context.rects + i * 2;
        uint8_t* rectVisible = context.rectVisible + i * 2;
        rectVisible[0] = rectVisible[1] = 0;
        const Vector4f& sphere = context.spheres[i];
        const float d = PointDistanceOutsidePlanes(Vector3f(sphere.x, sphere.y, sphere.z), input.cullingPlanes,
                                                   input.cullingPlaneCount);
        const float r = sphere.w;
        if (d < r) {
            context.visible[start + visibleCount++] = i;
            CalculateLightScreenRects(input, *context.lights[i], rects, rectVisible);
        } else if (d < 2.0f * r) {
            context.offscreen[start + offscreenCount] = i;
            context.offscreenFades[start + offscreenCount] = 1.0f - (d - r) / r;
            ++offscreenCount;
        }
    }
    context.visibleCounts[blockIndex] = visibleCount;
    context.offscreenCounts[blockIndex] = offscreenCount;
}

// Moves the blocks' lists together, in block order.
void CombineLocalLightCull(void* userData)
{
    LocalLightCullContext& context = *static_cast<LocalLightCullContext*>(userData);
    int32_t visible = 0, offscreen = 0;
    for (int32_t b = 0; b < context.blockCount; ++b) {
        const int32_t start = static_cast<int32_t>(context.blocks[b].m_StartIndex);
        for (int32_t k = 0; k < context.visibleCounts[b]; ++k)
            context.visible[visible++] = context.visible[start + k];
        for (int32_t k = 0; k < context.offscreenCounts[b]; ++k) {
            context.offscreen[offscreen] = context.offscreen[start + k];
            context.offscreenFades[offscreen++] = context.offscreenFades[start + k];
        }
    }
    context.visibleTotal = visible;
    context.offscreenTotal = offscreen;
}

struct DepthSetup
{
    Plane depthPlane;
    bool shadowsBeyondNear;
};

void SetupActiveLight(const LightCullingInput& input, const DepthSetup& depth, SharedLightData& light,
                      const Vector4f& sphere, const Rectf* rects, bool stereo, bool visible, float fade,
                      int32_t lightIndex, ActiveLight& record)
{
    FillCommonRecord(light, record);
    record.visible = visible;
    record.stereo = stereo;
    record.screenRects[0] = rects[0];
    record.screenRects[1] = rects[1];
    record.fade = fade;
    record.lightIndex = lightIndex;
    record.position = light.GetPosition();
    record.range = light.GetRange();
    record.offscreen = !visible;
    const Vector3f center(sphere.x, sphere.y, sphere.z);
    const float c = depth.depthPlane.GetDistanceToPoint(center);
    const float r = sphere.w;
    float nearest = c - r;
    if (light.m_Type != kLightSpot) {
        record.bounds = AABB(center, Vector3f(r, r, r));
        record.intersectsNear = input.nearClip * 1.001f >= c - 1.27f * r;
        record.intersectsFar = input.farClip * 0.999f <= c + 1.27f * r;
    } else {
        Vector3f p[5];
        CalculatePyramidPoints(light.localToWorld, light.m_Range, light.cotanHalfSpotAngle, p);
        float minDepth = depth.depthPlane.GetDistanceToPoint(p[0]), maxDepth = minDepth;
        MinMaxAABB box;
        for (const Vector3f& point : p) {
            const float pointDepth = depth.depthPlane.GetDistanceToPoint(point);
            minDepth = std::min(minDepth, pointDepth);
            maxDepth = std::max(maxDepth, pointDepth);
            box.Encapsulate(point);
        }
        record.intersectsNear = input.nearClip * 1.001f >= minDepth;
        record.intersectsFar = input.farClip * 0.999f <= maxDepth;
        nearest = std::max(nearest, minDepth);
        if (input.farClip < nearest) {
            record.visible = false;
            record.screenRects[0] = record.screenRects[1] = Rectf();
        }
        record.bounds = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    }
    if (nearest >= input.shadowDistance) {
        record.shadowsInView = false;
    } else {
        record.shadowsInView = depth.shadowsBeyondNear;
        const ShadowCullData* shadows = input.shadowCullData;
        if (record.shadowsInView && shadows != nullptr && shadows->hasCullingSphere) {
            if (Magnitude(center - shadows->cullingSphereCenter) > r + shadows->cullingSphereRadius)
                record.shadowsInView = false;
            else
                record.shadowsInView = IsInShadowCullingRange(*shadows, record.bounds);
        }
    }
    if (record.lightmapBakeType == 1 && !record.shadowsInView) {
        record.visible = false;
        record.screenRects[0] = record.screenRects[1] = Rectf();
    }
}

// Gives each record that is visible, in view of shadows and shadowed an index in the
// shadowed-light list, from the first record given on.
void AddShadowedLights(ActiveLights& lights, size_t first, dynamic_array<ShadowedLight>& shadowed)
{
    for (size_t i = first; i < lights.lights.size(); ++i) {
        ActiveLight& record = lights.lights[i];
        if (!record.visible || !record.shadowsInView || record.light->m_Shadows.m_Type == 0)
            continue;
        record.shadowedLightIndex = static_cast<int32_t>(shadowed.size());
        ShadowedLight entry;
        entry.activeLightIndex = static_cast<int32_t>(i);
        shadowed.push_back(entry);
    }
}

} // namespace

void CullLightsForCamera(const LightCullingInput& input, ActiveLights& outLights,
                         dynamic_array<ShadowedLight>& outShadowed)
{
    outLights.Clear();
    FreeShadowedLights(outShadowed);
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr || manager->IsEmpty())
        return;
    const size_t total = static_cast<size_t>(manager->GetLightCount());

    // Candidates in list order: directional lights, and point and spot lights with their
    // spheres.
    dynamic_array<SharedLightData*> directional(kMemLabelTempJobAlloc);
    dynamic_array<SharedLightData*> local(kMemLabelTempJobAlloc);
    directional.Reserve(total);
    local.Reserve(total);
    outLights.spheres.Reserve(total);
    // The caster jobs keep pointers to the shadowed-light records: no growth once they run.
    outShadowed.Reserve(total);
    for (Light* light = manager->GetFirst(); light != nullptr; light = LightManager::GetNext(*light)) {
        SharedLightData* data = light->GetSharedLightData();
        if (data == nullptr || !IsLightCandidate(*data, input.cullingMask))
            continue;
        if (data->m_Type == kLightDirectional) {
            directional.push_back(data);
        } else if (data->m_Type == kLightSpot || data->m_Type == kLightPoint) {
            const float radius = data->m_Type == kLightSpot ? data->m_Range * data->invCosHalfSpotAngle : data->m_Range;
            const Vector3f center = data->GetPosition();
            local.push_back(data);
            outLights.spheres.push_back(Vector4f(center.x, center.y, center.z, radius));
        } else {
            ErrorStringObject("Unsupported light type", light->GetInstanceID());
        }
    }
    outLights.lights.Reserve(directional.size() + local.size());

    // Directional lights: the main one first, then the others in list order.
    const int32_t directionalCount = static_cast<int32_t>(directional.size());
    const int32_t mainIndex = FindMainLightIndex(directional.data(), directionalCount);
    outLights.hasMainLight = mainIndex >= 0;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < directionalCount; ++i) {
            if ((pass == 0) != (i == mainIndex))
                continue;
            SharedLightData& light = *directional[static_cast<size_t>(i)];
            ActiveLight& record = outLights.lights.emplace_back();
            FillCommonRecord(light, record);
            record.shadowsInView = true;
            record.visible = true;
            record.screenRects[0] = record.screenRects[1] = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            const float inf = std::numeric_limits<float>::infinity();
            record.bounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(inf, inf, inf));
            record.offscreen = false;
            record.fade = 1.0f;
            if (light.m_Shadows.m_Type != 0)
                outLights.hasShadowedDirectional = true;
        }
    outLights.directionalCount = directionalCount;
    AddShadowedLights(outLights, 0, outShadowed);
    const bool cullCasters = input.shadowCullData != nullptr && input.cullingParameters != nullptr;
    if (cullCasters)
        CullDirectionalShadowCasters(static_cast<int32_t>(outShadowed.size()), *input.cullingParameters,
                                     *input.shadowCullData, outLights, outShadowed);

    const int32_t localCount = static_cast<int32_t>(local.size());
    if (localCount == 0)
        return;
    // The point and spot tests, in blocks on the workers.
    LocalLightCullContext* context =
        static_cast<LocalLightCullContext*>(VORLA_MALLOC(kMemLabelTempJobAlloc, sizeof(LocalLightCullContext)));
    context->input = &input;
    context->lights = local.data();
    context->spheres = outLights.spheres.data();
    context->lightCount = localCount;
    const int32_t blockCount =
        std::min<int32_t>(SplitIntoBlocksWithMinimum(context->blocks, localCount, kMinimumLightsPerJob), kMaxLightJobs);
    context->blockCount = blockCount;
    dynamic_array<Rectf> rects(kMemLabelTempJobAlloc);
    dynamic_array<uint8_t> rectVisible(kMemLabelTempJobAlloc);
    dynamic_array<int32_t> visibleList(kMemLabelTempJobAlloc), offscreenList(kMemLabelTempJobAlloc);
    dynamic_array<float> fades(kMemLabelTempJobAlloc);
    rects.resize(static_cast<size_t>(localCount) * 2);
    rectVisible.resize(static_cast<size_t>(localCount) * 2);
    visibleList.resize(static_cast<size_t>(localCount));
    // Room for the visible lights whose rectangles turn out empty.
    offscreenList.resize(static_cast<size_t>(localCount) * 2);
    fades.resize(static_cast<size_t>(localCount) * 2);
    context->rects = rects.data();
    context->rectVisible = rectVisible.data();
    context->visible = visibleList.data();
    context->offscreen = offscreenList.data();
    context->offscreenFades = fades.data();
    context->visibleTotal = 0;
    context->offscreenTotal = 0;
    JobGroupHandle fence;
    ScheduleJobForEach(fence, &LocalLightCullJob, context, blockCount, &CombineLocalLightCull, 0);
    WaitForJobGroup(fence);
    int32_t visibleTotal = context->visibleTotal;
    int32_t offscreenTotal = context->offscreenTotal;
    VORLA_FREE(kMemLabelTempJobAlloc, context);

    // Records on this thread: visible spot then point lights (a light whose rectangles
    // are all empty joins the off-screen list with fade 1), then the off-screen ones.
    DepthSetup depth;
    depth.depthPlane = Plane(input.cameraForward, -Dot(input.cameraForward, input.cameraPosition));
    depth.shadowsBeyondNear = input.shadowDistance > input.nearClip;
    const size_t firstLocal = outLights.lights.size();
    const Rectf noRects[2];
    for (int32_t type : {int32_t(kLightSpot), int32_t(kLightPoint)})
        for (int32_t k = 0; k < visibleTotal; ++k) {
            const int32_t i = visibleList[static_cast<size_t>(k)];
            SharedLightData& light = *local[static_cast<size_t>(i)];
            if (light.m_Type != type)
                continue;
            const size_t at = static_cast<size_t>(i) * 2;
            if (rectVisible[at] == 0 && rectVisible[at + 1] == 0) {
                offscreenList[static_cast<size_t>(offscreenTotal)] = i;
                fades[static_cast<size_t>(offscreenTotal++)] = 1.0f;
                continue;
            }
            SetupActiveLight(input, depth, light, outLights.spheres[static_cast<size_t>(i)], &rects[at],
                             input.eyeCount == 2, true, 1.0f, i, outLights.lights.emplace_back());
            ++(type == kLightSpot ? outLights.visibleSpotCount : outLights.visiblePointCount);
        }
    for (int32_t type : {int32_t(kLightSpot), int32_t(kLightPoint)})
        for (int32_t k = 0; k < offscreenTotal; ++k) {
            const int32_t i = offscreenList[static_cast<size_t>(k)];
            SharedLightData& light = *local[static_cast<size_t>(i)];
            if (light.m_Type != type)
                continue;
            SetupActiveLight(input, depth, light, outLights.spheres[static_cast<size_t>(i)], noRects, false, false,
                             fades[static_cast<size_t>(k)], i, outLights.lights.emplace_back());
            ++(type == kLightSpot ? outLights.offScreenSpotCount : outLights.offScreenPointCount);
        }
    if (input.shadowsEnabled) {
        const int32_t firstShadowed = static_cast<int32_t>(outShadowed.size());
        AddShadowedLights(outLights, firstLocal, outShadowed);
        if (cullCasters && static_cast<int32_t>(outShadowed.size()) > firstShadowed)
            CullLocalShadowCasters(firstShadowed, static_cast<int32_t>(outShadowed.size()), *input.cullingParameters,
                                   *input.shadowCullData, outLights, outShadowed);
    }
}
