#include "Runtime/animation/director/Playable.h"

#include <atomic>

#include "Runtime/animation/director/DirectorFrameData.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/PlayableScripting.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

struct PlayableNodePool
{
    float growthFactor = 1.0f;
    std::atomic<int32_t> grew{0};
    std::atomic<int32_t> allocated[kPlayableNodeClassCount] = {};
    std::atomic<int32_t> inUse[kPlayableNodeClassCount] = {};
    AtomicStack* freeLists[kPlayableNodeClassCount] = {};
};

PlayableNodePool s_NodePool;
AtomicStack* s_HandleFreeList = nullptr;
// Every handle record ever made (main thread), freed together at shut-down.
dynamic_array<PlayableHandleRecord*>* s_HandleRecords = nullptr;

int32_t ClassCapacity(int32_t nodeClass)
{
    return 4 << nodeClass;
}

PlayableNode* NewNodeRecord(int32_t nodeClass)
{
    PlayableNode* node = VorlaNew<PlayableNode>(kMemLabelDirector);
    node->m_Class = nodeClass;
    node->m_Inputs.Reserve(static_cast<size_t>(ClassCapacity(nodeClass)));
    node->m_Outputs.Reserve(static_cast<size_t>(ClassCapacity(nodeClass)));
    return node;
}

PlayableHandleRecord* NewHandleRecord(int32_t version)
{
    PlayableHandleRecord* record = VorlaNew<PlayableHandleRecord>(kMemLabelDirector);
    record->m_Next = nullptr;
    record->m_Version = version;
    record->m_Playable = nullptr;
    if (s_HandleRecords != nullptr)
        s_HandleRecords->push_back(record);
    return record;
}

} // namespace

std::atomic<uint64_t> g_PlayableTopologyEpoch{0};
std::atomic<uint64_t> g_PlayablePlayStateEpoch{0};

PlayableNode* TakePlayableNode(int32_t nodeClass)
{
    PlayableNode* node = nullptr;
    if (AtomicStack* freeList = s_NodePool.freeLists[nodeClass])
        node = static_cast<PlayableNode*>(freeList->Pop());
    if (node == nullptr) {
        node = NewNodeRecord(nodeClass);
        s_NodePool.allocated[nodeClass].fetch_add(1);
        s_NodePool.grew.store(1);
    }
    s_NodePool.inUse[nodeClass].fetch_add(1);
    node->m_Inputs.clear();
    node->m_Outputs.clear();
    return node;
}

void ReleasePlayableNode(PlayableNode* node)
{
    if (node == nullptr)
        return;
    s_NodePool.inUse[node->m_Class].fetch_sub(1);
    if (AtomicStack* freeList = s_NodePool.freeLists[node->m_Class]) {
        freeList->Push(node);
    } else {
        // Outside the pool's lifetime the record simply goes.
        s_NodePool.allocated[node->m_Class].fetch_sub(1);
        VorlaDelete(node, kMemLabelDirector);
    }
}

PlayableNode* GrowPlayableNode(PlayableNode* node)
{
    if (node->m_Class >= kPlayableNodeClassCount - 1) {
        node->m_Inputs.Reserve(node->m_Inputs.capacity() * 2);
        node->m_Outputs.Reserve(node->m_Outputs.capacity() * 2);
        return node;
    }
    PlayableNode* grown = TakePlayableNode(node->m_Class + 1);
    grown->m_Inputs.AssignRange(node->m_Inputs.begin(), node->m_Inputs.end());
    grown->m_Outputs.AssignRange(node->m_Outputs.begin(), node->m_Outputs.end());
    ReleasePlayableNode(node);
    return grown;
}

void WarmPlayableNodePool()
{
    if (s_NodePool.grew.load() == 0)
        return;
    for (int32_t c = 0; c < kPlayableNodeClassCount; ++c) {
        AtomicStack* freeList = s_NodePool.freeLists[c];
        const int32_t allocated = s_NodePool.allocated[c].load();
        if (freeList == nullptr || allocated < 1 || !freeList->IsEmpty())
            continue;
        const int32_t count = static_cast<int32_t>(static_cast<float>(allocated) * s_NodePool.growthFactor);
        for (int32_t i = 0; i < count; ++i)
            freeList->Push(NewNodeRecord(c));
        s_NodePool.allocated[c].fetch_add(count);
    }
    s_NodePool.grew.store(0);
}

PlayableNodePoolCounts GetPlayableNodePoolCounts()
{
    PlayableNodePoolCounts counts;
    for (int32_t c = 0; c < kPlayableNodeClassCount; ++c) {
        counts.allocated[c] = s_NodePool.allocated[c].load();
        counts.inUse[c] = s_NodePool.inUse[c].load();
    }
    counts.grew = s_NodePool.grew.load() != 0;
    return counts;
}

void CreatePlayablePools()
{
    s_NodePool.growthFactor = 1.0f;
    for (int32_t c = 0; c < kPlayableNodeClassCount; ++c)
        s_NodePool.freeLists[c] = CreateAtomicStack(kMemLabelThread);
    s_HandleFreeList = CreateAtomicStack(kMemLabelThread);
    s_HandleRecords = VorlaNew<dynamic_array<PlayableHandleRecord*>>(kMemLabelDirector, kMemLabelDynamicArray);
    for (int32_t i = 0; i < kPlayableHandleStartupRecords; ++i)
        s_HandleFreeList->Push(NewHandleRecord(kPlayableHandleStartupVersion));
}

void DestroyPlayablePools()
{
    for (int32_t c = 0; c < kPlayableNodeClassCount; ++c) {
        AtomicStack* freeList = s_NodePool.freeLists[c];
        if (freeList == nullptr)
            continue;
        // Records still in use belong to live nodes, which free them later themselves.
        s_NodePool.freeLists[c] = nullptr;
        while (AtomicNode* node = freeList->Pop()) {
            VorlaDelete(static_cast<PlayableNode*>(node), kMemLabelDirector);
            s_NodePool.allocated[c].fetch_sub(1);
        }
        DestroyAtomicStack(freeList, kMemLabelThread);
    }
    s_NodePool.grew.store(0);
    if (s_HandleFreeList != nullptr) {
        DestroyAtomicStack(s_HandleFreeList, kMemLabelThread);
        s_HandleFreeList = nullptr;
    }
    if (s_HandleRecords != nullptr) {
        for (PlayableHandleRecord* record : *s_HandleRecords)
            VorlaDelete(record, kMemLabelDirector);
        VorlaDelete(s_HandleRecords, kMemLabelDirector);
        s_HandleRecords = nullptr;
    }
}

PlayableHandleRecord* TakePlayableHandleRecord()
{
    if (s_HandleFreeList != nullptr)
        if (AtomicNode* record = s_HandleFreeList->Pop())
            return static_cast<PlayableHandleRecord*>(record);
    return NewHandleRecord(kPlayableHandleLaterVersion);
}

Playable::Playable(ScriptingClassPtr managedClass, ScriptingObjectPtr managedObject, int32_t kind) : m_Kind(kind)
{
    m_Node = TakePlayableNode(0);
    m_Node->m_Outputs.push_back(PlayablePort{0.0f, nullptr});
    if (managedObject == nullptr && managedClass != nullptr)
        managedObject = ManagedObjectNew(managedClass);
    if (managedObject != nullptr) {
        m_ManagedObject = managedObject;
        m_ManagedHandle = ManagedHandleNewPinned(managedObject);
        m_CallbackIndex = ResolvePlayableCallbacks(ManagedObjectGetClass(managedObject));
    }
}

Playable::~Playable()
{
    g_PlayableTopologyEpoch.fetch_add(1, std::memory_order_relaxed);
    ReleasePlayableNode(m_Node);
    m_Node = nullptr;
}

const PlayableCallbackRecord* Playable::Callbacks() const
{
    if (m_CallbackIndex < 1 || m_ManagedObject == nullptr)
        return nullptr;
    DirectorManager* manager = GetDirectorManager();
    return manager != nullptr ? manager->GetCallbackRecord(m_CallbackIndex) : nullptr;
}

void Playable::PrepareFrame(const DirectorFrameData& frame)
{
    if (const PlayableCallbackRecord* callbacks = Callbacks())
        CallPlayableFrameCallback(*callbacks, kPlayableCallbackPrepareFrame, m_ManagedObject, frame, nullptr);
}

void Playable::SetTime(double time)
{
    if (const PlayableCallbackRecord* callbacks = Callbacks())
        CallPlayableSetTime(*callbacks, m_ManagedObject, static_cast<float>(time));
    for (const PlayablePort& input : m_Node->m_Inputs)
        if (input.peer != nullptr)
            input.peer->SetTime(time);
}

void Playable::SetPlayState(int32_t state)
{
    m_PlayState = state;
    g_PlayablePlayStateEpoch.fetch_add(1, std::memory_order_relaxed);
    if (const PlayableCallbackRecord* callbacks = Callbacks())
        CallPlayableSetPlayState(*callbacks, m_ManagedObject, state);
    for (const PlayablePort& input : m_Node->m_Inputs)
        if (input.peer != nullptr)
            input.peer->SetPlayState(state);
}

void Playable::ProcessFrame(int32_t port, const DirectorFrameData& frame, DirectorPlayer* player,
                            ScriptingObjectPtr playerData)
{
    (void)port;
    (void)player;
    if (m_CallbackIndex == 0 && m_ManagedObject != nullptr)
        m_CallbackIndex = ResolvePlayableCallbacks(ManagedObjectGetClass(m_ManagedObject));
    if (const PlayableCallbackRecord* callbacks = Callbacks())
        CallPlayableFrameCallback(*callbacks, kPlayableCallbackProcessFrame, m_ManagedObject, frame, playerData);
}

ScriptingClassPtr Playable::GetManagedClass() const
{
    if (m_ManagedObject != nullptr)
        return ManagedObjectGetClass(m_ManagedObject);
    return GetEngineScriptingClasses().Class(GetEngineScriptingClasses().playable);
}

void Playable::OnDestroy()
{
    if (const PlayableCallbackRecord* callbacks = Callbacks())
        CallPlayableOnDestroy(*callbacks, m_ManagedObject);
    if (m_ManagedHandle != 0) {
        ManagedHandleFree(m_ManagedHandle);
        m_ManagedHandle = 0;
    }
    m_ManagedObject = nullptr;
}

bool Playable::SetInput(Playable* source, int32_t index)
{
    dynamic_array<PlayablePort>& inputs = m_Node->m_Inputs;
    NoteInputsChanged();
    if (index == -1) {
        const int32_t capacity = m_Node->m_Class < kPlayableNodeClassCount - 1
                                     ? ClassCapacity(m_Node->m_Class)
                                     : static_cast<int32_t>(inputs.capacity());
        if (static_cast<int32_t>(inputs.size()) + 1 >= capacity)
            m_Node = GrowPlayableNode(m_Node);
        m_Node->m_Inputs.push_back(PlayablePort{1.0f, source});
        return true;
    }
    if (index >= 0 && index < static_cast<int32_t>(inputs.size())) {
        inputs[static_cast<size_t>(index)].peer = source;
        return true;
    }
    return false;
}

bool Playable::SetOutput(Playable* consumer, int32_t index)
{
    if (index == -1)
        index = 0;
    dynamic_array<PlayablePort>& outputs = m_Node->m_Outputs;
    if (index < 0 || index >= static_cast<int32_t>(outputs.size())) {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    PlayablePort& port = outputs[static_cast<size_t>(index)];
    if (port.peer != nullptr) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__,
                               "Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                               "Disconnect it first",
                               index);
        return false;
    }
    port.peer = consumer;
    return true;
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourcePort, int32_t targetPort)
{
    if (target == nullptr)
        return true;
    // The source an occupied input had before: its output must not keep naming the target.
    Playable* previous = target->GetInput(targetPort);
    if (source != nullptr && !source->SetOutput(target, sourcePort))
        return false;
    if (target->SetInput(source, targetPort)) {
        if (previous != nullptr && previous != source)
            previous->ReleaseOutputTo(target);
        return true;
    }
    if (source != nullptr) {
        const size_t port = static_cast<size_t>(sourcePort < 0 ? 0 : sourcePort);
        source->m_Node->m_Outputs[port].peer = nullptr;
    }
    return false;
}

void Playable::Disconnect(Playable* playable, int32_t index)
{
    if (playable == nullptr)
        return;
    dynamic_array<PlayablePort>& inputs = playable->m_Node->m_Inputs;
    if (index < 0 || index >= static_cast<int32_t>(inputs.size())) {
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "Attempt to disconnect invalid input (%d)", index);
        return;
    }
    PlayablePort& input = inputs[static_cast<size_t>(index)];
    if (input.peer != nullptr) {
        input.peer->m_Node->m_Outputs[0].peer = nullptr;
        input.peer = nullptr;
        playable->NoteInputsChanged();
    }
}

void Playable::ReleaseOutputTo(const Playable* consumer)
{
    for (PlayablePort& output : m_Node->m_Outputs)
        if (output.peer == consumer)
            output.peer = nullptr;
}

Playable* Playable::GetOutput(int32_t index) const
{
    if (index < 0 || index >= GetOutputCount())
        return nullptr;
    return m_Node->m_Outputs[static_cast<size_t>(index)].peer;
}

PlayableHandle Playable::GetHandle()
{
    if (m_HandleRecord == nullptr) {
        m_HandleRecord = TakePlayableHandleRecord();
        m_HandleRecord->m_Playable = this;
    }
    return PlayableHandle{m_HandleRecord, m_HandleRecord->m_Version};
}

void Playable::DetachForDeletion()
{
    // A consumer outside the destroyed subtree would otherwise keep an input to freed memory.
    for (PlayablePort& output : m_Node->m_Outputs) {
        if (output.peer == nullptr)
            continue;
        for (PlayablePort& input : output.peer->m_Node->m_Inputs)
            if (input.peer == this)
                input.peer = nullptr;
        output.peer->NoteInputsChanged();
        output.peer = nullptr;
    }
    // Handles of nodes destroyed along with a subtree root go stale too.
    if (m_HandleRecord != nullptr)
        ++m_HandleRecord->m_Version;
}

void DestroyPlayable(Playable* playable)
{
    if (playable == nullptr || playable->IsBeingDestroyed() || playable->IsDeletedByOwner())
        return;
    playable->m_MarkBits |= 1;
    dynamic_array<PlayablePort>& inputs = playable->m_Node->m_Inputs;
    for (size_t i = 0; i < playable->m_Node->m_Inputs.size(); ++i) {
        Playable* source = inputs[i].peer;
        if (source == nullptr)
            continue;
        Playable::Disconnect(playable, static_cast<int32_t>(i));
        DestroyPlayable(source);
    }
    if (DirectorManager* manager = GetDirectorManager())
        manager->QueuePlayableDeletion(playable);
}
