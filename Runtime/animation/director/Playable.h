// A node of a playable graph: one output feeding one input of one consumer, any number of
// weighted inputs, a play state and time passed down the tree, an optional managed side
// with script callbacks, and versioned handles through which scripts refer to it.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

class AnimationPlayable;
class DirectorPlayer;
class Playable;
struct DirectorFrameData;
struct PlayableCallbackRecord;

enum PlayState : int32_t
{
    kPlayStatePaused = 0,
    kPlayStatePlaying = 1,
};

struct PlayablePort
{
    float weight;
    Playable* peer;
};

// The pooled port record of a node; both lists are reserved to 4 << class entries.
struct PlayableNode : AtomicNode
{
    PlayableNode() : m_Inputs(kMemLabelDynamicArray), m_Outputs(kMemLabelDynamicArray), m_Class(0) {}

    dynamic_array<PlayablePort> m_Inputs;
    dynamic_array<PlayablePort> m_Outputs;
    int32_t m_Class;
};

enum
{
    kPlayableNodeClassCount = 5,
    kPlayableHandleStartupRecords = 128,
    kPlayableHandleStartupVersion = 11,
    kPlayableHandleLaterVersion = 10,
};

// Never freed while the program runs: a stale handle is told by its version alone.
struct PlayableHandleRecord : AtomicNode
{
    int32_t m_Version;
    Playable* m_Playable;
};

// What scripts hold; version 0 was never made by a create operation.
struct PlayableHandle
{
    PlayableHandleRecord* m_Record = nullptr;
    int32_t m_Version = 0;

    static bool IsValid(const PlayableHandle& handle)
    {
        return handle.m_Record != nullptr && handle.m_Record->m_Version == handle.m_Version;
    }
    // The node of a valid handle, else null.
    Playable* Resolve() const { return IsValid(*this) ? m_Record->m_Playable : nullptr; }
};

enum PlayableFlags : int32_t
{
    kPlayableCannotChangeInputs = 1 << 0,
    kPlayableCannotSetWeights = 1 << 1,
    kPlayableCannotDestroy = 1 << 2,
};

// Counts every change of any node's inputs (their sources or their records), from any thread:
// a prepare pass that follows a stored plan of the tree sees from it that a node's
// PrepareFrame rewired something.
extern std::atomic<uint64_t> g_PlayableTopologyEpoch;
inline uint64_t GetPlayableTopologyEpoch()
{
    return g_PlayableTopologyEpoch.load(std::memory_order_relaxed);
}
// Counts every play-state change passed down a tree (SetPlayState): a step that repeats what
// it did last frame sees from it that a node it relies on being paused may have started.
extern std::atomic<uint64_t> g_PlayablePlayStateEpoch;
inline uint64_t GetPlayablePlayStateEpoch()
{
    return g_PlayablePlayStateEpoch.load(std::memory_order_relaxed);
}

class Playable
{
public:
    // With a managed object: pins it and resolves its callbacks; with only a class: makes an
    // object of it first; with neither: a native node.
    Playable(ScriptingClassPtr managedClass, ScriptingObjectPtr managedObject, int32_t kind);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // Whether the node may be prepared off the main thread with the rest of a native graph: a
    // node without managed callbacks, unless its class decides (SetNativeOverride). Not
    // virtual: the traversals ask it of every node.
    bool IsNative() const { return m_NativeOverride < 0 ? m_CallbackIndex == 0 : m_NativeOverride != 0; }
    // The node as an animation playable, null for other kinds (the per-frame paths ask
    // this instead of casting dynamically).
    virtual AnimationPlayable* AsAnimationPlayable() { return nullptr; }
    // The managed callbacks ("PrepareFrame", "OnSetTime", ...), when the class has them.
    virtual void PrepareFrame(const DirectorFrameData& frame);
    virtual void SetDuration(double duration) { m_Duration = duration; }
    virtual double GetDuration() const { return m_Duration; }
    // Passed on to every input source, in input order.
    virtual void SetTime(double time);
    virtual double GetTime() const { return 0.0; }
    virtual void SetPlayState(int32_t state);
    int32_t GetPlayState() const { return m_PlayState; }
    virtual void ProcessFrame(int32_t port, const DirectorFrameData& frame, DirectorPlayer* player,
                              ScriptingObjectPtr playerData);
    virtual ScriptingClassPtr GetManagedClass() const;
    // The playable's own managed class; a family of playables also accepts its base's class.
    virtual bool IsOfManagedClass(ScriptingClassPtr klass) const { return klass == GetManagedClass(); }
    // The managed "OnDestroy", then the managed object is let go.
    virtual void OnDestroy();
    // Index -1 appends; an index inside the inputs replaces the source (the weight stays).
    virtual bool SetInput(Playable* source, int32_t index);
    // Index -1 stands for 0; a taken or missing output port is refused (logged).
    virtual bool SetOutput(Playable* consumer, int32_t index);

    // Into an occupied input: the source it had before is let go of (its output freed).
    static bool Connect(Playable* source, Playable* target, int32_t sourcePort, int32_t targetPort);
    static void Disconnect(Playable* playable, int32_t index);

    // Negative weights and indexes outside the inputs are ignored; reads outside give -1.
    void SetInputWeight(int32_t index, float weight)
    {
        if (weight < 0.0f || index < 0 || index >= GetInputCount())
            return;
        m_Node->m_Inputs[static_cast<size_t>(index)].weight = weight;
    }
    // -1 outside the inputs.
    float GetInputWeight(int32_t index) const
    {
        return index >= 0 && index < GetInputCount() ? m_Node->m_Inputs[static_cast<size_t>(index)].weight : -1.0f;
    }
    int32_t GetInputCount() const { return static_cast<int32_t>(m_Node->m_Inputs.size()); }
    // Null outside the inputs.
    Playable* GetInput(int32_t index) const
    {
        return index >= 0 && index < GetInputCount() ? m_Node->m_Inputs[static_cast<size_t>(index)].peer : nullptr;
    }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Node->m_Outputs.size()); }
    Playable* GetOutput(int32_t index) const;
    const PlayableNode& GetNode() const { return *m_Node; }
    // Changes whenever the sources of the inputs or their records change (not their weights).
    uint32_t GetInputsVersion() const { return m_InputsVersion; }

    // Attaches a handle record on first use.
    PlayableHandle GetHandle();
    PlayableHandleRecord* GetHandleRecord() const { return m_HandleRecord; }

    ScriptingObjectPtr GetManagedObject() const { return m_ManagedObject; }
    int16_t GetCallbackIndex() const { return m_CallbackIndex; }
    int32_t GetKind() const { return m_Kind; }
    int32_t GetFlags() const { return m_Flags; }
    void SetFlags(int32_t flags) { m_Flags = flags; }
    bool IsBeingDestroyed() const { return (m_MarkBits & 1) != 0; }
    // A node its maker allocated and deletes (the Animator's own controller playable): the
    // subtree destruction only disconnects it from the destroyed consumer, so the director
    // never frees what it did not allocate.
    void SetDeletedByOwner() { m_MarkBits |= 2; }
    bool IsDeletedByOwner() const { return (m_MarkBits & 2) != 0; }
    // Which animation playable the node is while it is one (0: none); the per-frame casts
    // read it instead of asking AsAnimationPlayable.
    uint8_t GetAnimationKind() const { return m_AnimationKind; }
    // Set by a node's PrepareFrame when it knows that preparing its inputs would do nothing and
    // find them as the last pass did: a planned pass then passes over them.
    bool AreInputsIdle() const { return m_InputsIdle != 0; }

    // Deletion by the director manager: the consumer's input that still points here is
    // cleared and every handle of the node stops being valid.
    void DetachForDeletion();

protected:
    // The play state without passing it on.
    void StorePlayState(int32_t state) { m_PlayState = state; }
    void SetAnimationKind(uint8_t kind) { m_AnimationKind = kind; }
    void SetInputsIdle(bool idle) { m_InputsIdle = idle ? 1 : 0; }
    // 1 or 0 decides IsNative for the node, -1 lets the callbacks decide.
    void SetNativeOverride(int8_t value) { m_NativeOverride = value; }

private:
    friend void DestroyPlayable(Playable* playable);
    // Frees the output port that feeds the consumer.
    void ReleaseOutputTo(const Playable* consumer);
    // The callback record of the managed side, or null.
    const PlayableCallbackRecord* Callbacks() const;
    void NoteInputsChanged()
    {
        ++m_InputsVersion;
        g_PlayableTopologyEpoch.fetch_add(1, std::memory_order_relaxed);
    }

    ScriptingObjectPtr m_ManagedObject = nullptr;
    PlayableNode* m_Node = nullptr;
    int32_t m_PlayState = kPlayStatePlaying;
    uint32_t m_InputsVersion = 0;
    int32_t m_Kind = 0;
    PlayableHandleRecord* m_HandleRecord = nullptr;
    int16_t m_CallbackIndex = 0;
    uint8_t m_AnimationKind = 0;
    int8_t m_NativeOverride = -1;
    uint8_t m_InputsIdle = 0;
    ScriptingGCHandle m_ManagedHandle = 0;
    double m_Duration = 0.0;
    int32_t m_Flags = 0;
    uint16_t m_MarkBits = 0;
};

// Destroys the node and its whole input subtree: marks them, disconnects the inputs and
// queues the deletions for the director manager's next phase step. Marked nodes, nodes
// deleted by their owner (with what feeds them) and null are ignored.
void DestroyPlayable(Playable* playable);

// The node pool: records taken and released from any thread.
PlayableNode* TakePlayableNode(int32_t nodeClass);
void ReleasePlayableNode(PlayableNode* node);
// The next class's record with the ports copied (the old one released), or at class 4 the
// same record with doubled capacity.
PlayableNode* GrowPlayableNode(PlayableNode* node);
// Main thread, once per frame: re-stocks the classes that ran dry since the last warming.
void WarmPlayableNodePool();
struct PlayableNodePoolCounts
{
    int32_t allocated[kPlayableNodeClassCount];
    int32_t inUse[kPlayableNodeClassCount];
    bool grew;
};
PlayableNodePoolCounts GetPlayableNodePoolCounts();

// The handle pool: made at start-up with the start-up records, emptied at shut-down.
void CreatePlayablePools();
void DestroyPlayablePools();
PlayableHandleRecord* TakePlayableHandleRecord();
