// The GI kit's solver: systems and probe sets over the precomputed data, their solution
// spaces and outputs, lights and the environment, the thread-group interface the kit's
// parallel tasks run on, and the multithreaded update manager whose worker executes
// commands from a ring buffer on a thread of its own.
//
// An update pass solves each system whose update counter allows it: direct light per
// patch from the lights (falloff table, spot cone, N.L), plus the environment the patch
// sees, then bounces (light leaving a patch is its irradiance times its albedo, spread by
// the form factors and scaled by the bounce scale), then the output texels as weighted
// sums of their patches' irradiance, scaled by the indirect output scale. Probe sets sum
// their weighted patches into 9 coefficients per channel.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include "Platform/enlighten/EnlightenData.h"

namespace Enlighten {

class CpuWorker;

// ---- Lights -------------------------------------------------------------------------

enum LightKind : int32_t
{
    kSpotLight = 0,
    kPointLight = 1,
    kDirectionalLight = 2,
};

// Falloff over the normalised distance (distance / range): entry i holds the falloff at
// kFalloffSampleDistances[i], read with linear interpolation between neighbouring entries.
constexpr int kFalloffTableSize = 16;
extern const float kFalloffSampleDistances[kFalloffTableSize];
struct LightFalloffTable
{
    float values[kFalloffTableSize];
};
// The kit's own table (entry 15, at distance 0, is 1.0).
LightFalloffTable GetDefaultFalloffTable();
float SampleFalloff(const float table[kFalloffTableSize], float normalizedDistance);

#pragma pack(push, 4)
// The first 16 bytes of every light record.
struct LightRecordHeader
{
    int32_t m_Kind;
    uint8_t m_Flags;
    uint8_t m_Unused0[3];
    uint64_t m_Reserved;
};
// The last 28: the light's identifier and how it takes part.
struct LightRecordTail
{
    uint8_t m_Id[16];
    uint8_t m_IsDistant;
    uint8_t m_Enabled;
    uint8_t m_Unused3[2];
    int32_t m_Channel;
    int32_t m_Weight;
};
struct Spotlight
{
    LightRecordHeader m_Header;
    float m_Position[4];
    float m_Direction[4];
    float m_Colour[4];
    int32_t m_Unused1;
    float m_Range;
    float m_OuterAngle; // full cone angle, radians
    float m_InnerAngle;
    const float* m_Falloff;
    uint8_t m_Unused2[8];
    LightRecordTail m_Tail;
};

struct PointLight
{
    LightRecordHeader m_Header;
    float m_Position[4];
    float m_Colour[4];
    int32_t m_Unused1;
    float m_Range;
    const float* m_Falloff;
    LightRecordTail m_Tail;
};

struct DirectionalLight
{
    LightRecordHeader m_Header;
    float m_Direction[4]; // where the light travels
    float m_Colour[4];
    int32_t m_Cascade;
    uint8_t m_Unused1[12];
    LightRecordTail m_Tail;
};
#pragma pack(pop)
static_assert(sizeof(Spotlight) == 124 && offsetof(Spotlight, m_Falloff) == 80 && offsetof(Spotlight, m_Tail) == 96,
              "spot light records are 124 bytes");
static_assert(sizeof(PointLight) == 92 && offsetof(PointLight, m_Falloff) == 56 && offsetof(PointLight, m_Tail) == 64,
              "point light records are 92 bytes");
static_assert(sizeof(DirectionalLight) == 92 && offsetof(DirectionalLight, m_Tail) == 64,
              "directional light records are 92 bytes");

// ---- Outputs and solution spaces ----------------------------------------------------

// Where a solution space writes one output: width x height RGBA float texels.
class IOutputTexture
{
public:
    virtual ~IOutputTexture() {}
    virtual void WriteOutput(const float* texels, int32_t width, int32_t height) = 0;
    // Called once when the solution space holding the output is destroyed; an output the
    // engine allocated frees itself here.
    virtual void Release() {}
};

// An output kept in a plain buffer.
class PlainOutputTexture : public IOutputTexture
{
public:
    void WriteOutput(const float* texels, int32_t width, int32_t height) override;
    std::vector<float> m_Texels;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_WriteCount = 0;
};

constexpr int kMaxOutputs = 4;

struct SolutionSpace
{
    const RadSystemCore* m_Core = nullptr;
    IOutputTexture* m_Outputs[kMaxOutputs] = {};
    int32_t m_OutputFormat = 0;
    // The form factors grouped by receiver (offsets into m_Factors per patch + 1).
    std::vector<uint32_t> m_ReceiverStart;
    std::vector<FormFactor> m_Factors;
};

// ---- Systems and probe sets ---------------------------------------------------------

// What SetParameterCommand<BaseSystem, SystemAlbedoData> hands a system: the albedo and
// emissive buffers (see EnlightenData.h).
struct SystemAlbedoData
{
    uint32_t m_Reserved[2] = {0, 0};
    const void* m_AlbedoBuffer = nullptr;
    const void* m_EmissiveBuffer = nullptr;
    const void* m_Reserved2 = nullptr;
    int32_t m_Flags = 1;
};

class BaseSystem
{
public:
    BaseSystem(const InputWorkspace* workspace, const void* visibility, uint32_t visibilityLength);
    virtual ~BaseSystem();

    // The identifier, taken from the solution space's core once one is set (the input
    // workspace's before).
    Geo::GeoGuid GetId() const { return m_Id; }
    void SetSolutionSpace(SolutionSpace* space);
    SolutionSpace* GetSolutionSpace(int32_t index) const;
    int32_t GetCurrentSolutionSpaceIndex() const { return 0; }
    int32_t GetSolutionSpaceCount() const { return m_Space != nullptr ? 1 : 0; }
    // Stores the environment the system sees; a different one sets dirty bit 1 (value 2).
    void SetEnvironmentGuid(const Geo::GeoGuid& guid);
    Geo::GeoGuid GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
    // Per-patch albedo from material data of the kit's layout; grey (0.8) otherwise.
    void SetAlbedo(const ClusterAlbedoWorkspaceMaterialData* data);
    // Per-patch albedo and emission from the buffers of UpdateAlbedoBuffer and
    // UpdateEmissiveBuffer (null leaves that part as it is); marks the system dirty.
    void SetAlbedoData(const SystemAlbedoData& data);
    // Run on the solver's thread after a solve wrote the outputs.
    virtual void CommitOutput() {}

    int32_t m_UpdateCounter = -1;
    uint32_t m_SolveCount = 0;

private:
    friend class CpuWorker;
    Geo::GeoGuid m_Id;
    Geo::GeoGuid m_EnvironmentGuid;
    uint32_t m_DirtyFlags = 1;
    const InputWorkspace* m_Workspace;
    VisibilityView m_Visibility;
    SolutionSpace* m_Space = nullptr;
    std::vector<float> m_Albedo;
    std::vector<float> m_Emission;   // 3 per patch, empty for none
    std::vector<float> m_Irradiance; // 3 per patch, the last solve
    bool m_ReportedUnknownLayout = false;
};

class BaseProbeSet
{
public:
    BaseProbeSet(const RadProbeSetCore* core, const float* positions, uint32_t probeCount, int32_t coefficients);
    virtual ~BaseProbeSet() {}
    Geo::GeoGuid GetId() const { return m_Core->m_Guid; }
    // The probe positions, 4 floats each.
    const float* GetPositions() const { return m_Positions; }
    uint32_t GetProbeCount() const { return m_ProbeCount; }
    void SetEnvironmentGuid(const Geo::GeoGuid& guid) { m_EnvironmentGuid = guid; }
    Geo::GeoGuid GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    // When a solve finished since the last call: copies its 27 floats per probe (red 0-8,
    // green, blue) to `destination` and returns true. The solver never writes there, so
    // a reader of `destination` sees only whole passes.
    bool CopyNewOutput(float* destination);

    int32_t m_UpdateCounter = -1;

private:
    friend class CpuWorker;
    const RadProbeSetCore* m_Core;
    const float* m_Positions;
    uint32_t m_ProbeCount;
    int32_t m_Coefficients;
    Geo::GeoGuid m_EnvironmentGuid;
    // The pass being solved (the worker's alone), and the last finished one, handed over
    // under the lock.
    std::vector<float> m_Solving;
    std::vector<float> m_Finished;
    std::mutex m_FinishedLock;
    std::atomic<bool> m_NewOutput{false};
};

// ---- Threads ------------------------------------------------------------------------

// One parallel task: its context, an optional stop probe and the task's argument.
class ITaskStopProbe
{
public:
    virtual ~ITaskStopProbe() {}
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual bool ShouldStop() = 0;
};
// The context of a parallel task: each step takes the next piece of the work.
class ITaskContext
{
public:
    virtual ~ITaskContext() {}
    virtual bool Step(int64_t argument) = 0;
};
struct TaskRecord
{
    void* m_Context; // an ITaskContext
    ITaskStopProbe* m_StopProbe;
    int64_t m_Argument;
};
static_assert(sizeof(TaskRecord) == 24, "task records are 24 bytes");
// Runs the next step of a task; true while the task has more steps.
bool ExecuteTaskStep(void* context, int64_t argument);
// Runs a task to its end, as a thread group does.
void RunTask(const TaskRecord& task);

class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() {}
    virtual void LaunchThreads() = 0;
    virtual void StopThreads() = 0;
    virtual int32_t GetNumThreads() const = 0;
    // One record per thread; returns when every task has finished.
    virtual void ExecuteTasks(TaskRecord* tasks) = 0;
};

// ---- Commands -----------------------------------------------------------------------

class Command
{
public:
    virtual ~Command() {}
    virtual void Execute(CpuWorker& worker) = 0;
};

template <class Record> class UpdateLightCommandGeneric : public Command
{
public:
    explicit UpdateLightCommandGeneric(const Record& record) : m_Record(record) {}
    void Execute(CpuWorker& worker) override;

private:
    Record m_Record;
};

// Sets a value on the system or probe set of a GUID through one of its setters; nothing
// when the GUID is not (or no longer) registered.
template <class Target, class Value> class SetParameterCommand : public Command
{
public:
    typedef void (Target::*Setter)(const Value&);
    SetParameterCommand(const Geo::GeoGuid& guid, Setter setter, const Value& value)
        : m_Guid(guid), m_Setter(setter), m_Value(value)
    {
    }
    void Execute(CpuWorker& worker) override;

private:
    Geo::GeoGuid m_Guid;
    Setter m_Setter;
    Value m_Value;
};

// Hands a system new albedo and emissive buffers (SetParameterCommand<BaseSystem,
// SystemAlbedoData>), copied when the command is made so that the engine may change its
// buffers while the command waits.
class SetSystemAlbedoCommand : public Command
{
public:
    SetSystemAlbedoCommand(const Geo::GeoGuid& guid, const SystemAlbedoData& data, uint32_t patchCount);
    void Execute(CpuWorker& worker) override;

private:
    Geo::GeoGuid m_Guid;
    [[maybe_unused]] uint32_t m_PatchCount;
    std::vector<uint8_t> m_Albedo;
    std::vector<uint8_t> m_Emissive;
};

// Calls a worker operation with a value.
template <class Value> class WorkerFunctionParameterCommand : public Command
{
public:
    typedef void (CpuWorker::*Function)(const Value&);
    WorkerFunctionParameterCommand(Function function, const Value& value) : m_Function(function), m_Value(value) {}
    void Execute(CpuWorker& worker) override { (worker.*m_Function)(m_Value); }

private:
    Function m_Function;
    Value m_Value;
};

// ---- Debug queries ------------------------------------------------------------------

// What the worker copies on request: the system's current input lighting (3 floats per
// input point, through the kit's allocator, tag "inputLightingCopy"), stored at destination.
struct CopyInputLightingBufferInfo
{
    Geo::GeoGuid m_System;
    float** m_Destination = nullptr;
    uint32_t* m_Count = nullptr;
};
// An input point of a workspace: the patch's position and normal, and its index with bit 24.
struct InputWorkspaceDebugPoint
{
    float m_Position[4];
    float m_Normal[4];
    uint32_t m_Tag;
    uint32_t m_Index;
};
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, InputWorkspaceDebugPoint& point, int32_t index);
// The lit colour of the point from a copied input-lighting buffer of count points.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, float colour[3], int32_t index,
                                    const float* lighting, uint32_t count);

// ---- Worker -------------------------------------------------------------------------

struct UpdateManagerWorkerProperties
{
    uint32_t m_Version = 1;
    float m_IndirectOutputScale = 1.0f;
    float m_BounceScale = 0.9f;
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_LightThreshold = 0.0625f;
    float m_ProbeOutputScale = 1.0f;
    uint32_t m_Reserved = 0;
    uint8_t m_Options[4] = {0, 0, 1, 1};
    uint8_t m_UpdateProbes = 1;
    uint8_t m_Changed = 0;
};

struct UpdateManagerProperties
{
    IThreadGroup* m_ThreadGroup = nullptr;
    // Run the worker on a thread of its own (commands are queued); else commands run at
    // once on the calling thread.
    bool m_WorkerOnOwnThread = true;
    uint32_t m_CommandRingSize = 1u << 18;
    uint32_t m_MaxQueuedUpdatePasses = 2;
    int32_t m_BounceIterations = 8;
};

struct LightState
{
    int32_t kind;
    float position[3];
    float direction[3];
    float colour[3];
    float range;
    float cosOuter;
    float cosInner;
    float falloff[kFalloffTableSize];
};

class CpuWorker
{
public:
    CpuWorker(const UpdateManagerProperties& properties);
    virtual ~CpuWorker();

    // Whether commands go through the ring buffer (the worker has its own thread).
    virtual bool IsCommandQueued() const { return m_Thread.joinable(); }
    // Room for a command of `size` bytes in the ring; waits while the ring is full.
    void* BeginCommand(size_t size);
    void CommitCommand();
    void SignalCommandEvent();
    // Queues (or runs at once) a command constructed from the arguments.
    template <class T, class... Args> void Post(Args&&... args)
    {
        if (IsCommandQueued()) {
            new (BeginCommand(sizeof(T))) T(static_cast<Args&&>(args)...);
            CommitCommand();
            SignalCommandEvent();
        } else {
            T command(static_cast<Args&&>(args)...);
            command.Execute(*this);
        }
    }
    // Returns once every command queued so far has run.
    void Flush();
    // Runs what is queued, ends the worker's thread and stops the thread group's threads;
    // commands then run at once on the caller's thread.
    void Stop();
    uint32_t GetQueuedUpdatePasses() const { return m_QueuedPasses.load(); }

    // Worker operations (run on the worker's thread through commands).
    void DoUpdatePass();
    void DoAddSystem(BaseSystem* system);
    void DoRemoveSystem(const Geo::GeoGuid& guid);
    void DoSetSolutionSpace(BaseSystem* system, SolutionSpace* space);
    void DoReleaseSolutionSpace(SolutionSpace* space);
    void DoAddProbeSet(BaseProbeSet* probeSet);
    void DoRemoveProbeSet(const Geo::GeoGuid& guid);
    void DoUpdateLight(const uint8_t id[16], const LightState& light);
    void DoRemoveLight(const Geo::GeoGuid& guid);
    void DoSetEnvironment(const Geo::GeoGuid& guid, const float* faceAverages);
    void DoMarkAllDirty();
    void DoSetAllUpdateCounters(int32_t counter);
    void DoSetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void DoCopyInputLighting(const CopyInputLightingBufferInfo& info);
    BaseSystem* FindSystem(const Geo::GeoGuid& guid) const;
    BaseProbeSet* FindProbeSet(const Geo::GeoGuid& guid) const;
    void NoteQueuedPass() { m_QueuedPasses.fetch_add(1); }

    // Worker-thread state, read by tests after a flush.
    uint32_t GetSystemCount() const { return static_cast<uint32_t>(m_Systems.size()); }
    uint32_t GetLightCount() const { return static_cast<uint32_t>(m_Lights.size()); }
    uint32_t GetProbeSetCount() const { return static_cast<uint32_t>(m_ProbeSets.size()); }
    bool HasEnvironment() const { return m_HasEnvironment; }
    const UpdateManagerWorkerProperties& GetProperties() const { return m_Properties; }

private:
    void ThreadLoop();
    void SolveSystem(BaseSystem& system);
    void SolveProbeSet(BaseProbeSet& probeSet);
    void DirectLight(const Patch& patch, float out[3]) const;
    // The environment a patch of the given normal sees, 0 without one.
    void EnvironmentLight(const float normal[3], const Geo::GeoGuid& guid, float out[3]) const;

    UpdateManagerProperties m_Config;
    UpdateManagerWorkerProperties m_Properties;
    std::vector<BaseSystem*> m_Systems; // sorted by GUID
    std::vector<BaseProbeSet*> m_ProbeSets;
    struct LightEntry
    {
        Geo::GeoGuid id;
        LightState state;
    };
    std::vector<LightEntry> m_Lights;
    Geo::GeoGuid m_EnvironmentGuid;
    bool m_HasEnvironment = false;
    float m_EnvironmentFaces[6][3] = {};

    // The ring: entries of a 16-byte header (size, 0 marks a wrap) and the command.
    std::mutex m_Mutex;
    std::condition_variable m_Event;
    std::vector<uint8_t> m_Ring;
    size_t m_Read = 0;
    size_t m_Write = 0;
    size_t m_Used = 0;
    size_t m_Count = 0;
    size_t m_Reserved = 0;
    uint64_t m_Committed = 0;
    uint64_t m_Executed = 0;
    bool m_Quit = false;
    bool m_ThreadsStopped = false;
    std::atomic<uint32_t> m_QueuedPasses{0};
    std::thread m_Thread;
};

// ---- Update manager -----------------------------------------------------------------

class MultithreadCpuUpdateManager
{
public:
    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    virtual void Release();
    virtual ~MultithreadCpuUpdateManager();
    virtual void OnConstructed() {}
    // The system factory: a new system object over the data, from the kit's allocator.
    virtual BaseSystem* CreateSystemObject(const InputWorkspace* workspace, const void* visibility,
                                           uint32_t visibilityLength);

    CpuWorker* GetWorker() { return m_Worker; }
    IThreadGroup* GetThreadGroup() const { return m_Properties.m_ThreadGroup; }

    void UpdatePass();
    void Flush() { m_Worker->Flush(); }
    void StopWorker() { m_Worker->Stop(); }
    bool IsBusy() const { return m_Worker->GetQueuedUpdatePasses() >= m_Properties.m_MaxQueuedUpdatePasses; }
    BaseSystem* AllocateSystem(const InputWorkspace* workspace, const void* visibility, uint32_t visibilityLength,
                               int32_t flags);
    bool AddSystem(BaseSystem* system);
    void RemoveSystem(const Geo::GeoGuid& guid, int32_t flags);
    SolutionSpace* AllocateSystemSolutionSpace(const RadSystemCore* core, IOutputTexture* const outputs[kMaxOutputs],
                                               int32_t outputFormat);
    void SetSystemSolutionSpace(BaseSystem* system, SolutionSpace* space);
    void ReleaseSystemSolutionSpaces(SolutionSpace* const* spaces, int32_t count, int32_t flags);
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int32_t flags, const float* positions,
                                   uint32_t probeCount, int32_t coefficients);
    bool AddProbeSet(BaseProbeSet* probeSet);
    void RemoveProbeSet(const Geo::GeoGuid& guid, int32_t flags);
    void ReleaseProbeSet(BaseProbeSet* probeSet);
    void RemoveLight(const Geo::GeoGuid& guid);
    // 6 faces (+x, -x, +y, -y, +z, -z) of resolution x resolution float4 texels.
    void SetEnvironment(const Geo::GeoGuid& guid, uint32_t resolution, const float* texels);
    void SetEnvironmentNoData(const Geo::GeoGuid& guid);
    void MarkAllDirty();
    void SetAllUpdateCounters(int32_t counter);
    void SetWorkerProperties(const UpdateManagerWorkerProperties& properties);

private:
    UpdateManagerProperties m_Properties;
    CpuWorker* m_Worker;
};

// Light state from a light record.
LightState LightStateFrom(const Spotlight& record);
LightState LightStateFrom(const PointLight& record);
LightState LightStateFrom(const DirectionalLight& record);

template <class Record> void UpdateLightCommandGeneric<Record>::Execute(CpuWorker& worker)
{
    worker.DoUpdateLight(m_Record.m_Tail.m_Id, LightStateFrom(m_Record));
}

template <class Target, class Value> void SetParameterCommand<Target, Value>::Execute(CpuWorker& worker)
{
    Target* target = nullptr;
    if constexpr (std::is_base_of_v<BaseSystem, Target>)
        target = static_cast<Target*>(worker.FindSystem(m_Guid));
    else
        target = static_cast<Target*>(worker.FindProbeSet(m_Guid));
    if (target != nullptr)
        (target->*m_Setter)(m_Value);
}

} // namespace Enlighten
