// Equality, hashing and text through the System.Object virtuals; enums; the non-generic
// collections, arrays as lists, dictionary views, HashSet and DateTime.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/collections/TarnicHashSet.h"
#include "Platform/tarnic/collections/TarnicNonGeneric.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Platform/tarnic/text/TarnicFormat.h"

using namespace System::Collections::Generic;
namespace SC = System::Collections;

namespace ValueTests {

// Equal when the names are equal: two distinct objects can be the same key.
class Name : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Name, System::Object)
    Name() = default;
    explicit Name(const char* text) { m_Text = tarnic_string_new(text); }
    bool Equals(Ref<System::Object> other) override
    {
        Name* name = TarnicIsInst<Name>(other.Get());
        return name != nullptr && System::String::Equals(m_Text, name->m_Text);
    }
    int32_t GetHashCode() override { return m_Text->GetHashCode(); }
    Ref<System::String> m_Text;
};

struct Vec2
{
    TARNIC_STRUCT(Vec2)
    float x;
    float y;
    Ref<System::String> ToString() const
    {
        std::string text = "(" + std::to_string(static_cast<int>(x)) + ", " + std::to_string(static_cast<int>(y)) + ")";
        return tarnic_string_new(text.c_str());
    }
};

// Padding between the fields; equality must not read it.
struct Padded
{
    TARNIC_STRUCT(Padded)
    uint8_t tag;
    double value;
};

enum class Weapon : int16_t
{
    Laser = 1,
    Rocket = 2,
    Mine = -3,
};

} // namespace ValueTests

TARNIC_ENUM(ValueTests::Weapon)

TARNIC_DEFINE_CLASS(ValueTests::Name, "Tests", "Name",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, ValueTests::Name, m_Text); })
TARNIC_DEFINE_STRUCT(ValueTests::Vec2, "Tests", "Vec2", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, ValueTests::Vec2, x);
    TARNIC_STRUCT_FIELD(b, ValueTests::Vec2, y);
})
TARNIC_DEFINE_STRUCT(ValueTests::Padded, "Tests", "Padded", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, ValueTests::Padded, tag);
    TARNIC_STRUCT_FIELD(b, ValueTests::Padded, value);
})
TARNIC_DEFINE_ENUM(ValueTests::Weapon, "Tests", "Weapon", TARNIC_ENUM_VALUE(ValueTests::Weapon, Laser),
                   TARNIC_ENUM_VALUE(ValueTests::Weapon, Rocket), TARNIC_ENUM_VALUE(ValueTests::Weapon, Mine))

using ValueTests::Name;
using ValueTests::Padded;
using ValueTests::Vec2;
using ValueTests::Weapon;

namespace {

std::string Text(TarnicObject* object)
{
    return tarnic_string_to_utf8(tarnic_object_to_string(object));
}

} // namespace

TEST(TarnicValueSemantics, CollectionsUseTheObjectVirtuals)
{
    Ref<Name> stored = TarnicNew<Name>("ship");
    Ref<Name> probe = TarnicNew<Name>("ship"); // equal, not the same object
    Ref<Name> other = TarnicNew<Name>("rock");

    Ref<Dictionary<Ref<Name>, int32_t>> dictionary = TarnicNew<Dictionary<Ref<Name>, int32_t>>();
    dictionary->Add(stored, 5);
    int32_t value = 0;
    EXPECT_TRUE(dictionary->TryGetValue(probe, value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(dictionary->ContainsKey(other));

    Ref<List<Ref<Name>>> list = TarnicNew<List<Ref<Name>>>();
    list->Add(other);
    list->Add(stored);
    EXPECT_EQ(list->IndexOf(probe), 1);
    EXPECT_TRUE(list->Contains(probe));

    Ref<HashSet<Ref<Name>>> set = TarnicNew<HashSet<Ref<Name>>>();
    EXPECT_TRUE(set->Add(stored));
    EXPECT_FALSE(set->Add(probe));
    EXPECT_EQ(set->get_Count(), 1);

    // Boxed values are keys by value in the non-generic table.
    Ref<SC::Hashtable> table = TarnicNew<SC::Hashtable>();
    table->set_Item(TarnicBox<int32_t>(3), tarnic_string_new("three"));
    table->set_Item(stored.Get(), tarnic_string_new("ship"));
    EXPECT_EQ(Text(table->get_Item(TarnicBox<int32_t>(3)).Get()), "three");
    EXPECT_EQ(Text(table->get_Item(probe.Get()).Get()), "ship");
    EXPECT_EQ(table->get_Item(TarnicBox<int32_t>(4)), nullptr);
    EXPECT_EQ(table->get_Count(), 2);
}

TEST(TarnicValueSemantics, ValueTypesCompareFieldByField)
{
    struct Case
    {
        Vec2 a, b;
        bool equal;
    };
    const float kNaN = __builtin_nanf("");
    const Case kCases[] = {
        {{-0.0f, 1.0f}, {0.0f, 1.0f}, true},
        {{kNaN, 1.0f}, {kNaN, 1.0f}, true},
        {{1.0f, 2.0f}, {1.0f, 2.5f}, false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TarnicEquality<Vec2>::Equals(c.a, c.b), c.equal);
        EXPECT_EQ(TarnicBox(c.a)->Equals(TarnicBox(c.b)), c.equal);
        if (c.equal) {
            EXPECT_EQ(TarnicEquality<Vec2>::Hash(c.a), TarnicEquality<Vec2>::Hash(c.b));
        }
    }
    Ref<Dictionary<Vec2, int32_t>> byPosition = TarnicNew<Dictionary<Vec2, int32_t>>();
    byPosition->Add(Vec2{-0.0f, 4.0f}, 1);
    EXPECT_TRUE(byPosition->ContainsKey(Vec2{0.0f, 4.0f}));

    // Different padding bytes, same fields.
    Padded p1, p2;
    std::memset(&p1, 0x00, sizeof(p1));
    std::memset(&p2, 0xff, sizeof(p2));
    p1.tag = p2.tag = 7;
    p1.value = p2.value = 2.5;
    EXPECT_TRUE(TarnicEquality<Padded>::Equals(p1, p2));
    EXPECT_EQ(TarnicEquality<Padded>::Hash(p1), TarnicEquality<Padded>::Hash(p2));
}

TEST(TarnicValueSemantics, BoxesFormatThroughTheirOwnToString)
{
    TarnicObject* boxed = TarnicBox(Vec2{3.0f, -4.0f});
    EXPECT_EQ(Text(boxed), "(3, -4)");
    Ref<System::String> formatted =
        System::String::Format(tarnic_string_new("at {0} / {1}"), boxed, TarnicBox(Padded{1, 2.0}));
    EXPECT_EQ(tarnic_string_to_utf8(formatted.Get()), "at (3, -4) / Tests.Padded");
    // A class's override of the virtual is used without registering it.
    EXPECT_EQ(Text(TarnicNew<Name>("x")), "Tests.Name");
    EXPECT_EQ(Text(TarnicNew<System::Collections::ArrayList>()), "System.Collections.ArrayList");
}

TEST(TarnicEnums, DeclaredWithUnderlyingTypeAndFormattedByName)
{
    TarnicClass* klass = TarnicClassOf<Weapon>::Get();
    EXPECT_NE(klass->m_RuntimeFlags & kTarnicClassEnum, 0);
    EXPECT_NE(klass->m_FlagsA & kTarnicClassValueType, 0);
    EXPECT_EQ(klass->m_Parent, tarnic_enum_class());
    EXPECT_EQ(tarnic_enum_get_underlying(klass), TarnicClassOf<int16_t>::Get());
    EXPECT_EQ(tarnic_enum_get_underlying(TarnicClassOf<int16_t>::Get()), nullptr);
    EXPECT_EQ(tarnic_class_from_name("System", "Enum"), tarnic_enum_class());
    ASSERT_EQ(klass->m_FieldCount, 1);
    EXPECT_STREQ(klass->m_Fields[0].m_Name, "value__");

    struct Case
    {
        Weapon value;
        const char* format;
        const char* text;
    };
    const Case kCases[] = {
        {Weapon::Rocket, "", "Rocket"}, {Weapon::Mine, "", "Mine"},        {Weapon::Laser, "G", "Laser"},
        {Weapon::Rocket, "D", "2"},     {static_cast<Weapon>(9), "", "9"}, {Weapon::Mine, "D", "-3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        std::u16string format(c.format, c.format + std::strlen(c.format));
        EXPECT_EQ(tarnic_string_to_utf8(tarnic_object_to_string_format(TarnicBox(c.value), format)), c.text);
    }
    EXPECT_EQ(Text(TarnicBox(Weapon::Rocket)->ToString().Get()), "Rocket");
    EXPECT_TRUE(TarnicBox(Weapon::Mine)->Equals(TarnicBox(Weapon::Mine)));
}

TEST(TarnicCollections, ArraysAreLists)
{
    Ref<Array<int32_t>> numbers = Array<int32_t>::New(3);
    numbers[1] = 20;
    for (TarnicClass* target : {SC::IList::StaticClass(), SC::ICollection::StaticClass(),
                                SC::IEnumerable::StaticClass(), TarnicArray::StaticClass()})
        EXPECT_EQ(tarnic_codegen_is_inst(numbers.Get(), target), numbers.Get()) << target->m_Name;
    EXPECT_EQ(tarnic_codegen_is_inst(numbers.Get(), SC::IDictionary::StaticClass()), nullptr);

    SC::IList* list = TarnicCast<SC::IList>(numbers.Get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->get_Count(), 3);
    EXPECT_EQ(TarnicUnbox<int32_t>(list->get_Item(1).Get()), 20);
    list->set_Item(2, TarnicBox<int32_t>(7));
    EXPECT_EQ(numbers[2], 7);
    EXPECT_EQ(list->IndexOf(TarnicBox<int32_t>(7)), 2);
    EXPECT_TRUE(list->get_IsFixedSize());
    EXPECT_THROW(list->Add(TarnicBox<int32_t>(1)), TarnicExceptionWrapper);
    EXPECT_THROW(list->set_Item(0, tarnic_string_new("no")), TarnicExceptionWrapper);
    EXPECT_THROW(list->get_Item(3), TarnicExceptionWrapper);

    Ref<Array<Ref<System::String>>> strings = Array<Ref<System::String>>::New(2);
    strings[0] = tarnic_string_new("a");
    SC::IEnumerable* enumerable = TarnicCast<SC::IEnumerable>(strings.Get());
    Ref<SC::IEnumerator> e = enumerable->GetEnumerator();
    std::vector<std::string> seen;
    while (e->MoveNext())
        seen.push_back(Text(e->get_Current().Get()));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", ""}));

    Ref<SC::ArrayList> arrayList = TarnicNew<SC::ArrayList>();
    EXPECT_EQ(arrayList->Add(TarnicBox<int32_t>(4)), 0);
    EXPECT_EQ(arrayList->Add(tarnic_string_new("four")), 1);
    EXPECT_TRUE(arrayList->Contains(tarnic_string_new("four")));
    EXPECT_EQ(arrayList->IndexOf(TarnicBox<int32_t>(4)), 0);
    arrayList->RemoveAt(0);
    EXPECT_EQ(arrayList->get_Count(), 1);
    EXPECT_EQ(TarnicIsInst<SC::IList>(arrayList.Get()), static_cast<SC::IList*>(arrayList.Get()));
}

TEST(TarnicCollections, DictionaryKeysAndValuesAreLiveViews)
{
    Ref<Dictionary<Ref<System::String>, int32_t>> d = TarnicNew<Dictionary<Ref<System::String>, int32_t>>();
    d->Add(tarnic_string_new("a"), 1);
    d->Add(tarnic_string_new("b"), 2);
    d->Add(tarnic_string_new("c"), 3);
    d->Remove(tarnic_string_new("b"));
    auto keys = d->get_Keys();
    auto values = d->get_Values();
    d->Add(tarnic_string_new("d"), 4); // after the views were taken
    std::vector<std::string> keyText;
    for (int32_t i = 0; i < keys->get_Count(); ++i)
        keyText.push_back(tarnic_string_to_utf8(keys->ToArray()[i].Get()));
    Ref<Array<int32_t>> valueArray = values->ToArray();
    std::vector<int32_t> valueList(valueArray->Data(), valueArray->Data() + valueArray->GetLength());
    // The freed entry is reused: "d" takes "b"'s place, as the dictionary enumerates.
    EXPECT_EQ(keyText, (std::vector<std::string>{"a", "d", "c"}));
    EXPECT_EQ(valueList, (std::vector<int32_t>{1, 4, 3}));
    EXPECT_EQ(keys->GetClass()->m_Name, std::string("Dictionary`2/KeyCollection"));

    Ref<IEnumerator<int32_t>> e = values->GetTypedEnumerator();
    EXPECT_TRUE(e->MoveNext());
    d->set_Item(tarnic_string_new("a"), 9);
    EXPECT_THROW(e->MoveNext(), TarnicExceptionWrapper);
}

TEST(TarnicDateTime, TicksCalendarAndUtcConversion)
{
    using System::DateTime;
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1).get_Ticks(), DateTime::kUnixEpochTicks);
    EXPECT_EQ(DateTime::FromParts(1, 1, 1).get_Ticks(), 0);
    struct Case
    {
        int32_t year, month, day, hour, minute, second;
    };
    const Case kCases[] = {{2024, 2, 29, 23, 59, 58},
                           {2000, 12, 31, 0, 0, 0},
                           {1900, 3, 1, 12, 0, 1},
                           {9999, 12, 31, 23, 59, 59},
                           {1, 1, 1, 0, 0, 0}};
    for (const Case& c : kCases) {
        DateTime t = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(t.get_Year(), c.year);
        EXPECT_EQ(t.get_Month(), c.month);
        EXPECT_EQ(t.get_Day(), c.day);
        EXPECT_EQ(t.get_Hour(), c.hour);
        EXPECT_EQ(t.get_Minute(), c.minute);
        EXPECT_EQ(t.get_Second(), c.second);
    }
    EXPECT_EQ(tarnic_string_to_utf8(TarnicBox(DateTime::FromParts(2024, 2, 29, 7, 5, 3))->ToString().Get()),
              "02/29/2024 07:05:03");
    EXPECT_THROW(DateTime::FromParts(2023, 2, 29), TarnicExceptionWrapper);
    EXPECT_THROW(DateTime::FromParts(9999, 12, 31).AddSeconds(86400), TarnicExceptionWrapper);

    // A fixed zone five hours west of UTC.
    const char* savedZone = std::getenv("TZ");
    std::string saved = savedZone != nullptr ? savedZone : "";
    setenv("TZ", "VST5", 1);
    tzset();
    DateTime noonUtc = DateTime::FromParts(2020, 6, 1, 12, 0, 0, System::kDateTimeUtc);
    DateTime local = noonUtc.ToLocalTime();
    EXPECT_EQ(local.get_Hour(), 7);
    EXPECT_EQ(local.get_Kind(), System::kDateTimeLocal);
    EXPECT_EQ(local.ToUniversalTime().get_Ticks(), noonUtc.get_Ticks());
    EXPECT_EQ(noonUtc.ToUniversalTime().get_Ticks(), noonUtc.get_Ticks());
    int64_t skew = DateTime::get_Now().ToUniversalTime().get_Ticks() - DateTime::get_UtcNow().get_Ticks();
    EXPECT_LT(skew < 0 ? -skew : skew, 10 * DateTime::kTicksPerSecond);
    if (savedZone != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// A replacement clock (the player's counted runs): UtcNow and Now read it, with no zone
// shift; cleared, the machine's clock is back.
namespace {

int64_t gFixedTicks = 0;
int64_t FixedClock()
{
    return gFixedTicks;
}

} // namespace

TEST(TarnicDateTime, AReplacementClockIsReadByUtcNowAndNow)
{
    using System::DateTime;
    gFixedTicks =
        DateTime::FromParts(2026, 1, 1, 12, 34, 56).AddTicks(789 * DateTime::kTicksPerMillisecond).get_Ticks();
    DateTime::SetClockSource(&FixedClock);
    EXPECT_EQ(DateTime::get_UtcNow().get_Ticks(), gFixedTicks);
    EXPECT_EQ(DateTime::get_UtcNow().get_Kind(), System::kDateTimeUtc);
    const DateTime local = DateTime::get_Now();
    EXPECT_EQ(local.get_Kind(), System::kDateTimeLocal);
    EXPECT_EQ(local.get_Hour(), 12);
    EXPECT_EQ(local.get_Minute(), 34);
    EXPECT_EQ(local.get_Millisecond(), 789);
    gFixedTicks += DateTime::kTicksPerSecond;
    EXPECT_EQ(DateTime::get_Now().get_Second(), 57);
    DateTime::SetClockSource(nullptr);
    EXPECT_GT(DateTime::get_UtcNow().get_Year(), 2020);
}
