#include "Runtime/textures/procedural/ProceduralTextureSystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Platform/proctex/ProcTex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/objects/time/TimeManager.h"

namespace {

constexpr int kResultsPerFrame = 40;
ProceduralTextureSystem* g_System = nullptr;
std::thread::id g_MainThread;

ProceduralMaterial* ResolveMaterial(int32_t id)
{
    return dynamic_cast<ProceduralMaterial*>(PPtrToObject(id));
}

// Emptied after a run; storage of a list that held 33 or more commands is released.
void ClearList(std::vector<ProceduralCommand>& list)
{
    const bool release = list.size() >= 33;
    list.clear();
    if (release)
        list.shrink_to_fit();
}

void* CacheAllocate(size_t size)
{
    return OnMalloc(size, 16);
}

} // namespace

void* OnMalloc(size_t size, size_t alignment)
{
    void* data = LabelledMallocWithOptions(size, std::max<size_t>(alignment, 16), kMemLabelSubstance,
                                           kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (data == nullptr)
        ErrorFormat("Could not allocate %d bytes in OnMalloc (ProceduralTextureSystem)", static_cast<int>(size));
    return data;
}

void OnFree(void* data)
{
    if (data != nullptr)
        VORLA_FREE(kMemLabelSubstance, data);
}

ProceduralTextureSystem* GetProceduralTextureSystem()
{
    return g_System;
}

ProceduralTextureSystem* CreateProceduralTextureSystem()
{
    if (g_System == nullptr)
        g_System = VorlaNew<ProceduralTextureSystem>(kMemLabelSubstance);
    return g_System;
}

void DestroyProceduralTextureSystem()
{
    if (g_System == nullptr)
        return;
    g_System->WaitForAll();
    // Linked materials let go of their handles while the system can still release them.
    for (int32_t id : ProceduralMaterial::GetAllInstanceIDs()) {
        if (ProceduralMaterial* material = ResolveMaterial(id))
            material->Unlink();
    }
    VorlaDelete(g_System, kMemLabelSubstance);
    g_System = nullptr;
}

ProceduralTextureSystem::ProceduralTextureSystem()
{
    g_MainThread = std::this_thread::get_id();
    const ProcTexEngineCallbacks callbacks = {&OnMalloc, &OnFree, &ProceduralTextureSystem::OnOutput, this};
    if (proctexEngineContextCreate(&m_EngineContext, &callbacks) != 0) {
        ErrorString("Failed to initialize the procedural engine context");
        m_EngineContext = nullptr;
    }
    ProceduralCache::SetAllocator(&CacheAllocate, &OnFree);
    m_Worker.SetName("Procedural Worker");
    m_Worker.Run(&ProceduralTextureSystem::WorkerEntry, this);
    ProceduralCommand enable;
    enable.kind = kProceduralCmdEnable;
    Post(std::move(enable));
}

ProceduralTextureSystem::~ProceduralTextureSystem()
{
    m_Quit.store(true);
    m_WorkSemaphore.Signal();
    m_Worker.WaitForExit();
    for (std::vector<ProceduralCommand>* list : {&m_Posting, &m_WorkerList, &m_MainList}) {
        for (ProceduralCommand& command : *list) {
            DestroySnapshot(command.snapshot);
            FreeOutput(command.output);
        }
        list->clear();
    }
    for (ProceduralMaterialData* snapshot : m_LinkQueue)
        DestroySnapshot(snapshot);
    for (auto& [material, outputs] : m_Results) {
        for (auto& entry : outputs)
            FreeOutput(entry.second);
    }
    for (auto& entry : m_OutputMap)
        FreeOutput(entry.second);
    ProceduralCache::SetAllocator(nullptr, nullptr);
    // Materials still linked keep their records; their handles go with the context.
    std::lock_guard<std::mutex> lock(m_HandleUsersMutex);
    for (auto& entry : m_HandleUsers)
        proctexHandleRelease(entry.first);
    m_HandleUsers.clear();
    if (m_EngineContext != nullptr)
        proctexEngineContextRelease(m_EngineContext);
}

void* ProceduralTextureSystem::WorkerEntry(void* self)
{
    ProceduralTextureSystem& system = *static_cast<ProceduralTextureSystem*>(self);
    for (;;) {
        system.m_WorkSemaphore.WaitForSignal();
        if (system.m_Quit.load())
            break;
        system.RunCommands(system.m_WorkerList);
        system.m_WorkerBusy.store(0);
    }
    return nullptr;
}

void ProceduralTextureSystem::FreeOutput(ProceduralOutput& output)
{
    OnFree(output.buffer);
    output.buffer = nullptr;
}

void ProceduralTextureSystem::DestroySnapshot(ProceduralMaterialData* snapshot)
{
    if (snapshot == nullptr)
        return;
    snapshot->~ProceduralMaterialData();
    VORLA_FREE(kMemLabelSubstance, snapshot);
}

ProceduralMaterialData* ProceduralTextureSystem::MakeSnapshot(ProceduralMaterial& material)
{
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelSubstance, sizeof(ProceduralMaterialData), 16);
    ProceduralMaterialData* snapshot = new (memory) ProceduralMaterialData(material.GetData());
    for (ProceduralTextureRecord& record : snapshot->textures)
        record.hasOutput = PPtrToObject(record.textureInstanceID) != nullptr;
    return snapshot;
}

void ProceduralTextureSystem::Post(ProceduralCommand command)
{
    m_PendingCommands.fetch_add(1);
    m_Posting.push_back(std::move(command));
}

void ProceduralTextureSystem::PostToMain(ProceduralCommand command, bool takeLock)
{
    if (takeLock)
        TakeMainLockFromWorker();
    m_PendingCommands.fetch_add(1);
    m_MainList.push_back(std::move(command));
    if (takeLock)
        ReleaseMainLock();
}

void ProceduralTextureSystem::TakeMainLockFromWorker()
{
    int32_t expected = 0;
    while (!m_MainLock.compare_exchange_strong(expected, 1)) {
        m_LockWaiter.store(1);
        m_DoneSemaphore.WaitForSignal();
        expected = 0;
    }
}

void ProceduralTextureSystem::ReleaseMainLock()
{
    m_MainLock.store(0);
}

void ProceduralTextureSystem::ReportError(const char* message, int32_t materialID, uint32_t code)
{
    ProceduralCommand command;
    command.kind = kProceduralCmdError;
    command.materialID = materialID;
    command.code = code;
    command.message = message;
    PostToMain(std::move(command), true);
}

bool ProceduralTextureSystem::IsBusy() const
{
    return m_PendingCommands.load() > 0 || m_OutputsInFlight.load() > 0 || m_FenceWaits.load() > 0;
}

void ProceduralTextureSystem::RunCommands(std::vector<ProceduralCommand>& list)
{
    for (ProceduralCommand& command : list) {
        RunCommand(command);
        m_PendingCommands.fetch_sub(1);
    }
    ClearList(list);
}

void ProceduralTextureSystem::RunCommand(ProceduralCommand& command)
{
    switch (command.kind) {
    case kProceduralCmdRegisterUser:
        RegisterMaterial(command.handle, command.materialID);
        break;
    case kProceduralCmdResetBudget:
        if (command.snapshot->linkedData != nullptr)
            command.snapshot->linkedData->budgetLevel = command.snapshot->linkedData->defaultBudgetLevel;
        DestroySnapshot(command.snapshot);
        break;
    case kProceduralCmdError: {
        ProceduralMaterial* material = ResolveMaterial(command.materialID);
        ReportLogMessageFormat(kLogModeError, material != nullptr ? command.materialID : 0, __LINE__,
                               "%s Material(%s) Error Code (%u)", command.message.c_str(),
                               material != nullptr ? material->GetName() : "INVALID", command.code);
        break;
    }
    case kProceduralCmdLink:
        LinkQueue();
        break;
    case kProceduralCmdEnable:
        m_Enabled.store(1);
        break;
    case kProceduralCmdCompute:
        Compute(command.snapshot);
        break;
    case kProceduralCmdQueueBudgetReset:
        if (ProceduralMaterial* material = ResolveMaterial(command.materialID))
            QueueProceduralMaterial(material, true);
        break;
    case kProceduralCmdQueueLink:
        m_LinkQueue.push_back(command.snapshot);
        m_LinkQueueSize.store(m_LinkQueue.size());
        break;
    case kProceduralCmdApplyAndCompute:
    case kProceduralCmdApply: {
        ProceduralMaterial* material = ResolveMaterial(command.snapshot->materialID);
        if (material != nullptr) {
            material->ApplySnapshot(*command.snapshot);
            if (command.kind == kProceduralCmdApplyAndCompute)
                QueueProceduralMaterial(material, false);
        }
        DestroySnapshot(command.snapshot);
        break;
    }
    case kProceduralCmdReleaseHandle:
        proctexHandleRelease(command.handle);
        break;
    case kProceduralCmdOutput:
        m_Results[command.materialID].push_back({command.textureID, command.output});
        command.output.buffer = nullptr;
        m_OutputsInFlight.fetch_add(1);
        break;
    case kProceduralCmdFence:
        if (IsGfxDevicePresent())
            GetGfxDevice().WaitOnCPUFence(command.fence);
        m_FenceWaits.fetch_sub(1);
        break;
    case kProceduralCmdCancel:
        if (ProceduralMaterial* material = ResolveMaterial(command.materialID))
            --material->PendingCount();
        break;
    default:
        break;
    }
    command.snapshot = nullptr;
}

void ProceduralTextureSystem::LinkQueue()
{
    PackProceduralMaterials(*this, m_LinkQueue);
    TakeMainLockFromWorker();
    bool budgetReset = false;
    for (ProceduralMaterialData* snapshot : m_LinkQueue) {
        const bool deferred = (snapshot->loadingBehavior == 0 || snapshot->loadingBehavior == 5);
        ProceduralCommand command;
        command.snapshot = snapshot;
        const bool applyOnly =
            (snapshot->flags & kProceduralFailed) != 0 ||
            ((snapshot->flags & kProceduralForceGenerate) == 0 && IsProceduralWorldPlaying() && deferred);
        command.kind = applyOnly ? kProceduralCmdApply : kProceduralCmdApplyAndCompute;
        if (!applyOnly && !deferred)
            budgetReset = true;
        PostToMain(std::move(command), false);
    }
    if (budgetReset) {
        ProceduralCommand command;
        command.kind = kProceduralCmdQueueBudgetReset;
        command.materialID = m_LinkQueue.back()->materialID;
        PostToMain(std::move(command), false);
    }
    ReleaseMainLock();
    m_LinkQueue.clear();
    m_LinkQueueSize.store(0);
}

void ProceduralTextureSystem::Compute(ProceduralMaterialData* snapshot)
{
    if (m_Enabled.load() != 1) {
        ProceduralCommand cancel;
        cancel.kind = kProceduralCmdCancel;
        cancel.materialID = snapshot->materialID;
        PostToMain(std::move(cancel), true);
        DestroySnapshot(snapshot);
        return;
    }
    m_CurrentSnapshot = snapshot;
    for (auto& entry : m_OutputMap)
        FreeOutput(entry.second);
    m_OutputMap.clear();
    ComputeProceduralMaterial(*this, *snapshot);
    TakeMainLockFromWorker();
    const int32_t materialID = snapshot->materialID;
    ProceduralCommand apply;
    apply.kind = kProceduralCmdApply;
    apply.snapshot = snapshot;
    PostToMain(std::move(apply), false);
    if (!m_OutputMap.empty()) {
        for (auto& [textureID, output] : m_OutputMap) {
            ProceduralCommand command;
            command.kind = kProceduralCmdOutput;
            command.materialID = materialID;
            command.textureID = textureID;
            command.output = output;
            PostToMain(std::move(command), false);
        }
        m_OutputMap.clear();
    } else {
        ProceduralCommand cancel;
        cancel.kind = kProceduralCmdCancel;
        cancel.materialID = materialID;
        PostToMain(std::move(cancel), false);
    }
    ReleaseMainLock();
    m_CurrentSnapshot = nullptr;
}

void ProceduralTextureSystem::OnOutput(ProcTexHandle*, uint32_t, uint32_t uid, const ProcTexOutput* result,
                                       void* userData)
{
    ProceduralTextureSystem& system = *static_cast<ProceduralTextureSystem*>(userData);
    auto found = system.m_UIDMap.find(uid);
    if (found == system.m_UIDMap.end()) {
        OnFree(result->buffer);
        return;
    }
    ProceduralOutput& slot = system.m_OutputMap[found->second.textureInstanceID];
    FreeOutput(slot);
    slot.buffer = result->buffer;
    slot.width = result->width;
    slot.height = result->height;
    slot.format = result->format;
    slot.mipCount = result->mipCount;
}

void ProceduralTextureSystem::Update(bool skipAnimation)
{
    if (m_LinkRequests.exchange(0) > 0) {
        ProceduralCommand link;
        link.kind = kProceduralCmdLink;
        Post(std::move(link));
    }
    int32_t expected = 0;
    if (m_MainLock.compare_exchange_strong(expected, 1)) {
        // Commands run here may post to the main list again (the lock is held).
        std::vector<ProceduralCommand> list;
        list.swap(m_MainList);
        RunCommands(list);
        ReleaseMainLock();
        int32_t waiting = 1;
        if (m_LockWaiter.compare_exchange_strong(waiting, 0))
            m_DoneSemaphore.Signal();
    }
    expected = 0;
    if (!m_Posting.empty() && m_WorkerBusy.compare_exchange_strong(expected, 1)) {
        m_Posting.swap(m_WorkerList);
        m_WorkSemaphore.Signal();
    }
    if (!m_Waiting && !skipAnimation && IsProceduralWorldPlaying() && !m_Animated.empty()) {
        const float time = static_cast<float>(GetTimeManager().GetCurTime());
        for (auto it = m_Animated.begin(); it != m_Animated.end();) {
            ProceduralMaterial* material = ResolveMaterial(*it);
            if (material == nullptr) {
                it = m_Animated.erase(it);
                continue;
            }
            material->UpdateAnimation(time);
            ++it;
        }
    }
    ApplyResults();
}

void ProceduralTextureSystem::ApplyResults()
{
    const int count = std::min<int>(static_cast<int>(m_Results.size()), kResultsPerFrame);
    for (int n = 0; n < count; ++n) {
        auto first = m_Results.begin();
        ProceduralMaterial* material = ResolveMaterial(first->first);
        std::vector<void*> buffers;
        for (auto& [textureID, output] : first->second) {
            ProceduralTexture* texture =
                material != nullptr ? dynamic_cast<ProceduralTexture*>(PPtrToObject(textureID)) : nullptr;
            if (texture != nullptr) {
                texture->UploadProceduralOutput(output);
                buffers.push_back(output.buffer);
            } else {
                OnFree(output.buffer);
            }
            m_OutputsInFlight.fetch_sub(1);
        }
        if (material != nullptr) {
            ProceduralMaterialData& data = material->GetData();
            if ((data.flags & kProceduralHoldsUser) != 0) {
                data.flags &= ~kProceduralHoldsUser;
                if (data.linkedData != nullptr)
                    data.linkedData->users.fetch_sub(1);
            }
            --material->PendingCount();
        }
        for (void* buffer : buffers)
            OnFree(buffer);
        m_Results.erase(first);
    }
    if (count >= 1 && m_OutputsInFlight.load() == 0 && IsGfxDevicePresent()) {
        m_FenceWaits.fetch_add(1);
        ProceduralCommand fence;
        fence.kind = kProceduralCmdFence;
        fence.fence = GetGfxDevice().InsertCPUFence();
        Post(std::move(fence));
    }
}

void ProceduralTextureSystem::WaitForAll(Progress* progress)
{
    m_Waiting = true;
    size_t count = m_LinkQueueSize.load();
    if (progress != nullptr)
        progress->total += static_cast<float>(count);
    const bool mainThread = std::this_thread::get_id() == g_MainThread;
    while (IsBusy()) {
        if (mainThread)
            Update(false);
        if (progress != nullptr) {
            const size_t current = m_LinkQueueSize.load();
            progress->done =
                std::min(progress->done + static_cast<float>(count - std::min(count, current)), progress->total);
            if (progress->value != nullptr)
                *progress->value = progress->total == 0.0f ? 1.0f : progress->done * progress->scale / progress->total;
            count = current;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_Waiting = false;
}

void ProceduralTextureSystem::QueueProceduralMaterial(ProceduralMaterial* material, bool resetBudget)
{
    ProceduralMaterialData& data = material->GetData();
    if ((data.flags & kProceduralFailed) != 0 || !material->CheckNotFrozen("QueueProceduralMaterial"))
        return;
    if (data.linkedData == nullptr) {
        if (IsProceduralWorldPlaying() && (data.loadingBehavior == 0 || data.loadingBehavior == 5))
            data.flags |= kProceduralForceGenerate;
        if (QueueForLinking(material) && !(IsProceduralWorldPlaying() && data.loadingBehavior == 3))
            --material->PendingCount();
        return;
    }
    if (resetBudget) {
        // The generations of the handle's materials are queued: they hold the images they use.
        std::set<int32_t> users;
        {
            std::lock_guard<std::mutex> lock(m_HandleUsersMutex);
            auto found = m_HandleUsers.find(data.linkedData->handle);
            if (found != m_HandleUsers.end())
                users = found->second;
        }
        for (int32_t id : users) {
            if (ProceduralMaterial* user = ResolveMaterial(id))
                user->ReleaseInputImages();
        }
        for (const ProceduralCommand& command : m_Posting) {
            if (command.kind == kProceduralCmdResetBudget && command.snapshot->linkedData == data.linkedData)
                return;
        }
        ProceduralCommand command;
        command.kind = kProceduralCmdResetBudget;
        command.snapshot = MakeSnapshot(*material);
        Post(std::move(command));
        return;
    }
    material->DecodeInputImages();
    for (ProceduralCommand& command : m_Posting) {
        if (command.kind == kProceduralCmdCompute && command.snapshot->materialID == material->GetInstanceID()) {
            command.snapshot->CopyFrom(data);
            --material->PendingCount();
            return;
        }
    }
    ProceduralCommand command;
    command.kind = kProceduralCmdCompute;
    command.snapshot = MakeSnapshot(*material);
    // The inputs' pending changes travel with the snapshot.
    for (ProceduralInput& input : data.inputs)
        input.flags &= ~(kProceduralInputChanged | kProceduralInputApply);
    data.flags &= ~kProceduralRebuildAll;
    Post(std::move(command));
}

bool ProceduralTextureSystem::QueueForLinking(ProceduralMaterial* material)
{
    ProceduralMaterialData& data = material->GetData();
    if ((data.flags & kProceduralFailed) != 0 || data.linkedData != nullptr)
        return false;
    for (const ProceduralCommand& command : m_Posting) {
        if (command.kind == kProceduralCmdQueueLink && command.snapshot->materialID == material->GetInstanceID())
            return true;
    }
    ProceduralCommand command;
    command.kind = kProceduralCmdQueueLink;
    command.snapshot = MakeSnapshot(*material);
    Post(std::move(command));
    m_LinkRequests.fetch_add(1);
    return false;
}

void ProceduralTextureSystem::RegisterMaterial(ProcTexHandle* handle, int32_t materialID)
{
    std::lock_guard<std::mutex> lock(m_HandleUsersMutex);
    m_HandleUsers[handle].insert(materialID);
}

void ProceduralTextureSystem::UnregisterMaterial(ProcTexHandle* handle, int32_t materialID)
{
    std::lock_guard<std::mutex> lock(m_HandleUsersMutex);
    auto found = m_HandleUsers.find(handle);
    if (found != m_HandleUsers.end())
        found->second.erase(materialID);
}

void ProceduralTextureSystem::ReleaseEngineHandle(ProcTexHandle* handle)
{
    if (handle == nullptr)
        return;
    if (std::this_thread::get_id() == g_MainThread && m_WorkerBusy.load() != 0) {
        ProceduralCommand command;
        command.kind = kProceduralCmdReleaseHandle;
        command.handle = handle;
        Post(std::move(command));
        return;
    }
    proctexHandleRelease(handle);
}

void ProceduralTextureSystem::ReleaseLinkedData(ProceduralLinkedData* linked)
{
    if (linked == nullptr || linked->references.fetch_sub(1) != 1)
        return;
    {
        std::lock_guard<std::mutex> lock(m_HandleUsersMutex);
        m_HandleUsers.erase(linked->handle);
    }
    ProceduralLinkedData* expected = linked;
    m_ActiveLinkedData.compare_exchange_strong(expected, nullptr);
    ReleaseEngineHandle(linked->handle);
    if (!linked->packageOwned && linked->bytes != nullptr)
        VORLA_FREE(kMemLabelSubstance, const_cast<void*>(linked->bytes));
    linked->~ProceduralLinkedData();
    VORLA_FREE(kMemLabelSubstance, linked);
}

void ProceduralTextureSystem::FillResources(ProcTexResources& resources, int processorCount, int processorUsage,
                                            int level)
{
    std::memset(&resources, 0, sizeof(resources));
    const int n = std::max(1, processorCount / 2);
    for (int i = 0; i < 32; ++i) {
        const bool unused = (processorUsage == 2 && i >= n) || (processorUsage == 1 && i > 0);
        resources.cpuUsage[i] = unused ? 1 : 9;
    }
    switch (level) {
    case 0:
        resources.memoryBudget = 0x4000000;
        break;
    case 1:
        resources.memoryBudget = 0x8000000;
        break;
    case 2:
        resources.memoryBudget = 0x10000000;
        break;
    case 3:
        resources.memoryBudget = 0;
        break;
    default:
        resources.memoryBudget = 1;
        break;
    }
}

void ProceduralTextureSystem::ActivateLinkedData(ProceduralLinkedData* linked)
{
    ProceduralLinkedData* previous = m_ActiveLinkedData.load();
    if (previous == linked)
        return;
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    ProcTexResources resources;
    if (previous != nullptr && m_ActiveLinkedData.compare_exchange_strong(previous, nullptr)) {
        FillResources(resources, processors, m_ProcessorUsage, previous->defaultBudgetLevel);
        proctexHandleSetResources(previous->handle, 0, &resources);
    }
    if (linked != nullptr) {
        FillResources(resources, processors, m_ProcessorUsage, linked->budgetLevel);
        proctexHandleSetResources(linked->handle, 0, &resources);
        m_ActiveLinkedData.store(linked);
    }
}
