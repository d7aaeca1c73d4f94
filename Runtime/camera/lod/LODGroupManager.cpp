#include "Runtime/camera/lod/LODGroupManager.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/containers/GenerationalIndexPool.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {

// The bit of the culled state of an 8-level group, one above the mask byte.
constexpr uint32_t kCulledFlagBit = 0x100;

LODGroupManager* gLODGroupManager = nullptr;
LODGroupManager::ClockFunction gClock = &TimeSinceStartup;

// Manager indices; index 0 is reserved, so the first manager (the global one) gets 1 and
// manager index 0. Kept for the whole process, like the other handle pools.
GenerationalIndexPool& GetManagerIndexPool()
{
    static GenerationalIndexPool* pool = new GenerationalIndexPool(kMemLabelRenderer);
    return *pool;
}

void CreateGlobalLODGroupManager(void*)
{
    if (gLODGroupManager == nullptr)
        gLODGroupManager = VorlaNew<LODGroupManager>(kMemLabelRenderer);
}

void DestroyGlobalLODGroupManager(void*)
{
    VorlaDelete(gLODGroupManager, kMemLabelRenderer);
    gLODGroupManager = nullptr;
}

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &CreateGlobalLODGroupManager, &DestroyGlobalLODGroupManager, 0, nullptr);

uint32_t LowByte(uint32_t value)
{
    return value & 0xFFu;
}

bool IsAnimatedFade(uint32_t mode)
{
    return mode == kLODFadeAnimated || mode == kLODFadeAnimatedBothWays;
}

void FreeState(LODCameraState* state)
{
    VorlaDelete(state, kMemLabelRenderer);
}

} // namespace

LODGroupManager* GetLODGroupManager()
{
    return gLODGroupManager;
}

void CollectLODGroupManagers(const Camera& camera, dynamic_array<LODGroupManager*>& out, bool skipModules)
{
    (void)camera;
    (void)skipModules; // no module adds managers per camera here
    out.clear();
    out.resize(std::max<size_t>(GetManagerIndexPool().GetEntryCount(), 1));
    out[0] = gLODGroupManager;
}

LODGroupManager::LODGroupManager()
    : m_ManagerIndex(static_cast<int32_t>(GetManagerIndexPool().AllocateIndex()) - 1), m_Groups(kMemLabelRenderer),
      m_LODBias(1.0f), m_MaximumLODLevel(0), m_FadeDuration(0.5f), m_CameraStates(kMemLabelRenderer)
{
    m_Groups.push_back(LODGroupRecord());
}

LODGroupManager::~LODGroupManager()
{
    for (LODCameraState* state : m_CameraStates)
        FreeState(state);
    m_CameraStates.clear();
    if (m_ManagerIndex >= 0)
        GetManagerIndexPool().FreeIndex(static_cast<uint32_t>(m_ManagerIndex) + 1);
}

int32_t LODGroupManager::AddGroup(const LODGroupRecord& record)
{
    LODGroupRecord& added = m_Groups.emplace_back(record);
    added.lodCount = std::clamp(added.lodCount, 0, kMaximumLODLevels);
    return static_cast<int32_t>(m_Groups.size()) - 1;
}

void LODGroupManager::SetClock(ClockFunction clock)
{
    gClock = clock != nullptr ? clock : &TimeSinceStartup;
}

double LODGroupManager::Now()
{
    return gClock();
}

void LODGroupManager::GrowState(LODCameraState& state) const
{
    // Groups added since the state was made get zero entries; existing ones keep theirs.
    const size_t count = m_Groups.size();
    if (state.masks.size() < count) {
        state.masks.resize(count);
        state.fades.resize(count);
        state.culled.resize(count);
    }
}

LODCameraData LODGroupManager::GetCameraLODData(const LODParameters& parameters, const Camera* camera, float deltaTime)
{
    LODCameraState* state = nullptr;
    for (LODCameraState* candidate : m_CameraStates)
        if (candidate->camera == camera) {
            state = candidate;
            break;
        }
    if (state == nullptr) {
        state = VorlaNew<LODCameraState>(kMemLabelRenderer, kMemLabelRenderer);
        state->camera = camera;
        GrowState(*state);
        m_CameraStates.push_back(state);
    }
    const double now = Now();
    if (now - state->lastComputation > 0.001) {
        state->lastComputation = now;
        GrowState(*state);
        CalculateLODMasks(parameters, state->masks.data(), state->fades.data(), state->culled.data(), deltaTime);
    }
    // Taken after any growth: the arrays may have moved.
    return LODCameraData{state->masks.data(), state->fades.data(), static_cast<int32_t>(state->masks.size())};
}

void LODGroupManager::PruneCameraStates()
{
    const double now = Now();
    for (size_t i = 0; i < m_CameraStates.size();) {
        if (static_cast<float>(now - m_CameraStates[i]->lastComputation) > m_FadeDuration) {
            FreeState(m_CameraStates[i]);
            m_CameraStates[i] = m_CameraStates.back();
            m_CameraStates.pop_back();
        } else {
            ++i;
        }
    }
}

void LODGroupManager::RemoveCamera(const Camera* camera)
{
    for (size_t i = 0; i < m_CameraStates.size(); ++i)
        if (m_CameraStates[i]->camera == camera) {
            FreeState(m_CameraStates[i]);
            m_CameraStates[i] = m_CameraStates.back();
            m_CameraStates.pop_back();
            return;
        }
}

void LODGroupManager::CalculateLODMasks(const LODParameters& parameters, uint8_t* masks, float* fades, uint8_t* culled,
                                        float deltaTime) const
{
    double h;
    if (parameters.isOrthographic) {
        h = parameters.orthoSize;
    } else {
        const float halfAngle = parameters.fieldOfView / 360.0f * 2.0f * 3.1415927f * 0.5f;
        h = std::tan(static_cast<double>(halfAngle));
    }
    const float scale = static_cast<float>(2.0 * h) / m_LODBias;
    masks[0] = 0;
    fades[0] = 0.0f;
    culled[0] = 0;
    const uint32_t startBit = m_MaximumLODLevel > 7 ? 0x80u : 1u << m_MaximumLODLevel;
    const float fadeStep = deltaTime / m_FadeDuration;
    const int32_t count = GetGroupCount();
    for (int32_t i = 1; i < count; ++i) {
        const LODGroupRecord& group = m_Groups[static_cast<size_t>(i)];
        float metric = scale;
        if (!parameters.isOrthographic)
            metric = std::sqrt(scale * scale * SqrMagnitude(parameters.cameraPosition - group.worldReferencePoint));
        SelectLOD(group, m_MaximumLODLevel, startBit, masks[i], fades[i], culled[i], metric, fadeStep);
    }
}

bool AnimateCrossFade(uint32_t fadeMode, uint32_t bit, uint32_t& mask, float& fade, float fadeStep)
{
    if (fadeStep <= 0.0f)
        return false;
    const uint32_t finer = bit >> 1;
    // Past the last of 8 levels the coarser state is the culled flag.
    const uint32_t coarser = (bit << 1) & (0xFFu | kCulledFlagBit);
    if ((fadeMode & 2u) != 0) {
        if (mask == finer) {
            mask = bit | finer;
            fade = 1.0f;
            return true;
        }
        if (mask == (bit | finer)) {
            fade -= fadeStep;
            if (fade <= 0.0f) {
                mask = bit;
                fade = 0.0f;
            }
            return true;
        }
    }
    if (mask == coarser) {
        mask = bit | coarser;
        fade = 0.0f;
        return true;
    }
    if (mask == (bit | coarser)) {
        fade += fadeStep;
        if (fade >= 1.0f) {
            mask = bit;
            fade = 0.0f;
        }
        return true;
    }
    return false;
}

void SelectLOD(const LODGroupRecord& group, uint32_t maximumLODLevel, uint32_t startBit, uint8_t& maskByte, float& fade,
               uint8_t& culled, float metric, float fadeStep)
{
    if (group.forcedMask != 0) {
        maskByte = static_cast<uint8_t>(LowByte(static_cast<uint32_t>(group.forcedMask)));
        fade = 0.0f;
        culled = 0;
        return;
    }
    const int32_t lodCount = std::clamp(group.lodCount, 0, kMaximumLODLevels);
    // The mask with the culled flag as bit 8.
    uint32_t mask = maskByte | (culled != 0 ? kCulledFlagBit : 0u);
    if (maximumLODLevel < static_cast<uint32_t>(lodCount) && metric < group.cullDistance) {
        uint32_t bit = startBit;
        int32_t level = static_cast<int32_t>(maximumLODLevel);
        while (level < lodCount && !(group.switchDistances[level] > metric)) {
            ++level;
            bit = LowByte(bit << 1);
        }
        if (level >= lodCount) {
            mask = 0;
            fade = 0.0f;
        } else {
            const float distance = group.switchDistances[level];
            const uint32_t mode = group.fadeModes[level];
            const float width = std::bit_cast<float>(mode);
            if (width > 0.0f) {
                if (distance - metric < width) {
                    mask = bit | LowByte(bit << 1);
                    fade = (distance - metric) / width;
                } else {
                    mask = bit;
                    fade = 0.0f;
                }
            } else if (mode == kLODFadePercentage) {
                const float previous = level == 0 ? group.startDistance : group.switchDistances[level - 1];
                mask = bit;
                fade = (metric - previous) / (distance - previous);
            } else if (IsAnimatedFade(mode)) {
                if (!AnimateCrossFade(mode, bit, mask, fade, fadeStep)) {
                    mask = bit;
                    fade = 0.0f;
                }
            } else {
                mask = bit;
                fade = 0.0f;
            }
        }
    } else if (lodCount == 0 || !IsAnimatedFade(group.fadeModes[lodCount - 1])) {
        mask = 0;
        fade = 0.0f;
    } else {
        // The last level fades out into the culled state.
        const uint32_t culledBit = 1u << lodCount;
        const uint32_t lastBit = culledBit >> 1;
        if (fadeStep <= 0.0f) {
            mask = culledBit;
            fade = 0.0f;
        } else if (mask == lastBit) {
            mask = culledBit | lastBit;
            fade = 1.0f;
        } else if (mask == (culledBit | lastBit)) {
            fade -= fadeStep;
            if (!(fade > 0.0f)) {
                mask = culledBit;
                fade = 0.0f;
            }
        } else {
            mask = culledBit;
            fade = 0.0f;
        }
    }
    maskByte = static_cast<uint8_t>(LowByte(mask));
    culled = (mask & kCulledFlagBit) != 0 ? 1 : 0;
}

float CalculateLODFade(const LODDataEntry* data, int32_t dataCount, const SceneNode& node)
{
    if (node.lodMask == 0)
        return 0.0f;
    if (data == nullptr || node.lodDataIndex >= dataCount)
        return 0.0f;
    const LODDataEntry& entry = data[node.lodDataIndex];
    if (entry.activeLODMasks == nullptr || entry.lodFades == nullptr || node.lodGroupIndex >= entry.groupCount)
        return 0.0f;
    const uint32_t mask = entry.activeLODMasks[node.lodGroupIndex];
    const float value = entry.lodFades[node.lodGroupIndex];
    const int bits = std::popcount(mask);
    if (bits == 1)
        return value < 0.0f ? 0.0f : -value;
    if ((node.lodMask & mask) == mask || bits > 2)
        return 0.0f;
    // Two adjacent levels: the finer one's share is the fade value.
    const uint32_t finer = mask & (~mask + 1u);
    float g = (node.lodMask & finer) != 0 ? value : 1.0f - value;
    g = g <= 0.5f ? std::clamp(g, 0.0001f, 0.4999f) : std::clamp(g, 0.5001f, 0.9999f);
    return g;
}
