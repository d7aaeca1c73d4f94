#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/transform/TransformStorage.h"
#include "Runtime/objects/transform/tests/TransformTestSupport.h"

namespace {

uintptr_t Address(const Transform* transform)
{
    return reinterpret_cast<uintptr_t>(transform);
}

std::vector<Transform*> MakeRoots(size_t count)
{
    std::vector<Transform*> roots;
    for (size_t i = 0; i < count; ++i)
        roots.push_back(NewTransformObject("t"));
    return roots;
}

void DestroyAll(std::vector<Transform*>& roots)
{
    for (Transform* root : roots)
        DestroyTree(root);
    roots.clear();
}

struct AllocatorState
{
    int32_t allocations;
    size_t bytes;
    bool operator==(const AllocatorState&) const = default;
};

AllocatorState GameObjectAllocatorState()
{
    const BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemLabelBaseObject);
    return AllocatorState{allocator->GetNumberOfAllocations(), allocator->GetAllocatedMemorySize()};
}

TEST(TransformStorage, TransformsMadeInTurnWithTheirGameObjectsLieOneObjectApart)
{
    const TransformStorageCounts before = GetTransformStorageCounts();
    const uint64_t holes = uint64_t(before.chunks) * before.slotsPerChunk - before.objects;
    const size_t count = 3 * before.slotsPerChunk;
    std::vector<Transform*> roots = MakeRoots(count);

    const TransformStorageCounts after = GetTransformStorageCounts();
    EXPECT_EQ(after.objects, before.objects + count);
    EXPECT_LE(after.chunks, before.chunks + 3);
    // Only the free slots found at the start and the steps into new chunks break the stride.
    size_t breaks = 0;
    for (size_t i = 1; i < count; ++i)
        breaks += Address(roots[i]) - Address(roots[i - 1]) != sizeof(Transform);
    EXPECT_LE(breaks, holes + (after.chunks - before.chunks));
    for (Transform* t : roots)
        EXPECT_EQ(Address(t) % alignof(Transform), 0u);
    DestroyAll(roots);
    EXPECT_EQ(GetTransformStorageCounts().objects, before.objects);
}

// Makes count roots, destroys every other one, makes as many again (they take the freed
// slots), checks them and destroys all.
void RemakeHalf(size_t count)
{
    std::vector<Transform*> roots = MakeRoots(count);
    // Fillers take the chunks' slots never used yet: the heap may place a new chunk
    // below the older ones, and the lowest free slots are taken first, so only then are
    // the freed slots the only free ones.
    const TransformStorageCounts filled = GetTransformStorageCounts();
    std::vector<Transform*> fillers = MakeRoots(uint64_t(filled.chunks) * filled.slotsPerChunk - filled.objects);
    const uint32_t chunks = GetTransformStorageCounts().chunks;
    EXPECT_EQ(chunks, filled.chunks);
    std::set<uintptr_t> freed;
    std::vector<Transform*> kept;
    for (size_t i = 0; i < roots.size(); ++i) {
        if (i % 2 == 0) {
            freed.insert(Address(roots[i]));
            DestroyTree(roots[i]);
        } else {
            kept.push_back(roots[i]);
        }
    }
    std::vector<Transform*> again = MakeRoots(freed.size());
    std::set<uintptr_t> taken;
    for (Transform* t : again)
        taken.insert(Address(t));
    EXPECT_EQ(taken, freed);
    EXPECT_EQ(GetTransformStorageCounts().chunks, chunks);
    // The re-made transforms work as any other.
    again[0]->SetParent(kept[0], false);
    again[0]->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    kept[0]->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    ExpectNear(again[0]->GetPosition(), Vector3f(2.0f, 2.0f, 3.0f), 0.0f);
    ExpectConsistentTree(*kept[0]);
    again.erase(again.begin());
    DestroyAll(kept);
    DestroyAll(again);
    DestroyAll(fillers);
}

TEST(TransformStorage, FreedSlotsAreTakenAgainAndAllStorageGoesBackWithTheLastTransform)
{
    const size_t count = 600;
    // A first round lets the instance-id map and the other tables reach their size.
    RemakeHalf(count);
    const TransformStorageCounts start = GetTransformStorageCounts();
    const AllocatorState startState = GameObjectAllocatorState();

    for (int round = 0; round < 2; ++round) {
        RemakeHalf(count);
        const TransformStorageCounts end = GetTransformStorageCounts();
        EXPECT_EQ(end.chunks, start.chunks);
        EXPECT_EQ(end.objects, start.objects);
        EXPECT_EQ(GameObjectAllocatorState(), startState);
    }
}

Object* NewTransformWithLabel(MemoryLabel label)
{
    return CreateObjectByClassID(Transform::kClassID, 0, label, kCreateAndRegister);
}

TEST(TransformStorage, OtherLabelsComeFromTheirHeap)
{
    // The instance-id map settles after the deletions of earlier tests.
    DeleteObject(NewTransformWithLabel(kMemLabelDefault));
    const TransformStorageCounts before = GetTransformStorageCounts();
    const AllocatorState gameObjects = GameObjectAllocatorState();
    Object* object = NewTransformWithLabel(kMemLabelDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GetTransformStorageCounts().objects, before.objects);
    EXPECT_EQ(GetMemoryManager().GetAllocatorContainingPtr(object), GetMemoryManager().GetAllocator(kMemLabelDefault));
    DeleteObject(object);
    EXPECT_EQ(GameObjectAllocatorState(), gameObjects);
}

TEST(TransformStorage, FreeingStorageThatIsNotInUseIsLoggedAndChangesNothing)
{
    // The middle one's chunk holds one of the others too (a new chunk takes the next
    // transform as well), so it stays after the middle one is destroyed.
    std::vector<Transform*> roots = MakeRoots(3);
    void* freed = roots[1];
    DestroyTree(roots[1]);
    roots.erase(roots.begin() + 1);
    const TransformStorageCounts before = GetTransformStorageCounts();
    void* const cases[] = {freed, reinterpret_cast<char*>(roots[1]) + 16};
    for (void* memory : cases) {
        LogCapture log;
        FreeTransformStorage(memory, kMemLabelBaseObject);
        EXPECT_TRUE(log.Contains("The storage of a Transform was freed that is not in use"));
        EXPECT_EQ(GetTransformStorageCounts().objects, before.objects);
    }
    EXPECT_EQ(roots[1]->GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
    DestroyAll(roots);
}

// Loading threads make objects (unregistered, with the ids of their files) and free the
// storage of those they could not read, while other threads do the same.
TEST(TransformStorage, ThreadsMakeAndFreeTransformsAtOnce)
{
    const TransformStorageCounts before = GetTransformStorageCounts();
    const int kThreads = 4;
    const int kPerThread = 400;
    std::vector<std::vector<Object*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([thread, &made] {
            std::vector<Object*>& mine = made[thread];
            const int32_t firstID = 1000000 + thread * 2 * kPerThread;
            for (int i = 0; i < kPerThread; ++i)
                mine.push_back(CreateObjectByClassID(Transform::kClassID, firstID + 2 * i, kMemLabelBaseObject,
                                                     kCreateUnregistered));
            for (int i = 0; i < kPerThread; i += 2)
                DeleteObjectStorage(mine[i]);
            for (int i = 0; i < kPerThread; i += 2)
                mine[i] = CreateObjectByClassID(Transform::kClassID, firstID + 2 * i, kMemLabelBaseObject,
                                                kCreateUnregistered);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::set<Object*> distinct;
    for (const std::vector<Object*>& mine : made) {
        for (Object* object : mine) {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetClassID(), Transform::kClassID);
            distinct.insert(object);
        }
    }
    EXPECT_EQ(distinct.size(), size_t(kThreads * kPerThread));
    EXPECT_EQ(GetTransformStorageCounts().objects, before.objects + kThreads * kPerThread);
    for (Object* object : distinct)
        DeleteObjectStorage(object);
    EXPECT_EQ(GetTransformStorageCounts().objects, before.objects);
    EXPECT_EQ(GetTransformStorageCounts().chunks, before.chunks);
}

} // namespace
