#include "Platform/enlighten/EnlightenUpdate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/system/PlatformThread.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace Enlighten {

const float kFalloffSampleDistances[kFalloffTableSize] = {
    1.0f,  1.0f,       0.68138516f, 0.5345225f, 0.44320264f, 0.37796447f,  0.32732683f,  0.2857143f,
    0.25f, 0.2182179f, 0.18898223f, 0.1611646f, 0.13363062f, 0.104828484f, 0.071428575f, 0.0f};

LightFalloffTable GetDefaultFalloffTable()
{
    LightFalloffTable table;
    for (int i = 0; i < kFalloffTableSize; ++i) {
        const float d = kFalloffSampleDistances[i];
        const float smooth = 1.0f - d * d;
        table.values[i] = i < 2 ? 0.0f : smooth * smooth;
    }
    table.values[kFalloffTableSize - 1] = 1.0f;
    return table;
}

float SampleFalloff(const float table[kFalloffTableSize], float t)
{
    if (!(t < 1.0f))
        return 0.0f;
    if (t <= 0.0f)
        return table[kFalloffTableSize - 1];
    // The sample distances fall from entry 1 (1.0) to entry 15 (0.0).
    for (int i = 1; i < kFalloffTableSize - 1; ++i) {
        const float far = kFalloffSampleDistances[i];
        const float near = kFalloffSampleDistances[i + 1];
        if (t <= far && t >= near) {
            const float span = far - near;
            const float u = span > 0.0f ? (far - t) / span : 1.0f;
            return table[i] + (table[i + 1] - table[i]) * u;
        }
    }
    return 0.0f;
}

namespace {

// A command running a worker operation given as a callable.
template <class F> class FunctionCommand : public Command
{
public:
    explicit FunctionCommand(F function) : m_Function(function) {}
    void Execute(CpuWorker& worker) override { m_Function(worker); }

private:
    F m_Function;
};

template <class F> void PostFunction(CpuWorker& worker, F function)
{
    worker.Post<FunctionCommand<F>>(function);
}

template <class T> void DeleteKitObject(T* object, const char* tag)
{
    if (object == nullptr)
        return;
    object->~T();
    Geo::GeoFree(object, tag);
}

// A solution space with the outputs it holds.
void DeleteSolutionSpace(SolutionSpace* space)
{
    if (space == nullptr)
        return;
    for (IOutputTexture* output : space->m_Outputs) {
        if (output != nullptr)
            output->Release();
    }
    DeleteKitObject(space, "SolutionSpace");
}

template <class T, class... Args> T* NewKitObject(const char* tag, Args&&... args)
{
    void* memory = Geo::GeoAlloc(sizeof(T), alignof(T), tag);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}

constexpr const char* kSystemTag = "CpuSystem";
constexpr const char* kProbeSetTag = "CpuProbeSet";
constexpr const char* kSpaceTag = "SolutionSpace";
constexpr size_t kEntryHeader = 16;
constexpr uint32_t kChunk = 16;

float Dot(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

const float kFaceAxes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// One bounce over every receiving patch: dst = direct + bounce * sum(factor * albedo * src).
class BounceTask : public ITaskContext
{
public:
    const SolutionSpace* space;
    const float* albedo;
    const float* emission; // null for none
    const float* direct;
    const float* source;
    float* destination;
    float bounceScale;
    uint32_t patchCount;
    std::atomic<uint32_t> next{0};

    bool Step(int64_t) override
    {
        const uint32_t start = next.fetch_add(kChunk);
        if (start >= patchCount)
            return false;
        const uint32_t end = std::min(start + kChunk, patchCount);
        for (uint32_t i = start; i < end; ++i) {
            float sum[3] = {0, 0, 0};
            for (uint32_t k = space->m_ReceiverStart[i]; k < space->m_ReceiverStart[i + 1]; ++k) {
                const FormFactor& f = space->m_Factors[k];
                for (int c = 0; c < 3; ++c) {
                    const float emitted = emission != nullptr ? emission[f.source * 3 + c] : 0.0f;
                    sum[c] += f.factor * (albedo[f.source * 3 + c] * source[f.source * 3 + c] + emitted);
                }
            }
            for (int c = 0; c < 3; ++c)
                destination[i * 3 + c] = direct[i * 3 + c] + bounceScale * sum[c];
        }
        return end < patchCount;
    }
};

} // namespace

bool ExecuteTaskStep(void* context, int64_t argument)
{
    return context != nullptr && static_cast<ITaskContext*>(context)->Step(argument);
}

void RunTask(const TaskRecord& task)
{
    while (ExecuteTaskStep(task.m_Context, task.m_Argument)) {
        if (task.m_StopProbe != nullptr && task.m_StopProbe->ShouldStop())
            break;
    }
}

void PlainOutputTexture::WriteOutput(const float* texels, int32_t width, int32_t height)
{
    m_Texels.assign(texels, texels + size_t(width) * size_t(height) * 4);
    m_Width = width;
    m_Height = height;
    ++m_WriteCount;
}

// ---- Systems --------------------------------------------------------------------------

BaseSystem::BaseSystem(const InputWorkspace* workspace, const void* visibility, uint32_t visibilityLength)
    : m_Id(workspace != nullptr ? workspace->m_Guid : Geo::GeoGuid()), m_Workspace(workspace),
      m_Visibility(GetVisibility(visibility, visibilityLength))
{
    SetAlbedo(nullptr);
}

BaseSystem::~BaseSystem() {}

void BaseSystem::SetSolutionSpace(SolutionSpace* space)
{
    m_Space = space;
    m_DirtyFlags |= 1;
}

SolutionSpace* BaseSystem::GetSolutionSpace(int32_t index) const
{
    return index == 0 ? m_Space : nullptr;
}

void BaseSystem::SetEnvironmentGuid(const Geo::GeoGuid& guid)
{
    if (guid != m_EnvironmentGuid)
        m_DirtyFlags |= 2;
    m_EnvironmentGuid = guid;
}

void BaseSystem::SetAlbedo(const ClusterAlbedoWorkspaceMaterialData* data)
{
    const uint32_t patches = m_Workspace != nullptr ? m_Workspace->m_PatchCount : 0;
    m_Albedo.assign(size_t(patches) * 3, 0.8f);
    if (data != nullptr && data->m_KnownLayout && data->m_PatchCount == patches)
        m_Albedo.assign(data->m_Albedo, data->m_Albedo + size_t(patches) * 3);
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
    const uint32_t patches = m_Workspace != nullptr ? m_Workspace->m_PatchCount : 0;
    std::vector<float> values(size_t(patches) * 3);
    if (data.m_AlbedoBuffer != nullptr && ReadPatchValues(data.m_AlbedoBuffer, patches, values.data()))
        m_Albedo = values;
    if (data.m_EmissiveBuffer != nullptr) {
        if (ReadPatchValues(data.m_EmissiveBuffer, patches, values.data()))
            m_Emission = values;
        else
            m_Emission.clear();
    }
    m_DirtyFlags |= 1;
}

SetSystemAlbedoCommand::SetSystemAlbedoCommand(const Geo::GeoGuid& guid, const SystemAlbedoData& data,
                                               uint32_t patchCount)
    : m_Guid(guid), m_PatchCount(patchCount)
{
    const size_t bytes = 32 + size_t(patchCount) * 16;
    if (data.m_AlbedoBuffer != nullptr)
        m_Albedo.assign(static_cast<const uint8_t*>(data.m_AlbedoBuffer),
                        static_cast<const uint8_t*>(data.m_AlbedoBuffer) + bytes);
    if (data.m_EmissiveBuffer != nullptr)
        m_Emissive.assign(static_cast<const uint8_t*>(data.m_EmissiveBuffer),
                          static_cast<const uint8_t*>(data.m_EmissiveBuffer) + bytes);
}

void SetSystemAlbedoCommand::Execute(CpuWorker& worker)
{
    BaseSystem* system = worker.FindSystem(m_Guid);
    if (system == nullptr)
        return;
    SystemAlbedoData data;
    data.m_AlbedoBuffer = m_Albedo.empty() ? nullptr : m_Albedo.data();
    data.m_EmissiveBuffer = m_Emissive.empty() ? nullptr : m_Emissive.data();
    system->SetAlbedoData(data);
}

BaseProbeSet::BaseProbeSet(const RadProbeSetCore* core, const float* positions, uint32_t probeCount,
                           int32_t coefficients)
    : m_Core(core), m_Positions(positions), m_ProbeCount(probeCount), m_Coefficients(coefficients),
      m_Solving(size_t(probeCount) * 27, 0.0f), m_Finished(size_t(probeCount) * 27, 0.0f)
{
}

bool BaseProbeSet::CopyNewOutput(float* destination)
{
    if (!m_NewOutput.exchange(false))
        return false;
    std::lock_guard<std::mutex> lock(m_FinishedLock);
    std::copy(m_Finished.begin(), m_Finished.end(), destination);
    return true;
}

// ---- Lights ---------------------------------------------------------------------------

namespace {
void CopyFalloff(const float* source, float* destination)
{
    if (source != nullptr)
        std::memcpy(destination, source, sizeof(float) * kFalloffTableSize);
    else
        std::memcpy(destination, GetDefaultFalloffTable().values, sizeof(float) * kFalloffTableSize);
}
} // namespace

LightState LightStateFrom(const Spotlight& record)
{
    LightState light{};
    light.kind = kSpotLight;
    std::memcpy(light.position, record.m_Position, sizeof(light.position));
    std::memcpy(light.direction, record.m_Direction, sizeof(light.direction));
    std::memcpy(light.colour, record.m_Colour, sizeof(light.colour));
    light.range = record.m_Range;
    light.cosOuter = std::cos(record.m_OuterAngle * 0.5f);
    light.cosInner = std::cos(record.m_InnerAngle * 0.5f);
    CopyFalloff(record.m_Falloff, light.falloff);
    return light;
}

LightState LightStateFrom(const PointLight& record)
{
    LightState light{};
    light.kind = kPointLight;
    std::memcpy(light.position, record.m_Position, sizeof(light.position));
    std::memcpy(light.colour, record.m_Colour, sizeof(light.colour));
    light.range = record.m_Range;
    CopyFalloff(record.m_Falloff, light.falloff);
    return light;
}

LightState LightStateFrom(const DirectionalLight& record)
{
    LightState light{};
    light.kind = kDirectionalLight;
    std::memcpy(light.direction, record.m_Direction, sizeof(light.direction));
    std::memcpy(light.colour, record.m_Colour, sizeof(light.colour));
    return light;
}

// ---- Worker ---------------------------------------------------------------------------

CpuWorker::CpuWorker(const UpdateManagerProperties& properties) : m_Config(properties)
{
    if (properties.m_ThreadGroup != nullptr)
        properties.m_ThreadGroup->LaunchThreads();
    if (properties.m_WorkerOnOwnThread) {
        m_Ring.resize(std::max<size_t>(properties.m_CommandRingSize & ~size_t(15), 4096));
        m_Thread = std::thread([this] { ThreadLoop(); });
    }
}

CpuWorker::~CpuWorker()
{
    Stop();
    for (BaseSystem* system : m_Systems) {
        DeleteSolutionSpace(system->m_Space);
        DeleteKitObject(system, kSystemTag);
    }
    for (BaseProbeSet* probeSet : m_ProbeSets)
        DeleteKitObject(probeSet, kProbeSetTag);
}

void* CpuWorker::BeginCommand(size_t size)
{
    const size_t need = (size + kEntryHeader + 15) & ~size_t(15);
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (need > m_Ring.size())
        return nullptr;
    for (;;) {
        if (m_Write == m_Ring.size())
            m_Write = 0;
        const size_t tail = m_Ring.size() - m_Write;
        const size_t cost = need <= tail ? need : tail + need;
        if (m_Used + cost <= m_Ring.size()) {
            if (need > tail) {
                // Mark the rest of the ring as skipped; the reader wraps at the mark.
                const uint64_t wrap = 0;
                std::memcpy(m_Ring.data() + m_Write, &wrap, sizeof(wrap));
                m_Used += tail;
                m_Write = 0;
            }
            m_Reserved = need;
            const uint64_t entry = need;
            std::memcpy(m_Ring.data() + m_Write, &entry, sizeof(entry));
            return m_Ring.data() + m_Write + kEntryHeader;
        }
        m_Event.wait(lock);
    }
}

void CpuWorker::CommitCommand()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Write += m_Reserved;
    m_Used += m_Reserved;
    m_Reserved = 0;
    ++m_Count;
    ++m_Committed;
}

void CpuWorker::SignalCommandEvent()
{
    m_Event.notify_all();
}

void CpuWorker::ThreadLoop()
{
    PlatformSetCurrentThreadName("EnlightenCpuWorker");
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Event.wait(lock, [this] { return m_Count > 0 || m_Quit; });
        if (m_Count == 0)
            return; // quit with nothing left to run
        if (m_Read == m_Ring.size())
            m_Read = 0;
        uint64_t size = 0;
        std::memcpy(&size, m_Ring.data() + m_Read, sizeof(size));
        if (size == 0) {
            m_Used -= m_Ring.size() - m_Read;
            m_Read = 0;
            continue;
        }
        Command* command = reinterpret_cast<Command*>(m_Ring.data() + m_Read + kEntryHeader);
        lock.unlock();
        command->Execute(*this);
        command->~Command();
        lock.lock();
        m_Read += size;
        m_Used -= size;
        --m_Count;
        ++m_Executed;
        m_Event.notify_all();
    }
}

void CpuWorker::Flush()
{
    if (!m_Thread.joinable())
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    const uint64_t target = m_Committed;
    m_Event.wait(lock, [this, target] { return m_Executed >= target; });
}

void CpuWorker::Stop()
{
    if (m_Thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Event.notify_all();
        m_Thread.join();
    }
    if (m_Config.m_ThreadGroup != nullptr && !m_ThreadsStopped) {
        m_ThreadsStopped = true;
        m_Config.m_ThreadGroup->StopThreads();
    }
}

namespace {
// The entries of a GUID-sorted array of kit objects: find, insert in order, erase.
template <class T>
typename std::vector<T*>::const_iterator LowerBound(const std::vector<T*>& items, const Geo::GeoGuid& guid)
{
    return std::lower_bound(items.begin(), items.end(), guid,
                            [](const T* s, const Geo::GeoGuid& g) { return s->GetId() < g; });
}
template <class T> T* FindById(const std::vector<T*>& items, const Geo::GeoGuid& guid)
{
    auto it = LowerBound(items, guid);
    return it != items.end() && (*it)->GetId() == guid ? *it : nullptr;
}
template <class T> void InsertById(std::vector<T*>& items, T* item)
{
    items.insert(items.begin() + (LowerBound(items, item->GetId()) - items.begin()), item);
}
template <class T> void EraseById(std::vector<T*>& items, const Geo::GeoGuid& guid, const char* tag)
{
    T* item = FindById(items, guid);
    if (item == nullptr)
        return;
    items.erase(std::find(items.begin(), items.end(), item));
    DeleteKitObject(item, tag);
}
} // namespace

BaseSystem* CpuWorker::FindSystem(const Geo::GeoGuid& guid) const
{
    return FindById(m_Systems, guid);
}

BaseProbeSet* CpuWorker::FindProbeSet(const Geo::GeoGuid& guid) const
{
    return FindById(m_ProbeSets, guid);
}

void CpuWorker::DoAddSystem(BaseSystem* system)
{
    InsertById(m_Systems, system);
}

void CpuWorker::DoRemoveSystem(const Geo::GeoGuid& guid)
{
    EraseById(m_Systems, guid, kSystemTag);
}

void CpuWorker::DoSetSolutionSpace(BaseSystem* system, SolutionSpace* space)
{
    system->SetSolutionSpace(space);
}

void CpuWorker::DoReleaseSolutionSpace(SolutionSpace* space)
{
    for (BaseSystem* system : m_Systems) {
        if (system->m_Space == space)
            system->m_Space = nullptr;
    }
    DeleteSolutionSpace(space);
}

void CpuWorker::DoAddProbeSet(BaseProbeSet* probeSet)
{
    InsertById(m_ProbeSets, probeSet);
}

void CpuWorker::DoRemoveProbeSet(const Geo::GeoGuid& guid)
{
    EraseById(m_ProbeSets, guid, kProbeSetTag);
}

void CpuWorker::DoUpdateLight(const uint8_t id[16], const LightState& light)
{
    const Geo::GeoGuid guid = Geo::GeoGuid::FromBytes(id);
    for (LightEntry& entry : m_Lights) {
        if (entry.id == guid) {
            entry.state = light;
            DoMarkAllDirty();
            return;
        }
    }
    m_Lights.push_back({guid, light});
    DoMarkAllDirty();
}

void CpuWorker::DoRemoveLight(const Geo::GeoGuid& guid)
{
    m_Lights.erase(std::remove_if(m_Lights.begin(), m_Lights.end(), [&](const LightEntry& e) { return e.id == guid; }),
                   m_Lights.end());
    DoMarkAllDirty();
}

void CpuWorker::DoSetEnvironment(const Geo::GeoGuid& guid, const float* faceAverages)
{
    m_EnvironmentGuid = guid;
    m_HasEnvironment = faceAverages != nullptr;
    if (faceAverages != nullptr)
        std::memcpy(m_EnvironmentFaces, faceAverages, sizeof(m_EnvironmentFaces));
    DoMarkAllDirty();
}

void CpuWorker::DoMarkAllDirty()
{
    for (BaseSystem* system : m_Systems)
        system->m_DirtyFlags |= 1;
}

void CpuWorker::DoSetAllUpdateCounters(int32_t counter)
{
    for (BaseSystem* system : m_Systems)
        system->m_UpdateCounter = counter;
    for (BaseProbeSet* probeSet : m_ProbeSets)
        probeSet->m_UpdateCounter = counter;
}

void CpuWorker::DoSetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    m_Properties = properties;
    DoMarkAllDirty();
}

void CpuWorker::DoCopyInputLighting(const CopyInputLightingBufferInfo& info)
{
    const BaseSystem* system = FindSystem(info.m_System);
    if (system == nullptr || info.m_Destination == nullptr || info.m_Count == nullptr)
        return;
    const uint32_t count = system->m_Workspace != nullptr ? system->m_Workspace->m_PatchCount : 0;
    float* copy =
        static_cast<float*>(Geo::GeoAlloc(size_t(std::max(count, 1u)) * 3 * sizeof(float), 16, "inputLightingCopy"));
    if (copy == nullptr)
        return;
    for (size_t i = 0; i < size_t(count) * 3; ++i)
        copy[i] = i < system->m_Irradiance.size() ? system->m_Irradiance[i] : 0.0f;
    *info.m_Destination = copy;
    *info.m_Count = count;
}

int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    return workspace != nullptr ? int32_t(workspace->m_PatchCount) : -1;
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint& point, int32_t index)
{
    if (workspace == nullptr || workspace->m_Patches == nullptr || index < 0 ||
        uint32_t(index) >= workspace->m_PatchCount)
        return false;
    const Patch& patch = workspace->m_Patches[index];
    for (int c = 0; c < 3; ++c) {
        point.m_Position[c] = patch.position[c];
        point.m_Normal[c] = patch.normal[c];
    }
    point.m_Position[3] = 1.0f;
    point.m_Normal[3] = 0.0f;
    point.m_Tag = (uint32_t(index) & 0xFFFFFFu) | (1u << 24);
    point.m_Index = uint32_t(index);
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, float colour[3], int32_t index,
                                    const float* lighting, uint32_t count)
{
    if (workspace == nullptr || lighting == nullptr || index < 0 || uint32_t(index) >= count)
        return false;
    for (int c = 0; c < 3; ++c)
        colour[c] = lighting[size_t(index) * 3 + c];
    return true;
}

void CpuWorker::DirectLight(const Patch& patch, float out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    for (const LightEntry& entry : m_Lights) {
        const LightState& light = entry.state;
        float factor = 0.0f;
        if (light.kind == kDirectionalLight) {
            const float toLight[3] = {-light.direction[0], -light.direction[1], -light.direction[2]};
            factor = std::max(0.0f, Dot(patch.normal, toLight));
        } else {
            float toLight[3] = {light.position[0] - patch.position[0], light.position[1] - patch.position[1],
                                light.position[2] - patch.position[2]};
            const float distance = std::sqrt(Dot(toLight, toLight));
            if (distance <= 0.0f || light.range <= 0.0f)
                continue;
            for (float& v : toLight)
                v /= distance;
            factor = std::max(0.0f, Dot(patch.normal, toLight)) * SampleFalloff(light.falloff, distance / light.range);
            if (light.kind == kSpotLight) {
                const float fromLight[3] = {-toLight[0], -toLight[1], -toLight[2]};
                const float cosAngle = Dot(fromLight, light.direction);
                const float span = light.cosInner - light.cosOuter;
                const float cone = span > 0.0f ? (cosAngle - light.cosOuter) / span : (cosAngle >= light.cosOuter);
                factor *= std::clamp(cone, 0.0f, 1.0f);
            }
        }
        for (int c = 0; c < 3; ++c)
            out[c] += light.colour[c] * factor;
    }
}

void CpuWorker::EnvironmentLight(const float normal[3], const Geo::GeoGuid& guid, float out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!m_HasEnvironment || guid != m_EnvironmentGuid)
        return;
    float total = 0.0f;
    for (int f = 0; f < 6; ++f) {
        const float w = normal != nullptr ? std::max(0.0f, Dot(normal, kFaceAxes[f])) : 1.0f;
        total += w;
        for (int c = 0; c < 3; ++c)
            out[c] += w * m_EnvironmentFaces[f][c];
    }
    if (total > 0.0f) {
        for (int c = 0; c < 3; ++c)
            out[c] /= total;
    }
}

void CpuWorker::SolveSystem(BaseSystem& system)
{
    SolutionSpace* space = system.m_Space;
    if (space == nullptr)
        return;
    const RadSystemCore* core = space->m_Core;
    int32_t width = 0;
    int32_t height = 0;
    if (!GetOutputSize(core, 0, width, height))
        return;
    const size_t texels = size_t(width) * size_t(height);
    std::vector<float> out0(texels * 4, 0.0f);
    std::vector<float> out1(texels * 4, 0.0f);
    const float scale = m_Properties.m_IndirectOutputScale;
    const InputWorkspace* workspace = system.m_Workspace;
    const bool known = core->m_KnownLayout && workspace != nullptr && workspace->m_KnownLayout &&
                       workspace->m_PatchCount == core->m_PatchCount;
    if (!known) {
        if (!system.m_ReportedUnknownLayout) {
            system.m_ReportedUnknownLayout = true;
            char message[160];
            std::snprintf(message, sizeof(message),
                          "GI system %016llx%016llx: data of another layout, lit by the environment alone",
                          static_cast<unsigned long long>(system.m_Id.A),
                          static_cast<unsigned long long>(system.m_Id.B));
            WarningString(message);
        }
        float environment[3];
        EnvironmentLight(nullptr, system.m_EnvironmentGuid, environment);
        for (size_t t = 0; t < texels; ++t) {
            for (int c = 0; c < 3; ++c)
                out0[t * 4 + c] = environment[c] * scale;
            out0[t * 4 + 3] = 1.0f;
            out1[t * 4 + 0] = out1[t * 4 + 1] = out1[t * 4 + 2] = 0.5f;
            out1[t * 4 + 3] = 1.0f;
        }
        system.m_Irradiance.clear();
    } else {
        const uint32_t n = workspace->m_PatchCount;
        std::vector<float> direct(size_t(n) * 3);
        for (uint32_t i = 0; i < n; ++i) {
            const Patch& patch = workspace->m_Patches[i];
            float light[3];
            float environment[3];
            DirectLight(patch, light);
            EnvironmentLight(patch.normal, system.m_EnvironmentGuid, environment);
            const float seen = system.m_Visibility.patchCount == n ? system.m_Visibility.visibility[i] : 1.0f;
            for (int c = 0; c < 3; ++c)
                direct[i * 3 + c] = light[c] + environment[c] * seen;
        }
        std::vector<float> current = direct;
        std::vector<float> next(current.size());
        for (int32_t iteration = 0; iteration < m_Config.m_BounceIterations; ++iteration) {
            BounceTask task;
            task.space = space;
            task.albedo = system.m_Albedo.data();
            task.emission = system.m_Emission.size() == size_t(n) * 3 ? system.m_Emission.data() : nullptr;
            task.direct = direct.data();
            task.source = current.data();
            task.destination = next.data();
            task.bounceScale = m_Properties.m_BounceScale;
            task.patchCount = n;
            IThreadGroup* group = m_Config.m_ThreadGroup;
            if (group != nullptr && !m_ThreadsStopped && group->GetNumThreads() > 0) {
                std::vector<TaskRecord> records(size_t(group->GetNumThreads()), TaskRecord{&task, nullptr, 0});
                for (size_t i = 0; i < records.size(); ++i)
                    records[i].m_Argument = static_cast<int64_t>(i);
                group->ExecuteTasks(records.data());
            } else {
                RunTask(TaskRecord{&task, nullptr, 0});
            }
            current.swap(next);
        }
        for (uint32_t k = 0; k < core->m_TexelWeightCount; ++k) {
            const TexelWeight& w = core->m_TexelWeights[k];
            const Patch& patch = workspace->m_Patches[w.patch];
            for (int c = 0; c < 3; ++c) {
                out0[w.texel * 4 + c] += w.weight * current[w.patch * 3 + c] * scale;
                out1[w.texel * 4 + c] += w.weight * (0.5f + 0.5f * patch.normal[c]);
            }
            out0[w.texel * 4 + 3] += w.weight;
            out1[w.texel * 4 + 3] += w.weight;
        }
        system.m_Irradiance.swap(current);
    }
    for (int o = 0; o < 2; ++o) {
        if (space->m_Outputs[o] != nullptr)
            space->m_Outputs[o]->WriteOutput(o == 0 ? out0.data() : out1.data(), width, height);
    }
    system.CommitOutput();
    system.m_DirtyFlags = 0;
    ++system.m_SolveCount;
}

void CpuWorker::SolveProbeSet(BaseProbeSet& probeSet)
{
    const RadProbeSetCore* core = probeSet.m_Core;
    float* const output = probeSet.m_Solving.data();
    std::fill(probeSet.m_Solving.begin(), probeSet.m_Solving.end(), 0.0f);
    const BaseSystem* system = FindSystem(core->m_SystemGuid);
    if (core->m_KnownLayout && system != nullptr && system->m_Irradiance.size() == size_t(core->m_PatchCount) * 3) {
        for (uint32_t k = 0; k < core->m_WeightCount; ++k) {
            const ProbeWeight& w = core->m_Weights[k];
            if (w.probe >= probeSet.m_ProbeCount || int32_t(w.coefficient) >= probeSet.m_Coefficients)
                continue;
            for (int c = 0; c < 3; ++c)
                output[w.probe * 27 + c * 9 + w.coefficient] += w.weight * system->m_Albedo[w.patch * 3 + c] *
                                                                system->m_Irradiance[w.patch * 3 + c] *
                                                                m_Properties.m_ProbeOutputScale;
        }
    }
    // A constant environment adds to the constant coefficient (sqrt(4 pi) times it).
    float environment[3];
    EnvironmentLight(nullptr, probeSet.m_EnvironmentGuid, environment);
    for (uint32_t p = 0; p < probeSet.m_ProbeCount; ++p) {
        for (int c = 0; c < 3; ++c)
            output[p * 27 + c * 9] += environment[c] * 3.5449077f * m_Properties.m_ProbeOutputScale;
    }
    {
        std::lock_guard<std::mutex> lock(probeSet.m_FinishedLock);
        probeSet.m_Finished.swap(probeSet.m_Solving);
    }
    probeSet.m_NewOutput.store(true);
}

void CpuWorker::DoUpdatePass()
{
    for (BaseSystem* system : m_Systems) {
        if (system->m_UpdateCounter == 0)
            continue;
        if (system->m_UpdateCounter > 0)
            --system->m_UpdateCounter;
        SolveSystem(*system);
    }
    for (BaseProbeSet* probeSet : m_ProbeSets) {
        if (probeSet->m_UpdateCounter == 0)
            continue;
        if (probeSet->m_UpdateCounter > 0)
            --probeSet->m_UpdateCounter;
        SolveProbeSet(*probeSet);
    }
    m_QueuedPasses.fetch_sub(1);
}

// ---- Update manager -------------------------------------------------------------------

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : m_Properties(properties), m_Worker(NewKitObject<CpuWorker>("CpuWorker", properties))
{
}

void MultithreadCpuUpdateManager::Release()
{
    this->~MultithreadCpuUpdateManager();
    Geo::GeoFree(this, "MultithreadCpuUpdateManager");
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    DeleteKitObject(m_Worker, "CpuWorker");
}

BaseSystem* MultithreadCpuUpdateManager::CreateSystemObject(const InputWorkspace* workspace, const void* visibility,
                                                            uint32_t visibilityLength)
{
    return NewKitObject<BaseSystem>(kSystemTag, workspace, visibility, visibilityLength);
}

void MultithreadCpuUpdateManager::UpdatePass()
{
    m_Worker->NoteQueuedPass();
    PostFunction(*m_Worker, [](CpuWorker& worker) { worker.DoUpdatePass(); });
}

BaseSystem* MultithreadCpuUpdateManager::AllocateSystem(const InputWorkspace* workspace, const void* visibility,
                                                        uint32_t visibilityLength, int32_t)
{
    if (workspace == nullptr)
        return nullptr;
    return CreateSystemObject(workspace, visibility, visibilityLength);
}

namespace {
// Registers the object on the worker; one whose GUID is already registered is dropped.
template <class T>
bool PostAdd(CpuWorker& worker, T* object, T* (CpuWorker::*find)(const Geo::GeoGuid&) const, void (CpuWorker::*add)(T*),
             const char* tag)
{
    if (object == nullptr)
        return false;
    PostFunction(worker, [=](CpuWorker& w) {
        if ((w.*find)(object->GetId()) == nullptr)
            (w.*add)(object);
        else
            DeleteKitObject(object, tag);
    });
    return true;
}
} // namespace

bool MultithreadCpuUpdateManager::AddSystem(BaseSystem* system)
{
    return PostAdd(*m_Worker, system, &CpuWorker::FindSystem, &CpuWorker::DoAddSystem, kSystemTag);
}

void MultithreadCpuUpdateManager::RemoveSystem(const Geo::GeoGuid& guid, int32_t)
{
    PostFunction(*m_Worker, [guid](CpuWorker& worker) { worker.DoRemoveSystem(guid); });
}

SolutionSpace* MultithreadCpuUpdateManager::AllocateSystemSolutionSpace(const RadSystemCore* core,
                                                                        IOutputTexture* const outputs[kMaxOutputs],
                                                                        int32_t outputFormat)
{
    int32_t width = 0;
    int32_t height = 0;
    if (!GetOutputSize(core, 0, width, height))
        return nullptr;
    SolutionSpace* space = NewKitObject<SolutionSpace>(kSpaceTag);
    if (space == nullptr)
        return nullptr;
    space->m_Core = core;
    space->m_OutputFormat = outputFormat;
    for (int i = 0; i < kMaxOutputs; ++i)
        space->m_Outputs[i] = outputs != nullptr ? outputs[i] : nullptr;
    if (core->m_KnownLayout) {
        // Group the form factors by receiver, keeping the file's order within a receiver.
        space->m_ReceiverStart.assign(size_t(core->m_PatchCount) + 1, 0);
        for (uint32_t k = 0; k < core->m_FormFactorCount; ++k)
            ++space->m_ReceiverStart[core->m_FormFactors[k].receiver + 1];
        for (uint32_t i = 0; i < core->m_PatchCount; ++i)
            space->m_ReceiverStart[i + 1] += space->m_ReceiverStart[i];
        space->m_Factors.resize(core->m_FormFactorCount);
        std::vector<uint32_t> fill(space->m_ReceiverStart.begin(), space->m_ReceiverStart.end() - 1);
        for (uint32_t k = 0; k < core->m_FormFactorCount; ++k)
            space->m_Factors[fill[core->m_FormFactors[k].receiver]++] = core->m_FormFactors[k];
    }
    return space;
}

void MultithreadCpuUpdateManager::SetSystemSolutionSpace(BaseSystem* system, SolutionSpace* space)
{
    PostFunction(*m_Worker, [system, space](CpuWorker& worker) { worker.DoSetSolutionSpace(system, space); });
}

void MultithreadCpuUpdateManager::ReleaseSystemSolutionSpaces(SolutionSpace* const* spaces, int32_t count, int32_t)
{
    for (int32_t i = 0; i < count; ++i) {
        SolutionSpace* space = spaces[i];
        if (space != nullptr)
            PostFunction(*m_Worker, [space](CpuWorker& worker) { worker.DoReleaseSolutionSpace(space); });
    }
}

BaseProbeSet* MultithreadCpuUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int32_t,
                                                            const float* positions, uint32_t probeCount,
                                                            int32_t coefficients)
{
    if (core == nullptr || coefficients != int32_t(kCoefficientsPerProbe))
        return nullptr;
    return NewKitObject<BaseProbeSet>(kProbeSetTag, core, positions, probeCount, coefficients);
}

bool MultithreadCpuUpdateManager::AddProbeSet(BaseProbeSet* probeSet)
{
    return PostAdd(*m_Worker, probeSet, &CpuWorker::FindProbeSet, &CpuWorker::DoAddProbeSet, kProbeSetTag);
}

void MultithreadCpuUpdateManager::RemoveProbeSet(const Geo::GeoGuid& guid, int32_t)
{
    PostFunction(*m_Worker, [guid](CpuWorker& worker) { worker.DoRemoveProbeSet(guid); });
}

void MultithreadCpuUpdateManager::ReleaseProbeSet(BaseProbeSet* probeSet)
{
    DeleteKitObject(probeSet, kProbeSetTag);
}

void MultithreadCpuUpdateManager::RemoveLight(const Geo::GeoGuid& guid)
{
    PostFunction(*m_Worker, [guid](CpuWorker& worker) { worker.DoRemoveLight(guid); });
}

void MultithreadCpuUpdateManager::SetEnvironment(const Geo::GeoGuid& guid, uint32_t resolution, const float* texels)
{
    std::array<float, 18> faces{};
    const size_t perFace = size_t(resolution) * resolution;
    if (texels != nullptr && perFace > 0) {
        for (int f = 0; f < 6; ++f) {
            double sum[3] = {0, 0, 0};
            for (size_t t = 0; t < perFace; ++t) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += texels[(f * perFace + t) * 4 + c];
            }
            for (int c = 0; c < 3; ++c)
                faces[f * 3 + c] = static_cast<float>(sum[c] / double(perFace));
        }
    }
    PostFunction(*m_Worker, [guid, faces](CpuWorker& worker) { worker.DoSetEnvironment(guid, faces.data()); });
}

void MultithreadCpuUpdateManager::SetEnvironmentNoData(const Geo::GeoGuid& guid)
{
    PostFunction(*m_Worker, [guid](CpuWorker& worker) { worker.DoSetEnvironment(guid, nullptr); });
}

void MultithreadCpuUpdateManager::MarkAllDirty()
{
    PostFunction(*m_Worker, [](CpuWorker& worker) { worker.DoMarkAllDirty(); });
}

void MultithreadCpuUpdateManager::SetAllUpdateCounters(int32_t counter)
{
    PostFunction(*m_Worker, [counter](CpuWorker& worker) { worker.DoSetAllUpdateCounters(counter); });
}

void MultithreadCpuUpdateManager::SetWorkerProperties(const UpdateManagerWorkerProperties& properties)
{
    PostFunction(*m_Worker, [properties](CpuWorker& worker) { worker.DoSetWorkerProperties(properties); });
}

} // namespace Enlighten
