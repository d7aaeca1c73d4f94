// The update lists: process-wide lists of behaviours in buckets ordered by an integer key
// (a script's execution order). Each bucket has a live list, walked once per frame (the
// fixed list once per fixed step), and a pending list that receives joining behaviours and
// is merged into the live list at the start of the next walk. A behaviour leaves by
// unlinking its own node. A walk is safe against any join and leave from its callbacks:
// a behaviour that leaves before its turn is not called, one that joins runs from the next
// walk on, and the live order after the walk equals the order before it.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/objects/behaviour/BehaviourListNode.h"

class BaseBehaviourManager
{
public:
    typedef void (Behaviour::*BehaviourSlot)();

    BaseBehaviourManager() = default;
    // Unlinks every node still in a list, then frees the list heads.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    virtual void Update() = 0;

    // Moves the node (out of any list it is in) to the back of the key's pending list.
    void AddBehaviour(BehaviourListNode& node, int32_t key);
    // Splices every bucket's pending list, in order, onto the back of its live list.
    void MergePendingBehaviours();
    // Merges, then calls the slot on every behaviour of every bucket in ascending key order.
    void RunBehaviourList(BehaviourSlot slot);

    // Number of nodes in the live and pending lists of a key (0 for a key never used).
    int CountBehaviours(int32_t key, bool pending) const;

private:
    struct Bucket
    {
        BehaviourListNode* live;
        BehaviourListNode* pending;
    };
    typedef std::map<int32_t, Bucket, std::less<int32_t>,
                     LabelledStlAllocator<std::pair<const int32_t, Bucket>, kMemLabelNewDelete>>
        BucketMap;

    BucketMap m_Buckets;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    // Behaviour::Update on every behaviour.
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    // Behaviour::FixedUpdate on every behaviour.
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    // Behaviour::LateUpdate on every behaviour.
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    // Behaviour::Update on every behaviour.
    void Update() override;
};

// The four lists exist from the Behaviour class's initialize callback to its cleanup.
BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

void CreateBehaviourManagers();
void DestroyBehaviourManagers();
