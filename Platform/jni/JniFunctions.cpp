#include "Platform/jni/JniFunctions.h"

#include <atomic>
#include <type_traits>

namespace {

// The product answer of every entry: the zero of its result, nothing else.
template <class R, class... A> R JniZero(A...)
{
    if constexpr (!std::is_void_v<R>)
        return R{};
}

const JniFunctions kProductFunctions = {
#define VORLA_JNI_ZERO(name, result, ...) &JniZero<result __VA_OPT__(, ) __VA_ARGS__>,
    VORLA_JNI_FUNCTIONS(VORLA_JNI_ZERO)
#undef VORLA_JNI_ZERO
};

std::atomic<const JniFunctions*> s_Installed{&kProductFunctions};

} // namespace

const JniFunctions& JniGetFunctions()
{
    return *s_Installed.load(std::memory_order_acquire);
}

const JniFunctions& JniProductFunctions()
{
    return kProductFunctions;
}

void JniInstallFunctions(const JniFunctions* table)
{
    s_Installed.store(table != nullptr ? table : &kProductFunctions, std::memory_order_release);
}
