#include "Platform/tarnic/TarnicRuntime.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicMetadata.h"
#include "Platform/tarnic/TarnicRuntimeInternal.h"

namespace {

// Finalizer and loader threads log too: the callback is read once per message.
std::atomic<TarnicLogCallback> g_LogCallback{nullptr};
bool g_DomainInitialized = false;

void DefaultLog(int level, const char* message)
{
    static const char* const kPrefixes[] = {"error", "warning", "info"};
    std::fprintf(stderr, "tarnic %s: %s\n", kPrefixes[level < 0 || level > 2 ? 0 : level], message);
}

} // namespace

// ---- log --------------------------------------------------------------------------------

void tarnic_set_log_callback(TarnicLogCallback callback)
{
    g_LogCallback.store(callback);
}

void tarnic_log(int level, const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    TarnicLogCallback callback = g_LogCallback.load();
    (callback != nullptr ? callback : &DefaultLog)(level, buffer);
}

// ---- start-up ---------------------------------------------------------------------------

void TarnicInitCorlib();

namespace {
std::mutex g_DomainMutex;
System::Exception** g_OutOfMemoryCell = nullptr; // uncollectable, never freed
std::once_flag g_OutOfMemoryOnce;

void MakeOutOfMemoryException()
{
    System::Exception** cell = static_cast<System::Exception**>(tarnic_gc_alloc_uncollectable(sizeof(void*)));
    *cell = TarnicNewException<System::OutOfMemoryException>(nullptr);
    __atomic_store_n(&g_OutOfMemoryCell, cell, __ATOMIC_RELEASE);
}
} // namespace

System::Exception* TarnicOutOfMemoryException()
{
    System::Exception** cell = __atomic_load_n(&g_OutOfMemoryCell, __ATOMIC_ACQUIRE);
    return cell != nullptr ? *cell : nullptr;
}

void tarnic_raise_out_of_memory()
{
    System::Exception* exception = TarnicOutOfMemoryException();
    if (exception == nullptr) {
        tarnic_log(0, "Out of memory before the runtime started");
        std::abort();
    }
    throw TarnicExceptionWrapper(exception);
}

void tarnic_runtime_initialize()
{
    TarnicInitCorlib();
    std::call_once(g_OutOfMemoryOnce, MakeOutOfMemoryException);
    for (size_t i = 0; i < TarnicRegisteredClassCount(); ++i)
        TarnicClassReady(TarnicRegisteredClassAt(i));
}

bool tarnic_init_domain(const char* dataFolder)
{
    tarnic_runtime_initialize();
    std::string path = std::string(dataFolder != nullptr ? dataFolder : "") + "/Managed/Metadata/global-metadata.dat";
    std::string reason;
    std::vector<uint8_t> bytes;
    if (!tarnic_metadata_read_file(path.c_str(), bytes, &reason) ||
        !tarnic_metadata_check(bytes.data(), bytes.size(), &reason)) {
        tarnic_log(0, "Tarnic intialization failed: %s", reason.c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(g_DomainMutex);
    g_DomainInitialized = true;
    return true;
}

bool tarnic_domain_is_initialized()
{
    std::lock_guard<std::mutex> lock(g_DomainMutex);
    return g_DomainInitialized;
}

void tarnic_codegen_initialize_method(uint32_t)
{
    static std::once_flag once;
    std::call_once(once, tarnic_runtime_initialize);
}

// ---- classes ----------------------------------------------------------------------------

namespace {

// Static constructors run without any runtime lock held, so one may wait for another thread
// that builds classes or runs other static constructors. This lock only guards the
// constructor states and the table of waiting threads.
std::mutex& CctorMutex()
{
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
std::condition_variable& CctorChanged()
{
    static std::condition_variable* changed = new std::condition_variable();
    return *changed;
}
// Thread -> class whose static constructor it waits for (guarded by CctorMutex).
std::unordered_map<unsigned long, TarnicClass*>& Waiting()
{
    static auto* waiting = new std::unordered_map<unsigned long, TarnicClass*>();
    return *waiting;
}

unsigned long CurrentThreadId()
{
    return static_cast<unsigned long>(pthread_self());
}

// True when waiting for the thread that runs `klass`'s constructor would close a circle of
// threads each waiting for the next: the caller then goes on, seeing the class as it stands.
bool WaitWouldDeadlock(TarnicClass* klass, unsigned long self)
{
    for (int depth = 0; depth < 1024 && klass != nullptr; ++depth) {
        unsigned long owner = static_cast<TarnicInitState*>(klass->m_InitState)->cctorThread;
        if (owner == self)
            return true;
        auto next = Waiting().find(owner);
        klass = next != Waiting().end() ? next->second : nullptr;
    }
    return false;
}

} // namespace

void tarnic_runtime_class_init(TarnicClass* klass)
{
    TarnicClassReady(klass);
    if ((klass->m_FlagsB & kTarnicClassHasStaticConstructor) == 0 ||
        __atomic_load_n(&klass->m_StaticConstructorFinished, __ATOMIC_ACQUIRE) != 0)
        return;
    TarnicInitState& state = TarnicGetInitState(klass);
    unsigned long self = CurrentThreadId();
    std::unique_lock<std::mutex> lock(CctorMutex());
    for (;;) {
        if (state.cctor == TarnicInitState::kDone)
            return;
        if (state.cctor == TarnicInitState::kFailed)
            break;
        if (state.cctor == TarnicInitState::kRunning) {
            // Re-entered from its own static constructor, or a circular wait: go on.
            if (state.cctorThread == self || WaitWouldDeadlock(klass, self))
                return;
            Waiting()[self] = klass;
            CctorChanged().wait(lock);
            Waiting().erase(self);
            continue;
        }
        state.cctor = TarnicInitState::kRunning;
        state.cctorThread = self;
        lock.unlock();
        try {
            klass->m_StaticConstructor();
        } catch (const TarnicExceptionWrapper& wrapper) {
            System::Exception** failure =
                static_cast<System::Exception**>(tarnic_gc_alloc_uncollectable(sizeof(void*)));
            if (failure != nullptr)
                *failure = wrapper.GetException();
            lock.lock();
            state.cctor = TarnicInitState::kFailed;
            state.failure = failure;
            CctorChanged().notify_all();
            break;
        } catch (...) {
            lock.lock();
            state.cctor = TarnicInitState::kNotRun;
            state.cctorThread = 0;
            CctorChanged().notify_all();
            throw;
        }
        lock.lock();
        state.cctor = TarnicInitState::kDone;
        __atomic_store_n(&klass->m_StaticConstructorFinished, 1u, __ATOMIC_RELEASE);
        CctorChanged().notify_all();
        return;
    }
    System::Exception* inner = state.failure != nullptr ? *state.failure : nullptr;
    lock.unlock();
    std::string text = "The type initializer for '" + tarnic_class_get_full_name(klass) + "' threw an exception.";
    System::TypeInitializationException* exception =
        TarnicNewException<System::TypeInitializationException>(text.c_str());
    exception->m_InnerException = inner;
    tarnic_codegen_raise_exception(exception);
}

std::string tarnic_class_get_full_name(const TarnicClass* klass)
{
    if (klass == nullptr)
        return std::string();
    if (klass->m_Namespace == nullptr || klass->m_Namespace[0] == '\0')
        return klass->m_Name;
    return std::string(klass->m_Namespace) + "." + klass->m_Name;
}

namespace {
// Name -> class, extended with the registrations linked since the last lookup (a leaf lock).
std::mutex g_ClassByNameMutex;
std::unordered_map<std::string, TarnicClass*> g_ClassByName;
size_t g_ClassByNameCount = 0;
} // namespace

TarnicClass* tarnic_class_from_name(const char* nameSpace, const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::string key = nameSpace != nullptr && nameSpace[0] != '\0' ? std::string(nameSpace) + "." + name : name;
    TarnicClass* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_ClassByNameMutex);
        for (size_t n = TarnicRegisteredClassCount(); g_ClassByNameCount < n; ++g_ClassByNameCount) {
            TarnicClass* klass = TarnicRegisteredClassAt(g_ClassByNameCount);
            g_ClassByName.emplace(tarnic_class_get_full_name(klass), klass);
        }
        auto it = g_ClassByName.find(key);
        found = it != g_ClassByName.end() ? it->second : nullptr;
    }
    if (found == nullptr)
        return nullptr;
    TarnicClassReady(found);
    // Nested classes are reached through their declaring class only.
    return found->m_DeclaringClass == nullptr ? found : nullptr;
}

void tarnic_class_get_nested_types(TarnicClass* klass, std::vector<TarnicClass*>& out)
{
    for (size_t i = 0, n = TarnicRegisteredClassCount(); i < n; ++i) {
        TarnicClass* candidate = TarnicClassReady(TarnicRegisteredClassAt(i));
        if (candidate->m_DeclaringClass == klass)
            out.push_back(candidate);
    }
}

int tarnic_class_count()
{
    return static_cast<int>(TarnicRegisteredClassCount());
}

TarnicClass* tarnic_class_at(int index)
{
    TarnicClass* klass = index >= 0 ? TarnicRegisteredClassAt(static_cast<size_t>(index)) : nullptr;
    return klass != nullptr ? TarnicClassReady(klass) : nullptr;
}

const TarnicImage* tarnic_image_get(const char* name)
{
    // Images live as long as the class records that point at them: never destroyed.
    static auto* images = new std::unordered_map<std::string, std::unique_ptr<TarnicImage>>();
    static auto* mutex = new std::mutex();
    std::lock_guard<std::mutex> lock(*mutex);
    std::unique_ptr<TarnicImage>& image = (*images)[name];
    if (!image) {
        image.reset(new TarnicImage());
        image->m_Name = strdup(name);
    }
    return image.get();
}

const TarnicImage* tarnic_corlib_image()
{
    return tarnic_image_get("mscorlib.dll");
}

// ---- objects ----------------------------------------------------------------------------

void* tarnic_object_allocate(TarnicClass* klass)
{
    TarnicClassReady(klass);
    if (klass->m_Construct == nullptr) {
        std::string text =
            "Cannot create an instance of the abstract type '" + tarnic_class_get_full_name(klass) + "'.";
        tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), text.c_str());
    }
    bool pointerFree = (klass->m_RuntimeFlags & kTarnicClassHasReferences) == 0;
    void* memory = tarnic_gc_alloc(klass->m_InstanceSize, pointerFree);
    if (memory == nullptr)
        tarnic_raise_out_of_memory();
    TarnicWriteClassWord(memory, klass);
    return memory;
}

TarnicObject* tarnic_object_new(TarnicClass* klass)
{
    void* memory = tarnic_object_allocate(klass);
    klass->m_Construct(memory);
    TarnicObject* object = static_cast<TarnicObject*>(memory);
    tarnic_object_finish(object, klass);
    return object;
}

void tarnic_object_finish(TarnicObject* object, TarnicClass* klass)
{
    object->m_Class = klass;
    // Only a fully constructed object is ever finalized.
    if ((klass->m_RuntimeFlags & kTarnicClassHasFinalizer) != 0)
        tarnic_gc_register_finalizer(object);
}

// ---- type tests -------------------------------------------------------------------------

bool tarnic_class_is_assignable_from(TarnicClass* to, TarnicClass* from)
{
    if (to == nullptr || from == nullptr)
        return false;
    TarnicClassReady(to);
    TarnicClassReady(from);
    if (to == from || to == TarnicObject::StaticClass())
        return true;
    if ((to->m_RuntimeFlags & kTarnicClassInterface) != 0) {
        for (uint16_t i = 0; i < from->m_InterfaceCount; ++i)
            if (from->m_InterfaceOffsets[i].m_Interface == to)
                return true;
        return false;
    }
    if ((to->m_RuntimeFlags & kTarnicClassArray) != 0) {
        if ((from->m_RuntimeFlags & kTarnicClassArray) == 0)
            return false;
        TarnicClass* toElement = to->m_ElementClass;
        TarnicClass* fromElement = from->m_ElementClass;
        // Arrays of references are covariant; arrays of values match exactly.
        if ((toElement->m_FlagsA & kTarnicClassValueType) != 0 || (fromElement->m_FlagsA & kTarnicClassValueType) != 0)
            return toElement == fromElement;
        return tarnic_class_is_assignable_from(toElement, fromElement);
    }
    return TarnicHasAncestor(from, to);
}

TarnicObject* tarnic_codegen_is_inst(TarnicObject* object, TarnicClass* klass)
{
    if (object == nullptr)
        return nullptr;
    return tarnic_class_is_assignable_from(klass, object->m_Class) ? object : nullptr;
}

TarnicString* tarnic_codegen_format_invalid_cast_message(TarnicClass* from, TarnicClass* to)
{
    std::string text = "Unable to cast object of type '" + tarnic_class_get_full_name(from) + "' to type '" +
                       tarnic_class_get_full_name(to) + "'.";
    return tarnic_string_new(text.c_str());
}

System::InvalidCastException* tarnic_codegen_get_invalid_cast_exception(TarnicString* message)
{
    System::InvalidCastException* exception = TarnicNewException<System::InvalidCastException>(nullptr);
    exception->m_Message = message;
    return exception;
}

TarnicObject* tarnic_codegen_castclass(TarnicObject* object, TarnicClass* klass)
{
    if (object == nullptr || tarnic_class_is_assignable_from(klass, object->m_Class))
        return object;
    tarnic_codegen_raise_exception(
        tarnic_codegen_get_invalid_cast_exception(tarnic_codegen_format_invalid_cast_message(object->m_Class, klass)));
}

// ---- exceptions -------------------------------------------------------------------------

void TarnicCaptureStack(System::Exception* exception);

void tarnic_codegen_raise_exception(System::Exception* exception)
{
    if (exception == nullptr)
        exception = TarnicNewException<System::NullReferenceException>(nullptr);
    // The shared out-of-memory exception carries no stack: recording one needs memory.
    if (!exception->m_StackFrames && exception != TarnicOutOfMemoryException())
        TarnicCaptureStack(exception);
    throw TarnicExceptionWrapper(exception);
}

void tarnic_codegen_raise_null_reference_exception()
{
    tarnic_codegen_raise_exception(TarnicNewException<System::NullReferenceException>(nullptr));
}

System::IndexOutOfRangeException* tarnic_codegen_get_index_out_of_range_exception()
{
    return TarnicNewException<System::IndexOutOfRangeException>(nullptr);
}

void tarnic_codegen_raise_missing_aot_method(const TarnicMethodInfo* method)
{
    if (method == nullptr || method->m_Code != nullptr)
        return;
    std::string text = "Attempting to call method '" + tarnic_class_get_full_name(method->m_DeclaringClass) +
                       "::" + method->m_Name + "' for which no ahead of time (AOT) code was generated.";
    tarnic_raise_new_exception(System::ExecutionEngineException::StaticClass(), text.c_str());
}

System::MissingMethodException* tarnic_codegen_get_missing_method_exception(const char* name)
{
    return TarnicNewException<System::MissingMethodException>(name);
}

System::Exception* tarnic_exception_new(TarnicClass* exceptionClass, const char* message)
{
    TarnicObject* object = tarnic_object_new(exceptionClass);
    System::Exception* exception = TarnicIsInst<System::Exception>(object);
    if (exception == nullptr) {
        std::string text = "'" + tarnic_class_get_full_name(exceptionClass) + "' is not an exception class.";
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), text.c_str());
    }
    exception->m_Message = tarnic_string_new(message);
    return exception;
}

void tarnic_raise_new_exception(TarnicClass* exceptionClass, const char* message)
{
    tarnic_codegen_raise_exception(tarnic_exception_new(exceptionClass, message));
}

// ---- internal calls ---------------------------------------------------------------------

namespace {
std::mutex g_InternalCallMutex;
std::unordered_map<std::string, const void*>& InternalCalls()
{
    static std::unordered_map<std::string, const void*> calls;
    return calls;
}
} // namespace

void tarnic_add_internal_call(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    std::lock_guard<std::mutex> lock(g_InternalCallMutex);
    InternalCalls()[name] = function;
}

const void* tarnic_codegen_resolve_icall(const char* name)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_InternalCallMutex);
    auto& calls = InternalCalls();
    auto found = calls.find(name);
    if (found != calls.end())
        return found->second;
    const char* paren = std::strchr(name, '(');
    if (paren == nullptr)
        return nullptr;
    found = calls.find(std::string(name, paren));
    return found != calls.end() ? found->second : nullptr;
}
