#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/shaders/FastPropertyName.h"

#include <gtest/gtest.h>

namespace {
// The start-up callbacks never run in this program: each test creates the registry itself and
// destroys it at the end. Queued names must outlive the registry, hence the statics.
TEST(FastPropertyName, QueuedBeforeTheRegistryThenResolvedInOrder)
{
    static FastPropertyName first, second, again;
    EXPECT_EQ(first.GetIndex(), -1);
    EXPECT_STREQ(first.GetName(), "<noninit>");
    first.Init("_QueuedFirst");
    second.Init("_QueuedSecond");
    again.Init("_QueuedFirst");
    EXPECT_EQ(first.GetIndex(), -1);
    EXPECT_EQ(second.GetIndex(), -1);

    InitializeFastPropertyNames();
    ASSERT_GE(first.GetIndex(), 0);
    EXPECT_EQ(second.GetIndex(), first.GetIndex() + 1);
    EXPECT_EQ(again.GetIndex(), first.GetIndex());
    EXPECT_STREQ(second.GetName(), "_QueuedSecond");

    // A name that is new after start-up gets the next ordinary id; an old one keeps its id.
    FastPropertyName fresh("_MadeAfterStartUp");
    EXPECT_EQ(fresh.GetIndex(), second.GetIndex() + 1);
    char copy[] = "_MadeAfterStartUp";
    FastPropertyName same(copy);
    copy[1] = 'X';
    EXPECT_EQ(same.GetIndex(), fresh.GetIndex());
    EXPECT_STREQ(fresh.GetName(), "_MadeAfterStartUp"); // the registry holds its own copy

    // A second creation does nothing.
    InitializeFastPropertyNames();
    EXPECT_EQ(FastPropertyName("_QueuedSecond").GetIndex(), second.GetIndex());

    // Without the registry ordinary names are unknown; re-creating it replays the queue.
    CleanupFastPropertyNames();
    EXPECT_STREQ(second.GetName(), "<noninit>");
    int32_t secondId = second.GetIndex();
    InitializeFastPropertyNames();
    EXPECT_EQ(second.GetIndex(), secondId);
    EXPECT_STREQ(second.GetName(), "_QueuedSecond");
    CleanupFastPropertyNames();
}

TEST(FastPropertyName, BuiltinVectorsAndUnknownIds)
{
    InitializeFastPropertyNames();
    FastPropertyName sh("vorla_SHAr");
    EXPECT_EQ(sh.GetIndex(), GetBuiltinShaderVectorID(kShaderVecSHAr));
    EXPECT_STREQ(sh.GetName(), "vorla_SHAr");

    FastPropertyName unknown;
    const int32_t ids[] = {-1, 0x3FFFFFF0, 0x40000000 | 200, int32_t(0x80000001u), int32_t(0xC0000000u)};
    for (int32_t id : ids) {
        unknown.m_Index = id;
        EXPECT_STREQ(unknown.GetName(), "<noninit>") << id;
    }
    FastPropertyName null(nullptr);
    EXPECT_EQ(null.GetIndex(), -1);
    CleanupFastPropertyNames();
}
} // namespace
