// A string builder with a maximum capacity, and regular expressions over PCRE2: matches,
// bad patterns and a pattern that backtracks past the match limit.
#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/text/Regex.h"
#include "Platform/tarnic/text/StringBuilder.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"
#include "Platform/tarnic/text/tests/TextTestSupport.h"

namespace {

using System::Text::StringBuilder;
using System::Text::RegularExpressions::Regex;
using System::Text::RegularExpressions::RegexMatchTimeoutException;
using TextTests::Raised;
using TextTests::S;

bool RaisedOf(TarnicClass* klass, System::Exception* exception)
{
    return exception != nullptr && exception->GetClass() == klass;
}

TEST(StringBuilder, NeverGrowsPastItsMaximum)
{
    TarnicClass* outOfRange = System::ArgumentOutOfRangeException::StaticClass();
    Ref<StringBuilder> builder = TarnicNew<StringBuilder>(4, 10);
    EXPECT_EQ(10, builder->get_MaxCapacity());
    builder->Append(S("0123456789"));
    EXPECT_EQ(10, builder->get_Length());
    EXPECT_LE(builder->get_Capacity(), 10);
    EXPECT_TRUE(RaisedOf(outOfRange, Raised([&] { builder->Append(u'x'); })));
    EXPECT_TRUE(RaisedOf(outOfRange, Raised([&] { builder->Insert(0, S("y")); })));
    EXPECT_TRUE(RaisedOf(outOfRange, Raised([&] { builder->set_Length(11); })));
    // A failed append leaves the text as it was.
    EXPECT_EQ("0123456789", tarnic_string_to_utf8(builder->ToString().Get()));
    builder->Clear()->Append(S("abc"));
    EXPECT_EQ(3, builder->get_Length());

    // The game's typewriter builder: 549 characters and a terminator fit, one more does not.
    Ref<StringBuilder> typewriter = TarnicNew<StringBuilder>(550, 550);
    typewriter->Append(u'a', 549)->Append(u'\0');
    EXPECT_TRUE(RaisedOf(outOfRange, Raised([&] { typewriter->Append(u'b'); })));

    EXPECT_TRUE(RaisedOf(outOfRange, Raised([] { TarnicNew<StringBuilder>(11, 10); })));
    EXPECT_TRUE(RaisedOf(outOfRange, Raised([] { TarnicNew<StringBuilder>(0, 0); })));
    EXPECT_TRUE(RaisedOf(outOfRange, Raised([] { TarnicNew<StringBuilder>(-1, 10); })));
    EXPECT_EQ(INT32_MAX, TarnicNew<StringBuilder>()->get_MaxCapacity());
}

TEST(Regex, MatchesReportValueAndPlace)
{
    const struct
    {
        const char* pattern;
        const char* input;
        bool matches;
        const char* value;
        int32_t index;
    } cases[] = {
        {"^[A-Za-z0-9_]{1,16}$", "Player_01", true, "Player_01", 0},
        {"^[A-Za-z0-9_]{1,16}$", "bad name", false, "", 0},
        {"^[A-Za-z0-9_]{1,16}$", "", false, "", 0},
        {"^[A-Za-z0-9_]{1,16}$", "abcdefghijklmnopq", false, "", 0},
        {"^[0-9]{1,9}$", "123456789", true, "123456789", 0},
        {"^[0-9]{1,9}$", "1234567890", false, "", 0},
        {"[0-9]+", "score 42 pts", true, "42", 6},
        {"\u00e9t\u00e9", "l'\u00e9t\u00e9", true, "\u00e9t\u00e9", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.input);
        Ref<Regex> regex = TarnicNew<Regex>(S(c.pattern));
        EXPECT_EQ(c.matches, regex->IsMatch(S(c.input)));
        Ref<System::Text::RegularExpressions::Match> match = Regex::Match(S(c.input), S(c.pattern));
        EXPECT_EQ(c.matches, match->get_Success());
        EXPECT_EQ(c.value, tarnic_string_to_utf8(match->get_Value().Get()));
        if (c.matches) {
            EXPECT_EQ(c.index, match->get_Index());
        }
    }
    // A NUL unit is text like any other.
    const char16_t units[] = {u'a', u'\0', u'b'};
    EXPECT_TRUE(Regex::IsMatch(tarnic_string_new_utf16(units, 3), S("^a\\x00b$")));
}

TEST(Regex, BadPatternsAndRunawayMatchesRaise)
{
    System::Exception* bad = Raised([] { TarnicNew<Regex>(S("([a-z")); });
    ASSERT_TRUE(RaisedOf(System::ArgumentException::StaticClass(), bad));
    EXPECT_NE(std::string::npos, tarnic_string_to_utf8(bad->get_Message().Get()).find("([a-z"));
    EXPECT_TRUE(RaisedOf(System::ArgumentNullException::StaticClass(), Raised([] { TarnicNew<Regex>(nullptr); })));
    EXPECT_TRUE(RaisedOf(System::ArgumentNullException::StaticClass(),
                         Raised([] { TarnicNew<Regex>(S("a"))->IsMatch(nullptr); })));

    // Nested repetition over a long run that finally fails backtracks exponentially.
    std::string input(40, 'a');
    input += '!';
    Ref<Regex> runaway = TarnicNew<Regex>(S("^(a+)+$"));
    EXPECT_TRUE(
        RaisedOf(RegexMatchTimeoutException::StaticClass(), Raised([&] { runaway->IsMatch(S(input.c_str())); })));
    // The same regex still answers a short input.
    EXPECT_TRUE(runaway->IsMatch(S("aaa")));

    // Compiled patterns live on the collected heap: a kept regex survives collections of
    // many dropped ones.
    Ref<Regex> kept = TarnicNew<Regex>(S("^k[0-9]+$"));
    for (int i = 0; i < 2000; ++i)
        TarnicNew<Regex>(S("x[0-9]*y"))->IsMatch(S("x12y"));
    tarnic_gc_collect();
    tarnic_gc_collect();
    EXPECT_TRUE(kept->IsMatch(S("k123")));
    EXPECT_FALSE(kept->IsMatch(S("k12a")));
}

} // namespace
