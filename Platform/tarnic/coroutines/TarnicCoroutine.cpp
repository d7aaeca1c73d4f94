#include "Platform/tarnic/coroutines/TarnicCoroutine.h"

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicCollectionErrors.h"

namespace {

typedef std::coroutine_handle<TarnicCoroutine::promise_type> Handle;

void CoroutineMembers(TarnicClassBuilder& b)
{
    typedef TarnicCoroutineEnumerator E;
    b.Image("mscorlib.dll");
    b.Interface(&System::Collections::IEnumerator::StaticClass);
    b.Interface(&System::IDisposable::StaticClass);
    b.Field("frame", &E::m_Frame, kTarnicFieldPrivate);
    b.Field("current", &E::m_Current, kTarnicFieldPrivate);
    b.Field("running", &E::m_Running, kTarnicFieldPrivate);
    b.Method<&E::MoveNext>("MoveNext");
    b.Method<&E::get_Current>("get_Current");
    b.Method<&E::Reset>("Reset");
    b.Method<&E::Dispose>("Dispose");
}

// Clears the running flag however the step ends.
struct RunningScope
{
    explicit RunningScope(bool& flag) : m_Flag(flag) { m_Flag = true; }
    ~RunningScope() { m_Flag = false; }
    bool& m_Flag;
};

} // namespace

TARNIC_DEFINE_CLASS(TarnicCoroutineEnumerator, "Tarnic.CompilerServices", "CoroutineEnumerator", &CoroutineMembers)

void* TarnicCoroutine::promise_type::operator new(size_t size)
{
    void* memory = tarnic_gc_alloc(size, false);
    if (memory == nullptr)
        tarnic_raise_out_of_memory();
    return memory;
}

TarnicCoroutine TarnicCoroutine::promise_type::get_return_object()
{
    TarnicCoroutineEnumerator* enumerator = TarnicNew<TarnicCoroutineEnumerator>();
    enumerator->m_Frame = Handle::from_promise(*this).address();
    m_Enumerator = enumerator;
    return TarnicCoroutine(enumerator);
}

std::suspend_always TarnicCoroutine::promise_type::yield_value(TarnicCoroutine&& nested)
{
    Yield(nested.Get());
    return {};
}

void TarnicCoroutine::promise_type::Yield(TarnicObject* value)
{
    m_Enumerator->m_Current = value;
}

bool TarnicCoroutineEnumerator::MoveNext()
{
    if (m_Frame == nullptr)
        return false;
    if (m_Running)
        tarnic_collection_raise_invalid("The coroutine is already running.");
    Handle handle = Handle::from_address(m_Frame);
    {
        RunningScope running(m_Running);
        handle.resume();
    }
    std::exception_ptr failure = handle.promise().m_Exception;
    if (failure == nullptr && !handle.done())
        return true;
    handle.promise().m_Exception = nullptr;
    m_Frame = nullptr;
    m_Current = nullptr;
    handle.destroy();
    if (failure != nullptr)
        std::rethrow_exception(failure);
    return false;
}

void TarnicCoroutineEnumerator::Reset()
{
    tarnic_raise_new_exception(System::NotSupportedException::StaticClass(), nullptr);
}

void TarnicCoroutineEnumerator::Dispose()
{
    if (m_Frame == nullptr || m_Running)
        return;
    Handle handle = Handle::from_address(m_Frame);
    m_Frame = nullptr;
    m_Current = nullptr;
    handle.destroy();
}
