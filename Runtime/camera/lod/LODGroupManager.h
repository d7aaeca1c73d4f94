// The LOD selection: one record per LOD group and, per camera that renders, one result per
// group (the mask of the levels shown and the cross-fade value). Culling hides a renderer
// whose LOD mask shares no bit with its group's mask; the fade reaches the shaders per node.
#pragma once

#include <cstdint>

#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector3.h"

class Camera;
struct SceneNode;

constexpr int kMaximumLODLevels = 8;

// Fade parameters of a level read as bit patterns (a positive float is a cross-fade width).
constexpr uint32_t kLODFadePercentage = 0x80000000u;
constexpr uint32_t kLODFadeAnimated = 0x80000001u;
constexpr uint32_t kLODFadeAnimatedBothWays = 0x80000003u;

struct LODGroupRecord
{
    Vector3f worldReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    float startDistance = 0.0f;
    float cullDistance = 0.0f;
    int32_t lodCount = 0;
    float switchDistances[kMaximumLODLevels] = {};
    uint32_t fadeModes[kMaximumLODLevels] = {};
    int32_t forcedMask = 0;
};

// One camera's results, kept between computations (the animated cross-fades need them).
struct LODCameraState
{
    explicit LODCameraState(MemoryLabel label) : masks(label), fades(label), culled(label) {}

    const Camera* camera = nullptr;
    double lastComputation = 0.0;
    dynamic_array<uint8_t> masks;
    dynamic_array<float> fades;
    // Per group: an animated fade-out past the last level runs or has ended. An 8-level
    // group has no mask bit left for that state, so it is kept here for every group.
    dynamic_array<uint8_t> culled;
};

// What one manager gives a camera's cull.
struct LODCameraData
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    int32_t count = 0;
};

class LODGroupManager
{
public:
    typedef double (*ClockFunction)();

    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // Appends a group record and returns its index (never 0, the null group). The level
    // count is kept to 0-8.
    int32_t AddGroup(const LODGroupRecord& record);
    LODGroupRecord& GetGroup(int32_t index) { return m_Groups[static_cast<size_t>(index)]; }
    int32_t GetGroupCount() const { return static_cast<int32_t>(m_Groups.size()); }

    void SetLODBias(float bias) { m_LODBias = bias; }
    float GetLODBias() const { return m_LODBias; }
    void SetMaximumLODLevel(uint32_t level) { m_MaximumLODLevel = level; }
    uint32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    float GetFadeDuration() const { return m_FadeDuration; }

    // The camera's results, recomputed when the last computation is more than 0.001 s old.
    LODCameraData GetCameraLODData(const LODParameters& parameters, const Camera* camera, float deltaTime);
    // Frees the states not recomputed within the fade duration.
    void PruneCameraStates();
    void RemoveCamera(const Camera* camera);
    int32_t GetCameraStateCount() const { return static_cast<int32_t>(m_CameraStates.size()); }

    // Selection of every group into the arrays (each at least the group count long).
    void CalculateLODMasks(const LODParameters& parameters, uint8_t* masks, float* fades, uint8_t* culled,
                           float deltaTime) const;

    // The time source (TimeSinceStartup unless replaced).
    static void SetClock(ClockFunction clock);
    static double Now();

private:
    void GrowState(LODCameraState& state) const;

    int32_t m_ManagerIndex;
    dynamic_array<LODGroupRecord> m_Groups;
    float m_LODBias;
    uint32_t m_MaximumLODLevel;
    float m_FadeDuration;
    dynamic_array<LODCameraState*> m_CameraStates;
};

// The global manager: null before start-up and after shut-down.
LODGroupManager* GetLODGroupManager();

// Sizes the list to the manager index pool's length with null entries and puts the global
// manager at index 0. No module adds managers per camera in this player.
void CollectLODGroupManagers(const Camera& camera, dynamic_array<LODGroupManager*>& out, bool skipModules);

// The selection of one group: mask byte and fade in and out; culled is the group's
// fade-out flag of the camera state.
void SelectLOD(const LODGroupRecord& group, uint32_t maximumLODLevel, uint32_t startBit, uint8_t& mask, float& fade,
               uint8_t& culled, float metric, float fadeStep);
// One step of an animated cross-fade at the level bit; false when it does not apply. The
// masks here carry the culled flag as bit 8.
bool AnimateCrossFade(uint32_t fadeMode, uint32_t bit, uint32_t& mask, float& fade, float fadeStep);
// The lodFade value of one renderer node.
float CalculateLODFade(const LODDataEntry* data, int32_t dataCount, const SceneNode& node);
