// Coroutines: a function returning TarnicCoroutine is a managed iterator. Its frame lives on
// the collected heap (so every reference it holds stays alive while the enumerator does)
// and it is exposed as a managed System.Collections.IEnumerator: each MoveNext runs the body
// to its next `co_yield` (a managed reference, or null for one frame) and Current gives the
// value yielded. The body starts at the first MoveNext; an exception it throws leaves
// through that MoveNext and ends the coroutine.
//
//   TarnicCoroutine Fade(Ref<Sprite> sprite)
//   {
//       co_yield nullptr;
//       co_yield Wait(0.5f); // a nested enumerator, run by the engine's scheduler
//   }
#pragma once

#include <coroutine>
#include <exception>
#include <type_traits>

#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"

class TarnicCoroutine;

class TarnicCoroutineEnumerator final : public System::Object,
                                        public virtual System::Collections::IEnumerator,
                                        public virtual System::IDisposable
{
    TARNIC_CLASS(TarnicCoroutineEnumerator, System::Object)

    bool MoveNext() override;
    Ref<System::Object> get_Current() override { return m_Current; }
    // Raises System.NotSupportedException, as compiled iterators do.
    void Reset() override;
    // Ends the coroutine, running the destructors of the frame's live locals.
    void Dispose() override;

    void* m_Frame; // coroutine frame on the collected heap; null once it has finished
    Ref<System::Object> m_Current;
    bool m_Running;
};

class TarnicCoroutine
{
public:
    struct promise_type
    {
        static void* operator new(size_t size);
        // Frames are collected memory: nothing to release.
        static void operator delete(void*) {}

        TarnicCoroutine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { m_Exception = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t)
        {
            Yield(nullptr);
            return {};
        }
        template <class U> std::suspend_always yield_value(const Ref<U>& value)
        {
            Yield(TarnicUpcast(value.Get()));
            return {};
        }
        template <class U> std::suspend_always yield_value(U* value)
        {
            Yield(TarnicUpcast(value));
            return {};
        }
        std::suspend_always yield_value(TarnicCoroutine&& nested);

        void Yield(TarnicObject* value);

        TarnicCoroutineEnumerator* m_Enumerator;
        std::exception_ptr m_Exception;
    };

    explicit TarnicCoroutine(TarnicCoroutineEnumerator* enumerator) : m_Enumerator(enumerator) {}

    TarnicCoroutineEnumerator* Get() const { return m_Enumerator; }
    operator Ref<System::Collections::IEnumerator>() const
    {
        return Ref<System::Collections::IEnumerator>(m_Enumerator);
    }
    operator Ref<System::Object>() const { return Ref<System::Object>(m_Enumerator); }

private:
    TarnicCoroutineEnumerator* m_Enumerator;
};
