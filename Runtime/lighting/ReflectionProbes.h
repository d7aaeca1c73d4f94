// Reflection probes: the cubemap (or, for card probes, the 2D texture) a renderer's shaders
// sample for specular reflections. The one ReflectionProbes manager keeps the enabled
// probes and per-frame arrays of their data, renders realtime probes on request or every
// frame (spread over frames when time-sliced) with a hidden camera, pools the render
// textures it renders into, and chooses for every renderer the two probes it blends
// between, with the scene's default reflection as fallback.
//
// No probe component class is registered: a ReflectionProbe is a native record that joins
// and leaves the enabled list through the manager.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/lighting/RendererReflectionProbeData.h"

class Camera;
class GameObject;
class RenderTexture;
class Texture;
class Transform;

// Raised while a reflection probe renders (the sky and the main light read it).
extern int32_t probeRenderDepth;

struct ReflectionProbePoolEntry
{
    uint64_t key[2] = {0, 0};
    bool free = false;
    RenderTexture* renderTarget = nullptr;
    RenderTexture* blurTarget = nullptr;
    // The textures are destroyed with the entry.
    bool owned = true;
};

struct ReflectionProbe
{
    enum Type
    {
        kTypeCube = 0,
        kTypeCard = 1
    };
    enum Mode
    {
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2
    };
    enum TimeSlicing
    {
        kAllFacesAtOnce = 0,
        kIndividualFaces = 1,
        kNoTimeSlicing = 2
    };

    std::string name = "Reflection Probe";
    // Where the probe stands (its world position and axes); null: the origin, unturned.
    Transform* transform = nullptr;
    int32_t type = kTypeCube;
    int32_t mode = kModeBaked;
    int32_t refreshMode = 0;
    int32_t timeSlicingMode = kAllFacesAtOnce;
    int32_t resolution = 128;
    int32_t importance = 1;
    Vector3f size{10.0f, 10.0f, 10.0f};
    Vector3f boxOffset{0.0f, 0.0f, 0.0f};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 100.0f;
    int32_t clearFlags = 1;
    int32_t cullingMask = -1;
    ColorRGBA backgroundColor{0.192157f, 0.301961f, 0.474510f, 0.0f};
    // Instance ids of the textures of modes 0 and 2.
    int32_t bakedTexture = 0;
    int32_t customTexture = 0;
    float intensity = 1.0f;
    bool hdr = true;
    bool boxProjection = false;
    bool useOcclusionCulling = true;
    bool refreshPending = false;
    uint32_t renderId = 0;
    int32_t dataIndex = -1;
    // Instance id of the owned realtime texture, 0 without one.
    int32_t realtimeTexture = 0;
    bool realtimeTextureValid = false;
    uint32_t lastRenderFrame = 0;
    ReflectionProbePoolEntry* poolEntry = nullptr;
    // Instance id of the texture a refresh goes to instead of the realtime texture.
    int32_t targetTexture = 0;

    ReflectionProbe() = default;
    ReflectionProbe(const ReflectionProbe&) = delete;
    ReflectionProbe& operator=(const ReflectionProbe&) = delete;
    // Leaves the enabled list and destroys the realtime texture.
    ~ReflectionProbe();

    // By mode: the baked texture, the realtime texture once rendered (else the built-in
    // black cube), the custom texture; "Unknown probe mode: %d" and null for other modes.
    Texture* GetTexture() const;
    // The texture's decode values scaled by the intensity (usage 0's without a texture).
    Vector4f GetDecodeValues() const;
    Vector3f GetExtents() const;
    Vector3f GetPosition() const;
    // Centre = world position + box offset.
    AABB GetBounds() const;
    // Requests a refresh; the render id (the frame count of the request, or the pending one).
    uint32_t RenderProbe(int32_t timeSlicing, Texture* target, bool force);
};

// The reflection-probe manager's data as render jobs read it (SharedRendererScene keeps a
// copy per cull): the default reflection and, per cube probe (its per-frame index), texture
// instance id and device texture, importance, decode values, position and two box entries
// (centre with box projection 1 or 0, then extents).
struct ReflectionProbesData
{
    int32_t defaultReflectionID = 0; // cubemap instance id, 0 when none is set
    float defaultIntensity = 1.0f;
    bool defaultReflectionMissing = true;
    Vector4f defaultDecodeValues{1.0f, 1.0f, 0.0f, 0.0f};
    // What a renderer without probes receives.
    RendererReflectionProbeData defaultData;
    dynamic_array<int32_t> probeTextures;
    dynamic_array<TextureID> probeDeviceTextures;
    dynamic_array<float> probeImportance;
    dynamic_array<Vector4f> probeBoxes;
    dynamic_array<Vector4f> probeDecodeValues;
    dynamic_array<Vector3f> probePositions;

    explicit ReflectionProbesData(MemoryLabel label = kMemLabelDynamicArray);
    void CopyFrom(const ReflectionProbesData& other);
    // The number of cube probes every array holds.
    size_t GetCubeCount() const;
};

// The choice for a renderer's box over the data: with an anchor probe (index, importance)
// that one alone, else every probe whose box meets the renderer's, the best two of them in
// the slots and the blend by their overlaps; the default data when none.
void ChooseReflectionProbes(const ReflectionProbesData& data, const AABB& rendererBounds, int32_t anchorIndex,
                            int32_t anchorImportance, int32_t usage, RendererReflectionProbeData& out);
// The data a render node draws with from the two probes its preparation chose (-1 for the
// default): their slots and the blend recomputed for the node's box. A first probe whose box
// does not meet the node's is its anchor and draws alone.
void BlendReflectionProbes(const ReflectionProbesData& data, const AABB& nodeBounds, int32_t index0, int32_t index1,
                           int32_t usage, RendererReflectionProbeData& out);

class ReflectionProbes
{
public:
    // One queued step of a refresh: 0 render faces, 1 first blur, 2 finish, 3 all at once.
    struct Request
    {
        ReflectionProbe* probe;
        uint32_t faceMask;
        int32_t step;
    };

    ReflectionProbes();
    ~ReflectionProbes();
    ReflectionProbes(const ReflectionProbes&) = delete;
    ReflectionProbes& operator=(const ReflectionProbes&) = delete;

    // Stores the default reflection (cubemap instance id, 0 for none) and its intensity and
    // rebuilds the per-frame data.
    void SetDefaultReflection(int32_t cubemapInstanceID, float intensity);
    // The snapshot render jobs read (SharedRendererScene keeps a copy).
    const ReflectionProbesData& GetData() const { return *m_Snapshot; }

    // The enabled list (in joining order).
    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(ReflectionProbe& probe);
    bool IsEnabled(const ReflectionProbe& probe) const;
    const dynamic_array<ReflectionProbe*>& GetEnabledProbes() const { return m_Enabled; }

    // Once per frame after the cameras: every-frame probes scheduled, the per-frame data
    // rebuilt, requests executed when the quality level allows realtime probes.
    void Update();
    void UpdateData();
    void Schedule(int32_t step, ReflectionProbe& probe, uint32_t faceMask);

    void ChooseForRenderer(const AABB& rendererBounds, int32_t anchorIndex, int32_t anchorImportance, int32_t usage,
                           RendererReflectionProbeData& out) const;
    // The box and anchor probe (per-frame index and importance, -1 and 0 for none) of a
    // renderer with the anchor transform (or null).
    void GetAnchor(const Transform* anchor, const AABB& worldBounds, AABB& outBounds, int32_t& outIndex,
                   int32_t& outImportance) const;
    const RendererReflectionProbeData& GetDefaultData() const { return m_DefaultData; }

    // The hidden "Reflection Probes Camera", made when missing.
    Camera* GetReflectionProbeCamera();
    // The sky alone rendered from the origin into the cube render texture's masked faces.
    bool RenderSkyOnly(RenderTexture* target, uint32_t faceMask = 63);

    // Destroys every free pool entry with its textures (the active scene changed).
    void DestroyFreePoolEntries();
    const dynamic_array<ReflectionProbePoolEntry*>& GetPool() const { return m_Pool; }
    const dynamic_array<Request>& GetPendingAllAtOnce() const { return m_AllAtOnce; }
    const std::deque<Request>& GetPendingTimeSliced() const { return m_TimeSliced; }
    bool CanSchedule() const { return m_CanSchedule; }

    // The per-frame cube records (index = dataIndex).
    struct CubeRecord
    {
        int32_t textureID;
        TextureID deviceTexture;
        Vector4f decodeValues;
        Vector3f position;
        float boxProjection;
        int32_t importance;
    };
    struct CardTransform
    {
        Vector3f position;
        Vector3f forward;
    };
    struct CardRecord
    {
        int32_t textureID;
        Vector4f decodeValues;
    };
    const dynamic_array<AABB>& GetCubeBounds() const { return m_CubeBounds; }
    const dynamic_array<CubeRecord>& GetCubeRecords() const { return m_CubeRecords; }
    const dynamic_array<CardRecord>& GetCardRecords() const { return m_CardRecords; }

    // Destroys the probe camera and every pool entry (clean-up).
    void Cleanup();

private:
    void RebuildDefaultData();
    void WriteRecord(ReflectionProbe& probe);
    void BlackenRecords();
    void RefreshSnapshot();
    void Execute(const Request& request);
    void RenderFaces(ReflectionProbe& probe, uint32_t faceMask);
    void Blur(ReflectionProbe& probe, uint32_t faceMask, int32_t step);
    void Finish(ReflectionProbe& probe);
    ReflectionProbePoolEntry* AcquirePoolEntry(const ReflectionProbe& probe);
    void ReleasePoolEntry(ReflectionProbe& probe);
    bool RenderCube(ReflectionProbe* probe, RenderTexture* target, uint32_t faceMask);
    void RenderCard(ReflectionProbe& probe, RenderTexture* target);

    int32_t m_DefaultReflection = 0;
    float m_DefaultIntensity = 1.0f;
    int32_t m_ProbeCamera = 0;
    dynamic_array<ReflectionProbe*> m_Enabled;
    int32_t m_CachedQuality = -1;
    dynamic_array<ReflectionProbePoolEntry*> m_Pool;
    dynamic_array<Request> m_AllAtOnce;
    std::deque<Request> m_TimeSliced;
    bool m_CanSchedule = true;
    dynamic_array<AABB> m_CubeBounds;
    dynamic_array<CubeRecord> m_CubeRecords;
    dynamic_array<CardTransform> m_CardTransforms;
    dynamic_array<CardRecord> m_CardRecords;
    dynamic_array<Vector3f> m_CardAxes; // x axis / scale x, y axis / scale y per card probe
    RendererReflectionProbeData m_DefaultData;
    ReflectionProbesData* m_Snapshot;
};

// The look-up of the module answering for class 218 (terrain): the box and anchor probe
// (per-frame index and importance) of a renderer anchored to a game object carrying such a
// component. No such module exists in this player; null leaves the anchor's place.
typedef void (*ReflectionProbeAnchorLookup)(const GameObject& anchorObject, const AABB& worldBounds, AABB& outBounds,
                                            int32_t& outIndex, int32_t& outImportance);
void SetReflectionProbeAnchorLookup(ReflectionProbeAnchorLookup lookup);

ReflectionProbes& GetReflectionProbes();
// Made by the render settings' class start-up, destroyed by its clean-up.
void CreateReflectionProbes();
void DestroyReflectionProbes();
ReflectionProbes* GetReflectionProbesPtr();

// A render texture for the probe: resolution clamped to 16..2048 with a warning, cube or 2D
// by type, HDR or LDR format, mip-mapped when the device can; created at once.
RenderTexture* CreateReflectionProbeRenderTexture(const ReflectionProbe& probe);
