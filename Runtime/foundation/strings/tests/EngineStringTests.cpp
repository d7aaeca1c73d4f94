#include "Runtime/foundation/strings/EngineString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {
std::string Text(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('a' + i % 26);
    return s;
}

TEST(EngineString, StorageAndCapacityByLength)
{
    struct Case
    {
        size_t length;
        bool isInline;
        size_t capacity;
    };
    const Case cases[] = {{0, true, 22}, {22, true, 22}, {23, false, 31}, {48, false, 63}, {100, false, 111}};
    for (const Case& c : cases) {
        std::string text = Text(c.length);
        EngineString s(text.c_str());
        EXPECT_EQ(s.IsInline(), c.isInline) << c.length;
        EXPECT_EQ(s.capacity(), c.capacity) << c.length;
        EXPECT_EQ(s.size(), c.length);
        EXPECT_STREQ(s.c_str(), text.c_str());
    }
    EXPECT_EQ(sizeof(EngineString), 24u);
}

TEST(EngineString, GrowthDoublesTheOldCapacity)
{
    // 31-character heap string plus one: max(32, 62) requested, 64 allocated.
    EngineString heap(Text(31).c_str());
    ASSERT_EQ(heap.capacity(), 31u);
    heap += 'x';
    EXPECT_EQ(heap.capacity(), 63u);
    EXPECT_EQ(std::string(heap.c_str()), Text(31) + "x");

    // A non-empty inline string growing past 22: max(23, 44) requested, 48 allocated.
    EngineString small(Text(22).c_str());
    small += 'y';
    EXPECT_EQ(small.capacity(), 47u);
    EXPECT_EQ(std::string(small.c_str()), Text(22) + "y");

    // A shorter text keeps the heap block.
    heap.Assign("ab", 2);
    EXPECT_FALSE(heap.IsInline());
    EXPECT_EQ(heap.capacity(), 63u);
    EXPECT_STREQ(heap.c_str(), "ab");
}

TEST(EngineString, SourcesInsideTheStringItself)
{
    std::string text = Text(40);
    EngineString s(text.c_str());
    s.Assign(s.c_str() + 5, 20);
    EXPECT_EQ(std::string(s.c_str()), text.substr(5, 20));

    // Appending itself forces a new block while the source is the old one.
    EngineString t(Text(30).c_str());
    t.Append(t.c_str(), t.size());
    EXPECT_EQ(std::string(t.c_str()), Text(30) + Text(30));

    EngineString u("abcdef");
    u.Append(u.c_str() + 2, 3);
    EXPECT_STREQ(u.c_str(), "abcdefcde");

    EngineString& self = s;
    s = self;
    EXPECT_EQ(std::string(s.c_str()), text.substr(5, 20));
}

TEST(EngineString, CopyMoveConcatAndCompare)
{
    EngineString longText(Text(30).c_str());
    EngineString copy(longText);
    EXPECT_TRUE(copy == longText);
    EXPECT_NE(copy.c_str(), longText.c_str());

    EngineString moved(static_cast<EngineString&&>(copy));
    EXPECT_TRUE(moved == longText);
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(copy.IsInline());

    EXPECT_STREQ(EngineString::Concat("pre", EngineString("fix")).c_str(), "prefix");
    EXPECT_STREQ(EngineString::Concat(EngineString("pre"), "fix").c_str(), "prefix");
    EXPECT_STREQ((EngineString("a/") + "b" + EngineString("/c")).c_str(), "a/b/c");

    EXPECT_TRUE(EngineString("abc").Equals("abc"));
    EXPECT_FALSE(EngineString("abc").Equals("abcd"));
    EXPECT_FALSE(EngineString("ab\0c", 4).Equals("ab"));
    EXPECT_TRUE(EngineString("ab") < EngineString("abc"));
    EXPECT_TRUE(EngineString("abc") < EngineString("abd"));
    EXPECT_FALSE(EngineString("b") < EngineString("abc"));
    EXPECT_EQ(EngineString("\xff").Compare("a"), 1); // bytes compare unsigned
}

TEST(EngineString, LabelsAndTemporaryStrings)
{
    EXPECT_EQ(EngineString::GetLabel(), kMemLabelString);
    EXPECT_EQ(TempString::GetLabel(), kMemLabelTempAlloc);
    TempString temp(Text(40).c_str());
    EngineString general(temp);
    EXPECT_TRUE(general == temp);
    general = TempString("short");
    EXPECT_STREQ(general.c_str(), "short");
}

TEST(EngineString, TooLongIsALengthError)
{
    EngineString s;
    EXPECT_THROW(s.reserve(EngineString::kMaxLength + 1), std::length_error);
    EngineString t("abc");
    EXPECT_THROW(t.Append("x", EngineString::kMaxLength), std::length_error);
    EXPECT_STREQ(t.c_str(), "abc");
}

TEST(EngineString, SearchAndPieces)
{
    EngineString s("Data/Managed/file.dll");
    EXPECT_EQ(s.find('/'), 4u);
    EXPECT_EQ(s.find('/', 5), 12u);
    EXPECT_EQ(s.rfind('/'), 12u);
    EXPECT_EQ(s.rfind('/', 11), 4u);
    EXPECT_EQ(s.find("file"), 13u);
    EXPECT_EQ(s.find("none"), EngineString::npos);
    EXPECT_EQ(EngineString().rfind('x'), EngineString::npos);
    EXPECT_STREQ(s.substr(13).c_str(), "file.dll");
    EXPECT_STREQ(s.substr(0, 4).c_str(), "Data");
    EXPECT_STREQ(s.substr(100).c_str(), "");

    EngineString r("ab");
    r.resize(5, '-');
    EXPECT_STREQ(r.c_str(), "ab---");
    r.resize(1);
    EXPECT_STREQ(r.c_str(), "a");
}
} // namespace
