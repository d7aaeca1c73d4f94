// System.Type: the run-time type object of a class. There is exactly one per class record,
// made on first request and kept for the life of the process, so types compare by
// reference as in managed code.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

struct TarnicType;

namespace System::Reflection {
class MethodInfo;
class ConstructorInfo;
} // namespace System::Reflection

namespace System {

class Type : public Object
{
    TARNIC_CLASS(Type, Object)

    // Simple name ("Int32", "List`1", "Int32[]"), namespace, and the full name with generic
    // arguments as "[[Arg, Assembly, ...],...]".
    Ref<String> get_Name();
    Ref<String> get_Namespace();
    Ref<String> get_FullName();
    // "<FullName>, <assembly>, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
    Ref<String> get_AssemblyQualifiedName();
    // The full name with generic arguments as "[Arg,...]".
    Ref<String> ToString() override;
    Ref<Type> get_BaseType();
    bool get_IsValueType();
    bool get_IsPrimitive();
    bool get_IsInterface();
    bool get_IsArray();
    bool get_IsAbstract();
    bool get_IsSealed();
    bool get_IsEnum();
    bool get_IsGenericType();
    bool get_IsGenericTypeDefinition();
    Ref<Type> GetElementType();
    Ref<Array<Ref<Type>>> GetGenericArguments();
    // Raises System.InvalidOperationException when the type is not generic.
    Ref<Type> GetGenericTypeDefinition();
    // The instance of this definition with the arguments. Raises System.InvalidOperationException
    // when this is no definition, System.ArgumentException on a wrong argument count or when
    // the program holds no such instance.
    Ref<Type> MakeGenericType(Ref<Array<Ref<Type>>> arguments);
    bool IsAssignableFrom(Ref<Type> other);
    bool IsInstanceOfType(Ref<Object> object);
    bool IsSubclassOf(Ref<Type> other);
    bool Equals(Ref<Object> other) override { return other.Get() == this; }
    // The class's attributes of that type (its bases' too with `inherit`); a null type
    // raises System.ArgumentNullException.
    Ref<Array<Ref<Object>>> GetCustomAttributes(Ref<Type> attributeType, bool inherit);

    // Looks a type up by "Namespace.Name", optionally followed by "[]", generic arguments in
    // brackets, and ", Assembly[, Version=...]". Null when it is not found.
    static Ref<Type> GetType(Ref<String> name);
    // Same; with `throwOnError` a failed lookup raises System.TypeLoadException.
    static Ref<Type> GetType(Ref<String> name, bool throwOnError);
    static Ref<Type> GetTypeFromHandle(const TarnicType* handle);

    // The method of this type or its bases named `name` whose parameter types are exactly
    // `types` (by-value), searched from this type up; binding flags choose instance (4) and
    // static (8) methods, DeclaredOnly (2) keeps the search to this type. Method records carry
    // no visibility, so Public (16) and NonPublic (32) both take every method; a search needs
    // one of them. No binder or modifiers. Null when none is found; a null name or type array
    // raises System.ArgumentNullException.
    Ref<Reflection::MethodInfo> GetMethod(Ref<String> name, int32_t bindingFlags, Ref<Object> binder,
                                          Ref<Array<Ref<Type>>> types, Ref<Object> modifiers);
    // The first method named `name` that the binding flags take, searched from this type up
    // in declaration order (overloads are not told apart); null when none.
    Ref<Reflection::MethodInfo> GetMethod(Ref<String> name, int32_t bindingFlags);
    // The instance constructor whose parameter types are exactly `types`; null when none.
    Ref<Reflection::ConstructorInfo> GetConstructor(Ref<Array<Ref<Type>>> types);

    TarnicClass* GetClassRecord() const { return m_TypeClass; }
    // The lookup of both GetMethod forms; null types match any parameters.
    Ref<Reflection::MethodInfo> FindMethod(Ref<String> name, int32_t bindingFlags, Array<Ref<Type>>* types);

    TarnicClass* m_TypeClass; // the class described
};

class TypeLoadException : public SystemException
{
    TARNIC_CLASS(TypeLoadException, SystemException)
    explicit TypeLoadException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "Failure has occurred while loading a type."; }
};

} // namespace System

// The Type object of a class (null for null).
System::Type* tarnic_type_get_object(TarnicClass* klass);
// Object.GetType(): raises System.NullReferenceException for null.
System::Type* tarnic_object_get_type(TarnicObject* object);
// The class behind a Type object (null for null).
TarnicClass* tarnic_class_from_system_type(System::Type* type);

template <class T> System::Type* TarnicTypeObject()
{
    return tarnic_type_get_object(TarnicClassOf<T>::Get());
}
