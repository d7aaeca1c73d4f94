// Composite and numeric formatting in the invariant culture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/text/TarnicFormat.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"
#include "Platform/tarnic/text/tests/TextTestSupport.h"

namespace FormatTests {

// A class with its own ToString, and one with a formatted ToString.
class Named : public System::Object
{
    TARNIC_CLASS(Named, System::Object)
    Ref<System::String> ToString() { return tarnic_string_new("named"); }
};
class Plain : public System::Object
{
    TARNIC_CLASS(Plain, System::Object)
};
class Formatted : public System::Object
{
    TARNIC_CLASS(Formatted, System::Object)
    Ref<System::String> ToString(Ref<System::String> format)
    {
        return System::String::Concat(Ref<System::String>(tarnic_string_new("f:")), format);
    }
};

} // namespace FormatTests

TARNIC_DEFINE_CLASS(FormatTests::Named, "FormatTests", "Named",
                    [](TarnicClassBuilder& b) { b.Method<&FormatTests::Named::ToString>("ToString"); })
TARNIC_DEFINE_CLASS(FormatTests::Plain, "FormatTests", "Plain", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(FormatTests::Formatted, "FormatTests", "Formatted",
                    [](TarnicClassBuilder& b) { b.Method<&FormatTests::Formatted::ToString>("ToString"); })

namespace {

using TextTests::Raised;
using TextTests::S;
typedef Ref<System::String> StringRef;
typedef Ref<TarnicObject> ObjectRef;

std::string Utf8(const std::u16string& text)
{
    TarnicString* s = tarnic_string_new_utf16(text.data(), static_cast<int32_t>(text.size()));
    return tarnic_string_to_utf8(s);
}

std::u16string Wide(const char* text)
{
    TarnicString* s = tarnic_string_new(text);
    return std::u16string(s->GetChars(), static_cast<size_t>(s->GetLength()));
}

std::string FormatOne(const char* format, TarnicObject* arg)
{
    return tarnic_string_to_utf8(System::String::Format(S(format), ObjectRef(arg)).Get());
}

TEST(TarnicFormat, NumbersInStandardAndCustomFormats)
{
    struct Case
    {
        const char* format;
        TarnicObject* value;
        const char* expected;
    } cases[] = {
        // Integers.
        {"{0}", TarnicBox<int32_t>(-42), "-42"},
        {"{0}", TarnicBox<int32_t>(INT32_MIN), "-2147483648"},
        {"{0}", TarnicBox<uint64_t>(UINT64_MAX), "18446744073709551615"},
        {"{0:D5}", TarnicBox<int32_t>(-42), "-00042"},
        {"{0:X}", TarnicBox<int32_t>(-1), "FFFFFFFF"},
        {"{0:x4}", TarnicBox<uint8_t>(0xAB), "00ab"},
        {"{0:X}", TarnicBox<int16_t>(-2), "FFFE"},
        {"{0:N0}", TarnicBox<int32_t>(1234567), "1,234,567"},
        {"{0:N}", TarnicBox<int32_t>(-1234), "-1,234.00"},
        {"{0:F1}", TarnicBox<int32_t>(7), "7.0"},
        {"{0:E2}", TarnicBox<int32_t>(12345), "1.23E+004"},
        {"{0:P0}", TarnicBox<int32_t>(1), "100 %"},
        // Floats: 7 significant digits, doubles 15, halves away from zero on those digits.
        {"{0}", TarnicBox(0.1f), "0.1"},
        {"{0}", TarnicBox(1234567.0f), "1234567"},
        {"{0}", TarnicBox(12345678.0f), "1.234568E+07"},
        {"{0}", TarnicBox(1.0 / 3), "0.333333333333333"},
        {"{0}", TarnicBox(1e-5), "1E-05"},
        {"{0}", TarnicBox(0.0001), "0.0001"},
        {"{0}", TarnicBox(1e20), "1E+20"},
        {"{0}", TarnicBox(-0.0), "0"},
        {"{0}", TarnicBox(std::nan("")), "NaN"},
        {"{0}", TarnicBox(-std::numeric_limits<double>::infinity()), "-Infinity"},
        {"{0:F0}", TarnicBox(2.5), "3"},
        {"{0:F2}", TarnicBox(0.125), "0.13"},
        {"{0:F2}", TarnicBox(-0.001), "0.00"},
        {"{0:F2}", TarnicBox(1.005), "1.01"},
        {"{0:F3}", TarnicBox(0.1f), "0.100"},
        {"{0:F1}", TarnicBox(9.96), "10.0"},
        {"{0:G3}", TarnicBox(1234.5), "1.23E+03"},
        {"{0:g2}", TarnicBox(0.000123), "0.00012"},
        {"{0:E}", TarnicBox(-1234.5678), "-1.234568E+003"},
        {"{0:e1}", TarnicBox(0.0), "0.0e+000"},
        {"{0:P1}", TarnicBox(0.1234), "12.3 %"},
        {"{0:N2}", TarnicBox(1234567.891), "1,234,567.89"},
        {"{0:R}", TarnicBox(0.1), "0.1"},
        {"{0:R}", TarnicBox(1.0 / 3), "0.33333333333333331"},
        {"{0:R}", TarnicBox(0.3f), "0.3"},
        // Custom formats.
        {"{0:0.00}", TarnicBox(3.14159), "3.14"},
        {"{0:00}", TarnicBox<int32_t>(5), "05"},
        {"{0:#}", TarnicBox<int32_t>(0), ""},
        {"{0:0.##}", TarnicBox(1.5), "1.5"},
        {"{0:0.##}", TarnicBox(2.0), "2"},
        {"{0:#,##0}", TarnicBox<int32_t>(1234567), "1,234,567"},
        {"{0:#,##0.00}", TarnicBox(-1234.5), "-1,234.50"},
        {"{0:00.0}", TarnicBox(3.14159), "03.1"},
        {"{0:.00}", TarnicBox(1.5), "1.50"},
        {"{0:0%}", TarnicBox(0.256), "26%"},
        {"{0:0,}", TarnicBox<int32_t>(1234567), "1235"},
        {"{0:+0;(0);zero}", TarnicBox<int32_t>(5), "+5"},
        {"{0:+0;(0);zero}", TarnicBox<int32_t>(-5), "(5)"},
        {"{0:+0;(0);zero}", TarnicBox<int32_t>(0), "zero"},
        {"{0:0.0;-0.0;zero}", TarnicBox(0.04), "zero"},
        {"{0:'#'0 \"pts\"}", TarnicBox<int32_t>(7), "#7 pts"},
        {"{0:\\#00}", TarnicBox<int32_t>(7), "#07"},
        {"{0:0\xC2\xB0}", TarnicBox<int32_t>(90), "90\xC2\xB0"},
        {"{0:0000}", TarnicBox<int32_t>(-12), "-0012"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatOne(c.format, c.value), c.expected) << c.format;
}

TEST(TarnicFormat, CompositeItemsAlignmentBracesAndObjects)
{
    Array<ObjectRef>* args = Array<ObjectRef>::New(6);
    args->Data()[0] = S("ab");
    args->Data()[1] = TarnicBox<int32_t>(7);
    args->Data()[2] = nullptr;
    args->Data()[3] = TarnicBox(true);
    args->Data()[4] = TarnicBox<char16_t>(u'x');
    args->Data()[5] = TarnicNew<FormatTests::Named>();
    struct Case
    {
        const char* format;
        const char* expected;
    } cases[] = {
        {"[{0,4}]", "[  ab]"},
        {"[{0,-4}]", "[ab  ]"},
        {"[{1, 3:00}]", "[ 07]"},
        {"{{{1}}}", "{7}"},
        {"{2}|{3}|{4}|{5}", "|True|x|named"},
        {"{0}{0}{1}", "abab7"},
        {"no items", "no items"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnic_string_to_utf8(System::String::Format(S(c.format), args).Get()), c.expected) << c.format;

    // Objects: their ToString, the formatted one when a format is given, else the class name.
    EXPECT_EQ(FormatOne("{0}", TarnicNew<FormatTests::Plain>()), "FormatTests.Plain");
    EXPECT_EQ(FormatOne("{0:abc}", TarnicNew<FormatTests::Formatted>()), "f:abc");
    EXPECT_EQ(FormatOne("{0}", TarnicNew<FormatTests::Formatted>()), "FormatTests.Formatted");
    EXPECT_EQ(tarnic_string_to_utf8(tarnic_object_to_string(nullptr)), "");
    EXPECT_EQ(Utf8(tarnic_format_double(0.5, Wide("P"), false)), "50.00 %");
}

TEST(TarnicFormat, MalformedFormatsRaise)
{
    const char* kBad = "Input string was not in a correct format.";
    const char* kIndex =
        "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
    struct Case
    {
        const char* format;
        TarnicClass* expectedClass;
        const char* message;
    } cases[] = {
        {"{", System::FormatException::StaticClass(), kBad},
        {"}", System::FormatException::StaticClass(), kBad},
        {"{0", System::FormatException::StaticClass(), kBad},
        {"{a}", System::FormatException::StaticClass(), kBad},
        {"{0,}", System::FormatException::StaticClass(), kBad},
        {"{0:F2", System::FormatException::StaticClass(), kBad},
        {"{1}", System::FormatException::StaticClass(), kIndex},
        {"{0:Q}", System::FormatException::StaticClass(), "Format specifier was invalid."},
        {"{0:D}", System::FormatException::StaticClass(), "Format specifier was invalid."},
    };
    for (const Case& c : cases) {
        System::Exception* exception = Raised([&] { FormatOne(c.format, TarnicBox(1.5)); });
        ASSERT_NE(exception, nullptr) << c.format;
        EXPECT_EQ(exception->GetClass(), c.expectedClass) << c.format;
        EXPECT_EQ(tarnic_string_to_utf8(exception->get_Message().Get()), c.message) << c.format;
    }
    System::Exception* exception = Raised([] { System::String::Format(nullptr, ObjectRef()); });
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::ArgumentNullException::StaticClass());
    exception = Raised([] { System::String::Format(S("{0}"), Ref<Array<ObjectRef>>()); });
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::ArgumentNullException::StaticClass());
}

} // namespace
