#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"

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
    const int32_t ids[] = {-1, 0x3FFFFFF0, 0x40000000 | 200, int32_t(0x80000000u | 19), int32_t(0xC0000000u | 25)};
    for (int32_t id : ids) {
        unknown.m_Index = id;
        EXPECT_STREQ(unknown.GetName(), "<noninit>") << id;
    }
    FastPropertyName null(nullptr);
    EXPECT_EQ(null.GetIndex(), -1);
    CleanupFastPropertyNames();
}
} // namespace

namespace {
TEST(FastPropertyName, KindsOfIdsAndTheirNames)
{
    InitializeFastPropertyNames();
    FastPropertyName mainTex("_MainTex");
    EXPECT_EQ(FastPropertyName("_MainTex").GetIndex(), mainTex.GetIndex());
    EXPECT_GE(mainTex.GetIndex(), 0);
    EXPECT_LT(mainTex.GetIndex(), 0x40000000);

    struct Case
    {
        const char* name;
        uint32_t kindBits; // expected top bits; 0 an ordinary name
    };
    const Case cases[] = {
        {"white", 0xC0000000u},    // default texture 0
        {"glstate_matrix_mvp", 0}, // the per-object matrices are ordinary names
        {"vorla_SHAr", 0x40000000u},
    };
    for (const Case& c : cases) {
        FastPropertyName name(c.name);
        EXPECT_EQ(static_cast<uint32_t>(name.GetIndex()) & 0xC0000000u, c.kindBits) << c.name;
        EXPECT_STREQ(name.GetName(), c.name);
    }
    EXPECT_EQ(static_cast<uint32_t>(FastPropertyName("white").GetIndex()), 0xC0000000u);
    int32_t matrix = -1;
    ASSERT_TRUE(FindBuiltinMatrixParam(GetBuiltinMatrixParamName(1), &matrix));
    EXPECT_EQ(static_cast<uint32_t>(FastPropertyName(GetBuiltinMatrixParamName(1)).GetIndex()), 0x80000001u);
    CleanupFastPropertyNames();
}

TEST(FastPropertyName, NameCRCsFindTheirIds)
{
    InitializeFastPropertyNames();
    EXPECT_EQ(ComputePropertyNameCRC("_MainTex"), 0x0D6A83C9u);
    FastPropertyName mainTex("_MainTex");
    EXPECT_EQ(FindPropertyIdByNameCRC(0x0D6A83C9u), mainTex.GetIndex());
    FastPropertyName white("white");
    EXPECT_EQ(FindPropertyIdByNameCRC(ComputePropertyNameCRC("white")), white.GetIndex());
    EXPECT_EQ(FindPropertyIdByNameCRC(ComputePropertyNameCRC("_NeverRegisteredName")), -1);
    CleanupFastPropertyNames();
    EXPECT_EQ(FindPropertyIdByNameCRC(0x0D6A83C9u), -1);
}
} // namespace
