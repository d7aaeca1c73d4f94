// System.String operations, StringBuilder, Math and Random.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"
#include "Platform/tarnic/text/StringBuilder.h"
#include "Platform/tarnic/text/SystemMath.h"
#include "Platform/tarnic/text/SystemRandom.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"
#include "Platform/tarnic/text/tests/TextTestSupport.h"

namespace {

using TextTests::Raised;
using TextTests::S;
typedef Ref<System::String> StringRef;
using System::String;

std::string U(StringRef s)
{
    return s ? tarnic_string_to_utf8(s.Get()) : "<null>";
}

std::string Describe(System::Exception* exception)
{
    if (exception == nullptr)
        return "<none>";
    return tarnic_class_get_full_name(exception->GetClass()) + ": " +
           tarnic_string_to_utf8(exception->get_Message().Get());
}

std::vector<std::string> Pieces(Ref<Array<StringRef>> array)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < array->GetLength(); ++i)
        out.push_back(U(array->Data()[i]));
    return out;
}

Ref<Array<char16_t>> Chars(const char16_t* units)
{
    std::u16string text(units);
    Array<char16_t>* array = Array<char16_t>::New(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
        array->Data()[i] = text[i];
    return array;
}

TEST(SystemString, ConcatenationEqualityAndComparison)
{
    EXPECT_EQ(U(String::Concat(S("ab"), S("cd"))), "abcd");
    EXPECT_EQ(U(String::Concat(S("a"), StringRef(), S("c"))), "ac");
    EXPECT_EQ(U(String::Concat(S("a"), S("b"), S("c"), S("d"))), "abcd");
    EXPECT_EQ(String::Concat(StringRef(), StringRef()).Get(), String::get_Empty());
    EXPECT_EQ(U(String::Concat(Ref<TarnicObject>(S("n=")), Ref<TarnicObject>(TarnicBox<int32_t>(3)))), "n=3");
    Array<StringRef>* parts = Array<StringRef>::New(3);
    parts->Data()[0] = S("x");
    parts->Data()[2] = S("\xE2\x82\xAC"); // a null part counts as empty
    EXPECT_EQ(U(String::Concat(Ref<Array<StringRef>>(parts))), "x\xE2\x82\xAC");

    EXPECT_TRUE(String::Equals(S("abc"), S("abc")));
    EXPECT_FALSE(String::Equals(S("abc"), S("abC")));
    EXPECT_FALSE(String::Equals(S("abc"), StringRef()));
    EXPECT_TRUE(String::Equals(StringRef(), StringRef()));
    EXPECT_TRUE(String::IsNullOrEmpty(StringRef()));
    EXPECT_TRUE(String::IsNullOrEmpty(S("")));
    EXPECT_FALSE(String::IsNullOrEmpty(S(" ")));

    struct Case
    {
        const char* a;
        const char* b;
        int compare;
        int compareIgnoringCase;
        int ordinalSign;
    } cases[] = {
        {"apple", "banana", -1, -1, -1}, {"apple", "Apple", -1, 0, 1}, // lower case first, ordinal puts 'A' first
        {"Zebra", "apple", 1, 1, -1},                                  // letters compare without case
        {"abc", "ab", 1, 1, 1},          {"a-b", "a1", -1, -1, -1},    // punctuation before digits
        {"9", "a", -1, -1, -1},                                        // digits before letters
        {"_x", "ax", -1, -1, -1},        {"same", "same", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(String::Compare(S(c.a), S(c.b)), c.compare);
        EXPECT_EQ(String::Compare(S(c.b), S(c.a)), -c.compare);
        EXPECT_EQ(String::Compare(S(c.a), S(c.b), true), c.compareIgnoringCase);
        int ordinal = String::CompareOrdinal(S(c.a), S(c.b));
        EXPECT_EQ((ordinal > 0) - (ordinal < 0), c.ordinalSign);
    }
    EXPECT_EQ(String::Compare(StringRef(), S("")), -1);
    EXPECT_EQ(String::CompareOrdinal(S("a"), StringRef()), 1);
    EXPECT_EQ(S("b")->CompareTo(S("a")), 1);
}

TEST(SystemString, SearchingSplittingAndSubstrings)
{
    StringRef text = S("one,two,,three");
    EXPECT_EQ(text->IndexOf(u','), 3);
    EXPECT_EQ(text->IndexOf(u',', 4), 7);
    EXPECT_EQ(text->IndexOf(u'z'), -1);
    EXPECT_EQ(text->IndexOf(S("two")), 4);
    EXPECT_EQ(text->IndexOf(S("")), 0);
    EXPECT_EQ(text->IndexOf(S("o"), 3), 6);
    EXPECT_EQ(text->IndexOf(S("three!")), -1);
    EXPECT_EQ(text->IndexOf(u'e', text->GetLength()), -1); // the end is a valid start
    EXPECT_EQ(text->LastIndexOf(u'o'), 6);
    EXPECT_EQ(text->LastIndexOf(S("e")), 13);
    EXPECT_EQ(text->IndexOfAny(Chars(u"wt")), 4);
    EXPECT_TRUE(text->Contains(S(",,")));
    EXPECT_TRUE(text->StartsWith(S("one")));
    EXPECT_TRUE(text->EndsWith(S("three")));
    EXPECT_FALSE(text->EndsWith(S("one,two,,three!")));

    typedef std::vector<std::string> V;
    EXPECT_EQ(Pieces(text->Split(u',')), (V{"one", "two", "", "three"}));
    EXPECT_EQ(Pieces(text->Split(Chars(u","), kTarnicSplitRemoveEmptyEntries)), (V{"one", "two", "three"}));
    EXPECT_EQ(Pieces(S("a b\tc")->Split(Ref<Array<char16_t>>())), (V{"a", "b", "c"}));
    EXPECT_EQ(Pieces(S("a;b,c")->Split(Chars(u",;"))), (V{"a", "b", "c"}));
    EXPECT_EQ(Pieces(S("")->Split(u',')), (V{""}));
    EXPECT_EQ(Pieces(S(",")->Split(u',')), (V{"", ""}));
    EXPECT_EQ(Pieces(S(",,")->Split(Chars(u","), kTarnicSplitRemoveEmptyEntries)), V{});

    EXPECT_EQ(U(text->Substring(4)), "two,,three");
    EXPECT_EQ(U(text->Substring(4, 3)), "two");
    EXPECT_EQ(text->Substring(0, text->GetLength()).Get(), text.Get());
    EXPECT_EQ(U(text->Substring(text->GetLength())), "");

    struct Failure
    {
        const char* what;
        std::function<void()> body;
        const char* expected;
    } failures[] = {
        {"substring negative start", [&] { text->Substring(-1); },
         "System.ArgumentOutOfRangeException: StartIndex cannot be less than zero.\nParameter name: startIndex"},
        {"substring past the end", [&] { text->Substring(15); },
         "System.ArgumentOutOfRangeException: startIndex cannot be larger than length of string.\nParameter name: "
         "startIndex"},
        {"substring too long", [&] { text->Substring(10, 5); },
         "System.ArgumentOutOfRangeException: Index and length must refer to a location within the string.\n"
         "Parameter name: length"},
        {"substring negative length", [&] { text->Substring(1, -1); },
         "System.ArgumentOutOfRangeException: Length cannot be less than zero.\nParameter name: length"},
        {"index of null", [&] { text->IndexOf(StringRef()); },
         "System.ArgumentNullException: Value cannot be null.\nParameter name: value"},
        {"index start outside", [&] { text->IndexOf(u'a', 15); },
         "System.ArgumentOutOfRangeException: Index was out of range. Must be non-negative and less than the size of "
         "the collection.\nParameter name: startIndex"},
        {"split options", [&] { text->Split(Chars(u","), 7); }, "System.ArgumentException: Illegal enum value: 7."},
        {"char index", [&] { text->get_Chars(14); },
         "System.IndexOutOfRangeException: Index was outside the bounds of the array."},
        {"range error without a parameter name", [&] { tarnic_raise_argument_out_of_range(nullptr, "Out."); },
         "System.ArgumentOutOfRangeException: Out."},
        {"null error without a parameter name", [&] { tarnic_raise_argument_null(nullptr); },
         "System.ArgumentNullException: Value cannot be null."},
    };
    for (const Failure& f : failures)
        EXPECT_EQ(Describe(Raised(f.body)), f.expected) << f.what;
}

TEST(SystemString, MethodsAreReachableByName)
{
    StringRef text = S("hello world");
    Array<Ref<TarnicObject>>* args = Array<Ref<TarnicObject>>::New(2);
    args->Data()[0] = TarnicBox<int32_t>(6);
    args->Data()[1] = TarnicBox<int32_t>(5);
    EXPECT_EQ(U(static_cast<TarnicString*>(tarnic_runtime_invoke_member(text.Get(), "Substring", args))), "world");
    EXPECT_EQ(TarnicUnbox<int32_t>(tarnic_runtime_invoke_member(text.Get(), "get_Length", nullptr)), 11);
}

TEST(StringBuilder, BuildsEditsAndGrows)
{
    using System::Text::StringBuilder;
    Ref<StringBuilder> builder = TarnicNew<StringBuilder>();
    builder->Append(S("x="))->Append(int32_t(-3))->Append(u',')->Append(1.5f)->Append(u',')->Append(true);
    builder->Append(Ref<TarnicObject>())->Append(Ref<TarnicObject>(TarnicBox(0.25)));
    EXPECT_EQ(U(builder->ToString()), "x=-3,1.5,True0.25");
    builder->Clear()->AppendFormat(S("{0}-{1}"), Ref<TarnicObject>(S("a")), Ref<TarnicObject>(TarnicBox<int64_t>(9)));
    builder->AppendLine()->AppendLine(S("end"));
    EXPECT_EQ(U(builder->ToString()), "a-9\nend\n");

    // Growth well past the first capacity keeps every unit, surviving a collection.
    builder->Clear();
    for (int i = 0; i < 500; ++i)
        builder->Append(static_cast<char16_t>(u'a' + i % 26));
    tarnic_gc_collect();
    EXPECT_EQ(builder->get_Length(), 500);
    EXPECT_GE(builder->get_Capacity(), 500);
    EXPECT_EQ(builder->get_Chars(499), u'a' + 499 % 26);

    builder = TarnicNew<StringBuilder>(S("hello world"));
    builder->Insert(5, S(","))->Remove(0, 1)->Insert(0, S("J"))->Replace(S("world"), S("there"))->Replace(u'l', u'L');
    EXPECT_EQ(U(builder->ToString()), "JeLLo, there");
    EXPECT_EQ(U(builder->ToString(7, 5)), "there");
    builder->set_Length(2);
    builder->set_Chars(1, u'!');
    EXPECT_EQ(U(builder->ToString()), "J!");
    // Formatting sees a builder as any object: its text is what System.Object's ToString gives.
    Ref<TarnicObject> asObject(builder);
    EXPECT_EQ(U(asObject->ToString()), "J!");
    EXPECT_EQ(U(TarnicNew<StringBuilder>()->AppendFormat(S("<{0}>"), asObject)->ToString()), "<J!>");
    builder->set_Length(3);
    EXPECT_EQ(builder->get_Chars(2), u'\0');
    builder->Append(u'-', 3);
    EXPECT_EQ(builder->get_Length(), 6);

    // An object made without its constructor still works.
    StringBuilder* raw = static_cast<StringBuilder*>(tarnic_object_new(StringBuilder::StaticClass()));
    EXPECT_EQ(U(raw->Append(S("ok"))->ToString()), "ok");

    struct Failure
    {
        std::function<void()> body;
        const char* expectedClass;
    } failures[] = {
        {[&] { builder->Remove(4, 3); }, "System.ArgumentOutOfRangeException"},
        {[&] { builder->Insert(7, S("x")); }, "System.ArgumentOutOfRangeException"},
        {[&] { builder->get_Chars(6); }, "System.ArgumentOutOfRangeException"},
        {[&] { builder->set_Length(-1); }, "System.ArgumentOutOfRangeException"},
        {[&] { builder->Replace(S(""), S("x")); }, "System.ArgumentException"},
        {[&] { TarnicNew<StringBuilder>(int32_t(-1)); }, "System.ArgumentOutOfRangeException"},
    };
    for (const Failure& f : failures) {
        System::Exception* exception = Raised(f.body);
        ASSERT_NE(exception, nullptr) << f.expectedClass;
        EXPECT_EQ(tarnic_class_get_full_name(exception->GetClass()), f.expectedClass);
    }
    EXPECT_EQ(U(builder->ToString()), std::string("J!\0---", 6)); // failed edits changed nothing
}

TEST(SystemMath, RoundingNaNAndOverflowRules)
{
    using System::Math;
    struct RoundCase
    {
        double value;
        double expected;
    } rounds[] = {{0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0}, {-2.5, -2.0}, {-3.5, -4.0}, {2.4999, 2.0}, {-0.4, -0.0}};
    for (const RoundCase& c : rounds)
        EXPECT_EQ(Math::Round(c.value), c.expected) << c.value;
    EXPECT_TRUE(std::signbit(Math::Round(-0.4)));
    EXPECT_EQ(Math::Round(2.125, 2), 2.12); // an exact half goes to the even neighbour
    EXPECT_EQ(Math::Round(2.375, 2), 2.38);
    EXPECT_EQ(Math::Round(2.5, 0), 2.0);
    EXPECT_EQ(Math::Round(1e17, 3), 1e17);
    EXPECT_TRUE(std::isnan(Math::Round(std::nan(""))));

    EXPECT_TRUE(std::isnan(Math::Max(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(Math::Max(1.0, std::nan(""))));
    EXPECT_TRUE(std::isnan(Math::Min(1.0f, std::nanf(""))));
    EXPECT_EQ(Math::Max(int32_t(-1), int32_t(3)), 3);
    EXPECT_EQ(Math::Min(2.0, -2.0), -2.0);
    EXPECT_EQ(Math::Sign(-0.0), 0);
    EXPECT_EQ(Math::Sign(int64_t(-7)), -1);
    EXPECT_EQ(Math::Abs(int32_t(-5)), 5);
    EXPECT_TRUE(std::isnan(Math::Log(-1.0, 2.0)));
    EXPECT_TRUE(std::isnan(Math::Log(5.0, 1.0)));
    EXPECT_DOUBLE_EQ(Math::Log(8.0, 2.0), 3.0);

    EXPECT_EQ(Describe(Raised([] { Math::Abs(INT32_MIN); })),
              "System.OverflowException: Negating the minimum value of a twos complement number is invalid.");
    EXPECT_EQ(Describe(Raised([] { Math::Abs(INT64_MIN); })).rfind("System.OverflowException", 0), 0u);
    EXPECT_EQ(Describe(Raised([] { Math::Sign(std::nan("")); })),
              "System.ArithmeticException: Function does not accept floating point Not-a-Number values.");
    EXPECT_EQ(Describe(Raised([] { Math::Round(1.0, 16); })).rfind("System.ArgumentOutOfRangeException", 0), 0u);
}

TEST(SystemRandom, SeededSequenceMatchesThePublishedGenerator)
{
    struct Case
    {
        int32_t seed;
        int32_t expected[5];
    } cases[] = {
        {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829}},
        {42, {1434747710, 302596119, 269548474, 1122627734, 361709742}},
    };
    for (const Case& c : cases) {
        Ref<System::Random> random = TarnicNew<System::Random>(c.seed);
        for (int32_t expected : c.expected)
            EXPECT_EQ(random->Next(), expected) << "seed " << c.seed;
    }
    // Negative seeds use their magnitude; the minimum one is clamped.
    Ref<System::Random> positive = TarnicNew<System::Random>(12345);
    Ref<System::Random> negative = TarnicNew<System::Random>(-12345);
    Ref<System::Random> minimum = TarnicNew<System::Random>(INT32_MIN);
    Ref<System::Random> maximum = TarnicNew<System::Random>(INT32_MAX);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(positive->Next(), negative->Next());
        EXPECT_EQ(minimum->Next(), maximum->Next());
    }
}

TEST(SystemRandom, RangesAndArguments)
{
    Ref<System::Random> random = TarnicNew<System::Random>(7);
    Ref<System::Random> twin = TarnicNew<System::Random>(7);
    for (int i = 0; i < 2000; ++i) {
        double sample = twin->NextDouble();
        int32_t below = random->Next(10);
        EXPECT_EQ(below, static_cast<int32_t>(sample * 10));
        ASSERT_GE(below, 0);
        ASSERT_LT(below, 10);
        int32_t ranged = random->Next(-5, 5);
        twin->Next();
        ASSERT_GE(ranged, -5);
        ASSERT_LT(ranged, 5);
        int32_t wide = random->Next(INT32_MIN, INT32_MAX); // a range above 2^31 takes two samples
        twin->Next();
        twin->Next();
        ASSERT_LT(wide, INT32_MAX);
    }
    EXPECT_EQ(random->Next(0), 0);
    EXPECT_EQ(random->Next(3, 3), 3);
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(64);
    random->NextBytes(bytes);
    int nonZero = 0;
    for (int32_t i = 0; i < 64; ++i)
        nonZero += bytes->Data()[i] != 0;
    EXPECT_GT(nonZero, 32);

    EXPECT_EQ(Describe(Raised([&] { random->Next(-1); })),
              "System.ArgumentOutOfRangeException: 'maxValue' must be greater than zero.\nParameter name: maxValue");
    EXPECT_EQ(Describe(Raised([&] { random->Next(2, 1); })).rfind("System.ArgumentOutOfRangeException", 0), 0u);
    EXPECT_EQ(Describe(Raised([&] { random->NextBytes(nullptr); })).rfind("System.ArgumentNullException", 0), 0u);
}

} // namespace
