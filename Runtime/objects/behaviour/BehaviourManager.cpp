#include "Runtime/objects/behaviour/BehaviourManager.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/behaviour/Behaviour.h"

namespace {

BehaviourManager* gBehaviourManager = nullptr;
FixedBehaviourManager* gFixedBehaviourManager = nullptr;
LateBehaviourManager* gLateBehaviourManager = nullptr;
UpdateManager* gUpdateManager = nullptr;

void MakeEmpty(BehaviourListNode& head)
{
    head.prev = head.next = &head;
}

BehaviourListNode* NewListHead()
{
    BehaviourListNode* head = VorlaNew<BehaviourListNode>(kMemLabelNewDelete);
    MakeEmpty(*head);
    return head;
}

// Appends a node that is in no list at the back of a list.
void PushBack(BehaviourListNode& head, BehaviourListNode& node)
{
    node.prev = head.prev;
    node.next = &head;
    head.prev->next = &node;
    head.prev = &node;
}

// Moves every node of `from`, in order, to the back of `to`; `from` is empty afterwards.
void SpliceBack(BehaviourListNode& to, BehaviourListNode& from)
{
    if (from.next == &from)
        return;
    BehaviourListNode* first = from.next;
    BehaviourListNode* last = from.prev;
    first->prev = to.prev;
    to.prev->next = first;
    last->next = &to;
    to.prev = last;
    MakeEmpty(from);
}

// Unlinks every node of a list and leaves the head unlinked too.
void UnlinkAll(BehaviourListNode& head)
{
    while (head.next != &head)
        head.next->RemoveFromList();
    head.prev = head.next = nullptr;
}

int CountList(const BehaviourListNode& head)
{
    int count = 0;
    for (const BehaviourListNode* node = head.next; node != &head; node = node->next)
        ++count;
    return count;
}

} // namespace

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (BucketMap::iterator it = m_Buckets.begin(); it != m_Buckets.end(); ++it) {
        UnlinkAll(*it->second.live);
        UnlinkAll(*it->second.pending);
        VorlaDelete(it->second.live, kMemLabelNewDelete);
        VorlaDelete(it->second.pending, kMemLabelNewDelete);
    }
    m_Buckets.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int32_t key)
{
    BucketMap::iterator it = m_Buckets.find(key);
    if (it == m_Buckets.end()) {
        Bucket bucket = {NewListHead(), NewListHead()};
        it = m_Buckets.insert(std::make_pair(key, bucket)).first;
    }
    node.RemoveFromList();
    PushBack(*it->second.pending, node);
}

void BaseBehaviourManager::MergePendingBehaviours()
{
    for (BucketMap::iterator it = m_Buckets.begin(); it != m_Buckets.end(); ++it)
        SpliceBack(*it->second.live, *it->second.pending);
}

void BaseBehaviourManager::RunBehaviourList(BehaviourSlot slot)
{
    MergePendingBehaviours();
    // Map iterators stay valid when a callback adds a bucket; a new bucket has only pending
    // nodes, so nothing in it runs before the next walk.
    for (BucketMap::iterator it = m_Buckets.begin(); it != m_Buckets.end(); ++it) {
        BehaviourListNode& live = *it->second.live;
        BehaviourListNode remaining;
        MakeEmpty(remaining);
        SpliceBack(remaining, live);
        while (remaining.next != &remaining) {
            BehaviourListNode* node = remaining.next;
            // The turn of the behaviour after the next comes two calls later: ask now for the
            // node after it and, for a behaviour with a managed object (a script), for that
            // object's first lines, which a script's call reads first (one call ahead is too
            // late for memory the caches no longer hold; its GameObject's line, read too, was
            // measured to gain nothing). Both nodes are still linked here, so reading them is
            // safe; a prefetch never faults.
            BehaviourListNode* following = node->next;
            if (following != &remaining) {
                BehaviourListNode* later = following->next;
                if (later != &remaining) {
                    const Behaviour* owner = later->owner;
                    __builtin_prefetch(later->next);
                    if (ScriptingObjectPtr wrapper = owner->GetManagedWrapper()) {
                        __builtin_prefetch(wrapper);
                        __builtin_prefetch(reinterpret_cast<const char*>(wrapper) + 64);
                    }
                }
            }
            node->RemoveFromList();
            PushBack(live, *node);
            (node->owner->*slot)();
        }
        // The head lives on the stack: it must not look linked when it goes out of scope.
        remaining.prev = remaining.next = nullptr;
    }
}

int BaseBehaviourManager::CountBehaviours(int32_t key, bool pending) const
{
    BucketMap::const_iterator it = m_Buckets.find(key);
    if (it == m_Buckets.end())
        return 0;
    return CountList(pending ? *it->second.pending : *it->second.live);
}

void BehaviourManager::Update()
{
    RunBehaviourList(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    RunBehaviourList(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    RunBehaviourList(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    RunBehaviourList(&Behaviour::Update);
}

BehaviourManager& GetBehaviourManager()
{
    return *gBehaviourManager;
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *gFixedBehaviourManager;
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *gLateBehaviourManager;
}

UpdateManager& GetUpdateManager()
{
    return *gUpdateManager;
}

void CreateBehaviourManagers()
{
    gBehaviourManager = VorlaNew<BehaviourManager>(kMemLabelNewDelete);
    gFixedBehaviourManager = VorlaNew<FixedBehaviourManager>(kMemLabelNewDelete);
    gLateBehaviourManager = VorlaNew<LateBehaviourManager>(kMemLabelNewDelete);
    gUpdateManager = VorlaNew<UpdateManager>(kMemLabelNewDelete);
}

void DestroyBehaviourManagers()
{
    if (gBehaviourManager != nullptr)
        VorlaDelete(gBehaviourManager, kMemLabelNewDelete);
    if (gFixedBehaviourManager != nullptr)
        VorlaDelete(gFixedBehaviourManager, kMemLabelNewDelete);
    if (gLateBehaviourManager != nullptr)
        VorlaDelete(gLateBehaviourManager, kMemLabelNewDelete);
    if (gUpdateManager != nullptr)
        VorlaDelete(gUpdateManager, kMemLabelNewDelete);
    gBehaviourManager = nullptr;
    gFixedBehaviourManager = nullptr;
    gLateBehaviourManager = nullptr;
    gUpdateManager = nullptr;
}
