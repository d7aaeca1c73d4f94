// The procedural texture system: one worker thread ("Procedural Worker") links and computes
// procedural materials with the procedural-texture kit; the main thread posts commands in
// batches, applies the results (at most 40 materials a frame), uploads the outputs and
// fences the device so the worker does not run ahead of the GPU.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/Thread.h"
#include "Runtime/textures/procedural/ProceduralMaterial.h"

struct ProcTexEngineContext;
struct ProcTexResources;
struct ProcTexOutput;

enum ProceduralCommandKind : int32_t
{
    kProceduralCmdRegisterUser = 0,
    kProceduralCmdResetBudget = 1,
    kProceduralCmdError = 2,
    kProceduralCmdLink = 3,
    kProceduralCmdNothing = 4,
    kProceduralCmdEnable = 5,
    kProceduralCmdCompute = 6,
    kProceduralCmdQueueBudgetReset = 7,
    kProceduralCmdQueueLink = 8,
    kProceduralCmdApplyAndCompute = 9,
    kProceduralCmdReleaseHandle = 10,
    kProceduralCmdApply = 11,
    kProceduralCmdOutput = 12,
    kProceduralCmdFence = 13,
    kProceduralCmdCancel = 14,
};

struct ProceduralCommand
{
    int32_t kind = kProceduralCmdNothing;
    ProceduralMaterialData* snapshot = nullptr;
    ProcTexHandle* handle = nullptr;
    int32_t materialID = 0;
    int32_t textureID = 0;
    uint32_t code = 0;
    uint32_t fence = 0;
    ProceduralOutput output;
    std::string message;
};

class ProceduralTextureSystem
{
public:
    ProceduralTextureSystem();
    ~ProceduralTextureSystem();

    void Update(bool skipAnimation);
    bool IsBusy() const;
    struct Progress
    {
        float* value = nullptr;
        float scale = 1.0f;
        float total = 0.0f;
        float done = 0.0f;
    };
    void WaitForAll(Progress* progress = nullptr);
    void QueueProceduralMaterial(ProceduralMaterial* material, bool resetBudget);
    bool QueueForLinking(ProceduralMaterial* material);
    void PostToMain(ProceduralCommand command, bool takeLock);
    void ReportError(const char* message, int32_t materialID, uint32_t code);
    void ActivateLinkedData(ProceduralLinkedData* linked);
    void UnregisterMaterial(ProcTexHandle* handle, int32_t materialID);
    void RegisterMaterial(ProcTexHandle* handle, int32_t materialID);
    void ReleaseEngineHandle(ProcTexHandle* handle);
    void ReleaseLinkedData(ProceduralLinkedData* linked);
    void AddAnimatedMaterial(int32_t materialID) { m_Animated.insert(materialID); }

    // The kit's resources for a processor usage (0-3) and budget level.
    static void FillResources(ProcTexResources& resources, int processorCount, int processorUsage, int level);
    void SetProcessorUsage(int usage) { m_ProcessorUsage = usage; }

    ProcTexEngineContext* GetEngineContext() const { return m_EngineContext; }
    // The worker's computation state (worker thread only).
    std::map<uint32_t, ProceduralTextureRecord>& UIDMap() { return m_UIDMap; }
    std::map<int32_t, ProceduralOutput>& OutputMap() { return m_OutputMap; }
    ProceduralMaterialData* CurrentSnapshot() const { return m_CurrentSnapshot; }

    // Test access.
    const std::vector<ProceduralCommand>& PostingList() const { return m_Posting; }
    size_t PendingResults() const { return m_Results.size(); }
    bool IsWorkerBusy() const { return m_WorkerBusy.load() != 0; }
    int32_t OutputsInFlight() const { return m_OutputsInFlight.load(); }
    // Engine runs made (the worker counts them).
    int32_t ComputeRuns() const { return m_Runs.load(); }
    void CountRun() { m_Runs.fetch_add(1); }

private:
    static void* WorkerEntry(void* self);
    void RunCommands(std::vector<ProceduralCommand>& list);
    void RunCommand(ProceduralCommand& command);
    void Post(ProceduralCommand command);
    void TakeMainLockFromWorker();
    void ReleaseMainLock();
    void Compute(ProceduralMaterialData* snapshot);
    void LinkQueue();
    void ApplyResults();
    static void DestroySnapshot(ProceduralMaterialData* snapshot);
    static ProceduralMaterialData* MakeSnapshot(ProceduralMaterial& material);
    static void FreeOutput(ProceduralOutput& output);
    static void OnOutput(ProcTexHandle* handle, uint32_t index, uint32_t uid, const ProcTexOutput* result,
                         void* userData);

    ProcTexEngineContext* m_EngineContext = nullptr;
    std::map<uint32_t, ProceduralTextureRecord> m_UIDMap;
    Semaphore m_WorkSemaphore;
    Semaphore m_DoneSemaphore;
    std::atomic<int32_t> m_PendingCommands{0};
    std::atomic<int32_t> m_WorkerBusy{0};
    std::vector<ProceduralCommand> m_Posting;
    std::vector<ProceduralCommand> m_WorkerList;
    std::vector<ProceduralCommand> m_MainList;
    std::atomic<int32_t> m_MainLock{0};
    std::atomic<int32_t> m_LockWaiter{0};
    std::atomic<int32_t> m_LinkRequests{0};
    std::vector<ProceduralMaterialData*> m_LinkQueue;
    std::atomic<size_t> m_LinkQueueSize{0};
    ProceduralMaterialData* m_CurrentSnapshot = nullptr;
    std::map<int32_t, ProceduralOutput> m_OutputMap;
    std::map<int32_t, std::vector<std::pair<int32_t, ProceduralOutput>>> m_Results;
    std::atomic<int32_t> m_OutputsInFlight{0};
    std::atomic<int32_t> m_FenceWaits{0};
    std::atomic<int32_t> m_Enabled{0};
    std::set<int32_t> m_Animated;
    std::atomic<ProceduralLinkedData*> m_ActiveLinkedData{nullptr};
    int m_ProcessorUsage = 0;
    bool m_Waiting = false;
    std::mutex m_HandleUsersMutex;
    std::map<ProcTexHandle*, std::set<int32_t>> m_HandleUsers;
    Thread m_Worker;
    std::atomic<bool> m_Quit{false};
    std::atomic<int32_t> m_Runs{0};
};

ProceduralTextureSystem* GetProceduralTextureSystem();
// Makes the one system (engine context over OnMalloc, the worker) and enables it.
ProceduralTextureSystem* CreateProceduralTextureSystem();
void DestroyProceduralTextureSystem();

// The engine's allocation callback (label 77); null with an error when it fails.
void* OnMalloc(size_t size, size_t alignment);
void OnFree(void* data);

// Linking and computation, on the worker.
void PackProceduralMaterials(ProceduralTextureSystem& system, std::vector<ProceduralMaterialData*>& queue);
bool ComputeProceduralMaterial(ProceduralTextureSystem& system, ProceduralMaterialData& snapshot);
// The linker's output format of a texture format.
int ProceduralLinkerFormat(int textureFormat);
