#include "Runtime/lighting/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/renderloops/ImageFilters.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/hash/SpookyHash.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/cubemaps/CubemapGPUUtility.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"
#include "Runtime/textures/render/RenderTexture.h"

int32_t probeRenderDepth = 0;

namespace {

ReflectionProbes* gReflectionProbes = nullptr;
ReflectionProbeAnchorLookup gAnchorLookup = nullptr;
constexpr int32_t kTerrainClassID = 218;

constexpr int kHideAndDontSave = 61;
constexpr int32_t kMinResolution = 16;
constexpr int32_t kMaxResolution = 2048;

uint32_t CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<uint32_t>(time->GetFrameCount()) : 0u;
}

template <class T> T* Resolve(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && IsDerivedFrom(object, T::kClassID) ? static_cast<T*>(object) : nullptr;
}

void DestroyTexture(int32_t& instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        DestroySingleObject(object);
    instanceID = 0;
}

void DestroyTexture(RenderTexture*& texture)
{
    if (texture != nullptr)
        DestroySingleObject(texture);
    texture = nullptr;
}

int32_t ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetReflectionBounces() : 1;
}

// Decode values of a texture of HDR usage 0 (or none).
Vector4f NoTextureDecodeValues()
{
    return GetTextureDecodeValues(0, 0);
}

Vector4f DecodeValuesOf(const Texture* texture, float intensity)
{
    Vector4f values = texture != nullptr
                          ? GetTextureDecodeValues(texture->GetLightmapFormat(),
                                                   GetActiveColorSpace() == 1 ? texture->GetStoredColorSpace() : 0)
                          : NoTextureDecodeValues();
    values.x *= intensity;
    return values;
}

float Quantise(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return std::floor(clamped * 255.0f + 0.5f) / 255.0f;
}

float Volume(const Vector3f& extents)
{
    return 8.0f * extents.x * extents.y * extents.z;
}

// Volume of the overlap of two boxes; false when they do not meet.
bool Intersection(const AABB& a, const AABB& b, float& outVolume)
{
    const Vector3f lo = Max(a.GetMin(), b.GetMin());
    const Vector3f hi = Min(a.GetMax(), b.GetMax());
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
        return false;
    outVolume = (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
    return true;
}

bool Inside(const AABB& inner, const AABB& outer)
{
    const Vector3f a = inner.GetMin(), b = inner.GetMax(), c = outer.GetMin(), d = outer.GetMax();
    return a.x >= c.x && a.y >= c.y && a.z >= c.z && b.x <= d.x && b.y <= d.y && b.z <= d.z;
}

AABB Enclose(const AABB& a, const AABB& b)
{
    const Vector3f lo = Min(a.GetMin(), b.GetMin());
    const Vector3f hi = Max(a.GetMax(), b.GetMax());
    return AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f);
}

// The sky-only render culls every renderer away.
int32_t CullEverything(void*, const CullingParameters&, int32_t, int32_t*, int32_t)
{
    return 0;
}

void OnActiveSceneChanged(int, int)
{
    if (gReflectionProbes != nullptr)
        gReflectionProbes->DestroyFreePoolEntries();
}

void UpdateReflectionProbesHook()
{
    if (gReflectionProbes != nullptr)
        gReflectionProbes->Update();
}

struct ConnectHook
{
    ConnectHook() { GetCameraRenderHooks().updateReflectionProbes = &UpdateReflectionProbesHook; }
} s_ConnectHook;

// Raises probeRenderDepth and overrides the quality level's shadow distance for one probe
// render; both are restored on every way out.
class ProbeRenderScope
{
public:
    explicit ProbeRenderScope(const ReflectionProbe* probe)
    {
        ++probeRenderDepth;
        m_Quality = GetQualitySettingsPtr();
        if (m_Quality != nullptr && probe != nullptr) {
            m_Saved = m_Quality->GetCurrentShadowDistance();
            m_Quality->SetShadowDistance(probe->shadowDistance);
            m_Restore = true;
        }
    }
    ~ProbeRenderScope()
    {
        if (m_Restore && GetQualitySettingsPtr() == m_Quality)
            m_Quality->SetShadowDistance(m_Saved);
        --probeRenderDepth;
    }
    ProbeRenderScope(const ProbeRenderScope&) = delete;
    ProbeRenderScope& operator=(const ProbeRenderScope&) = delete;

private:
    QualitySettings* m_Quality = nullptr;
    float m_Saved = 0.0f;
    bool m_Restore = false;
};

// The finished render into the probe's texture: the cube blend of the render target with
// itself for cube probes; a card's 2D view, which the cube blend cannot read, is blitted.
void CopyRender(const ReflectionProbe& probe, RenderTexture* source, RenderTexture* destination)
{
    if (probe.type != ReflectionProbe::kTypeCard) {
        BlendCubemaps(source, source, destination, 1.0f);
        return;
    }
    if (ShaderPassState* state = GetGlobalShaderPassStatePtr())
        ImageFilters::BlitCopy(*state, source, destination);
}

} // namespace

// ---- ReflectionProbe -----------------------------------------------------------------------

ReflectionProbe::~ReflectionProbe()
{
    if (gReflectionProbes != nullptr)
        gReflectionProbes->RemoveProbe(*this);
    DestroyTexture(realtimeTexture);
}

Texture* ReflectionProbe::GetTexture() const
{
    switch (mode) {
    case kModeBaked:
        return Resolve<Texture>(bakedTexture);
    case kModeRealtime:
        if (realtimeTextureValid)
            if (Texture* texture = Resolve<Texture>(realtimeTexture))
                return texture;
        return GetBlackCubeTexture();
    case kModeCustom:
        return Resolve<Texture>(customTexture);
    default: {
        char message[64];
        std::snprintf(message, sizeof(message), "Unknown probe mode: %d", mode);
        ErrorString(message);
        return nullptr;
    }
    }
}

Vector4f ReflectionProbe::GetDecodeValues() const
{
    return DecodeValuesOf(GetTexture(), intensity);
}

Vector3f ReflectionProbe::GetExtents() const
{
    return Vector3f(std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f);
}

Vector3f ReflectionProbe::GetPosition() const
{
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

AABB ReflectionProbe::GetBounds() const
{
    return AABB(GetPosition() + boxOffset, GetExtents());
}

uint32_t ReflectionProbe::RenderProbe(int32_t timeSlicing, Texture* target, bool force)
{
    ReflectionProbes& probes = GetReflectionProbes();
    if (!probes.IsEnabled(*this))
        WarningString("Attempting to update a disabled Reflection Probe. Action will be ignored.");
    if (refreshPending && !force)
        return renderId;
    refreshPending = false;
    poolEntry = nullptr;
    targetTexture = target != nullptr ? target->GetInstanceID() : 0;
    if (timeSlicing == kIndividualFaces) {
        for (uint32_t f = 0; f < 6; ++f)
            probes.Schedule(0, *this, 1u << f);
        probes.Schedule(1, *this, 63);
        probes.Schedule(2, *this, 63);
    } else if (timeSlicing == kNoTimeSlicing) {
        probes.Schedule(3, *this, 63);
    } else {
        probes.Schedule(0, *this, 63);
        probes.Schedule(1, *this, 63);
        probes.Schedule(2, *this, 63);
    }
    // The all-at-once request set the flag itself when it was queued.
    if (timeSlicing != kNoTimeSlicing && probes.IsEnabled(*this) && probes.CanSchedule())
        refreshPending = true;
    renderId = CurrentFrame();
    return renderId;
}

// ---- manager -------------------------------------------------------------------------------

ReflectionProbes::ReflectionProbes()
    : m_Enabled(kMemLabelRenderer), m_Pool(kMemLabelRenderer), m_AllAtOnce(kMemLabelRenderer),
      m_CubeBounds(kMemLabelRenderer), m_CubeRecords(kMemLabelRenderer), m_CardTransforms(kMemLabelRenderer),
      m_CardRecords(kMemLabelRenderer), m_CardAxes(kMemLabelRenderer),
      m_Snapshot(VorlaNew<ReflectionProbesData>(kMemLabelRenderer))
{
    GetEngineCallbacks().onActiveSceneChanged.Register(&OnActiveSceneChanged);
    RebuildDefaultData();
    RefreshSnapshot();
}

ReflectionProbes::~ReflectionProbes()
{
    GetEngineCallbacks().onActiveSceneChanged.Unregister(&OnActiveSceneChanged);
    Cleanup();
    for (ReflectionProbe* probe : m_Enabled)
        probe->dataIndex = -1;
    m_Enabled.clear();
    VorlaDelete(m_Snapshot, kMemLabelRenderer);
}

void ReflectionProbes::Cleanup()
{
    if (Camera* camera = Resolve<Camera>(m_ProbeCamera))
        DestroyObjectImmediate(&camera->GetGameObject());
    m_ProbeCamera = 0;
    m_AllAtOnce.clear();
    m_TimeSliced.clear();
    for (ReflectionProbe* probe : m_Enabled)
        probe->poolEntry = nullptr;
    for (ReflectionProbePoolEntry* entry : m_Pool) {
        if (entry->owned) {
            DestroyTexture(entry->renderTarget);
            DestroyTexture(entry->blurTarget);
        }
        VorlaDelete(entry, kMemLabelRenderer);
    }
    m_Pool.clear();
}

void ReflectionProbes::SetDefaultReflection(int32_t cubemapInstanceID, float intensity)
{
    m_DefaultReflection = cubemapInstanceID;
    m_DefaultIntensity = intensity;
    UpdateData();
}

void ReflectionProbes::AddProbe(ReflectionProbe& probe)
{
    if (!IsEnabled(probe))
        m_Enabled.push_back(&probe);
}

void ReflectionProbes::RemoveProbe(ReflectionProbe& probe)
{
    const auto found = std::find(m_Enabled.begin(), m_Enabled.end(), &probe);
    if (found == m_Enabled.end())
        return;
    m_Enabled.erase(found);
    probe.dataIndex = -1;
    // Its queued steps go with it; its render targets return to the pool.
    m_AllAtOnce.erase(
        std::remove_if(m_AllAtOnce.begin(), m_AllAtOnce.end(), [&](const Request& r) { return r.probe == &probe; }),
        m_AllAtOnce.end());
    m_TimeSliced.erase(
        std::remove_if(m_TimeSliced.begin(), m_TimeSliced.end(), [&](const Request& r) { return r.probe == &probe; }),
        m_TimeSliced.end());
    ReleasePoolEntry(probe);
    probe.refreshPending = false;
}

bool ReflectionProbes::IsEnabled(const ReflectionProbe& probe) const
{
    return std::find(m_Enabled.begin(), m_Enabled.end(), &probe) != m_Enabled.end();
}

void ReflectionProbes::Schedule(int32_t step, ReflectionProbe& probe, uint32_t faceMask)
{
    if (!IsEnabled(probe))
        return;
    if (!m_CanSchedule) {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has been "
                      "detected.",
                      probe.name.c_str());
        WarningString(message);
        return;
    }
    if (step == 3) {
        const bool queued = std::any_of(m_AllAtOnce.begin(), m_AllAtOnce.end(),
                                        [&](const Request& r) { return r.probe == &probe && r.step == 3; });
        if (!queued)
            m_AllAtOnce.push_back(Request{&probe, faceMask, 3});
        probe.refreshPending = true;
        return;
    }
    m_TimeSliced.push_back(Request{&probe, faceMask, step});
}

void ReflectionProbes::RebuildDefaultData()
{
    RendererReflectionProbeData data;
    const Texture* texture = Resolve<Texture>(m_DefaultReflection);
    for (ReflectionProbeSlot& slot : data.probes) {
        slot.center = Vector3f(0.0f, 0.0f, 0.0f);
        const float inf = std::numeric_limits<float>::infinity();
        slot.extents = Vector3f(inf, inf, inf);
        slot.textureID = m_DefaultReflection;
        slot.deviceTexture = texture != nullptr ? texture->GetTextureID() : GetBlackCubeTextureID();
        slot.decodeValues = DecodeValuesOf(texture, m_DefaultIntensity);
        slot.position = Vector3f(0.0f, 0.0f, 0.0f);
        slot.boxProjection = 0.0f;
        slot.dataIndex = -1;
    }
    data.blend = 0.0f;
    m_DefaultData = data;
}

void ReflectionProbes::WriteRecord(ReflectionProbe& probe)
{
    if (probe.dataIndex < 0)
        return;
    const size_t i = static_cast<size_t>(probe.dataIndex);
    Texture* texture = probe.GetTexture();
    if (probe.type == ReflectionProbe::kTypeCube) {
        if (i >= m_CubeRecords.size())
            return;
        if (texture == nullptr)
            texture = GetBlackCubeTexture();
        m_CubeBounds[i] = probe.GetBounds();
        m_CubeRecords[i] = CubeRecord{texture != nullptr ? texture->GetInstanceID() : 0,
                                      texture != nullptr ? texture->GetTextureID() : GetBlackCubeTextureID(),
                                      probe.GetDecodeValues(),
                                      probe.GetPosition(),
                                      probe.boxProjection ? 1.0f : 0.0f,
                                      probe.importance};
    } else {
        if (i >= m_CardRecords.size())
            return;
        if (texture == nullptr)
            texture = GetBlackTexture();
        const Vector3f position = probe.GetPosition();
        Vector3f forward(0.0f, 0.0f, 1.0f), right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
        Vector3f scale(1.0f, 1.0f, 1.0f);
        if (probe.transform != nullptr) {
            forward = probe.transform->TransformDirection(forward);
            right = probe.transform->TransformDirection(right);
            up = probe.transform->TransformDirection(up);
            scale = probe.transform->GetLossyWorldScale();
        }
        m_CardTransforms[i] = CardTransform{position, forward};
        m_CardRecords[i] = CardRecord{texture != nullptr ? texture->GetInstanceID() : 0, probe.GetDecodeValues()};
        m_CardAxes[2 * i] = right / std::max(scale.x, 0.01f);
        m_CardAxes[2 * i + 1] = up / std::max(scale.y, 0.01f);
    }
}

void ReflectionProbes::UpdateData()
{
    m_CubeBounds.clear();
    m_CubeRecords.clear();
    m_CardTransforms.clear();
    m_CardRecords.clear();
    m_CardAxes.clear();
    RebuildDefaultData();
    for (ReflectionProbe* probe : m_Enabled) {
        if (probe->type == ReflectionProbe::kTypeCube) {
            probe->dataIndex = static_cast<int32_t>(m_CubeRecords.size());
            m_CubeBounds.emplace_back();
            m_CubeRecords.emplace_back();
        } else {
            probe->dataIndex = static_cast<int32_t>(m_CardRecords.size());
            m_CardTransforms.emplace_back();
            m_CardRecords.emplace_back();
            m_CardAxes.emplace_back();
            m_CardAxes.emplace_back();
        }
        WriteRecord(*probe);
    }
    RefreshSnapshot();
}

// With one bounce the probes do not see each other: every record shows black.
void ReflectionProbes::BlackenRecords()
{
    const Texture* blackCube = GetBlackCubeTexture();
    const Texture* black = GetBlackTexture();
    for (CubeRecord& record : m_CubeRecords) {
        record.textureID = blackCube != nullptr ? blackCube->GetInstanceID() : 0;
        record.deviceTexture = GetBlackCubeTextureID();
        record.decodeValues = NoTextureDecodeValues();
    }
    for (CardRecord& record : m_CardRecords) {
        record.textureID = black != nullptr ? black->GetInstanceID() : 0;
        record.decodeValues = NoTextureDecodeValues();
    }
    RefreshSnapshot();
}

void ReflectionProbes::RefreshSnapshot()
{
    ReflectionProbesData& data = *m_Snapshot;
    data.defaultReflectionID = m_DefaultReflection;
    data.defaultIntensity = m_DefaultIntensity;
    data.defaultReflectionMissing = m_DefaultReflection == 0;
    data.defaultDecodeValues = m_DefaultData.probes[0].decodeValues;
    data.defaultData = m_DefaultData;
    data.probeTextures.clear();
    data.probeDeviceTextures.clear();
    data.probeImportance.clear();
    data.probeBoxes.clear();
    data.probeDecodeValues.clear();
    data.probePositions.clear();
    for (size_t i = 0; i < m_CubeRecords.size(); ++i) {
        const CubeRecord& record = m_CubeRecords[i];
        data.probeTextures.push_back(record.textureID);
        data.probeDeviceTextures.push_back(record.deviceTexture);
        data.probePositions.push_back(record.position);
        data.probeImportance.push_back(static_cast<float>(record.importance));
        const AABB& box = m_CubeBounds[i];
        data.probeBoxes.push_back(Vector4f(box.m_Center.x, box.m_Center.y, box.m_Center.z, record.boxProjection));
        data.probeBoxes.push_back(Vector4f(box.m_Extent.x, box.m_Extent.y, box.m_Extent.z, 0.0f));
        data.probeDecodeValues.push_back(record.decodeValues);
    }
}

void ReflectionProbes::Update()
{
    // Copied first: a refresh may not change the list, but a probe's owner might.
    const dynamic_array<ReflectionProbe*> enabled = m_Enabled;
    for (ReflectionProbe* probe : enabled)
        if (probe->mode == ReflectionProbe::kModeRealtime && probe->refreshMode == 1)
            probe->RenderProbe(probe->timeSlicingMode, Resolve<Texture>(probe->targetTexture), false);
    UpdateData();
    const QualitySettings* quality = GetQualitySettingsPtr();
    m_CachedQuality = quality != nullptr && quality->GetCurrent().realtimeReflectionProbes ? 1 : 0;
    if (m_CachedQuality == 0)
        return;
    m_CanSchedule = false;
    const dynamic_array<Request> allAtOnce = m_AllAtOnce;
    m_AllAtOnce.clear();
    for (const Request& request : allAtOnce)
        Execute(request);
    if (!m_TimeSliced.empty()) {
        const Request request = m_TimeSliced.front();
        m_TimeSliced.pop_front();
        Execute(request);
    }
    m_CanSchedule = true;
}

void ReflectionProbes::Execute(const Request& request)
{
    // A probe that left the list took its requests along; this guards a stale pointer.
    if (request.probe == nullptr || !IsEnabled(*request.probe))
        return;
    ReflectionProbe& probe = *request.probe;
    switch (request.step) {
    case 0:
        RenderFaces(probe, request.faceMask);
        break;
    case 1:
        Blur(probe, request.faceMask, 1);
        break;
    case 2:
        Blur(probe, 63, 2);
        Finish(probe);
        break;
    case 3: {
        const int32_t bounces = std::max(ReflectionBounces(), 1);
        for (int32_t b = 0; b < bounces; ++b) {
            RenderFaces(probe, 63);
            Blur(probe, 63, 1);
            Blur(probe, 63, 2);
            Finish(probe);
        }
        break;
    }
    default:
        break;
    }
}

void ReflectionProbes::RenderFaces(ReflectionProbe& probe, uint32_t faceMask)
{
    const bool oneBounce = ReflectionBounces() == 1;
    if (oneBounce)
        BlackenRecords();
    if (probe.poolEntry == nullptr)
        probe.poolEntry = AcquirePoolEntry(probe);
    if (probe.poolEntry != nullptr && probe.poolEntry->renderTarget != nullptr) {
        if (probe.type == ReflectionProbe::kTypeCube)
            RenderCube(&probe, probe.poolEntry->renderTarget, faceMask);
        else
            RenderCard(probe, probe.poolEntry->renderTarget);
    }
    if (oneBounce)
        UpdateData();
}

void ReflectionProbes::Blur(ReflectionProbe& probe, uint32_t faceMask, int32_t step)
{
    ReflectionProbePoolEntry* entry = probe.poolEntry;
    if (entry == nullptr || entry->renderTarget == nullptr || !entry->renderTarget->GetMipMap() ||
        probe.type != ReflectionProbe::kTypeCube)
        return;
    if (step == 1)
        CopyAndBlurCubemap(entry->renderTarget, entry->blurTarget, 1, faceMask, 1, 1, false);
    else
        CopyAndBlurCubemap(entry->renderTarget, entry->blurTarget, 1, 63, 2, 0xFFFFFFFFu, true);
}

void ReflectionProbes::Finish(ReflectionProbe& probe)
{
    ReflectionProbePoolEntry* entry = probe.poolEntry;
    RenderTexture* source = entry != nullptr ? entry->renderTarget : nullptr;
    if (source != nullptr) {
        if (RenderTexture* target = Resolve<RenderTexture>(probe.targetTexture)) {
            CopyRender(probe, source, target);
            DestroyTexture(probe.realtimeTexture);
            probe.realtimeTextureValid = false;
        } else {
            RenderTexture* own = Resolve<RenderTexture>(probe.realtimeTexture);
            if (own == nullptr) {
                own = CreateReflectionProbeRenderTexture(probe);
                probe.realtimeTexture = own != nullptr ? own->GetInstanceID() : 0;
            }
            if (own != nullptr) {
                CopyRender(probe, source, own);
                probe.realtimeTextureValid = true;
                probe.lastRenderFrame = CurrentFrame();
            }
        }
    }
    // Cleared with a target texture too, so that the next request is not taken for a
    // pending one.
    probe.refreshPending = false;
    WriteRecord(probe);
    RefreshSnapshot();
    ReleasePoolEntry(probe);
}

ReflectionProbePoolEntry* ReflectionProbes::AcquirePoolEntry(const ReflectionProbe& probe)
{
    const int32_t colorSpace = GetActiveColorSpace();
    const int32_t values[6] = {IsGfxDevicePresent() ? static_cast<int32_t>(GetGfxDevice().GetRenderer()) : -1,
                               probe.type,
                               probe.resolution,
                               probe.hdr ? 1 : 0,
                               colorSpace,
                               colorSpace == 1 && !probe.hdr ? 1 : 0};
    uint64_t key[2] = {0, 0};
    SpookyHash128(values, sizeof(values), key[0], key[1]);
    for (ReflectionProbePoolEntry* entry : m_Pool)
        if (entry->free && entry->key[0] == key[0] && entry->key[1] == key[1]) {
            entry->free = false;
            return entry;
        }
    RenderTexture* renderTarget = CreateReflectionProbeRenderTexture(probe);
    if (renderTarget == nullptr)
        return nullptr;
    ReflectionProbePoolEntry* entry = VorlaNew<ReflectionProbePoolEntry>(kMemLabelRenderer);
    entry->key[0] = key[0];
    entry->key[1] = key[1];
    entry->free = false;
    entry->renderTarget = renderTarget;
    entry->blurTarget = CreateReflectionProbeRenderTexture(probe);
    entry->owned = true;
    m_Pool.push_back(entry);
    return entry;
}

void ReflectionProbes::ReleasePoolEntry(ReflectionProbe& probe)
{
    if (probe.poolEntry != nullptr)
        probe.poolEntry->free = true;
    probe.poolEntry = nullptr;
}

void ReflectionProbes::DestroyFreePoolEntries()
{
    dynamic_array<ReflectionProbePoolEntry*> kept(kMemLabelRenderer);
    for (ReflectionProbePoolEntry* entry : m_Pool) {
        if (!entry->free) {
            kept.push_back(entry);
            continue;
        }
        if (entry->owned) {
            DestroyTexture(entry->renderTarget);
            DestroyTexture(entry->blurTarget);
        }
        VorlaDelete(entry, kMemLabelRenderer);
    }
    m_Pool.swap(kept);
}

Camera* ReflectionProbes::GetReflectionProbeCamera()
{
    if (Camera* camera = Resolve<Camera>(m_ProbeCamera))
        return camera;
    GameObject* holder =
        CreateGameObjectWithHideFlags("Reflection Probes Camera", true, kHideAndDontSave, "Camera", nullptr);
    Camera* camera = holder != nullptr ? static_cast<Camera*>(holder->FindComponentOfType(Camera::kClassID)) : nullptr;
    if (camera == nullptr)
        return nullptr;
    m_ProbeCamera = camera->GetInstanceID();
    // Disabled: it renders only when a probe asks, never in the camera loop.
    camera->SetEnabled(false);
    return camera;
}

bool ReflectionProbes::RenderCube(ReflectionProbe* probe, RenderTexture* target, uint32_t faceMask)
{
    Camera* camera = GetReflectionProbeCamera();
    Transform* transform = camera != nullptr ? camera->GetTransformPtr() : nullptr;
    if (transform == nullptr || target == nullptr)
        return false;
    target->DiscardContents(faceMask == 63, true);
    transform->SetRotation(Quaternionf::identity());
    camera->SetOrthographic(false);
    const ProbeRenderScope scope(probe);
    if (probe == nullptr) {
        transform->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        camera->SetClearFlags(Camera::kClearSkybox);
        camera->SetAspect(1.0f);
        return camera->RenderToCubemap(target, static_cast<int>(faceMask), &CullEverything, nullptr);
    }
    transform->SetPosition(probe->GetPosition());
    camera->SetNear(probe->nearClip);
    camera->SetFar(probe->farClip);
    camera->SetClearFlags(static_cast<uint32_t>(probe->clearFlags));
    const ColorRGBA& c = probe->backgroundColor;
    camera->SetBackgroundColor(ColorRGBA(Quantise(c.r), Quantise(c.g), Quantise(c.b), Quantise(c.a)));
    camera->SetCullingMask(static_cast<uint32_t>(probe->cullingMask));
    camera->SetAspect(1.0f);
    camera->SetOcclusionCulling(probe->useOcclusionCulling);
    return camera->RenderToCubemap(target, static_cast<int>(faceMask), nullptr, nullptr);
}

void ReflectionProbes::RenderCard(ReflectionProbe& probe, RenderTexture* target)
{
    Camera* camera = GetReflectionProbeCamera();
    Transform* transform = camera != nullptr ? camera->GetTransformPtr() : nullptr;
    if (transform == nullptr || target == nullptr)
        return;
    Vector3f forward(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f), scale(1.0f, 1.0f, 1.0f);
    if (probe.transform != nullptr) {
        forward = probe.transform->TransformDirection(forward);
        up = probe.transform->TransformDirection(up);
        scale = probe.transform->GetLossyWorldScale();
    }
    transform->SetPosition(probe.GetPosition() + forward * probe.nearClip);
    Quaternionf rotation = Quaternionf::identity();
    if (Quaternionf::LookRotation(-forward, -up, rotation))
        transform->SetRotation(rotation);
    camera->SetNear(probe.nearClip);
    camera->SetFar(probe.farClip);
    camera->SetOrthographic(true);
    const float orthoSize = std::max(scale.y, 0.01f);
    camera->SetOrthographicSize(orthoSize);
    camera->SetAspect(std::max(scale.x, 0.01f) / orthoSize);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    const ProbeRenderScope scope(&probe);
    camera->SetClearFlags(static_cast<uint32_t>(probe.clearFlags));
    const ColorRGBA& c = probe.backgroundColor;
    camera->SetBackgroundColor(ColorRGBA(Quantise(c.r), Quantise(c.g), Quantise(c.b), Quantise(c.a)));
    camera->SetCullingMask(static_cast<uint32_t>(probe.cullingMask));
    camera->SetOcclusionCulling(probe.useOcclusionCulling);
    camera->SetTargetTexture(target);
    camera->StandaloneRender(kRenderFlagSetTarget, nullptr, "");
    camera->SetTargetTexture(nullptr);
}

bool ReflectionProbes::RenderSkyOnly(RenderTexture* target, uint32_t faceMask)
{
    return RenderCube(nullptr, target, faceMask);
}

void ReflectionProbes::ChooseForRenderer(const AABB& rendererBounds, int32_t anchorIndex, int32_t anchorImportance,
                                         int32_t usage, RendererReflectionProbeData& out) const
{
    ChooseReflectionProbes(*m_Snapshot, rendererBounds, anchorIndex, anchorImportance, usage, out);
}

void ReflectionProbes::GetAnchor(const Transform* anchor, const AABB& worldBounds, AABB& outBounds, int32_t& outIndex,
                                 int32_t& outImportance) const
{
    outBounds = worldBounds;
    outIndex = -1;
    outImportance = 0;
    if (anchor == nullptr)
        return;
    for (const ReflectionProbe* probe : m_Enabled) {
        if (probe->transform == nullptr || probe->transform->GetGameObjectPtr() != anchor->GetGameObjectPtr())
            continue;
        if (probe->type == ReflectionProbe::kTypeCube && probe->dataIndex != -1) {
            outIndex = probe->dataIndex;
            outImportance = probe->importance;
            return;
        }
        break;
    }
    // A component of class 218 (terrain) leaves the choice to the module answering for it.
    const GameObject* holder = anchor->GetGameObjectPtr();
    if (gAnchorLookup != nullptr && holder != nullptr)
        for (size_t i = 0; i < holder->GetComponentCount(); ++i)
            if (holder->GetComponentClassIDAtIndex(i) == kTerrainClassID) {
                gAnchorLookup(*holder, worldBounds, outBounds, outIndex, outImportance);
                return;
            }
    // No probe on the anchor and no module answering for it: the anchor's place.
    outBounds.m_Center = anchor->GetPosition();
}

void SetReflectionProbeAnchorLookup(ReflectionProbeAnchorLookup lookup)
{
    gAnchorLookup = lookup;
}

// ---- the choice over the per-frame data -------------------------------------------------------

ReflectionProbesData::ReflectionProbesData(MemoryLabel label)
    : probeTextures(label), probeDeviceTextures(label), probeImportance(label), probeBoxes(label),
      probeDecodeValues(label), probePositions(label)
{
}

void ReflectionProbesData::CopyFrom(const ReflectionProbesData& other)
{
    defaultReflectionID = other.defaultReflectionID;
    defaultIntensity = other.defaultIntensity;
    defaultReflectionMissing = other.defaultReflectionMissing;
    defaultDecodeValues = other.defaultDecodeValues;
    defaultData = other.defaultData;
    probeTextures = other.probeTextures;
    probeDeviceTextures = other.probeDeviceTextures;
    probeImportance = other.probeImportance;
    probeBoxes = other.probeBoxes;
    probeDecodeValues = other.probeDecodeValues;
    probePositions = other.probePositions;
}

size_t ReflectionProbesData::GetCubeCount() const
{
    size_t count = std::min({probeTextures.size(), probeDeviceTextures.size(), probeImportance.size(),
                             probeDecodeValues.size(), probePositions.size()});
    return std::min(count, probeBoxes.size() / 2);
}

namespace {

struct ProbeCandidate
{
    int32_t index;
    float weight;
    float importance;
};

AABB ProbeBox(const ReflectionProbesData& data, int32_t index)
{
    const Vector4f& c = data.probeBoxes[2 * static_cast<size_t>(index)];
    const Vector4f& e = data.probeBoxes[2 * static_cast<size_t>(index) + 1];
    return AABB(Vector3f(c.x, c.y, c.z), Vector3f(e.x, e.y, e.z));
}

// Fills the slots from the first two candidates (in their order), the blend factor and the
// box-projected slots' boxes grown to enclose the renderer's.
void FillChoice(const ReflectionProbesData& data, const AABB& renderer, const ProbeCandidate* candidates, size_t count,
                int32_t usage, RendererReflectionProbeData& out)
{
    out = data.defaultData;
    if (count == 0)
        return;
    const size_t slots = std::min<size_t>(count, 2);
    for (size_t s = 0; s < slots; ++s) {
        const size_t i = static_cast<size_t>(candidates[s].index);
        const AABB box = ProbeBox(data, candidates[s].index);
        ReflectionProbeSlot& slot = out.probes[s];
        slot.center = box.m_Center;
        slot.extents = box.m_Extent;
        slot.textureID = data.probeTextures[i];
        slot.deviceTexture = data.probeDeviceTextures[i];
        slot.decodeValues = data.probeDecodeValues[i];
        slot.position = data.probePositions[i];
        slot.boxProjection = data.probeBoxes[2 * i].w;
        slot.dataIndex = candidates[s].index;
    }
    if (usage == 3) {
        out.blend = 1.0f;
    } else {
        const float volume = std::max(Volume(renderer.m_Extent), 1e-5f);
        const float w0 = candidates[0].weight;
        const float r = w0 / volume;
        if (count >= 2) {
            const float w1 = candidates[1].weight;
            const AABB first = ProbeBox(data, candidates[0].index);
            const AABB second = ProbeBox(data, candidates[1].index);
            if (candidates[0].importance != candidates[1].importance || Inside(first, second))
                out.blend = r;
            else if (!Inside(second, first))
                out.blend = w0 / (w0 + w1);
            else
                out.blend = 1.0f - w1 / volume;
        } else {
            out.blend = usage == 2 ? std::clamp(r, 0.0f, 1.0f) : 1.0f;
        }
    }
    for (size_t s = 0; s < slots; ++s) {
        ReflectionProbeSlot& slot = out.probes[s];
        if (slot.boxProjection != 0.0f) {
            const AABB grown = Enclose(AABB(slot.center, slot.extents), renderer);
            slot.center = grown.m_Center;
            slot.extents = grown.m_Extent;
        }
    }
}

} // namespace

void ChooseReflectionProbes(const ReflectionProbesData& data, const AABB& rendererBounds, int32_t anchorIndex,
                            int32_t anchorImportance, int32_t usage, RendererReflectionProbeData& out)
{
    const int32_t cubeCount = static_cast<int32_t>(data.GetCubeCount());
    if (cubeCount == 0) {
        out = data.defaultData;
        return;
    }
    dynamic_array<ProbeCandidate> candidates(kMemLabelTempAlloc);
    if (anchorIndex >= 0 && anchorIndex < cubeCount) {
        candidates.push_back(ProbeCandidate{anchorIndex, 1.0f, static_cast<float>(anchorImportance)});
        usage = 3;
    } else {
        for (int32_t i = 0; i < cubeCount; ++i) {
            float volume = 0.0f;
            if (Intersection(ProbeBox(data, i), rendererBounds, volume))
                candidates.push_back(
                    ProbeCandidate{i, std::max(volume, 1e-5f), data.probeImportance[static_cast<size_t>(i)]});
        }
    }
    const Vector3f centre = rendererBounds.m_Center;
    std::stable_sort(candidates.begin(), candidates.end(), [&](const ProbeCandidate& a, const ProbeCandidate& b) {
        if (a.importance != b.importance)
            return a.importance > b.importance;
        const float d = a.weight - b.weight;
        if (d * d > 1e-5f)
            return a.weight > b.weight;
        return SqrMagnitude(ProbeBox(data, a.index).m_Center - centre) <
               SqrMagnitude(ProbeBox(data, b.index).m_Center - centre);
    });
    FillChoice(data, rendererBounds, candidates.data(), candidates.size(), usage, out);
}

void BlendReflectionProbes(const ReflectionProbesData& data, const AABB& nodeBounds, int32_t index0, int32_t index1,
                           int32_t usage, RendererReflectionProbeData& out)
{
    const int32_t cubeCount = static_cast<int32_t>(data.GetCubeCount());
    ProbeCandidate candidates[2];
    size_t count = 0;
    for (const int32_t index : {index0, index1}) {
        if (index < 0 || index >= cubeCount)
            break;
        float volume = 0.0f;
        if (!Intersection(ProbeBox(data, index), nodeBounds, volume)) {
            // The preparation chose a probe the box does not meet: the node's anchor.
            if (count == 0) {
                candidates[count++] = ProbeCandidate{index, 1.0f, data.probeImportance[static_cast<size_t>(index)]};
                usage = 3;
            }
            break;
        }
        candidates[count++] =
            ProbeCandidate{index, std::max(volume, 1e-5f), data.probeImportance[static_cast<size_t>(index)]};
    }
    FillChoice(data, nodeBounds, candidates, count, usage, out);
}

// ---- the one manager -------------------------------------------------------------------------

void CreateReflectionProbes()
{
    if (gReflectionProbes == nullptr)
        gReflectionProbes = VorlaNew<ReflectionProbes>(kMemLabelRenderer);
}

void DestroyReflectionProbes()
{
    if (gReflectionProbes != nullptr)
        VorlaDelete(gReflectionProbes, kMemLabelRenderer);
    gReflectionProbes = nullptr;
}

ReflectionProbes* GetReflectionProbesPtr()
{
    return gReflectionProbes;
}

ReflectionProbes& GetReflectionProbes()
{
    CreateReflectionProbes();
    return *gReflectionProbes;
}

RenderTexture* CreateReflectionProbeRenderTexture(const ReflectionProbe& probe)
{
    const int32_t resolution = std::clamp(probe.resolution, kMinResolution, kMaxResolution);
    if (resolution != probe.resolution) {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "The %s cubemap resolution is %d. The reflection probe '%s' will use this resolution instead "
                      "when baking the cubemap.",
                      resolution == kMinResolution ? "minimum" : "maximum", resolution, probe.name.c_str());
        WarningString(message);
    }
    if (!IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool mips =
        static_cast<int>(device.GetRenderer()) == 8 ? !caps.noMipMapsOnCubeRenderTextures : caps.shaderCapsLevel > 20;
    RenderTexture* texture = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kHideAndDontSave);
    texture->SetName(probe.name.c_str());
    texture->SetWidth(resolution);
    texture->SetHeight(resolution);
    texture->SetColorFormat(probe.hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat());
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.type == ReflectionProbe::kTypeCube ? kTexDimCube : kTexDim2D);
    texture->SetSRGBReadWrite(GetActiveColorSpace() == 1 && !probe.hdr);
    texture->SetMipMap(mips);
    texture->SetGenerateMips(false);
    texture->SetFilterMode(mips ? 2 : 1);
    texture->SetAnisoLevel(0);
    texture->AwakeAfterLoad(4);
    texture->Create();
    return texture;
}
