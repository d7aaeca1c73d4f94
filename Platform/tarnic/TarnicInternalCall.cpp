#include "Platform/tarnic/TarnicInternalCall.h"

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"

const void* tarnic_internal_call_resolve(TarnicInternalCallSlot& slot)
{
    const void* function = tarnic_codegen_resolve_icall(slot.fullName);
    if (function == nullptr)
        tarnic_codegen_raise_exception(tarnic_codegen_get_missing_method_exception(slot.fullName));
    __atomic_store_n(&slot.function, function, __ATOMIC_RELEASE);
    return function;
}
