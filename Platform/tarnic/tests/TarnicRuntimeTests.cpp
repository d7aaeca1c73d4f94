// Type tests, type initialisation, exceptions and the internal-call table.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGenericMethod.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Platform/tarnic/tests/TestClasses.h"

namespace {

System::Exception* CatchManaged(void (*body)())
{
    try {
        body();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return wrapper.GetException();
    }
    return nullptr;
}

std::string MessageOf(System::Exception* exception)
{
    return exception != nullptr ? tarnic_string_to_utf8(exception->get_Message().Get()) : "<none>";
}

TEST(TarnicTypes, InlineAncestorTestAgreesWithInstanceTest)
{
    TarnicObject* objects[] = {
        TarnicNew<Tests::Animal>(), TarnicNew<Tests::Dog>(),        TarnicNew<Tests::Rock>(),
        tarnic_string_new("s"),     Array<Ref<Tests::Dog>>::New(1), Array<int32_t>::New(1),
    };
    TarnicClass* classes[] = {
        TarnicObject::StaticClass(),
        Tests::Animal::StaticClass(),
        Tests::Dog::StaticClass(),
        Tests::Rock::StaticClass(),
        TarnicString::StaticClass(),
        TarnicArray::StaticClass(),
        Tests::INamed::StaticClass(),
        Tests::IShape::StaticClass(),
        Array<Ref<Tests::Animal>>::StaticClass(),
        Array<Ref<TarnicObject>>::StaticClass(),
        Array<int32_t>::StaticClass(),
        Array<uint32_t>::StaticClass(),
    };
    // Expected answers, row per object, column per class.
    const bool expected[6][12] = {
        {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, // Animal
        {1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0}, // Dog: INamed through Animal and through IShape
        {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, // Rock
        {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, // String
        {1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0}, // Dog[]: covariant with Animal[] and Object[]
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, // Int32[]: exact element match only
    };
    for (size_t o = 0; o < std::size(objects); ++o) {
        for (size_t c = 0; c < std::size(classes); ++c) {
            TarnicClass* target = classes[c];
            bool isInst = tarnic_codegen_is_inst(objects[o], target) != nullptr;
            EXPECT_EQ(isInst, expected[o][c])
                << tarnic_class_get_full_name(objects[o]->GetClass()) << " as " << tarnic_class_get_full_name(target);
            bool inlineApplies = (target->m_RuntimeFlags & (kTarnicClassInterface | kTarnicClassArray)) == 0;
            if (inlineApplies) {
                EXPECT_EQ(TarnicHasAncestor(objects[o]->GetClass(), target), isInst);
            }
        }
    }
    EXPECT_EQ(tarnic_codegen_is_inst(nullptr, TarnicObject::StaticClass()), nullptr);
    EXPECT_EQ(TarnicObject::StaticClass()->m_AncestorCount, 1);
    EXPECT_EQ(Tests::Dog::StaticClass()->m_AncestorCount, 3);
    EXPECT_EQ(Tests::Dog::StaticClass()->m_Ancestors[0], TarnicObject::StaticClass());
    EXPECT_NE(Tests::Dog::StaticClass()->m_RuntimeFlags & kTarnicClassSealed, 0);
}

TEST(TarnicTypes, FailedCastMessage)
{
    System::Exception* exception = CatchManaged([] { TarnicCast<Tests::Animal>(TarnicNew<Tests::Rock>()); });
    ASSERT_NE(TarnicIsInst<System::InvalidCastException>(exception), nullptr);
    EXPECT_EQ(MessageOf(exception), "Unable to cast object of type 'Tests.Rock' to type 'Tests.Animal'.");
    EXPECT_EQ(tarnic_codegen_castclass(nullptr, Tests::Animal::StaticClass()), nullptr);
    TarnicObject* dog = TarnicNew<Tests::Dog>();
    EXPECT_EQ(tarnic_codegen_castclass(dog, Tests::IShape::StaticClass()), dog);
}

// The shared body of a generic member gets T's type and result class from the generic
// data; an array converted to an interface array is read through the interface.
TEST(TarnicGenericMethods, GenericDataConvertsArraysAndViewsInterfaceSlots)
{
    const TarnicGenericMethodData& named = TarnicGenericArrayDataOf<Tests::INamed>();
    EXPECT_EQ(tarnic_type_get_object(Tests::INamed::StaticClass()), tarnic_generic_type_object(named));
    EXPECT_EQ(tarnic_array_class_get(Tests::INamed::StaticClass()), named.m_ResultClass);
    EXPECT_EQ(Tests::Dog::StaticClass(), TarnicGenericDataOf<Tests::Dog>().m_ResultClass);

    static Array<Ref<System::Object>>* objects;
    objects = Array<Ref<System::Object>>::New(3);
    objects->Data()[0] = TarnicNew<Tests::Dog>();
    Ref<Array<Ref<Tests::INamed>>> converted =
        TarnicGenericArrayResult<Tests::INamed>(tarnic_generic_convert_array(objects, named));
    EXPECT_EQ(named.m_ResultClass, converted->GetClass());
    EXPECT_EQ("dog", tarnic_string_to_utf8(converted[0]->GetName().Get()));
    EXPECT_EQ(nullptr, converted[1].Get());
    EXPECT_EQ(nullptr, tarnic_generic_convert_array(nullptr, named));

    objects->Data()[2] = TarnicNew<Tests::Rock>();
    System::Exception* exception =
        CatchManaged([] { tarnic_generic_convert_array(objects, TarnicGenericArrayDataOf<Tests::INamed>()); });
    EXPECT_EQ("Unable to cast object of type 'Tests.Rock' to type 'Tests.INamed'.", MessageOf(exception));
    objects = nullptr;
}

TEST(TarnicClassInit, StaticConstructorRunsOnceAcrossThreads)
{
    TarnicClass* klass = Tests::Counter::StaticClass();
    EXPECT_NE(klass->m_FlagsB & kTarnicClassHasStaticConstructor, 0);
    EXPECT_EQ(klass->m_StaticConstructorFinished, 0u);
    std::atomic<int> ready{0};
    std::atomic<int> sawValue{0};
    auto worker = [&] {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        // Whoever returns from here sees the finished statics.
        if (Tests::Counter::Statics()->s_Value == 42)
            sawValue.fetch_add(1);
    };
    std::thread first(worker), second(worker);
    first.join();
    second.join();
    EXPECT_EQ(Tests::g_CounterConstructorRuns, 1);
    EXPECT_EQ(sawValue.load(), 2);
    EXPECT_EQ(Tests::Counter::Statics()->s_SeenDuringInit, 0);
    EXPECT_NE(klass->m_StaticConstructorFinished, 0u);
    tarnic_runtime_class_init(klass);
    EXPECT_EQ(Tests::g_CounterConstructorRuns, 1);
    EXPECT_EQ(tarnic_string_to_utf8(Tests::Counter::Statics()->s_Text.Get()), "ready");
}

TEST(TarnicClassInit, ThrowingStaticConstructorFailsEveryUse)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        System::Exception* exception = CatchManaged([] { tarnic_runtime_class_init(Tests::Broken::StaticClass()); });
        ASSERT_NE(TarnicIsInst<System::TypeInitializationException>(exception), nullptr);
        EXPECT_EQ(MessageOf(exception), "The type initializer for 'Tests.Broken' threw an exception.");
        ASSERT_TRUE(exception->m_InnerException);
        EXPECT_EQ(MessageOf(exception->m_InnerException.Get()), "broken on purpose");
    }
    EXPECT_EQ(Tests::g_BrokenConstructorRuns, 1);
    EXPECT_EQ(Tests::Broken::StaticClass()->m_StaticConstructorFinished, 0u);
}

TEST(TarnicExceptions, RuntimeRaisedExceptions)
{
    const TarnicMethodInfo* jump = nullptr;
    TarnicClass* animal = Tests::Animal::StaticClass();
    for (uint16_t i = 0; i < animal->m_MethodCount; ++i)
        if (std::string(animal->m_Methods[i]->m_Name) == "Jump")
            jump = animal->m_Methods[i];
    ASSERT_NE(jump, nullptr);
    static const TarnicMethodInfo* s_Jump;
    s_Jump = jump;
    System::Exception* missing = CatchManaged([] { tarnic_codegen_raise_missing_aot_method(s_Jump); });
    ASSERT_NE(TarnicIsInst<System::ExecutionEngineException>(missing), nullptr);
    EXPECT_EQ(MessageOf(missing),
              "Attempting to call method 'Tests.Animal::Jump' for which no ahead of time (AOT) code was generated.");
    // A method with code passes.
    tarnic_codegen_raise_missing_aot_method(animal->m_Methods[0]);

    System::Exception* null = CatchManaged([] {
        Ref<Tests::Animal> nothing;
        nothing->m_Age = 1;
    });
    ASSERT_NE(TarnicIsInst<System::NullReferenceException>(null), nullptr);
    EXPECT_EQ(MessageOf(null), "Object reference not set to an instance of an object.");
    // The stack was captured when it was raised.
    ASSERT_TRUE(null->m_StackFrames);
    EXPECT_GT(null->m_StackFrames->GetLength(), 0);
    EXPECT_NE(tarnic_string_to_utf8(null->ToString().Get()).find("System.NullReferenceException: Object reference"),
              std::string::npos);

    System::MissingMethodException* missingMethod = tarnic_codegen_get_missing_method_exception("Foo::Bar()");
    EXPECT_EQ(MessageOf(missingMethod), "Foo::Bar()");
    EXPECT_EQ(MessageOf(tarnic_codegen_get_index_out_of_range_exception()),
              "Index was outside the bounds of the array.");
    // Raising null raises System.NullReferenceException.
    EXPECT_NE(
        TarnicIsInst<System::NullReferenceException>(CatchManaged([] { tarnic_codegen_raise_exception(nullptr); })),
        nullptr);
    // Abstract classes cannot be instantiated.
    EXPECT_NE(TarnicIsInst<System::InvalidOperationException>(
                  CatchManaged([] { tarnic_object_new(Tests::INamed::StaticClass()); })),
              nullptr);
}

int FirstCall()
{
    return 1;
}
int SecondCall()
{
    return 2;
}

TEST(TarnicInternalCalls, ResolveByFullThenCutName)
{
    tarnic_add_internal_call("Tests.Sample::Get", reinterpret_cast<const void*>(&FirstCall));
    tarnic_add_internal_call("Tests.Sample::Exact(System.Int32)", reinterpret_cast<const void*>(&SecondCall));
    EXPECT_EQ(tarnic_codegen_resolve_icall("Tests.Sample::Get(VorlaEngine.Vector3&)"),
              reinterpret_cast<const void*>(&FirstCall));
    EXPECT_EQ(tarnic_codegen_resolve_icall("Tests.Sample::Get"), reinterpret_cast<const void*>(&FirstCall));
    EXPECT_EQ(tarnic_codegen_resolve_icall("Tests.Sample::Exact(System.Int32)"),
              reinterpret_cast<const void*>(&SecondCall));
    EXPECT_EQ(tarnic_codegen_resolve_icall("Tests.Sample::Exact(System.Single)"), nullptr);
    EXPECT_EQ(tarnic_codegen_resolve_icall("Tests.Sample::Missing()"), nullptr);
    EXPECT_EQ(tarnic_codegen_resolve_icall(nullptr), nullptr);
    // A later registration replaces the earlier one.
    tarnic_add_internal_call("Tests.Sample::Get", reinterpret_cast<const void*>(&SecondCall));
    EXPECT_EQ(tarnic_codegen_resolve_icall("Tests.Sample::Get()"), reinterpret_cast<const void*>(&SecondCall));
}

TEST(TarnicClasses, LookupByNameAndImages)
{
    EXPECT_EQ(tarnic_class_from_name("Tests", "Dog"), Tests::Dog::StaticClass());
    EXPECT_EQ(tarnic_class_from_name("System", "String"), TarnicString::StaticClass());
    EXPECT_EQ(tarnic_class_from_name("Tests", "Cat"), nullptr);
    EXPECT_EQ(TarnicString::StaticClass()->m_Image, tarnic_corlib_image());
    EXPECT_NE(Tests::Dog::StaticClass()->m_Image, tarnic_corlib_image());
    EXPECT_EQ(TarnicObject::StaticClass()->m_Parent, nullptr);
    EXPECT_EQ(Tests::INamed::StaticClass()->m_Parent, nullptr);
}

} // namespace
