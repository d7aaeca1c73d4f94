#include "Platform/tarnic/reflection/TarnicSystemType.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"

namespace {

void TypeMembers(TarnicClassBuilder& b)
{
    typedef System::Type T;
    b.Field("_impl", reinterpret_cast<void * T::*>(&T::m_TypeClass), kTarnicFieldPrivate);
    b.Method<&T::get_Name>("get_Name");
    b.Method<&T::get_Namespace>("get_Namespace");
    b.Method<&T::get_FullName>("get_FullName");
    b.Method<&T::get_AssemblyQualifiedName>("get_AssemblyQualifiedName");
    b.Method<&T::ToString>("ToString");
    b.Method<&T::get_BaseType>("get_BaseType");
    b.Method<&T::get_IsValueType>("get_IsValueType");
    b.Method<&T::get_IsPrimitive>("get_IsPrimitive");
    b.Method<&T::get_IsInterface>("get_IsInterface");
    b.Method<&T::get_IsArray>("get_IsArray");
    b.Method<&T::get_IsGenericType>("get_IsGenericType");
    b.Method<&T::GetGenericArguments>("GetGenericArguments");
    b.Method<&T::GetGenericTypeDefinition>("GetGenericTypeDefinition");
    b.Method<&T::MakeGenericType>("MakeGenericType");
    b.Method<&T::IsAssignableFrom>("IsAssignableFrom");
    b.Method<&T::IsInstanceOfType>("IsInstanceOfType");
    b.Method<&T::IsSubclassOf>("IsSubclassOf");
    b.Method<&T::GetCustomAttributes>("GetCustomAttributes");
    b.Method<static_cast<Ref<T> (*)(Ref<System::String>)>(&T::GetType)>("GetType");
    b.Method<static_cast<Ref<T> (*)(Ref<System::String>, bool)>(&T::GetType)>("GetType");
}

std::string AssemblyName(const TarnicClass* klass)
{
    std::string name = klass->m_Image != nullptr ? klass->m_Image->m_Name : "";
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.resize(name.size() - 4);
    return name;
}

constexpr const char* kAssemblySuffix = ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

std::string FullName(TarnicClass* klass, bool qualifiedArguments);

std::string QualifiedName(TarnicClass* klass)
{
    return FullName(klass, true) + ", " + AssemblyName(klass) + kAssemblySuffix;
}

// Full name; generic arguments in brackets, each assembly-qualified in its own brackets
// (`qualifiedArguments`) or plain.
std::string FullName(TarnicClass* klass, bool qualifiedArguments)
{
    if ((klass->m_RuntimeFlags & kTarnicClassArray) != 0)
        return FullName(klass->m_ElementClass, qualifiedArguments) + "[]";
    std::string name = tarnic_class_get_full_name(klass);
    int count = tarnic_generic_class_get_argument_count(klass);
    if (count == 0)
        return name;
    name += '[';
    for (int i = 0; i < count; ++i) {
        if (i != 0)
            name += ',';
        TarnicClass* argument = tarnic_generic_class_get_argument(klass, i);
        name += qualifiedArguments ? "[" + QualifiedName(argument) + "]" : FullName(argument, false);
    }
    return name + ']';
}

bool IsPrimitiveKind(uint8_t kind)
{
    return (kind >= kTarnicTypeBoolean && kind <= kTarnicTypeR8) || kind == kTarnicTypeI || kind == kTarnicTypeU;
}

// ---- type names ---------------------------------------------------------------------------

// Position of the first top-level ',' (outside brackets), or npos.
size_t TopLevelComma(const std::string& text, size_t from = 0)
{
    int depth = 0;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '[')
            ++depth;
        else if (text[i] == ']')
            --depth;
        else if (text[i] == ',' && depth == 0)
            return i;
    }
    return std::string::npos;
}

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

TarnicClass* ClassFromTypeName(const std::string& text, int depth);

// "Namespace.Name" of a compiled class, with an optional assembly part that must match.
TarnicClass* ClassFromQualifiedName(const std::string& text, int depth)
{
    size_t comma = TopLevelComma(text);
    TarnicClass* klass = ClassFromTypeName(Trim(text.substr(0, comma)), depth);
    if (klass == nullptr || comma == std::string::npos)
        return klass;
    std::string assembly = Trim(text.substr(comma + 1));
    assembly = Trim(assembly.substr(0, assembly.find(',')));
    return assembly == AssemblyName(klass) ? klass : nullptr;
}

TarnicClass* ClassFromTypeName(const std::string& text, int depth)
{
    if (text.empty() || depth > 16)
        return nullptr;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "[]") == 0) {
        TarnicClass* element = ClassFromTypeName(text.substr(0, text.size() - 2), depth + 1);
        return element != nullptr ? tarnic_array_class_get(element) : nullptr;
    }
    size_t open = text.find('[');
    if (open != std::string::npos) {
        // Generic instance: Name`N[Arg,...] or Name`N[[Arg, Assembly],...].
        if (text.back() != ']')
            return nullptr;
        TarnicClass* definition = ClassFromTypeName(text.substr(0, open), depth + 1);
        if (definition == nullptr || (definition->m_RuntimeFlags & kTarnicClassGenericDefinition) == 0)
            return nullptr;
        std::string list = text.substr(open + 1, text.size() - open - 2);
        std::vector<TarnicClass*> arguments;
        size_t start = 0;
        for (;;) {
            size_t comma = TopLevelComma(list, start);
            std::string item = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            TarnicClass* argument = nullptr;
            if (item.size() >= 2 && item.front() == '[' && item.back() == ']')
                argument = ClassFromQualifiedName(item.substr(1, item.size() - 2), depth + 1);
            else
                argument = ClassFromTypeName(item, depth + 1);
            if (argument == nullptr)
                return nullptr;
            arguments.push_back(argument);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return tarnic_generic_class_find_instance(definition, arguments.data(), static_cast<int>(arguments.size()));
    }
    size_t dot = text.rfind('.');
    std::string nameSpace = dot == std::string::npos ? std::string() : text.substr(0, dot);
    std::string name = dot == std::string::npos ? text : text.substr(dot + 1);
    return tarnic_class_from_name(nameSpace.c_str(), name.c_str());
}

// One Type object per class: the objects live in uncollectable cells.
std::mutex g_TypeMutex;
std::unordered_map<const TarnicClass*, System::Type**>& TypeObjects()
{
    static auto* objects = new std::unordered_map<const TarnicClass*, System::Type**>();
    return *objects;
}

} // namespace

TARNIC_DEFINE_CLASS(System::Type, "System", "Type", &TypeMembers)
TARNIC_DEFINE_CLASS(System::TypeLoadException, "System", "TypeLoadException", &TarnicNoMembers)

System::Type* tarnic_type_get_object(TarnicClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    TarnicClassReady(klass);
    {
        std::lock_guard<std::mutex> lock(g_TypeMutex);
        auto found = TypeObjects().find(klass);
        if (found != TypeObjects().end())
            return *found->second;
    }
    // Made outside the lock (allocation may collect); the first one stored wins.
    System::Type* type = TarnicNew<System::Type>();
    type->m_TypeClass = klass;
    std::lock_guard<std::mutex> lock(g_TypeMutex);
    System::Type**& cell = TypeObjects()[klass];
    if (cell == nullptr) {
        cell = static_cast<System::Type**>(tarnic_gc_alloc_uncollectable(sizeof(void*)));
        *cell = type;
    }
    return *cell;
}

System::Type* tarnic_object_get_type(TarnicObject* object)
{
    if (object == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    return tarnic_type_get_object(object->m_Class);
}

TarnicClass* tarnic_class_from_system_type(System::Type* type)
{
    return type != nullptr ? type->m_TypeClass : nullptr;
}

namespace System {

Ref<String> Type::get_Name()
{
    return tarnic_string_new(m_TypeClass->m_Name);
}

Ref<String> Type::get_Namespace()
{
    return tarnic_string_new(m_TypeClass->m_Namespace != nullptr ? m_TypeClass->m_Namespace : "");
}

Ref<String> Type::get_FullName()
{
    return tarnic_string_new(FullName(m_TypeClass, true).c_str());
}

Ref<String> Type::get_AssemblyQualifiedName()
{
    return tarnic_string_new(QualifiedName(m_TypeClass).c_str());
}

Ref<String> Type::ToString()
{
    return tarnic_string_new(FullName(m_TypeClass, false).c_str());
}

Ref<Type> Type::get_BaseType()
{
    return tarnic_type_get_object(m_TypeClass->m_Parent);
}

bool Type::get_IsValueType()
{
    return (m_TypeClass->m_FlagsA & kTarnicClassValueType) != 0;
}

bool Type::get_IsPrimitive()
{
    return get_IsValueType() && IsPrimitiveKind(m_TypeClass->m_ByvalType.m_Kind) &&
           m_TypeClass->m_Image == tarnic_corlib_image() && (m_TypeClass->m_RuntimeFlags & kTarnicClassEnum) == 0;
}

bool Type::get_IsInterface()
{
    return (m_TypeClass->m_RuntimeFlags & kTarnicClassInterface) != 0;
}

bool Type::get_IsArray()
{
    return (m_TypeClass->m_RuntimeFlags & kTarnicClassArray) != 0;
}

bool Type::get_IsAbstract()
{
    return (m_TypeClass->m_RuntimeFlags & kTarnicClassAbstract) != 0;
}

bool Type::get_IsSealed()
{
    return (m_TypeClass->m_RuntimeFlags & kTarnicClassSealed) != 0;
}

bool Type::get_IsEnum()
{
    return (m_TypeClass->m_RuntimeFlags & kTarnicClassEnum) != 0;
}

bool Type::get_IsGenericType()
{
    return (m_TypeClass->m_RuntimeFlags & (kTarnicClassGenericInstance | kTarnicClassGenericDefinition)) != 0;
}

bool Type::get_IsGenericTypeDefinition()
{
    return (m_TypeClass->m_RuntimeFlags & kTarnicClassGenericDefinition) != 0;
}

Ref<Type> Type::GetElementType()
{
    return get_IsArray() ? tarnic_type_get_object(m_TypeClass->m_ElementClass) : nullptr;
}

Ref<Array<Ref<Type>>> Type::GetGenericArguments()
{
    int count = tarnic_generic_class_get_argument_count(m_TypeClass);
    Ref<Array<Ref<Type>>> result = Array<Ref<Type>>::New(count);
    for (int i = 0; i < count; ++i)
        result[i] = tarnic_type_get_object(tarnic_generic_class_get_argument(m_TypeClass, i));
    return result;
}

Ref<Type> Type::GetGenericTypeDefinition()
{
    if (get_IsGenericTypeDefinition())
        return this;
    TarnicClass* definition = tarnic_generic_class_get_definition(m_TypeClass);
    if (definition == nullptr)
        tarnic_raise_new_exception(InvalidOperationException::StaticClass(),
                                   "This operation is only valid on generic types.");
    return tarnic_type_get_object(definition);
}

Ref<Type> Type::MakeGenericType(Ref<Array<Ref<Type>>> arguments)
{
    if (!get_IsGenericTypeDefinition()) {
        std::string text = tarnic_class_get_full_name(m_TypeClass) + " is not a GenericTypeDefinition.";
        tarnic_raise_new_exception(InvalidOperationException::StaticClass(), text.c_str());
    }
    if (!arguments)
        tarnic_raise_new_exception(ArgumentNullException::StaticClass(), "typeArguments");
    std::vector<TarnicClass*> classes;
    for (int32_t i = 0; i < arguments->GetLength(); ++i) {
        if (!arguments[i])
            tarnic_raise_new_exception(ArgumentNullException::StaticClass(), "typeArguments");
        classes.push_back(arguments[i]->m_TypeClass);
    }
    // The definition's name ends in `N, its argument count.
    const char* tick = std::strrchr(m_TypeClass->m_Name, '`');
    if (tick != nullptr && std::atoi(tick + 1) != static_cast<int>(classes.size()))
        tarnic_raise_new_exception(ArgumentException::StaticClass(),
                                   "The number of generic arguments provided doesn't equal the arity of the "
                                   "generic type definition.");
    TarnicClass* instance =
        tarnic_generic_class_find_instance(m_TypeClass, classes.data(), static_cast<int>(classes.size()));
    // Reference-type arguments without compiled code run on the shared reference-type code.
    if (instance == nullptr)
        instance =
            tarnic_generic_class_make_shared_instance(m_TypeClass, classes.data(), static_cast<int>(classes.size()));
    if (instance == nullptr) {
        std::string text =
            "No compiled instance of " + tarnic_class_get_full_name(m_TypeClass) + " for these arguments.";
        tarnic_raise_new_exception(ArgumentException::StaticClass(), text.c_str());
    }
    return tarnic_type_get_object(instance);
}

bool Type::IsAssignableFrom(Ref<Type> other)
{
    return other && tarnic_class_is_assignable_from(m_TypeClass, other->m_TypeClass);
}

bool Type::IsInstanceOfType(Ref<Object> object)
{
    return tarnic_codegen_is_inst(object.Get(), m_TypeClass) != nullptr;
}

bool Type::IsSubclassOf(Ref<Type> other)
{
    if (!other)
        tarnic_raise_new_exception(ArgumentNullException::StaticClass(), "c");
    return other.Get() != this && !get_IsInterface() && !other->get_IsInterface() &&
           TarnicHasAncestor(m_TypeClass, other->m_TypeClass);
}

Ref<Type> Type::GetType(Ref<String> name)
{
    return GetType(name, false);
}

Ref<Type> Type::GetType(Ref<String> name, bool throwOnError)
{
    if (!name)
        tarnic_raise_new_exception(ArgumentNullException::StaticClass(), "typeName");
    std::string text = tarnic_string_to_utf8(name.Get());
    TarnicClass* klass = ClassFromQualifiedName(Trim(text), 0);
    if (klass == nullptr && throwOnError) {
        std::string message = "Could not load type '" + text + "'.";
        tarnic_raise_new_exception(TypeLoadException::StaticClass(), message.c_str());
    }
    return tarnic_type_get_object(klass);
}

Ref<Type> Type::GetTypeFromHandle(const TarnicType* handle)
{
    return handle != nullptr ? tarnic_type_get_object(handle->m_Class) : nullptr;
}

} // namespace System
