#include "Runtime/foundation/strings/SmallString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
TEST(SmallString, InlineUpToSevenThenExactHeapBlocks)
{
    SmallString s(kMemLabelTempAlloc);
    EXPECT_EQ(s.GetLabel(), kMemLabelTempAlloc);
    s.Assign("1234567");
    EXPECT_TRUE(s.IsInline());
    EXPECT_STREQ(s.c_str(), "1234567");

    s.Assign("12345678");
    EXPECT_FALSE(s.IsInline());
    EXPECT_EQ(s.capacity(), 8u); // a block of 9 bytes
    EXPECT_STREQ(s.c_str(), "12345678");

    // Shorter text reuses the owned block; longer text gets a new exact one.
    s.Assign("abc");
    EXPECT_EQ(s.capacity(), 8u);
    EXPECT_STREQ(s.c_str(), "abc");
    s.Assign("abcdefghijklmnop");
    EXPECT_EQ(s.capacity(), 16u);
    EXPECT_STREQ(s.c_str(), "abcdefghijklmnop");
}

TEST(SmallString, ReserveKeepsTheText)
{
    SmallString s;
    s.Reserve(5);
    EXPECT_TRUE(s.IsInline());
    s.Assign("hello");
    s.Reserve(20);
    EXPECT_EQ(s.capacity(), 20u);
    EXPECT_STREQ(s.c_str(), "hello");
    s.Reserve(10); // never shrinks
    EXPECT_EQ(s.capacity(), 20u);
}

TEST(SmallString, AssignFromItsOwnText)
{
    for (const char* text : {"abcdef", "abcdefghijklmnopqrstuvwxyz"}) {
        SmallString s(text);
        s.Assign(s.c_str() + 2, 3);
        EXPECT_STREQ(s.c_str(), "cde");
        EXPECT_EQ(s.size(), 3u);
    }
}

TEST(SmallString, BorrowedTextIsNeverWrittenOrFreed)
{
    const char source[] = "borrowed text here";
    SmallString s;
    s.AssignBorrowed(source, 8);
    EXPECT_TRUE(s.IsBorrowed());
    EXPECT_EQ(s.capacity(), 0u);
    EXPECT_EQ(s.data(), source);
    // Read as a C string it ends at its own length, in its own storage.
    EXPECT_STREQ(s.c_str(), "borrowed");
    EXPECT_FALSE(s.IsBorrowed());
    s.AssignBorrowed(source, 3);
    EXPECT_STREQ(s.c_str(), "bor");
    EXPECT_TRUE(s.IsInline());
    s.AssignBorrowed(source, 8);

    // Even a piece of the borrowed text is copied into own storage.
    s.Assign(s.data() + 9, 4);
    EXPECT_TRUE(s.IsInline());
    EXPECT_STREQ(s.c_str(), "text");
    EXPECT_STREQ(source, "borrowed text here");

    s.AssignBorrowed(source, 8);
    s.Reserve(12);
    EXPECT_FALSE(s.IsBorrowed());
    EXPECT_EQ(std::strncmp(s.c_str(), "borrowed", 9), 0);
}

TEST(SmallString, CopyAndMoveFixTheInlinePointer)
{
    SmallString a("short");
    SmallString b(a);
    SmallString c(static_cast<SmallString&&>(a));
    EXPECT_TRUE(b.IsInline());
    EXPECT_TRUE(c.IsInline());
    EXPECT_STREQ(c.c_str(), "short");

    SmallString longText("a longer text than seven");
    const char* block = longText.c_str();
    SmallString moved(static_cast<SmallString&&>(longText));
    EXPECT_EQ(moved.c_str(), block); // the heap block changes hands
    EXPECT_TRUE(longText.empty());
    EXPECT_TRUE(moved == "a longer text than seven");
    b = moved;
    EXPECT_TRUE(b == moved);
}
} // namespace
