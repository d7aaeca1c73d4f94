#include "Platform/tarnic/TarnicReferenceWalk.h"

#include <gc/gc.h>
#include <gc/gc_mark.h>

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicRuntime.h"

struct TarnicReferenceWalk
{
    TarnicWalkFound found = nullptr;
    void* userData = nullptr;
    // The reported class and every registered class derived from it.
    std::unordered_set<const TarnicClass*> reportedClasses;
    std::unordered_set<const void*> marked;
    std::vector<void*> pending;
};

namespace {

// The collector's kind of blocks allocated pointer-free (its kind 0).
constexpr int kPointerFreeKind = 0;

// The start of the collected block the word points into, or null.
void* BlockOf(uintptr_t word)
{
    if (word < 4096 || (word & (sizeof(void*) - 1)) != 0)
        return nullptr;
    return GC_base(reinterpret_cast<void*>(word));
}

void Push(TarnicReferenceWalk& walk, void* block)
{
    if (block != nullptr && walk.marked.insert(block).second)
        walk.pending.push_back(block);
}

void ScanRange(TarnicReferenceWalk& walk, const void* begin, size_t bytes)
{
    const uintptr_t* words = static_cast<const uintptr_t*>(begin);
    const size_t count = bytes / sizeof(uintptr_t);
    for (size_t i = 0; i < count; ++i) {
        uintptr_t word;
        std::memcpy(&word, words + i, sizeof(word));
        Push(walk, BlockOf(word));
    }
}

// Reports the block when it holds an object of the reported family, then scans it unless
// the collector knows it holds no pointers.
void Process(TarnicReferenceWalk& walk, void* block)
{
    size_t size = 0;
    const int kind = GC_get_kind_and_size(block, &size);
    if (size >= kTarnicObjectHeaderSize) {
        const TarnicObject* object = static_cast<const TarnicObject*>(block);
        const TarnicClass* klass = nullptr;
        std::memcpy(&klass, reinterpret_cast<const char*>(block) + sizeof(void*), sizeof(klass));
        if (klass != nullptr && walk.reportedClasses.count(klass) != 0)
            walk.found(const_cast<TarnicObject*>(object), walk.userData);
    }
    if (kind != kPointerFreeKind)
        ScanRange(walk, block, size);
}

void Drain(TarnicReferenceWalk& walk)
{
    while (!walk.pending.empty()) {
        void* block = walk.pending.back();
        walk.pending.pop_back();
        Process(walk, block);
    }
}

} // namespace

TarnicReferenceWalk* tarnic_reference_walk_begin(TarnicClass* reported, TarnicWalkFound found, void* userData)
{
    TarnicReferenceWalk* walk = new TarnicReferenceWalk;
    walk->found = found;
    walk->userData = userData;
    if (reported != nullptr) {
        const int count = tarnic_class_count();
        for (int i = 0; i < count; ++i) {
            TarnicClass* klass = tarnic_class_at(i);
            if (klass != nullptr && tarnic_class_is_assignable_from(reported, klass))
                walk->reportedClasses.insert(klass);
        }
    }
    return walk;
}

void tarnic_reference_walk_visit(TarnicReferenceWalk* walk, TarnicObject* object)
{
    if (walk == nullptr || object == nullptr)
        return;
    Push(*walk, BlockOf(reinterpret_cast<uintptr_t>(object)));
    Drain(*walk);
}

void tarnic_reference_walk_visit_statics(TarnicReferenceWalk* walk)
{
    if (walk == nullptr)
        return;
    const int count = tarnic_class_count();
    for (int i = 0; i < count; ++i) {
        const TarnicClass* klass = tarnic_class_at(i);
        if (klass != nullptr && klass->m_StaticFields != nullptr && klass->m_StaticsSize > 0)
            ScanRange(*walk, klass->m_StaticFields, klass->m_StaticsSize);
    }
    Drain(*walk);
}

void tarnic_reference_walk_end(TarnicReferenceWalk* walk)
{
    delete walk;
}
