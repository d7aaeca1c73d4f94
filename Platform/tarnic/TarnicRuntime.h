// Entry points of the Tarnic managed runtime used by compiled code and the bridge:
// start-up, object creation, type initialisation, type tests, exceptions and the
// internal-call table.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicObject.h"

namespace System {
class Exception;
class InvalidCastException;
class IndexOutOfRangeException;
class MissingMethodException;
} // namespace System
class TarnicString;

// ---- start-up -------------------------------------------------------------------------

// Log sink of the runtime: level 0 error, 1 warning, 2 information. The default prints to
// standard error.
typedef void (*TarnicLogCallback)(int level, const char* message);
void tarnic_set_log_callback(TarnicLogCallback callback);
void tarnic_log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Starts the collector and makes every registered class usable. Safe to call repeatedly.
void tarnic_runtime_initialize();
// Reads "<dataFolder>/Managed/Metadata/global-metadata.dat" and checks it against the
// compiled classes. On failure logs one "Tarnic intialization failed: ..." line and returns
// false.
bool tarnic_init_domain(const char* dataFolder);
bool tarnic_domain_is_initialized();

// Resolves a compiled method's metadata (classes, methods, fields and literals it uses):
// classes resolve through their records on first use, so this only makes sure the runtime
// is up.
void tarnic_codegen_initialize_method(uint32_t index);

// ---- classes --------------------------------------------------------------------------

// Makes a class record usable (flag A bit 1), once, under the runtime's lock.
void tarnic_class_init(TarnicClass* klass);
inline TarnicClass* TarnicClassReady(TarnicClass* klass)
{
    if ((__atomic_load_n(&klass->m_FlagsA, __ATOMIC_ACQUIRE) & kTarnicClassInitialized) == 0)
        tarnic_class_init(klass);
    return klass;
}
// Runs the static constructor once (locked, recursion-safe). When it threw, every later
// call raises System.TypeInitializationException "The type initializer for '%s' threw an
// exception.".
void tarnic_runtime_class_init(TarnicClass* klass);
// What compiled code does before touching a class's statics.
inline void TarnicEnsureStatics(TarnicClass* klass)
{
    if ((klass->m_FlagsB & kTarnicClassHasStaticConstructor) != 0 &&
        __atomic_load_n(&klass->m_StaticConstructorFinished, __ATOMIC_ACQUIRE) == 0)
        tarnic_runtime_class_init(klass);
}
// Bytes a local of a generic parameter type takes (and compiled code clears): a value type's
// instance size minus the object header (kTarnicObjectHeaderSize, three words here: the C++
// dispatch pointer, the class and the monitor), else one reference.
inline uint32_t TarnicLocalSize(const TarnicClass* klass)
{
    if ((klass->m_FlagsA & kTarnicClassValueType) != 0)
        return klass->m_InstanceSize - kTarnicObjectHeaderSize;
    return static_cast<uint32_t>(sizeof(void*));
}
// tarnic_class_get_full_name and tarnic_class_get_nested_types: TarnicClassQueries.h.
// Looks a registered class up by namespace and name (null when absent).
TarnicClass* tarnic_class_from_name(const char* nameSpace, const char* name);
// Registered classes (every class record built from a registration), in registration order.
int tarnic_class_count();
TarnicClass* tarnic_class_at(int index);
const TarnicImage* tarnic_image_get(const char* name);
const TarnicImage* tarnic_corlib_image();

// ---- objects --------------------------------------------------------------------------

// Zero-filled object of the class, header set, no constructor run (its dispatch pointers
// are set). Raises System.InvalidOperationException for abstract classes and interfaces.
TarnicObject* tarnic_object_new(TarnicClass* klass);
// Zero-filled memory for an instance, header written; the caller constructs it, then calls
// tarnic_object_finish (which sets the class word again and registers the finalizer).
void* tarnic_object_allocate(TarnicClass* klass);
void tarnic_object_finish(TarnicObject* object, TarnicClass* klass);

// A new managed object of class T, constructed with the given arguments.
template <class T, class... A> T* TarnicNew(A&&... args)
{
    TarnicClass* klass = T::StaticClass();
    void* memory = tarnic_object_allocate(klass);
    // Without arguments, default-initialised: `T()` would zero the header (the memory is
    // zero-filled already) before base constructors that read the class run.
    T* object;
    if constexpr (sizeof...(A) == 0)
        object = ::new (memory) T;
    else
        object = ::new (memory) T(static_cast<A&&>(args)...);
    tarnic_object_finish(object, klass); // the constructor does not own the header
    return object;
}

// ---- type tests -----------------------------------------------------------------------

// True when class X is C or derives from it through the class chain (the inline ancestor
// test of compiled code; C must not be an interface).
inline bool TarnicHasAncestor(const TarnicClass* x, const TarnicClass* c)
{
    return x->m_AncestorCount >= c->m_AncestorCount && x->m_Ancestors[c->m_AncestorCount - 1] == c;
}
// True when a value of class `from` can be stored in a variable of class `to`: equal,
// derived, implementing, or an array of elements that are.
bool tarnic_class_is_assignable_from(TarnicClass* to, TarnicClass* from);
// The object when it is an instance of the class, else null.
TarnicObject* tarnic_codegen_is_inst(TarnicObject* object, TarnicClass* klass);
// The object when it is null or an instance; else raises System.InvalidCastException.
TarnicObject* tarnic_codegen_castclass(TarnicObject* object, TarnicClass* klass);
// "Unable to cast object of type 'From' to type 'To'."
TarnicString* tarnic_codegen_format_invalid_cast_message(TarnicClass* from, TarnicClass* to);
System::InvalidCastException* tarnic_codegen_get_invalid_cast_exception(TarnicString* message);

TarnicObject* tarnic_array_interface_view(TarnicObject* array);

// The C++ view of an object the runtime has found to be a T: a class is a base at offset 0,
// an interface a virtual base reached by a cross cast. An array seen as one of its
// collection interfaces is a fixed-size list over it (a new object).
template <class T> T* TarnicViewAs(TarnicObject* object)
{
    if constexpr (std::is_base_of_v<TarnicObject, T>) {
        return static_cast<T*>(object);
    } else {
        if (object == nullptr)
            return nullptr;
        T* view = dynamic_cast<T*>(object);
        if (view == nullptr && (object->GetClass()->m_RuntimeFlags & kTarnicClassArray) != 0)
            view = dynamic_cast<T*>(tarnic_array_interface_view(object));
        return view;
    }
}
template <class T> T* TarnicCast(TarnicObject* object)
{
    return TarnicViewAs<T>(tarnic_codegen_castclass(object, T::StaticClass()));
}
template <class T> T* TarnicIsInst(TarnicObject* object)
{
    return TarnicViewAs<T>(tarnic_codegen_is_inst(object, T::StaticClass()));
}

// ---- exceptions -----------------------------------------------------------------------

// Captures the managed stack into the exception if it has none, then throws it as a
// TarnicExceptionWrapper. A null exception raises System.NullReferenceException.
[[noreturn]] void tarnic_codegen_raise_exception(System::Exception* exception);
[[noreturn]] void tarnic_codegen_raise_null_reference_exception();
// Throws the one System.OutOfMemoryException made at start-up (raising it allocates nothing).
[[noreturn]] void tarnic_raise_out_of_memory();
System::IndexOutOfRangeException* tarnic_codegen_get_index_out_of_range_exception();
// Returns when the method has code; else raises System.ExecutionEngineException
// "Attempting to call method '%s' for which no ahead of time (AOT) code was generated.".
void tarnic_codegen_raise_missing_aot_method(const TarnicMethodInfo* method);
System::MissingMethodException* tarnic_codegen_get_missing_method_exception(const char* name);
// Raises a new exception of the class with a UTF-8 message (null: its default message).
[[noreturn]] void tarnic_raise_new_exception(TarnicClass* exceptionClass, const char* message);
System::Exception* tarnic_exception_new(TarnicClass* exceptionClass, const char* message);

template <class E> E* TarnicNewException(const char* message)
{
    return static_cast<E*>(tarnic_exception_new(E::StaticClass(), message));
}

// ---- internal calls -------------------------------------------------------------------

// Adds (name, function); a later registration of the same name replaces the earlier one.
void tarnic_add_internal_call(const char* name, const void* function);
// The function registered under the full name, else under the name cut before its first
// '('; null when both fail.
const void* tarnic_codegen_resolve_icall(const char* name);
