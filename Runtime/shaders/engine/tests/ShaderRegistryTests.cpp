#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/shaders/ShaderErrors.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/testing/LogCapture.h"

namespace {
// A registry as start-up makes it, for tests that depend on what is registered.
class FreshKeywords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupShaderKeywords();
        InitShaderKeywords();
    }
    void TearDown() override
    {
        CleanupShaderKeywords();
        InitShaderKeywords();
    }
};

TEST_F(FreshKeywords, BuiltinsHaveFixedIndicesAndNamesRoundTrip)
{
    EXPECT_EQ(GetShaderKeywordIndex("SPOT"), 0);
    EXPECT_EQ(GetShaderKeywordIndex("ETC1_EXTERNAL_ALPHA"), 28);
    EXPECT_EQ(GetShaderKeywordIndex("SPOT"), 0);
    EXPECT_EQ(GetShaderKeywordIndex("VORLA_KEYWORD_NEW"), 29); // nothing was added by the repeat
    EXPECT_STREQ(GetShaderKeywordName(18), "FOG_EXP");
    EXPECT_STREQ(GetShaderKeywordName(200), "");

    ShaderKeywordSet set;
    ParseShaderKeywordString("  FOG_EXP   _EMISSION ", set);
    ShaderKeywordSet expected;
    expected.Enable(18);
    expected.Enable(20);
    EXPECT_TRUE(set == expected);
    EXPECT_EQ(set.Count(), 2);

    // Sorted by name, not by index.
    ShaderKeywordSet pointFog;
    pointFog.Enable(3);
    pointFog.Enable(18);
    EngineString text("stale");
    ShaderKeywordSetToString(pointFog, text);
    EXPECT_STREQ(text.c_str(), "FOG_EXP POINT");
    ShaderKeywordSetToString(ShaderKeywordSet(), text);
    EXPECT_STREQ(text.c_str(), "");

    // A string longer than the stack scratch goes through the temporary allocator.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += "SPOT DIRECTIONAL ";
    ParseShaderKeywordString(many.c_str(), set);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_TRUE(set.IsEnabled(0) && set.IsEnabled(1));
}

TEST_F(FreshKeywords, AFullRegistryReportsOnceAndAnswersTheLastIndex)
{
    std::vector<std::string> names;
    for (int i = kBuiltinShaderKeywordCount; i < kShaderKeywordCount; ++i)
        names.push_back("KW_" + std::to_string(1000 + i));
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(GetShaderKeywordIndex(names[i].c_str()), kBuiltinShaderKeywordCount + static_cast<int>(i));

    ClearReportedOnceMessages();
    LogCapture log;
    EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 255);
    ASSERT_EQ(log.messages.size(), 1u);
    const std::string& message = log.messages[0];
    EXPECT_EQ(message.rfind("Maximum number (256) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                            "You will have to delete some shaders or make them use less keywords.\n"
                            "Keywords used in project now:",
                            0),
              0u);
    // All 256 names follow, each after one space, in name order.
    const std::string list = message.substr(message.find("now:") + 4);
    std::vector<std::string> listed;
    for (size_t at = 0; at < list.size();) {
        ASSERT_EQ(list[at], ' ');
        const size_t next = list.find(' ', at + 1);
        listed.push_back(list.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next == std::string::npos ? list.size() : next;
    }
    ASSERT_EQ(listed.size(), 256u);
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "SPOT"), 1);

    EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 255);
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_STREQ(GetShaderKeywordName(255), names.back().c_str());
}

TEST_F(FreshKeywords, ThreadsRegisteringAtOnceGetDistinctIndices)
{
    std::vector<int> first(100), second(100);
    auto work = [](std::vector<int>& out, const char* prefix) {
        for (int i = 0; i < 100; ++i)
            out[i] = GetShaderKeywordIndex((std::string(prefix) + std::to_string(i)).c_str());
    };
    std::thread a(work, std::ref(first), "THREAD_A_");
    std::thread b(work, std::ref(second), "THREAD_B_");
    a.join();
    b.join();
    std::set<int> all(first.begin(), first.end());
    all.insert(second.begin(), second.end());
    EXPECT_EQ(all.size(), 200u);
    EXPECT_EQ(*all.begin(), kBuiltinShaderKeywordCount);
    EXPECT_EQ(*all.rbegin(), kBuiltinShaderKeywordCount + 199);
    EXPECT_STREQ(GetShaderKeywordName(first[7]), "THREAD_A_7");
}

TEST(ShaderTags, FixedIdsAndCaseInsensitiveMatching)
{
    ShaderDesc::CleanupShaderTags();
    ShaderDesc::InitShaderTags();
    EXPECT_EQ(ShaderDesc::GetShaderTagID("Queue"), 7);
    EXPECT_STREQ(ShaderDesc::GetShaderTagName(7).c_str(), "QUEUE");
    EXPECT_EQ(ShaderDesc::GetShaderTagID("True"), ShaderDesc::kTagTrue);
    EXPECT_EQ(ShaderDesc::GetShaderTagID("PassFlags"), 12);

    EXPECT_EQ(ShaderDesc::GetShaderTagID("DisableBatching"), 13);
    EXPECT_EQ(ShaderDesc::GetShaderTagID("DISABLEbatching"), 13);
    EXPECT_STREQ(ShaderDesc::GetShaderTagName(13).c_str(), "DisableBatching");
    EXPECT_EQ(ShaderDesc::GetShaderTagID("Queue "), 14); // only letters ignore case
    EXPECT_STREQ(ShaderDesc::GetShaderTagName(15).c_str(), "<unknown tag>");
    EXPECT_STREQ(ShaderDesc::GetShaderTagName(-1).c_str(), "<unknown tag>");
    ShaderDesc::CleanupShaderTags();
    ShaderDesc::InitShaderTags();
}

TEST(ShaderErrors, OrderedWithoutDuplicates)
{
    ShaderErrors errors;
    errors.AddError("late warning", 1, true, false);
    EXPECT_FALSE(errors.HasErrors());
    errors.AddError("syntax error", 9, false, true);
    errors.AddError("syntax error", 9, false, true);
    errors.AddError("syntax error", 4, false, false);
    ASSERT_EQ(errors.GetRecords().size(), 3u);
    std::vector<std::pair<std::string, int>> order;
    for (const ShaderErrors::Record& record : errors.GetRecords())
        order.emplace_back(record.message.c_str(), record.line);
    const std::vector<std::pair<std::string, int>> expected = {
        {"syntax error", 4}, {"syntax error", 9}, {"late warning", 1}};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(errors.HasErrors());

    errors.RemoveUnkept();
    ASSERT_EQ(errors.GetRecords().size(), 1u);
    EXPECT_EQ(errors.GetRecords().begin()->line, 9);
}
} // namespace
