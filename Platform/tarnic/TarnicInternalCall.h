// The per-call wrapper of compiled code over an internal call: the native function is
// resolved once by its full name ("VorlaEngine.Transform::INTERNAL_set_localPosition(
// VorlaEngine.Vector3&)") and kept in an atomic cache slot, so concurrent first calls are
// race-free. An unregistered name raises System.MissingMethodException with the full name
// on every call (the slot stays zero). The slot is read and written with the compiler's
// atomic builtins, so that the header every managed source includes needs no <atomic>.
#pragma once

struct TarnicInternalCallSlot
{
    const char* fullName;
    const void* function; // only through __atomic_load_n / __atomic_store_n
};

// The cached function; raises when the name is not registered.
const void* tarnic_internal_call_resolve(TarnicInternalCallSlot& slot);

template <class Function> Function TarnicInternalCall(TarnicInternalCallSlot& slot)
{
    const void* function = __atomic_load_n(&slot.function, __ATOMIC_ACQUIRE);
    if (function == nullptr)
        function = tarnic_internal_call_resolve(slot);
    return reinterpret_cast<Function>(const_cast<void*>(function));
}

// Inside a wrapper: the slot of the call named FullName, typed as the native Signature.
#define TARNIC_ICALL(Signature, FullName)                                                                              \
    ([]() -> Signature {                                                                                               \
        static TarnicInternalCallSlot s_Slot{FullName, nullptr};                                                       \
        return TarnicInternalCall<Signature>(s_Slot);                                                                  \
    }())
