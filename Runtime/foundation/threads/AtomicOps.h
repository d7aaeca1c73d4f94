// 32-bit atomic operations, each with a full memory barrier.
#pragma once

#include <cstdint>

// Adds and returns the new value.
inline int32_t AtomicAdd(volatile int32_t* value, int32_t amount)
{
    return __atomic_add_fetch(value, amount, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicIncrement(volatile int32_t* value)
{
    return AtomicAdd(value, 1);
}
inline int32_t AtomicDecrement(volatile int32_t* value)
{
    return AtomicAdd(value, -1);
}
// Stores desired when the value equals expected; returns whether it did.
inline bool AtomicCompareExchange(volatile int32_t* value, int32_t expected, int32_t desired)
{
    return __atomic_compare_exchange_n(value, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}
// Stores and returns the previous value.
inline int32_t AtomicExchange(volatile int32_t* value, int32_t desired)
{
    return __atomic_exchange_n(value, desired, __ATOMIC_SEQ_CST);
}
inline int32_t AtomicLoad(const volatile int32_t* value)
{
    return __atomic_load_n(value, __ATOMIC_SEQ_CST);
}
inline void AtomicStore(volatile int32_t* value, int32_t newValue)
{
    __atomic_store_n(value, newValue, __ATOMIC_SEQ_CST);
}
inline void AtomicMemoryBarrier()
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}
