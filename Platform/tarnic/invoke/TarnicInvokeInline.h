// The common call of tarnic_runtime_invoke_object_slot, inline for a caller on a per-frame
// path (a script's Update for every behaviour): the few compares that decide the call needs
// no full check, and the call of the method's invoker from the caller's own frame. A caller
// sends anything else through tarnic_runtime_invoke_object_slot, which raises what the full
// checks find.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"

// True when the call passes every check of the full call (the method has code and an
// invoker, the count matches, the receiver's class is the declaring class itself and already
// initialised), so those checks would raise nothing. A constructor's receiver is not
// constructed yet: its class word is read from memory.
inline bool tarnic_invoke_passes_checks(const TarnicMethodInfo* method, const void* object, int32_t argCount)
{
    if (method == nullptr || argCount != method->m_ParameterCount || method->m_Code == nullptr ||
        method->m_Invoker == nullptr)
        return false;
    if ((method->m_Flags & kTarnicMethodStatic) != 0)
        return true;
    if (object == nullptr)
        return false;
    TarnicClass* receiverClass = TarnicReadClassWord(object);
    return receiverClass == method->m_DeclaringClass &&
           (__atomic_load_n(&receiverClass->m_FlagsA, __ATOMIC_ACQUIRE) & kTarnicClassInitialized) != 0;
}

// Inside a catch handler: the managed exception for the exception being handled (a native
// one becomes an execution-engine exception); thread cancellation keeps unwinding.
TarnicObject* tarnic_runtime_caught_exception();

// The call of a method without parameters on a receiver for which
// tarnic_invoke_passes_checks holds: its invoker, in the caller's frame. The result is
// dropped; returns the managed exception the call raised, null when it raised none.
inline TarnicObject* tarnic_runtime_invoke_checked_no_args(const TarnicMethodInfo* method, void* object)
{
    try {
        method->m_Invoker(method, object, nullptr);
        return nullptr;
    } catch (...) {
        return tarnic_runtime_caught_exception();
    }
}
