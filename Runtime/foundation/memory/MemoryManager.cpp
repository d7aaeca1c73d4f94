// The memory manager: label routing, the fallback heap, the per-thread temporary
// allocators, the owner search and the out-of-memory report; and the global operator
// new and delete, which go through it with label 8.
#include "Runtime/foundation/memory/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/DebugAllocator.h"
#include "Runtime/foundation/memory/DynamicHeapAllocator.h"
#include "Runtime/foundation/memory/IphoneNewLabelAllocator.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/foundation/memory/TLSAllocator.h"
#include "Runtime/foundation/memory/ThreadsafeLinearAllocator.h"
#include "Runtime/foundation/memory/VorlaDefaultAllocatorImpl.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/foundation/utility/Sanitizers.h"

namespace {
// Raw static storage: zero-initialised before any code runs, so the manager and its
// allocators can be built on first use (static initialisers included) without
// allocating, and are never destroyed at exit.
template <class T> struct StaticStorage
{
    alignas(T) unsigned char bytes[sizeof(T)];

    template <class... Args> T* Construct(Args&&... args) { return new (bytes) T(std::forward<Args>(args)...); }
};

typedef VorlaDefaultAllocator<LowLevelAllocator> DefaultAllocator;
#if VORLA_ADDRESS_SANITIZER
// Under the address sanitizer every engine block is a block of the system heap, whose
// red zones and quarantine see overflows and use after free: the fallback heap is the
// per-block allocator instead of TLSF pools, and the temporary labels (thread stacks and
// the job allocator) are served by the default allocator.
typedef DefaultAllocator FallbackHeap;
constexpr bool kEngineBlocksFromSystemHeap = true;
#else
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackHeap;
constexpr bool kEngineBlocksFromSystemHeap = false;
constexpr size_t kFallbackPoolSize = 0x100000;
#endif
typedef TLSAllocator<StackAllocator> TempThreadAllocator;

StaticStorage<MemoryManager> s_Manager;
StaticStorage<FallbackHeap> s_FallbackHeap;
StaticStorage<DefaultAllocator> s_DefaultAllocator;
StaticStorage<ThreadsafeLinearAllocator> s_TempJobAllocator;
StaticStorage<IphoneNewLabelAllocator> s_NewDeleteAllocator;
// The new/delete allocator of the last shut-down, kept for its record: C++ objects made
// before and deleted after the shut-down (static objects of libraries) are still given
// back to the system heap, and only those.
IphoneNewLabelAllocator* s_RetiredNewDelete = nullptr;
StaticStorage<DefaultAllocator> s_GameObjectAllocator;
StaticStorage<DefaultAllocator> s_GfxAllocator;
StaticStorage<DefaultAllocator> s_ProfilerAllocator;
StaticStorage<TempThreadAllocator> s_TempThreadAllocator;
StaticStorage<DebugAllocator> s_DebugAllocator;
StaticStorage<Mutex> s_CustomSlotMutexStorage;

constexpr size_t kMainThreadStackSize = 0x100000;
constexpr int32_t kTempJobBlockSize = 0x40000;
constexpr int32_t kTempJobMaxBlocks = 64;
constexpr size_t kOverflowGuard = 65536;
constexpr size_t kOutOfMemoryReportCapacity = 30720;
constexpr int32_t kOutOfMemoryLogMode = kLogModeSerious | kLogModeFatal | kLogModeError;

// Set while this thread builds an out-of-memory report: a failure inside it stops at once.
thread_local bool t_ReportingOutOfMemory = false;

Mutex& CustomSlotMutex()
{
    static Mutex* mutex = s_CustomSlotMutexStorage.Construct();
    return *mutex;
}

bool IsValidLabel(MemoryLabel label)
{
    return label >= 0 && label < kMemLabelFirstCustom + kMemLabelCustomSlotCount;
}

bool ReportOverflow(size_t size, size_t align, int32_t options, int line)
{
    if (size <= SIZE_MAX - align - kOverflowGuard)
        return false;
    int32_t mode =
        (options & kAllocateOptionReturnNullIfOutOfMemory) != 0 ? kLogModeWarning : (kLogModeError | kLogModeFatal);
    ReportLogMessage("Overflow in memory allocator.", 0, "", line, mode, 0, 0, 0);
    return true;
}
} // namespace

bool memoryinternal::g_TempOnThreadStacks = false;

namespace {
// The manager once it is made, for the entry points: one load, and no frame for the
// first use's guard.
MemoryManager* s_MadeManager = nullptr;

__attribute__((noinline)) MemoryManager& MakeManager()
{
    static MemoryManager* manager = s_Manager.Construct();
    __atomic_store_n(&s_MadeManager, manager, __ATOMIC_RELEASE);
    return *manager;
}

__attribute__((always_inline)) inline MemoryManager& Manager()
{
    MemoryManager* manager = __atomic_load_n(&s_MadeManager, __ATOMIC_ACQUIRE);
    if (__builtin_expect(manager != nullptr, 1))
        return *manager;
    return MakeManager();
}

// For each built-in label, its allocator once the allocators are made when that is a
// default allocator (the type known here: calls to it are direct and inline), else null;
// label 1 always null. Read by the entry points with one load, before the manager; a
// route is published (release) after its allocator is made, as the manager is.
DefaultAllocator* s_DirectRoutes[kMemLabelCount];

__attribute__((always_inline)) inline DefaultAllocator* DirectRoute(MemoryLabel label)
{
    return __atomic_load_n(&s_DirectRoutes[label], __ATOMIC_ACQUIRE);
}

// The new/delete allocator while it serves label 8 (published as the routes above), else
// null: operator new and delete call it directly.
IphoneNewLabelAllocator* s_NewDeleteRoute = nullptr;

__attribute__((always_inline)) inline IphoneNewLabelAllocator* NewDeleteRoute()
{
    return __atomic_load_n(&s_NewDeleteRoute, __ATOMIC_ACQUIRE);
}

DefaultAllocator* AsDefaultAllocator(BaseAllocator* allocator)
{
    for (StaticStorage<DefaultAllocator>* storage :
         {&s_DefaultAllocator, &s_GameObjectAllocator, &s_GfxAllocator, &s_ProfilerAllocator}) {
        if (allocator == reinterpret_cast<BaseAllocator*>(storage->bytes))
            return static_cast<DefaultAllocator*>(allocator);
    }
    return nullptr;
}
} // namespace

void MemoryManager::UpdateDirectRoutes() const
{
    if (this != reinterpret_cast<const MemoryManager*>(s_Manager.bytes))
        return;
    for (int label = 0; label < kMemLabelCount; ++label) {
        DefaultAllocator* route = m_AllocatorsInitialized && label != kMemLabelTempAlloc
                                      ? AsDefaultAllocator(m_LabelAllocators[label])
                                      : nullptr;
        __atomic_store_n(&s_DirectRoutes[label], route, __ATOMIC_RELEASE);
    }
    IphoneNewLabelAllocator* newDelete = reinterpret_cast<IphoneNewLabelAllocator*>(s_NewDeleteAllocator.bytes);
    const bool newDeleteServes = m_AllocatorsInitialized && m_LabelAllocators[kMemLabelNewDelete] == newDelete;
    __atomic_store_n(&s_NewDeleteRoute, newDeleteServes ? newDelete : nullptr, __ATOMIC_RELEASE);
}

MemoryManager& GetMemoryManager()
{
    return Manager();
}

MemoryManager::MemoryManager()
    : m_NumAllocators(0), m_Allocators(), m_TempAllocatorsInitialized(false), m_AllocatorsInitialized(false),
      m_DebugAllocatorActive(false), m_TempAllocator(nullptr), m_FallbackAllocator(nullptr), m_CustomSlots(),
      m_FirstFreeCustomSlot(0), m_LabelAllocators()
{
#if VORLA_ADDRESS_SANITIZER
    m_FallbackAllocator = s_FallbackHeap.Construct("ALLOC_FALLBACK");
#else
    m_FallbackAllocator = s_FallbackHeap.Construct(kFallbackPoolSize, 0, true, "ALLOC_FALLBACK");
#endif
    for (int slot = 0; slot < kCustomSlotCount; ++slot)
        m_CustomSlots[slot] = static_cast<uintptr_t>(slot + 1);
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = m_FallbackAllocator;
}

size_t MemoryManager::RoundAlignment(size_t align)
{
    if (align <= 16)
        return 16;
    return ((align - 1) | 15) + 1;
}

BaseAllocator* MemoryManager::GetCustomAllocator(int slot) const
{
    uintptr_t value = m_CustomSlots[slot];
    return value > static_cast<uintptr_t>(kCustomSlotCount) ? reinterpret_cast<BaseAllocator*>(value) : nullptr;
}

BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label) const
{
    if (label >= 0 && label < kMemLabelCount)
        return m_LabelAllocators[label];
    if (IsValidLabel(label))
        return GetCustomAllocator(label - kMemLabelFirstCustom);
    return nullptr;
}

void* MemoryManager::Allocate(size_t size, size_t align, MemoryLabel label, int32_t options, const char* file, int line)
{
    if (size == 0)
        size = 1;
    align = RoundAlignment(align);
    while (true) {
        if (ReportOverflow(size, align, options, line))
            return nullptr;

        void* ptr;
        if (!m_AllocatorsInitialized) {
            ptr = m_FallbackAllocator->Allocate(size, align);
        } else if (label == kMemLabelTempAlloc) {
            ptr = kEngineBlocksFromSystemHeap ? nullptr : m_TempAllocator->Allocate(size, align);
            if (ptr == nullptr) {
                // No stack on this thread, or it could not serve the request.
                label = kMemLabelTempOverflow;
                continue;
            }
        } else {
            BaseAllocator* allocator = GetAllocator(label);
            if (allocator == nullptr) {
                ErrorFormat("Allocation with memory label %d, which has no allocator", static_cast<int>(label));
                allocator = m_LabelAllocators[kMemLabelDefault];
            }
            ptr = allocator->Allocate(size, align);
        }
        if (ptr == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return ptr;
    }
}

void MemoryManager::Deallocate(void* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    if (!m_AllocatorsInitialized) {
        DeallocateByOwner(ptr);
        return;
    }
    if (label == kMemLabelTempAlloc) {
        if (!m_TempAllocator->TryDeallocate(ptr))
            m_LabelAllocators[kMemLabelTempOverflow]->Deallocate(ptr);
        return;
    }
    if (label >= 0 && label < kMemLabelRegularLabels) {
        // Temporary labels skip the ownership test.
        m_LabelAllocators[label]->Deallocate(ptr);
        return;
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr || !allocator->TryDeallocate(ptr))
        DeallocateByOwner(ptr);
}

void MemoryManager::DeallocateByOwner(void* ptr)
{
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
        owner->Deallocate(ptr);
    else if (m_AllocatorsInitialized)
        std::free(ptr);
    else if (s_RetiredNewDelete != nullptr && s_RetiredNewDelete->Contains(ptr))
        s_RetiredNewDelete->Deallocate(ptr);
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    for (int i = 0; i < m_NumAllocators; ++i) {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator->IsAssigned() && allocator->Contains(ptr))
            return allocator;
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    {
        MutexAutoLock lock(CustomSlotMutex());
        for (int slot = 0; slot < kCustomSlotCount; ++slot) {
            BaseAllocator* allocator = GetCustomAllocator(slot);
            if (allocator != nullptr && allocator->Contains(ptr))
                return allocator;
        }
    }
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(ptr))
        return m_TempAllocator;
    return nullptr;
}

void* MemoryManager::MoveBlock(void* ptr, BaseAllocator* owner, size_t size, size_t align, MemoryLabel label,
                               int32_t options, const char* file, int line)
{
    void* moved = Allocate(size, align, label, options, file, line);
    if (moved == nullptr)
        return nullptr;
    size_t oldSize = owner->GetPtrSize(ptr);
    std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    return moved;
}

void* MemoryManager::Reallocate(void* ptr, size_t size, size_t align, MemoryLabel label, int32_t options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, align, label, options, file, line);
    if (size == 0) {
        Deallocate(ptr, label);
        return nullptr;
    }
    align = RoundAlignment(align);
    if (ReportOverflow(size, align, options, line))
        return nullptr;

    if (!m_AllocatorsInitialized) {
        void* moved = m_FallbackAllocator->Reallocate(ptr, size, align);
        if (moved == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return moved;
    }

    if (label >= 0 && label < kMemLabelRegularLabels) {
        if (kEngineBlocksFromSystemHeap && label == kMemLabelTempAlloc)
            label = kMemLabelTempOverflow;
        BaseAllocator* allocator = label == kMemLabelTempAlloc ? m_TempAllocator : m_LabelAllocators[label];
        if (void* moved = allocator->Reallocate(ptr, size, align))
            return moved;
        // Move the block to the overflow label.
        BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
        if (owner == nullptr) {
            ErrorString("Reallocation of a pointer that no allocator owns");
            return nullptr;
        }
        return MoveBlock(ptr, owner, size, align, kMemLabelTempOverflow, options, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator != nullptr && allocator->Contains(ptr)) {
        void* moved = allocator->Reallocate(ptr, size, align);
        if (moved == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            OutOfMemoryError(size, align, label, line, file);
        return moved;
    }
    // Allocated with another label: move it to this label's allocator.
    BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
    if (owner == nullptr) {
        ErrorString("Reallocation of a pointer that no allocator owns");
        return nullptr;
    }
    return MoveBlock(ptr, owner, size, align, label, options, file, line);
}

void MemoryManager::AddAllocator(BaseAllocator* allocator)
{
    if (m_NumAllocators < kMaxAllocators)
        m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::ThreadInitialize(size_t stackSize)
{
    bool mainThread = CurrentThreadIsMainThread();
    if (mainThread && !m_TempAllocatorsInitialized)
        InitializeTempAllocators();
    if (m_DebugAllocatorActive || m_TempAllocator == nullptr || m_TempAllocator->IsAssigned())
        return;
    StackAllocator* stack = VorlaNew<StackAllocator>(
        kMemLabelManager, stackSize, mainThread ? kMemLabelTempJobAlloc : kMemLabelTempOverflow, "ALLOC_TEMP_THREAD");
    m_TempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadCleanup();
    if (!CurrentThreadIsMainThread() || !m_AllocatorsInitialized)
        return;
    memoryinternal::SetTempOnThreadStacks(false);
    m_TempAllocator = nullptr;
    m_AllocatorsInitialized = false;
    UpdateDirectRoutes();
    for (int i = m_NumAllocators - 1; i >= 0; --i) {
        if (m_Allocators[i] == reinterpret_cast<BaseAllocator*>(s_NewDeleteAllocator.bytes))
            s_RetiredNewDelete = reinterpret_cast<IphoneNewLabelAllocator*>(s_NewDeleteAllocator.bytes);
        else
            m_Allocators[i]->~BaseAllocator();
    }
    m_NumAllocators = 0;
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = m_FallbackAllocator;
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::InitializeTempAllocators()
{
    if (HasCommandLineArgument("debugallocator"))
        InitializeDebugAllocator();
    else if (!m_DebugAllocatorActive)
        InitializeAllocators();

    TempThreadAllocator* temp = s_TempThreadAllocator.Construct("ALLOC_TEMP_THREAD");
    m_TempAllocator = temp;
    m_LabelAllocators[kMemLabelTempAlloc] =
        kEngineBlocksFromSystemHeap ? m_LabelAllocators[kMemLabelTempOverflow] : temp;
    AddAllocator(temp);
    m_TempAllocatorsInitialized = true;
    m_AllocatorsInitialized = true;
    memoryinternal::SetTempOnThreadStacks(!kEngineBlocksFromSystemHeap);
    UpdateDirectRoutes();
}

void MemoryManager::InitializeDebugAllocator()
{
    DebugAllocator* debug = s_DebugAllocator.Construct("ALLOC_DEBUG");
    int32_t mode = DebugAllocator::kGuardInaccessible;
    {
        EngineString value = GetFirstCommandLineArgumentValue("debugallocator");
        if (!value.empty() && value[0] >= '0' && value[0] <= '2')
            mode = value[0] - '0';
    }
    debug->SetGuardMode(mode);
    AddAllocator(debug);
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = debug;
    m_DebugAllocatorActive = true;
}

void MemoryManager::InitializeAllocators()
{
    BaseAllocator* defaultAllocator = s_DefaultAllocator.Construct("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator);
    for (BaseAllocator*& allocator : m_LabelAllocators)
        allocator = defaultAllocator;

    BaseAllocator* tempJob = s_TempJobAllocator.Construct(kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB");
    AddAllocator(tempJob);
    if (!kEngineBlocksFromSystemHeap)
        m_LabelAllocators[kMemLabelTempJobAlloc] = tempJob;

    if (s_RetiredNewDelete != nullptr) {
        s_RetiredNewDelete->~IphoneNewLabelAllocator();
        s_RetiredNewDelete = nullptr;
    }
    BaseAllocator* newDelete = s_NewDeleteAllocator.Construct("IOS new_delete");
    AddAllocator(newDelete);
    m_LabelAllocators[kMemLabelNewDelete] = newDelete;

    BaseAllocator* gameObject = s_GameObjectAllocator.Construct("ALLOC_GAMEOBJECT");
    AddAllocator(gameObject);
    m_LabelAllocators[kMemLabelBaseObject] = gameObject;

    BaseAllocator* gfx = s_GfxAllocator.Construct("ALLOC_GFX");
    AddAllocator(gfx);
    for (MemoryLabel label : {kMemLabelDynamicGeometry, kMemLabelVertexData, kMemLabelImmediateGeometry,
                              kMemLabelGeometry, kMemLabelBatchedGeometry, kMemLabelTexture})
        m_LabelAllocators[label] = gfx;

    BaseAllocator* profiler = s_ProfilerAllocator.Construct("ALLOC_PROFILER");
    AddAllocator(profiler);
    for (MemoryLabel label : {kMemLabelProfiler, kMemLabelMemoryProfiler, kMemLabelMemoryProfilerString})
        m_LabelAllocators[label] = profiler;
}

MemoryLabel MemoryManager::RegisterCustomAllocator(BaseAllocator* allocator)
{
    MutexAutoLock lock(CustomSlotMutex());
    int slot = m_FirstFreeCustomSlot;
    if (allocator == nullptr || slot >= kCustomSlotCount)
        return kMemLabelNoCustomSlot;
    m_FirstFreeCustomSlot = static_cast<int32_t>(m_CustomSlots[slot]);
    m_CustomSlots[slot] = reinterpret_cast<uintptr_t>(allocator);
    return static_cast<MemoryLabel>(kMemLabelFirstCustom + slot);
}

void MemoryManager::UnregisterCustomAllocator(MemoryLabel label)
{
    if (label < kMemLabelFirstCustom || !IsValidLabel(label))
        return;
    int slot = label - kMemLabelFirstCustom;
    MutexAutoLock lock(CustomSlotMutex());
    if (GetCustomAllocator(slot) == nullptr)
        return;
    m_CustomSlots[slot] = static_cast<uintptr_t>(m_FirstFreeCustomSlot);
    m_FirstFreeCustomSlot = slot;
}

void MemoryManager::GetMemoryOverview(TempString& text) const
{
    text.Append("Memory overview\n\n");
    char line[512];
    for (int i = 0; i < m_NumAllocators; ++i) {
        const BaseAllocator* allocator = m_Allocators[i];
        std::snprintf(line, sizeof(line), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                      allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                      allocator->GetReservedMemorySize());
        text.Append(line);
    }
}

void MemoryManager::OutOfMemoryError(size_t size, size_t align, MemoryLabel label, int line, const char* file)
{
    if (file == nullptr)
        file = "";
    if (t_ReportingOutOfMemory) {
        std::fputs("Could not allocate memory: System out of memory!\n", stderr);
        std::abort();
    }
    t_ReportingOutOfMemory = true;
    {
        TempString text;
        text.reserve(kOutOfMemoryReportCapacity);
        char buffer[512];
        text.Append("Could not allocate memory: System out of memory!\n");
        std::snprintf(buffer, sizeof(buffer), "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size,
                      static_cast<int>(align), GetMemoryLabelName(label));
        text.Append(buffer);
        std::snprintf(buffer, sizeof(buffer), "Allocation happend at: Line:%d in %s\n", line, file);
        text.Append(buffer);
        GetMemoryOverview(text);
        PrintfConsole("%s", text.c_str());
        ReportLogMessage(text.c_str(), 0, file, line, kOutOfMemoryLogMode, 0, 0, 0);
    }
    // An allocation that may not fail has failed: callers never test the result, so
    // going on would crash later at a random place.
    std::fflush(nullptr);
    std::abort();
}

void InitializeMemory()
{
    Manager().ThreadInitialize(kMainThreadStackSize);
}

void CleanupMemory()
{
    Manager().ThreadCleanup();
}

void* LabelledMallocWithOptions(size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                                int line)
{
    return Manager().Allocate(size, align, label, options, file, line);
}

namespace {
// Allocate without options, its usual case on a short path (the full call's seven
// arguments would take a frame on the way): a built-in label other than label 1 once
// the allocators are made, an alignment of at most 16 (which Allocate rounds to 16) and
// a size that neither is 0 nor needs the overflow test, handed to the label's
// allocator as Allocate hands it.
__attribute__((always_inline)) inline void* AllocateWithoutOptions(size_t size, size_t align, MemoryLabel label,
                                                                   const char* file, int line)
{
    MemoryManager& manager = Manager();
    if (__builtin_expect(manager.AreAllocatorsInitialized() && align <= 16 && size - 1 < (size_t(1) << 62) &&
                             static_cast<uint32_t>(label) < kMemLabelCount && label != kMemLabelTempAlloc,
                         1)) {
        void* ptr = manager.GetAllocator(label)->Allocate(size, 16);
        if (__builtin_expect(ptr != nullptr, 1))
            return ptr;
        manager.OutOfMemoryError(size, 16, label, line, file);
    }
    return manager.Allocate(size, align, label, 0, file, line);
}
} // namespace

namespace {
__attribute__((noinline)) void* AllocateRouted(size_t size, size_t align, MemoryLabel label, const char* file, int line)
{
    return AllocateWithoutOptions(size, align, label, file, line);
}
} // namespace

void* LabelledMallocSlow(size_t size, MemoryLabel label, size_t align, const char* file, int line)
{
    // A label whose allocator is a default allocator: the call to it inline; every other
    // way a tail call, so that this path's frame holds only what it needs.
    if (__builtin_expect(align <= 16 && size - 1 < (size_t(1) << 62) && static_cast<uint32_t>(label) < kMemLabelCount,
                         1)) {
        if (DefaultAllocator* route = DirectRoute(label)) {
            void* ptr = route->AllocateUsual(size);
            if (__builtin_expect(ptr != nullptr, 1))
                return ptr;
            Manager().OutOfMemoryError(size, 16, label, line, file);
        }
    }
    return AllocateRouted(size, align, label, file, line);
}

void* LabelledCalloc(size_t count, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                     int line)
{
    if (size != 0 && count > SIZE_MAX / size) {
        // count * size does not fit: the same refusal as an oversized request.
        ReportOverflow(SIZE_MAX, 0, options, line);
        return nullptr;
    }
    void* ptr = Manager().Allocate(count * size, align, label, options, file, line);
    if (ptr != nullptr)
        std::memset(ptr, 0, count * size);
    return ptr;
}

void* LabelledRealloc(void* ptr, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                      int line)
{
    return Manager().Reallocate(ptr, size, align, label, options, file, line);
}

namespace {
// A free that the direct route's usual case did not make, by the route's allocator or
// else by the owner.
__attribute__((noinline)) void FreeFully(DefaultAllocator* route, void* ptr)
{
    if (!route->TryDeallocate(ptr))
        Manager().DeallocateByOwner(ptr);
}

// A free of a label without a direct route: a built-in regular label once the allocators
// are made the way Deallocate takes it, everything else by Deallocate.
__attribute__((noinline)) void FreeRouted(void* ptr, MemoryLabel label, bool regular)
{
    MemoryManager& manager = Manager();
    if (__builtin_expect(regular && manager.AreAllocatorsInitialized(), 1)) {
        if (__builtin_expect(manager.GetAllocator(label)->TryDeallocate(ptr), 1))
            return;
        return manager.DeallocateByOwner(ptr);
    }
    manager.Deallocate(ptr, label);
}
} // namespace

void LabelledFreeNoExcept(void* ptr, MemoryLabel label) noexcept
{
    // The usual case keeps no frame: every other way is a tail call.
    const bool regular = ptr != nullptr && static_cast<uint32_t>(label) - kMemLabelRegularLabels <
                                               kMemLabelCount - kMemLabelRegularLabels;
    if (__builtin_expect(regular, 1)) {
        if (DefaultAllocator* route = DirectRoute(label)) {
            if (__builtin_expect(route->DeallocateStraight(ptr), 1))
                return;
            return FreeFully(route, ptr);
        }
    }
    FreeRouted(ptr, label, regular);
}

// Global operator new and delete. A failed allocation never returns here (the
// out-of-memory report stops the process); only a size too large to be asked for
// at all reaches the throw.
namespace {
// The usual request (alignment at most 16, a size that is neither 0 nor needs the
// overflow test) straight to the new/delete allocator once it serves label 8; every
// other way as Allocate takes it.
__attribute__((always_inline)) inline void* OverloadedNew(size_t size, size_t align, const char* file)
{
    if (__builtin_expect(align <= 16 && size - 1 < (size_t(1) << 62), 1)) {
        if (IphoneNewLabelAllocator* route = NewDeleteRoute()) {
            if (void* ptr = route->AllocateUsual(size); __builtin_expect(ptr != nullptr, 1))
                return ptr;
        }
    }
    return AllocateWithoutOptions(size, align, kMemLabelNewDelete, file, 0);
}

// A block the new/delete allocator recorded goes straight back to it; everything else
// as Deallocate takes label 8.
__attribute__((always_inline)) inline void OverloadedDelete(void* ptr) noexcept
{
    if (IphoneNewLabelAllocator* route = NewDeleteRoute(); __builtin_expect(route != nullptr && ptr != nullptr, 1)) {
        if (__builtin_expect(route->DeallocateStraight(ptr), 1))
            return;
    }
    Manager().Deallocate(ptr, kMemLabelNewDelete);
}
} // namespace

void* operator new(size_t size)
{
    void* ptr = OverloadedNew(size == 0 ? 4 : size, 16, "Overloaded New");
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

void* operator new[](size_t size)
{
    void* ptr = OverloadedNew(size == 0 ? 4 : size, 16, "Overloaded New[]");
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return OverloadedNew(size, 16, "Overloaded New");
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return OverloadedNew(size, 16, "Overloaded New[]");
}

void* operator new(size_t size, std::align_val_t align)
{
    void* ptr = OverloadedNew(size == 0 ? 4 : size, static_cast<size_t>(align), "Overloaded New");
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

void* operator new[](size_t size, std::align_val_t align)
{
    void* ptr = OverloadedNew(size == 0 ? 4 : size, static_cast<size_t>(align), "Overloaded New[]");
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}

void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return OverloadedNew(size, static_cast<size_t>(align), "Overloaded New");
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return OverloadedNew(size, static_cast<size_t>(align), "Overloaded New[]");
}

void operator delete(void* ptr) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete[](void* ptr) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete(void* ptr, size_t) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete[](void* ptr, size_t) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete(void* ptr, std::align_val_t) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete[](void* ptr, std::align_val_t) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    OverloadedDelete(ptr);
}

void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    OverloadedDelete(ptr);
}
