// Invoking compiled methods from native code: with an argument-pointer array and an
// exception out-slot (nothing escapes), with boxed arguments (reflection style, exceptions
// propagate), and by name on an object. Also virtual-method resolution for an object.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRef.h"

struct TarnicClass;
struct TarnicMethodInfo;
struct TarnicType;
class TarnicObject;
namespace System {
class Exception;
}

// Calls the method on the object (ignored when static). `args` holds one pointer per
// parameter: the object itself for a reference argument, the address of the value otherwise.
// Returns the returned reference, a boxed value, or null. A managed exception raised inside
// (null receiver, wrong argument count, missing compiled code, the method's own) is stored in
// *exception (which is null otherwise) and the result is null; no exception leaves the call.
TarnicObject* tarnic_runtime_invoke(const TarnicMethodInfo* method, void* object, void** args, int32_t argCount,
                                    System::Exception** exception);

// The same, with the exception stored into a slot of the object type (the engine's).
TarnicObject* tarnic_runtime_invoke_object_slot(const TarnicMethodInfo* method, void* object, void** args,
                                                int32_t argCount, TarnicObject** exception);

// The implementation of `method` on the object's class: the override in the virtual-call
// table for a virtual or interface method, the method itself otherwise. Null for a null
// object or method.
const TarnicMethodInfo* tarnic_object_get_virtual_method(TarnicObject* object, const TarnicMethodInfo* method);

// The first method of the class or its bases with that name and parameter count (-1: any).
const TarnicMethodInfo* tarnic_class_get_method_from_name(TarnicClass* klass, const char* name, int parameterCount);

// Reflection-style call: each argument is a reference or a boxed value, checked against the
// parameter type (System.ArgumentException when it does not fit, null gives a zero value to a
// value-type parameter); the result is a reference or a boxed value. Exceptions propagate.
TarnicObject* tarnic_runtime_invoke_boxed(const TarnicMethodInfo* method, TarnicObject* object,
                                          Array<Ref<TarnicObject>>* args);

// Finds the first method named `name` on the object's class or its bases whose parameters
// accept the boxed arguments (null `args`: none) and invokes it with
// tarnic_runtime_invoke_boxed. System.MissingMethodException when there is none.
TarnicObject* tarnic_runtime_invoke_member(TarnicObject* target, const char* name, Array<Ref<TarnicObject>>* args);

// True when a reference or boxed value (or null) can be passed for a parameter of the type.
bool tarnic_argument_fits(const TarnicType* parameterType, TarnicObject* argument);
