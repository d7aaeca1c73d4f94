#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "Runtime/foundation/utility/StringUtility.h"

namespace {
TEST(StringUtility, ByteSizeToTextRanges)
{
    const struct
    {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {-1, "Unknown"},
        {0, "0 B"},
        {511, "511 B"},
        {512, "0.5 KB"},
        {524287, "512.0 KB"},
        {524288, "0.5 MB"},
        {1572864, "1.5 MB"},
        {536870911, "512.0 MB"},
        {536870912, "0.50 GB"},
        {1073741824, "1.00 GB"},
        {INT64_MAX, "8589934592.00 GB"},
    };
    for (const auto& c : cases) {
        SmallString text = ByteSizeToText(c.bytes);
        EXPECT_STREQ(c.text, text.c_str()) << c.bytes;
        EXPECT_EQ(kMemLabelString, text.GetLabel());
    }
}

TEST(StringUtility, ParseSimpleFloat)
{
    const struct
    {
        const char* text;
        float value;
        size_t consumed;
    } cases[] = {
        {"12.5x", 12.5f, 4},  {"12.", 12.0f, 3}, {"-", -0.0f, 1}, {"+3", 3.0f, 2},
        {"-0.25", -0.25f, 5}, {"1e5", 1.0f, 1},  {" 1", 0.0f, 0}, {"", 0.0f, 0},
    };
    for (const auto& c : cases) {
        size_t consumed = 99;
        float value = ParseSimpleFloat(c.text, consumed);
        EXPECT_FLOAT_EQ(c.value, value) << c.text;
        EXPECT_EQ(c.consumed, consumed) << c.text;
    }
    size_t consumed;
    EXPECT_TRUE(std::signbit(ParseSimpleFloat("-", consumed)));
}

TEST(StringUtility, FormatStringCutsLongResults)
{
    EXPECT_STREQ("7 seven", FormatString("%d %s", 7, "seven").c_str());
    std::string longText(20000, 'x');
    EngineString cut = FormatString("%s", longText.c_str());
    EXPECT_EQ(10239u, cut.size());
    EXPECT_STREQ("-12", IntToString(-12).c_str());
    EXPECT_STREQ("4294967295", UnsignedIntToString(4294967295u).c_str());
    EXPECT_EQ(-42, StringToLong("-42abc"));
}

TEST(StringUtility, Comparisons)
{
    EXPECT_TRUE(StartsWith("archive:/x", "archive:"));
    EXPECT_FALSE(StartsWith("arc", "archive:"));
    EXPECT_FALSE(StartsWith("Archive:", "archive:"));
    EXPECT_TRUE(EndsWith("file.png", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("file.PNG", 8, ".png", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.PNG", 8, ".png", 4));
    // Only the given length of the text counts.
    EXPECT_TRUE(EndsWithCaseInsensitive("file.PNGxyz", 8, ".png", 4));
    EXPECT_FALSE(EndsWith("ng", 2, ".png", 4));

    EXPECT_EQ(0, StrCmp("abc", "abc"));
    EXPECT_LT(StrCmp("abc", "abd"), 0);
    EXPECT_GT(StrCmp("\xC0", "a"), 0); // unsigned bytes
    EXPECT_EQ(0, StrICmp("BatchMode", "batchmode"));
    EXPECT_NE(0, StrICmp("\xC0", "\xE0")); // bytes above 127 are not folded
    EXPECT_LT(StrICmp("ab", "abc"), 0);
}

TEST(StringUtility, Concatenation)
{
    EXPECT_STREQ("ab", ConcatStrings("a", "b").c_str());
    EXPECT_STREQ("x/y", ConcatStrings(EngineString("x/"), "y").c_str());
    EXPECT_STREQ("a", ConcatWithSeparator("a", "/", "").c_str());
    EXPECT_STREQ("b", ConcatWithSeparator("", "/", "b").c_str());
    EXPECT_STREQ("a/b", ConcatWithSeparator("a", "/", "b").c_str());
}

TEST(StringUtility, TrimString)
{
    EXPECT_STREQ("", TrimString("  ", " ").c_str());
    EXPECT_STREQ("a b", TrimString(" \ta b\t ", " \t").c_str());
    EXPECT_STREQ("abc", TrimString("abc", "").c_str());
}

TEST(StringUtility, SplitString)
{
    const struct
    {
        const char* text;
        int maximum;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,,c,", 0, {"a", "b", "c"}},
        {",,a", -1, {"a"}},
        {"a,b,c,d", 1, {"a,b,c,d"}},
        {"a,b,c,d", 2, {"a", "b,c,d"}},
        {"a,,b,c,d", 3, {"a", "b", "c,d"}},
        {"a,b", 5, {"a", "b"}},
        {"", 0, {}},
        {",,,", 0, {}},
    };
    for (const auto& c : cases) {
        dynamic_array<EngineString> out;
        out.emplace_back("kept"); // pieces are appended
        SplitString(c.text, ',', out, c.maximum);
        ASSERT_EQ(c.pieces.size() + 1, out.size()) << c.text << " max " << c.maximum;
        for (size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_STREQ(c.pieces[i].c_str(), out[i + 1].c_str()) << c.text;
    }
    dynamic_array<EngineString> words = SplitByCharacter("x  y z", 6, ' ');
    ASSERT_EQ(3u, words.size());
    EXPECT_STREQ("y", words[1].c_str());
    EXPECT_EQ(0u, BitsToWords(0));
    EXPECT_EQ(1u, BitsToWords(32));
    EXPECT_EQ(11u, BitsToWords(328));
}
} // namespace
