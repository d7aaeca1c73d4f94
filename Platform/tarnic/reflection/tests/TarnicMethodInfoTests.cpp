// Method lookup by name, binding flags and exact parameter types; constructors as method
// records; delegates bound from method objects; generic instances made at run time over the
// shared reference-type code; field attributes with constructor arguments.
#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/reflection/TarnicAttribute.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/reflection/tests/ReflectionTestText.h"

namespace ReflectionTests {

class Label final : public System::Attribute
{
    TARNIC_CLASS_WITH_CTORS(Label, System::Attribute)
    explicit Label(Ref<System::String> text) : m_Text(text) {}
    Ref<System::String> m_Text;
};

class Base : public System::Object
{
    TARNIC_CLASS(Base, System::Object)
    int32_t Take(int32_t value) { return value + 1; }
};

class Derived final : public Base
{
    TARNIC_CLASS(Derived, Base)
    int32_t Take(float value) { return static_cast<int32_t>(value * 10.0f); }
    int32_t TakeText(Ref<System::String> text) { return text->get_Length(); }
    static int32_t Twice(int32_t value) { return value * 2; }
    int32_t m_Field;
};

class IntCallback final : public System::DelegateOf<int32_t(int32_t)>
{
    TARNIC_DELEGATE(IntCallback, int32_t(int32_t))
};

// Attributes on methods: the base's Run carries one label, the override two.
class Marked : public System::Object
{
    TARNIC_CLASS(Marked, System::Object)
    virtual int32_t Run() { return 1; }
    void Plain() {}
};

class MarkedChild final : public Marked
{
    TARNIC_CLASS(MarkedChild, Marked)
    int32_t Run() override { return 2; }
};

struct BoxDefinition
{
    static TarnicClass* StaticClass();
};

// A generic class whose reference-type instances share Box<System.Object>'s code.
template <class T> class Box final : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    static TarnicClass* StaticClass();
    Box() = default;
    explicit Box(TarnicRawInit raw) : System::Object(raw) {}
    Box(T value, int32_t tag) : m_Value(value), m_Tag(tag) {}
    T m_Value;
    int32_t m_Tag = 0;
};

template <class T> void BoxMembers(TarnicClassBuilder& b)
{
    b.Field("m_Value", &Box<T>::m_Value);
    b.Field("m_Tag", &Box<T>::m_Tag);
    TarnicAddConstructor<Box<T>, T, int32_t>(b);
}

template <class T> TarnicClass* Box<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(Box<T>, "ReflectionTests", "Box`1", &BoxDefinition::StaticClass, &BoxMembers<T>,
                                &TarnicClassOf<T>::Get)
}

} // namespace ReflectionTests

using namespace ReflectionTests;
using System::Type;
using System::Reflection::MethodInfo;

TARNIC_DEFINE_CLASS(ReflectionTests::Label, "ReflectionTests", "Label", TarnicNoMembers)
TARNIC_DEFINE_CLASS(ReflectionTests::Base, "ReflectionTests", "Base",
                    [](TarnicClassBuilder& b) { b.Method<&Base::Take>("Take"); })
TARNIC_DEFINE_CLASS(ReflectionTests::Derived, "ReflectionTests", "Derived", [](TarnicClassBuilder& b) {
    b.Method<&Derived::Take>("Take");
    TARNIC_METHOD(b, Derived, TakeText);
    TARNIC_METHOD(b, Derived, Twice);
    TARNIC_FIELD(b, Derived, m_Field);
    b.FieldAttribute("m_Field", &Label::StaticClass,
                     []() -> TarnicObject* { return TarnicNew<Label>(tarnic_string_new("first")); });
    b.FieldAttribute("m_Field", &Label::StaticClass);
})
TARNIC_DEFINE_CLASS(ReflectionTests::Marked, "ReflectionTests", "Marked", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, Marked, Run);
    TARNIC_METHOD(b, Marked, Plain);
    b.MethodAttribute("Run", &Label::StaticClass,
                      []() -> TarnicObject* { return TarnicNew<Label>(tarnic_string_new("base")); });
})
TARNIC_DEFINE_CLASS(ReflectionTests::MarkedChild, "ReflectionTests", "MarkedChild", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, MarkedChild, Run);
    b.MethodAttribute("Run", &Label::StaticClass,
                      []() -> TarnicObject* { return TarnicNew<Label>(tarnic_string_new("first")); });
    b.MethodAttribute("Run", &Label::StaticClass,
                      []() -> TarnicObject* { return TarnicNew<Label>(tarnic_string_new("second")); });
    b.MethodAttribute("Missing", &Label::StaticClass);
})
TARNIC_DEFINE_DELEGATE(ReflectionTests::IntCallback, "ReflectionTests", "IntCallback")
TARNIC_DEFINE_GENERIC_DEFINITION(ReflectionTests::BoxDefinition::StaticClass, "ReflectionTests", "Box`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)

namespace {

using reflection_test_text::Utf8;

Ref<Array<Ref<Type>>> Types(std::initializer_list<Type*> types)
{
    Ref<Array<Ref<Type>>> array = Array<Ref<Type>>::New(static_cast<int32_t>(types.size()));
    int32_t i = 0;
    for (Type* type : types)
        array[i++] = type;
    return array;
}

std::string RaisedBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    return std::string();
}

} // namespace

TEST(TarnicMethodInfo, MethodsAreFoundByFlagsAndExactParameterTypes)
{
    Ref<Type> derived = TarnicTypeObject<Derived>();
    Ref<System::String> take = tarnic_string_new("Take");
    const int32_t instance = 4 | 16 | 32;
    Ref<MethodInfo> own = derived->GetMethod(take, instance, nullptr, Types({TarnicTypeObject<float>()}), nullptr);
    Ref<MethodInfo> inherited =
        derived->GetMethod(take, instance, nullptr, Types({TarnicTypeObject<int32_t>()}), nullptr);
    ASSERT_TRUE(own && inherited);
    EXPECT_EQ(TarnicTypeObject<Derived>(), own->get_DeclaringType().Get());
    EXPECT_EQ(TarnicTypeObject<Base>(), inherited->get_DeclaringType().Get());
    EXPECT_EQ(TarnicTypeObject<int32_t>(), own->get_ReturnType().Get());
    EXPECT_FALSE(own->Equals(inherited));
    EXPECT_TRUE(own->Equals(derived->GetMethod(take, instance, nullptr, Types({TarnicTypeObject<float>()}), nullptr)));
    ASSERT_EQ(1, own->GetParameters()->GetLength());
    EXPECT_EQ(TarnicTypeObject<float>(), own->GetParameters()[0]->get_ParameterType().Get());

    struct Case
    {
        const char* name;
        int32_t flags;
        Type* parameter;
        bool found;
    } const kCases[] = {
        {"Take", 4 | 16 | 2, TarnicTypeObject<int32_t>(), false}, // declared only: the base's is not seen
        {"Take", 4 | 16, TarnicTypeObject<double>(), false},      // no conversion of parameter types
        {"Take", 4, TarnicTypeObject<int32_t>(), false},          // neither public nor non-public asked
        {"take", instance, TarnicTypeObject<int32_t>(), false},   // case matters
        {"Twice", instance, TarnicTypeObject<int32_t>(), false},  // static methods are not instance ones
        {"Twice", 8 | 32, TarnicTypeObject<int32_t>(), true},
        {"TakeText", instance, TarnicTypeObject<System::String>(), true},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.found, static_cast<bool>(derived->GetMethod(tarnic_string_new(c.name), c.flags, nullptr,
                                                                Types({c.parameter}), nullptr)))
            << c.name << " " << c.flags;
    EXPECT_EQ("System.ArgumentNullException",
              RaisedBy([&] { derived->GetMethod(take, instance, nullptr, nullptr, nullptr); }));

    // Reflection call and delegate binding over the found record.
    Ref<Derived> object = TarnicNew<Derived>();
    Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(1);
    arguments[0] = TarnicBox<int32_t>(4);
    EXPECT_EQ(5, TarnicUnbox<int32_t>(inherited->Invoke(object, arguments).Get()));
    Ref<IntCallback> callback(static_cast<IntCallback*>(
        tarnic_delegate_create_from_method(TarnicTypeObject<IntCallback>(), object.Get(), inherited.Get())));
    EXPECT_EQ(8, callback->Invoke(7));
    EXPECT_TRUE(tarnic_delegate_get_method(callback.Get())->Equals(inherited));
    EXPECT_EQ("System.ArgumentException", RaisedBy([&] {
                  tarnic_delegate_create_from_method(TarnicTypeObject<IntCallback>(), object.Get(), own.Get());
              }));
}

TEST(TarnicMethodInfo, ReferenceArgumentsWithoutCodeRunOnTheSharedInstance)
{
    Box<Ref<System::Object>>::StaticClass(); // the shared code
    Box<int32_t>::StaticClass();
    Ref<Type> definition = tarnic_type_get_object(BoxDefinition::StaticClass());
    Ref<Type> made = definition->MakeGenericType(Types({TarnicTypeObject<System::String>()}));
    EXPECT_EQ(made.Get(), definition->MakeGenericType(Types({TarnicTypeObject<System::String>()})).Get());
    EXPECT_EQ("ReflectionTests.Box`1[System.String]", Utf8(made->ToString()));
    EXPECT_EQ(TarnicTypeObject<System::String>(), made->GetGenericArguments()[0].Get());
    EXPECT_EQ(definition.Get(), made->GetGenericTypeDefinition().Get());
    // A value-type argument needs its own compiled instance.
    EXPECT_EQ(TarnicTypeObject<Box<int32_t>>(),
              definition->MakeGenericType(Types({TarnicTypeObject<int32_t>()})).Get());
    EXPECT_EQ("System.ArgumentException",
              RaisedBy([&] { definition->MakeGenericType(Types({TarnicTypeObject<float>()})); }));

    // Its constructor takes the argument's type where the shared one takes System.Object.
    EXPECT_FALSE(made->GetConstructor(Types({TarnicTypeObject<System::Object>(), TarnicTypeObject<int32_t>()})));
    Ref<System::Reflection::ConstructorInfo> constructor =
        made->GetConstructor(Types({TarnicTypeObject<System::String>(), TarnicTypeObject<int32_t>()}));
    ASSERT_TRUE(constructor);
    Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(2);
    arguments[0] = tarnic_string_new("boxed");
    arguments[1] = TarnicBox<int32_t>(3);
    Ref<System::Object> box = constructor->Invoke(arguments);
    EXPECT_EQ(made.Get(), tarnic_object_get_type(box.Get()));
    EXPECT_TRUE(TarnicTypeObject<System::Object>()->IsAssignableFrom(made));
    auto* shared = static_cast<Box<Ref<System::Object>>*>(box.Get());
    EXPECT_EQ("boxed", Utf8(TarnicCast<System::String>(shared->m_Value.Get())));
    EXPECT_EQ(3, shared->m_Tag);
    arguments[0] = TarnicBox<int32_t>(1);
    EXPECT_EQ("System.ArgumentException", RaisedBy([&] { constructor->Invoke(arguments); }));
}

TEST(TarnicMethodInfo, FieldAttributesWithArguments)
{
    TarnicClass* klass = TarnicClassReady(Derived::StaticClass());
    const TarnicField* field = nullptr;
    for (uint16_t i = 0; i < klass->m_FieldCount; ++i)
        if (std::string(klass->m_Fields[i].m_Name) == "m_Field")
            field = &klass->m_Fields[i];
    ASSERT_NE(nullptr, field);
    Ref<Array<Ref<TarnicObject>>> labels = tarnic_field_get_custom_attributes(field, Label::StaticClass());
    ASSERT_EQ(2, labels->GetLength());
    EXPECT_EQ("first", Utf8(static_cast<Label*>(labels[0].Get())->m_Text));
    EXPECT_FALSE(static_cast<Label*>(labels[1].Get())->m_Text); // made by its default constructor
    EXPECT_NE(labels[0].Get(), tarnic_field_get_custom_attributes(field, nullptr)->Data()[0].Get());
    EXPECT_EQ(0, tarnic_field_get_custom_attributes(field, TarnicTypeObject<Derived>()->GetClassRecord())->GetLength());
}

TEST(TarnicMethodInfo, MethodAttributesInDeclarationOrderAndFromOverriddenMethods)
{
    Ref<Type> child = TarnicTypeObject<MarkedChild>();
    const int32_t anyInstance = 4 | 16 | 32;
    Ref<MethodInfo> run = child->GetMethod(tarnic_string_new("Run"), anyInstance);
    ASSERT_TRUE(run);
    EXPECT_EQ(TarnicTypeObject<MarkedChild>(), run->get_DeclaringType().Get());
    auto labels = [](Ref<Array<Ref<System::Object>>> attributes) {
        std::string text;
        for (int32_t i = 0; i < attributes->GetLength(); ++i)
            text += Utf8(TarnicIsInst<Label>(attributes[i].Get())->m_Text) + ";";
        return text;
    };
    EXPECT_EQ("first;second;", labels(run->GetCustomAttributes(false)));
    EXPECT_EQ("first;second;base;", labels(run->GetCustomAttributes(true)));
    // Each query makes new instances.
    EXPECT_NE(run->GetCustomAttributes(false)[0].Get(), run->GetCustomAttributes(false)[0].Get());

    // A method without attributes, one found on the base, and names that are not there.
    Ref<MethodInfo> plain = child->GetMethod(tarnic_string_new("Plain"), anyInstance);
    ASSERT_TRUE(plain);
    EXPECT_EQ(0, plain->GetCustomAttributes(true)->GetLength());
    EXPECT_FALSE(child->GetMethod(tarnic_string_new("Missing"), anyInstance));
    EXPECT_FALSE(child->GetMethod(tarnic_string_new(".ctor"), anyInstance));
    EXPECT_FALSE(child->GetMethod(tarnic_string_new("Run"), 8 | 16 | 32)) << "Run is not static";
    EXPECT_FALSE(child->GetMethod(tarnic_string_new("Plain"), anyInstance | 2)) << "declared on the base";
    EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { child->GetMethod(nullptr, anyInstance); }));
}

TEST(TarnicMethodInfo, TargetInvocationExceptionWrapsTheThrownException)
{
    using System::Reflection::TargetInvocationException;
    Ref<System::Exception> inner = TarnicNew<System::ArgumentException>(tarnic_string_new("bad"));
    Ref<TargetInvocationException> wrapper = TarnicNew<TargetInvocationException>(inner);
    EXPECT_EQ(inner.Get(), wrapper->get_InnerException().Get());
    EXPECT_EQ("Exception has been thrown by the target of an invocation.", Utf8(wrapper->get_Message()));
    EXPECT_EQ("System.Reflection.TargetInvocationException",
              tarnic_class_get_full_name(TargetInvocationException::StaticClass()));
    Ref<TargetInvocationException> bare = TarnicNew<TargetInvocationException>(tarnic_string_new("m"), nullptr);
    EXPECT_FALSE(bare->get_InnerException());
    EXPECT_EQ("m", Utf8(bare->get_Message()));
}
