#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Platform/tarnic/reflection/tests/ReflectionTestText.h"

using namespace System::Collections::Generic;
using System::Type;

namespace {

using reflection_test_text::Utf8;

Ref<Type> Lookup(const char* name)
{
    return Type::GetType(tarnic_string_new(name));
}

} // namespace

TEST(TarnicSystemType, OneObjectPerClassAndItsNames)
{
    Ref<Type> intType = TarnicTypeObject<int32_t>();
    EXPECT_EQ(intType.Get(), tarnic_object_get_type(TarnicBox<int32_t>(3)));
    EXPECT_EQ(intType.Get(), Type::GetTypeFromHandle(TarnicClassOf<int32_t>::Get()->m_TypeRecord).Get());
    EXPECT_EQ(tarnic_class_from_system_type(intType.Get()), TarnicClassOf<int32_t>::Get());
    EXPECT_EQ(tarnic_object_get_type(intType.Get()), TarnicTypeObject<Type>());

    Ref<Type> listType = TarnicTypeObject<List<int32_t>>();
    Ref<Type> dictType = TarnicTypeObject<Dictionary<Ref<System::String>, List<int32_t>*>>();
    struct Case
    {
        Ref<Type> type;
        const char* name;
        const char* fullName;
        const char* text;
    } const kCases[] = {
        {intType, "Int32", "System.Int32", "System.Int32"},
        {TarnicTypeObject<Ref<Array<float>>>(), "Single[]", "System.Single[]", "System.Single[]"},
        {listType, "List`1",
         "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=0.0.0.0, Culture=neutral, "
         "PublicKeyToken=null]]",
         "System.Collections.Generic.List`1[System.Int32]"},
        {dictType, "Dictionary`2", nullptr,
         "System.Collections.Generic.Dictionary`2[System.String,System.Collections.Generic.List`1[System.Int32]]"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Utf8(c.type->get_Name()), c.name);
        if (c.fullName != nullptr) {
            EXPECT_EQ(Utf8(c.type->get_FullName()), c.fullName);
        }
        EXPECT_EQ(Utf8(c.type->ToString()), c.text);
        // Every full name looks up to the same type again.
        EXPECT_EQ(Type::GetType(c.type->get_AssemblyQualifiedName()).Get(), c.type.Get()) << c.text;
        EXPECT_EQ(Type::GetType(c.type->get_FullName()).Get(), c.type.Get()) << c.text;
    }
    EXPECT_EQ(Utf8(intType->get_AssemblyQualifiedName()),
              "System.Int32, mscorlib, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(Utf8(intType->get_Namespace()), "System");
}

TEST(TarnicSystemType, LookupByName)
{
    struct Case
    {
        const char* name;
        TarnicClass* expected;
    } const kCases[] = {
        {"System.String", TarnicString::StaticClass()},
        {"  System.String , mscorlib", TarnicString::StaticClass()},
        {"System.String, mscorlib, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", TarnicString::StaticClass()},
        {"System.String, VorlaEngine", nullptr},
        {"System.string", nullptr}, // case matters
        {"System.Int32[]", tarnic_array_class_get(TarnicClassOf<int32_t>::Get())},
        {"System.Collections.Generic.List`1[System.Int32]", List<int32_t>::StaticClass()},
        {"System.Collections.Generic.List`1[[System.Int32, mscorlib]]", List<int32_t>::StaticClass()},
        {"System.Collections.Generic.List`1[System.Int64]", nullptr}, // never made by this program
        {"System.Collections.Generic.List`1[", nullptr},
        {"System.Int32[System.Int32]", nullptr},
        {"No.Such.Type", nullptr},
        {"", nullptr},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(tarnic_class_from_system_type(Lookup(c.name).Get()), c.expected) << "'" << c.name << "'";

    std::string raised;
    try {
        Type::GetType(tarnic_string_new("No.Such.Type"), true);
    } catch (const TarnicExceptionWrapper& wrapper) {
        raised = tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    EXPECT_EQ(raised, "System.TypeLoadException");
}

TEST(TarnicSystemType, RelationsAndGenerics)
{
    Ref<Type> object = TarnicTypeObject<System::Object>();
    Ref<Type> exception = TarnicTypeObject<System::Exception>();
    Ref<Type> invalidCast = TarnicTypeObject<System::InvalidCastException>();
    EXPECT_EQ(invalidCast->get_BaseType()->get_BaseType().Get(), exception.Get());
    EXPECT_EQ(object->get_BaseType().Get(), nullptr);
    EXPECT_TRUE(exception->IsAssignableFrom(invalidCast));
    EXPECT_FALSE(invalidCast->IsAssignableFrom(exception));
    EXPECT_FALSE(exception->IsAssignableFrom(nullptr));
    EXPECT_TRUE(invalidCast->IsSubclassOf(exception));
    EXPECT_FALSE(exception->IsSubclassOf(exception));
    EXPECT_TRUE(exception->IsInstanceOfType(TarnicNewException<System::InvalidCastException>(nullptr)));
    EXPECT_FALSE(exception->IsInstanceOfType(nullptr));

    Ref<Type> enumerable = TarnicTypeObject<System::Collections::IEnumerable>();
    Ref<Type> listType = TarnicTypeObject<List<Ref<System::String>>>();
    EXPECT_TRUE(enumerable->get_IsInterface());
    EXPECT_TRUE(enumerable->IsAssignableFrom(listType));
    EXPECT_TRUE(TarnicTypeObject<IEnumerable<Ref<System::String>>>()->IsAssignableFrom(listType));
    EXPECT_FALSE(TarnicTypeObject<IEnumerable<int32_t>>()->IsAssignableFrom(listType));

    struct Primitive
    {
        Ref<Type> type;
        bool primitive;
        bool value;
    } const kKinds[] = {
        {TarnicTypeObject<bool>(), true, true},
        {TarnicTypeObject<double>(), true, true},
        {TarnicTypeObject<void*>(), true, true},
        {TarnicTypeObject<System::String>(), false, false},
        {object, false, false},
        {TarnicTypeObject<KeyValuePair<int32_t, int32_t>>(), false, true},
    };
    for (const Primitive& k : kKinds) {
        EXPECT_EQ(k.type->get_IsPrimitive(), k.primitive) << Utf8(k.type->ToString());
        EXPECT_EQ(k.type->get_IsValueType(), k.value) << Utf8(k.type->ToString());
    }

    Ref<Type> definition = listType->GetGenericTypeDefinition();
    EXPECT_TRUE(definition->get_IsGenericTypeDefinition());
    EXPECT_EQ(Utf8(definition->get_FullName()), "System.Collections.Generic.List`1");
    Ref<Array<Ref<Type>>> arguments = listType->GetGenericArguments();
    ASSERT_EQ(arguments->GetLength(), 1);
    EXPECT_EQ(arguments[0].Get(), TarnicTypeObject<System::String>());
    EXPECT_EQ(definition->MakeGenericType(arguments).Get(), listType.Get());

    auto raisedBy = [](auto f) {
        try {
            f();
        } catch (const TarnicExceptionWrapper& wrapper) {
            return tarnic_class_get_full_name(wrapper.GetException()->GetClass());
        }
        return std::string();
    };
    Ref<Array<Ref<Type>>> two = Array<Ref<Type>>::New(2);
    two[0] = two[1] = object;
    EXPECT_EQ(raisedBy([&] { definition->MakeGenericType(two); }), "System.ArgumentException");
    EXPECT_EQ(raisedBy([&] { listType->MakeGenericType(arguments); }), "System.InvalidOperationException");
    EXPECT_EQ(raisedBy([&] { object->GetGenericTypeDefinition(); }), "System.InvalidOperationException");
    EXPECT_EQ(object->GetGenericArguments()->GetLength(), 0);
}
