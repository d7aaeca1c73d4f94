#include "Platform/tarnic/invoke/TarnicInvoke.h"

#include <cxxabi.h>

#include <cstring>
#include <exception>
#include <string>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClass.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/invoke/TarnicInvokeInline.h"

namespace {

constexpr int kMaxParameters = 255; // the parameter count is one byte

bool IsValueTypeClass(const TarnicClass* klass)
{
    return klass != nullptr && (klass->m_FlagsA & kTarnicClassValueType) != 0;
}

bool IsStatic(const TarnicMethodInfo* method)
{
    return (method->m_Flags & kTarnicMethodStatic) != 0;
}

// Offset of the value inside a System.Nullable`1: after the has-value flag, at the value's
// alignment (the layout the core library gives nullables).
uint32_t NullableValueOffset(const TarnicClass* element)
{
    uint32_t align = element->m_ValueAlign == 0 ? 1 : element->m_ValueAlign;
    return (1 + align - 1) / align * align;
}

// The checks a call needs before the method's code runs; raises the managed error.
void CheckCallable(const TarnicMethodInfo* method, const void* object, int32_t argCount)
{
    if (method == nullptr)
        tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: method");
    if (argCount != method->m_ParameterCount)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), "Parameter count mismatch.");
    tarnic_codegen_raise_missing_aot_method(method);
    if (method->m_Invoker == nullptr) {
        std::string text = "Attempting to call method '" + tarnic_class_get_full_name(method->m_DeclaringClass) +
                           "::" + method->m_Name + "' for which no ahead of time (AOT) code was generated.";
        tarnic_raise_new_exception(System::ExecutionEngineException::StaticClass(), text.c_str());
    }
    if (IsStatic(method))
        return;
    if (object == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    // The receiver must be an instance of the declaring class: the method's code reads its
    // fields at that class's offsets. A constructor's receiver is not constructed yet: its
    // class word is read from memory.
    TarnicClass* receiverClass = TarnicReadClassWord(object);
    if (method->m_DeclaringClass != nullptr &&
        !tarnic_class_is_assignable_from(method->m_DeclaringClass, receiverClass)) {
        std::string text = "Object of type '" + tarnic_class_get_full_name(receiverClass) +
                           "' does not match the target type '" + tarnic_class_get_full_name(method->m_DeclaringClass) +
                           "' of '" + method->m_Name + "'.";
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), text.c_str());
    }
}

// A managed exception standing for a native one that reached the invocation boundary.
System::Exception* ExceptionForNative(const char* what)
{
    std::string text = std::string("A native exception was raised inside managed code: ") + what;
    try {
        return tarnic_exception_new(System::ExecutionEngineException::StaticClass(), text.c_str());
    } catch (...) {
        return nullptr; // no memory left even for the exception object
    }
}

// Inside a catch handler: the managed exception for the exception being handled. Thread
// cancellation keeps unwinding. A forced unwind has no exception object, so its handler's
// reference is bound to null by design: the null check is left out here.
__attribute__((noinline, cold, no_sanitize("null"))) System::Exception* CaughtException()
{
    try {
        throw;
    } catch (const TarnicExceptionWrapper& wrapper) {
        return wrapper.GetException();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const std::exception& native) {
        return ExceptionForNative(native.what());
    } catch (...) {
        return ExceptionForNative("unknown");
    }
}

// The call after the full checks (which raise what stops it). Slot: System::Exception or
// TarnicObject, the type of the caller's exception slot.
template <class Slot>
__attribute__((noinline)) TarnicObject* InvokeChecked(const TarnicMethodInfo* method, void* object, void** args,
                                                      int32_t argCount, Slot** exception)
{
    try {
        CheckCallable(method, object, argCount);
        if (argCount > 0 && args == nullptr)
            tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(),
                                       "Value cannot be null.\nParameter name: args");
        return method->m_Invoker(method, object, args);
    } catch (...) {
        System::Exception* raised = CaughtException();
        if (exception != nullptr)
            *exception = raised;
        return nullptr;
    }
}

template <class Slot>
inline TarnicObject* Invoke(const TarnicMethodInfo* method, void* object, void** args, int32_t argCount,
                            Slot** exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (!tarnic_invoke_passes_checks(method, object, argCount) || (argCount > 0 && args == nullptr)) [[unlikely]]
        return InvokeChecked(method, object, args, argCount, exception);
    // The common call: only the exception slot has to live across it.
    try {
        return method->m_Invoker(method, object, args);
    } catch (...) {
        System::Exception* raised = CaughtException();
        if (exception != nullptr)
            *exception = raised;
        return nullptr;
    }
}

} // namespace

TarnicObject* tarnic_runtime_caught_exception()
{
    return CaughtException();
}

TarnicObject* tarnic_runtime_invoke(const TarnicMethodInfo* method, void* object, void** args, int32_t argCount,
                                    System::Exception** exception)
{
    return Invoke(method, object, args, argCount, exception);
}

TarnicObject* tarnic_runtime_invoke_object_slot(const TarnicMethodInfo* method, void* object, void** args,
                                                int32_t argCount, TarnicObject** exception)
{
    return Invoke(method, object, args, argCount, exception);
}

const TarnicMethodInfo* tarnic_object_get_virtual_method(TarnicObject* object, const TarnicMethodInfo* method)
{
    if (object == nullptr || method == nullptr)
        return nullptr;
    TarnicClass* klass = TarnicClassReady(object->m_Class);
    TarnicClass* declaring = method->m_DeclaringClass;
    if (declaring != nullptr && (declaring->m_RuntimeFlags & kTarnicClassInterface) != 0) {
        int index = -1;
        for (uint16_t i = 0; i < declaring->m_MethodCount; ++i)
            if (declaring->m_Methods[i] == method)
                index = i;
        for (uint16_t i = 0; index >= 0 && i < klass->m_InterfaceCount; ++i) {
            const TarnicInterfaceOffset& entry = klass->m_InterfaceOffsets[i];
            if (entry.m_Interface == declaring && entry.m_Offset >= 0 && entry.m_Offset + index < klass->m_VirtualCount)
                return klass->m_VirtualTable[entry.m_Offset + index].m_Method;
        }
        return method;
    }
    if ((method->m_Flags & kTarnicMethodVirtual) != 0 && method->m_Slot >= 0 &&
        method->m_Slot < klass->m_VirtualCount && tarnic_class_is_assignable_from(declaring, klass))
        return klass->m_VirtualTable[method->m_Slot].m_Method;
    return method;
}

const TarnicMethodInfo* tarnic_class_get_method_from_name(TarnicClass* klass, const char* name, int parameterCount)
{
    if (name == nullptr)
        return nullptr;
    for (TarnicClass* c = klass != nullptr ? TarnicClassReady(klass) : nullptr; c != nullptr; c = c->m_Parent) {
        for (uint16_t i = 0; i < c->m_MethodCount; ++i) {
            const TarnicMethodInfo* method = c->m_Methods[i];
            if ((method->m_Flags & kTarnicMethodGenericDefinition) == 0 && std::strcmp(method->m_Name, name) == 0 &&
                (parameterCount < 0 || method->m_ParameterCount == parameterCount))
                return method;
        }
    }
    return nullptr;
}

bool tarnic_argument_fits(const TarnicType* parameterType, TarnicObject* argument)
{
    if (parameterType == nullptr || parameterType->m_Class == nullptr || argument == nullptr)
        return true; // null gives a null reference or a zero value
    TarnicClass* klass = TarnicClassReady(parameterType->m_Class);
    if ((klass->m_RuntimeFlags & kTarnicClassNullable) != 0)
        return argument->m_Class == klass->m_ElementClass;
    if (IsValueTypeClass(klass))
        return argument->m_Class == klass;
    return tarnic_class_is_assignable_from(klass, argument->m_Class);
}

TarnicObject* tarnic_runtime_invoke_boxed(const TarnicMethodInfo* method, TarnicObject* object,
                                          Array<Ref<TarnicObject>>* args)
{
    int32_t count = args != nullptr ? args->GetLength() : 0;
    CheckCallable(method, object, count);
    // On the stack, so that the collector sees the boxes made here while the call runs.
    void* pointers[kMaxParameters];
    for (int32_t i = 0; i < count; ++i) {
        TarnicObject* argument = args->Data()[i].Get();
        const TarnicType* type = method->m_ParameterTypes[i];
        if (!tarnic_argument_fits(type, argument)) {
            std::string text = "Object of type '" + tarnic_class_get_full_name(argument->m_Class) +
                               "' cannot be converted to type '" + tarnic_class_get_full_name(type->m_Class) + "'.";
            tarnic_raise_new_exception(System::ArgumentException::StaticClass(), text.c_str());
        }
        TarnicClass* klass = type != nullptr ? type->m_Class : nullptr;
        if (klass == nullptr || !IsValueTypeClass(klass)) {
            pointers[i] = argument;
        } else if ((klass->m_RuntimeFlags & kTarnicClassNullable) != 0) {
            // A nullable parameter gets a value of its own layout: flag, then the value.
            TarnicObject* holder = tarnic_object_new(klass);
            char* value = static_cast<char*>(tarnic_object_unbox(holder));
            if (argument != nullptr) {
                value[0] = 1;
                std::memcpy(value + NullableValueOffset(klass->m_ElementClass), tarnic_object_unbox(argument),
                            klass->m_ElementClass->m_ValueSize);
            }
            pointers[i] = value;
        } else {
            // The method works on the box's bytes (ref parameters write back into the box);
            // a null argument gets a new zero value.
            pointers[i] = tarnic_object_unbox(argument != nullptr ? argument : tarnic_object_new(klass));
        }
    }
    return method->m_Invoker(method, object, pointers);
}

TarnicObject* tarnic_runtime_invoke_member(TarnicObject* target, const char* name, Array<Ref<TarnicObject>>* args)
{
    if (target == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    int32_t count = args != nullptr ? args->GetLength() : 0;
    for (TarnicClass* c = TarnicClassReady(target->m_Class); c != nullptr && name != nullptr; c = c->m_Parent) {
        for (uint16_t i = 0; i < c->m_MethodCount; ++i) {
            const TarnicMethodInfo* method = c->m_Methods[i];
            if (IsStatic(method) || (method->m_Flags & kTarnicMethodGenericDefinition) != 0 ||
                method->m_ParameterCount != count || std::strcmp(method->m_Name, name) != 0)
                continue;
            bool fits = true;
            for (int32_t p = 0; p < count && fits; ++p)
                fits = tarnic_argument_fits(method->m_ParameterTypes[p], args->Data()[p].Get());
            if (fits)
                return tarnic_runtime_invoke_boxed(method, target, args);
        }
    }
    std::string text =
        "Method '" + tarnic_class_get_full_name(target->m_Class) + "." + (name != nullptr ? name : "") + "' not found.";
    tarnic_raise_new_exception(System::MissingMethodException::StaticClass(), text.c_str());
}
