// What every binding file uses: the engine object behind a managed reference (or the null
// reference exception), booleans as the runtime passes them, and the engine's own exception.
#pragma once

#include <cstdint>

#include "Runtime/scripting/managed/ManagedRuntime.h"

class Object;

// The native object of a managed engine reference; a null reference or a destroyed object
// throws System.NullReferenceException with an empty message.
template <class T> T& ManagedToNativeOrThrow(ScriptingObjectPtr object)
{
    void* native = ManagedObjectGetNativePtr(object);
    if (native == nullptr)
        ThrowManagedNullReferenceNoMessage();
    return *static_cast<T*>(native);
}

// The native object of a managed engine reference when it is a T; null for a null or
// destroyed object and for one of another class.
template <class T> T* ManagedToNativeOrNull(ScriptingObjectPtr object)
{
    return dynamic_cast<T*>(static_cast<Object*>(ManagedObjectGetNativePtr(object)));
}

// Booleans arrive as 32-bit integers; any non-zero value is true.
inline bool ManagedBoolean(int32_t value)
{
    return value != 0;
}

// Throws VorlaEngine.VorlaException with the message formatted into 5120 bytes (a longer
// text is cut at 5119 bytes).
[[noreturn]] void ThrowVorlaException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The tag id of a managed string: a null string throws System.NullReferenceException
// "Tag: tag name is null.", an unknown name the engine's "Tag: %s is not defined.".
int32_t StringToTagChecked(ScriptingStringPtr const* slot);

template <class F> void RegisterBinding(const char* name, F function)
{
    RegisterInternalCall(name, reinterpret_cast<const void*>(function));
}
