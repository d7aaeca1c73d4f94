// Layout of the shared records, strings, arrays, boxing and invocation through records.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstring>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/tests/TestClasses.h"

namespace {

template <class E, class F> std::string ExpectManaged(F&& body)
{
    try {
        body();
    } catch (const TarnicExceptionWrapper& wrapper) {
        System::Exception* exception = wrapper.GetException();
        EXPECT_NE(TarnicIsInst<E>(exception), nullptr) << tarnic_class_get_full_name(exception->GetClass());
        return tarnic_string_to_utf8(exception->get_Message().Get());
    }
    ADD_FAILURE() << "no managed exception";
    return std::string();
}

TEST(TarnicObjectModel, HeaderStringAndArrayLayout)
{
    EXPECT_EQ(TarnicMemberOffset(&TarnicObject::m_Class), sizeof(void*));
    EXPECT_EQ(TarnicMemberOffset(&TarnicObject::m_Monitor), 2 * sizeof(void*));
    EXPECT_EQ(TarnicMemberOffset(&TarnicString::m_Length), kTarnicObjectHeaderSize);
    EXPECT_EQ(TarnicMemberOffset(&TarnicArray::m_Bounds), kTarnicObjectHeaderSize);
    EXPECT_EQ(TarnicMemberOffset(&TarnicArray::m_Length), kTarnicObjectHeaderSize + sizeof(void*));
    // The first instance field directly follows the header.
    EXPECT_EQ(TarnicMemberOffset(&Tests::Animal::m_Name), kTarnicObjectHeaderSize);

    TarnicString* empty = tarnic_string_new("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetLength(), 0);
    EXPECT_EQ(empty->GetChars()[0], u'\0');
    EXPECT_EQ(empty->GetClass(), TarnicString::StaticClass());

    TarnicString* text = tarnic_string_new("ab");
    EXPECT_EQ(text->GetLength(), 2);
    EXPECT_EQ(text->GetChars()[2], u'\0');

    Array<int32_t>* numbers = Array<int32_t>::New(3);
    EXPECT_EQ(numbers->m_Bounds, nullptr);
    EXPECT_EQ(numbers->GetLength(), 3);
    EXPECT_EQ(reinterpret_cast<char*>(&(*numbers)[2]), numbers->GetData() + 2 * sizeof(int32_t));
    EXPECT_EQ(tarnic_class_get_full_name(numbers->GetClass()), "System.Int32[]");
    EXPECT_EQ(numbers->GetClass()->m_ByvalType.m_Kind, kTarnicTypeSzArray);
}

TEST(TarnicObjectModel, IndexTestIsUnsignedOnTheLowWord)
{
    Array<int32_t>* array = Array<int32_t>::New(5);
    struct Case
    {
        int32_t index;
        bool valid;
    } const cases[] = {{0, true}, {4, true}, {5, false}, {-1, false}, {INT32_MIN, false}, {INT32_MAX, false}};
    for (const Case& c : cases)
        EXPECT_EQ(array->IsIndexValid(c.index), c.valid) << c.index;

    // Only the low 32 bits of the length take part.
    array->m_Length = (uintptr_t(1) << 32) | 2;
    EXPECT_TRUE(array->IsIndexValid(1));
    EXPECT_FALSE(array->IsIndexValid(2));
    array->m_Length = 5;

    // An index with bit 31 set never passes, whatever the length.
    for (int32_t index : {-1, INT32_MIN, int32_t(0x80000005u)})
        EXPECT_FALSE(array->IsIndexValid(index)) << index;

    Ref<Array<int32_t>> ref(array);
    EXPECT_EQ(ExpectManaged<System::IndexOutOfRangeException>([&] { ref[-1] = 1; }),
              "Index was outside the bounds of the array.");
    Ref<Array<int32_t>> none;
    ExpectManaged<System::NullReferenceException>([&] { none[0] = 1; });
    EXPECT_EQ(ExpectManaged<System::IndexOutOfRangeException>([&] { (void)(*tarnic_string_new("x"))[1]; }),
              "Index was outside the bounds of the array.");
}

TEST(TarnicObjectModel, ArrayCreation)
{
    EXPECT_EQ(ExpectManaged<System::OverflowException>([] { Array<int32_t>::New(-1); }),
              "Arithmetic operation resulted in an overflow.");
    Array<int32_t>* zero = Array<int32_t>::New(0);
    EXPECT_EQ(zero->GetLength(), 0);
    // Arrays of references and of value types with references are scanned; scalar arrays are not.
    EXPECT_NE(Array<Ref<TarnicString>>::StaticClass()->m_RuntimeFlags & kTarnicClassHasReferences, 0);
    EXPECT_EQ(Array<double>::StaticClass()->m_RuntimeFlags & kTarnicClassHasReferences, 0);
    EXPECT_EQ(Array<Tests::Point>::StaticClass()->m_RuntimeFlags & kTarnicClassHasReferences, 0);
    EXPECT_EQ(Array<Tests::Point>::StaticClass()->m_ValueSize, sizeof(Tests::Point));
    // One array class per element class; arrays of arrays nest.
    EXPECT_EQ(tarnic_array_class_get(TarnicClassOf<int32_t>::Get()), Array<int32_t>::StaticClass());
    EXPECT_EQ(tarnic_class_get_full_name(Array<Ref<Array<int32_t>>>::StaticClass()), "System.Int32[][]");
    Array<Ref<Tests::Animal>>* animals = Array<Ref<Tests::Animal>>::New(2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ((*animals)[i].Get(), nullptr);
}

TEST(TarnicObjectModel, StringsRoundTripThroughUtf8)
{
    const char* const texts[] = {"", "plain", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80!"};
    for (const char* text : texts)
        EXPECT_EQ(tarnic_string_to_utf8(tarnic_string_new(text)), text);
    TarnicString* emoji = tarnic_string_new("\xF0\x9F\x98\x80");
    ASSERT_EQ(emoji->GetLength(), 2);
    EXPECT_EQ(emoji->GetChars()[0], 0xD83D);
    EXPECT_EQ(emoji->GetChars()[1], 0xDE00);
    EXPECT_EQ(tarnic_string_new(nullptr), nullptr);
    EXPECT_EQ(tarnic_string_to_utf8(nullptr), "");
    // Malformed input becomes U+FFFD when making strings.
    EXPECT_EQ(tarnic_string_to_utf8(tarnic_string_new("a\xFF"
                                                      "b")),
              "a\xEF\xBF\xBD"
              "b");
    // A lone surrogate converts to U+FFFD.
    const char16_t lone[] = {u'x', 0xD800};
    EXPECT_EQ(tarnic_string_to_utf8(tarnic_string_new_utf16(lone, 2)), "x\xEF\xBF\xBD");
}

TEST(TarnicObjectModel, StrictUtf8Conversion)
{
    struct Case
    {
        const char* bytes;
        bool valid;
        size_t units;
    } const cases[] = {
        {"abc", true, 3},
        {"\xF0\x9F\x98\x80", true, 2},
        {"\xC0\xAF", false, 0},         // overlong
        {"\xED\xA0\x80", false, 0},     // surrogate
        {"\xF4\x90\x80\x80", false, 0}, // above U+10FFFF
        {"\xE2\x82", false, 0},         // truncated
        {"\x80", false, 0},             // stray continuation
    };
    for (const Case& c : cases) {
        char16_t out[8];
        size_t count = 99;
        EXPECT_EQ(tarnic_utf8_to_utf16(c.bytes, std::strlen(c.bytes), out, 8, &count), c.valid) << c.bytes;
        EXPECT_EQ(count, c.units) << c.bytes;
    }
    char16_t small[1];
    size_t count = 99;
    EXPECT_FALSE(tarnic_utf8_to_utf16("ab", 2, small, 1, &count));
    EXPECT_EQ(count, 0u);
}

TEST(TarnicObjectModel, Boxing)
{
    int32_t value = 7;
    TarnicObject* boxed = TarnicBox(value);
    EXPECT_EQ(boxed->GetClass(), TarnicClassOf<int32_t>::Get());
    EXPECT_EQ(*static_cast<int32_t*>(tarnic_object_unbox(boxed)), 7);
    EXPECT_EQ(TarnicUnbox<int32_t>(boxed), 7);
    EXPECT_EQ(std::string(boxed->GetClass()->m_Name), "Int32");

    Tests::Point point = {3, -4};
    TarnicObject* boxedPoint = TarnicBox(point);
    EXPECT_EQ(std::memcmp(tarnic_object_unbox(boxedPoint), &point, sizeof(point)), 0);
    EXPECT_EQ(boxedPoint->GetClass()->m_Fields[1].m_Offset, int32_t(kTarnicObjectHeaderSize + 4));

    // Reference types pass through; an empty nullable gives null; a full one boxes its value.
    TarnicString* text = tarnic_string_new("r");
    EXPECT_EQ(tarnic_value_box(TarnicString::StaticClass(), text), text);
    TarnicClass* nullable = tarnic_class_get_nullable(TarnicClassOf<double>::Get());
    TarnicNullable<double> empty = {false, 0.0};
    TarnicNullable<double> full = {true, 2.5};
    EXPECT_EQ(nullable->m_ValueSize, sizeof(TarnicNullable<double>));
    EXPECT_EQ(tarnic_value_box(nullable, &empty), nullptr);
    TarnicObject* boxedFull = tarnic_value_box(nullable, &full);
    ASSERT_NE(boxedFull, nullptr);
    EXPECT_EQ(boxedFull->GetClass(), TarnicClassOf<double>::Get());
    EXPECT_EQ(TarnicUnbox<double>(boxedFull), 2.5);

    EXPECT_EQ(ExpectManaged<System::InvalidCastException>([&] { TarnicUnbox<float>(boxed); }),
              "Unable to cast object of type 'System.Int32' to type 'System.Single'.");
}

TEST(TarnicObjectModel, InvokersAndVirtualTable)
{
    Tests::Dog* dog = TarnicNew<Tests::Dog>();
    dog->m_Age = 10;
    TarnicClass* dogClass = Tests::Dog::StaticClass();
    TarnicClass* animalClass = Tests::Animal::StaticClass();

    // Find a method record by name through the class chain and invoke it with an
    // argument array: the value result comes back boxed.
    const TarnicMethodInfo* add = nullptr;
    for (uint16_t i = 0; i < animalClass->m_MethodCount; ++i)
        if (std::strcmp(animalClass->m_Methods[i]->m_Name, "Add") == 0)
            add = animalClass->m_Methods[i];
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->m_ParameterCount, 2);
    EXPECT_EQ(add->m_ParameterTypes[0]->m_Kind, kTarnicTypeI4);
    EXPECT_EQ(add->m_ReturnType->m_Kind, kTarnicTypeI4);
    int32_t a = 1, b = 2;
    void* args[] = {&a, &b};
    EXPECT_EQ(TarnicUnbox<int32_t>(add->m_Invoker(add, dog, args)), 13);

    // An IntPtr parameter is a value passed by address (not an object), and an IntPtr
    // result comes back boxed.
    const TarnicMethodInfo* advance = nullptr;
    for (uint16_t i = 0; i < animalClass->m_MethodCount; ++i)
        if (std::strcmp(animalClass->m_Methods[i]->m_Name, "Advance") == 0)
            advance = animalClass->m_Methods[i];
    ASSERT_NE(advance, nullptr);
    EXPECT_EQ(advance->m_ParameterTypes[0]->m_Kind, kTarnicTypeI);
    EXPECT_EQ(advance->m_ReturnType->m_Kind, kTarnicTypeI);
    char buffer[8] = {};
    void* address = buffer;
    int32_t bytes = 3;
    void* advanceArgs[] = {&address, &bytes};
    TarnicObject* advanced = advance->m_Invoker(advance, nullptr, advanceArgs);
    ASSERT_NE(advanced, nullptr);
    EXPECT_EQ(advanced->GetClass(), TarnicClassOf<void*>::Get());
    EXPECT_EQ(TarnicUnbox<void*>(advanced), static_cast<void*>(buffer + 3));

    // The derived class's slot for Legs holds its override; the interface slots point at
    // the implementations.
    const TarnicMethodInfo* animalLegs = nullptr;
    for (uint16_t i = 0; i < animalClass->m_MethodCount; ++i)
        if (std::strcmp(animalClass->m_Methods[i]->m_Name, "Legs") == 0)
            animalLegs = animalClass->m_Methods[i];
    ASSERT_NE(animalLegs, nullptr);
    ASSERT_GE(animalLegs->m_Slot, 0);
    const TarnicMethodInfo* dogLegs = dogClass->m_VirtualTable[animalLegs->m_Slot].m_Method;
    EXPECT_EQ(dogLegs->m_DeclaringClass, dogClass);
    EXPECT_EQ(TarnicUnbox<int32_t>(dogLegs->m_Invoker(dogLegs, dog, nullptr)), 4);

    bool foundShape = false;
    for (uint16_t i = 0; i < dogClass->m_InterfaceCount; ++i) {
        const TarnicInterfaceOffset& entry = dogClass->m_InterfaceOffsets[i];
        if (entry.m_Interface != Tests::IShape::StaticClass())
            continue;
        foundShape = true;
        const TarnicVirtualEntry& corners = dogClass->m_VirtualTable[entry.m_Offset];
        ASSERT_NE(corners.m_Code, nullptr);
        EXPECT_EQ(std::string(corners.m_Method->m_Name), "Corners");
        EXPECT_EQ(corners.m_Method->m_DeclaringClass, dogClass);
    }
    EXPECT_TRUE(foundShape);

    // The interface's own record invokes through the interface on any implementing object.
    const TarnicMethodInfo* getName = Tests::INamed::StaticClass()->m_Methods[0];
    TarnicObject* name = getName->m_Invoker(getName, dog, nullptr);
    EXPECT_EQ(tarnic_string_to_utf8(static_cast<TarnicString*>(name)), "dog");
    // A null receiver raises instead of crashing.
    ExpectManaged<System::NullReferenceException>([&] { getName->m_Invoker(getName, nullptr, nullptr); });
}

} // namespace
