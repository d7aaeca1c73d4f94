#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderChannelNames.h"
#include "Runtime/shaders/parser/ChannelBindings.h"
#include "Runtime/shaders/parser/tests/ShaderParseTestSupport.h"

namespace {
TEST(ShaderChannelNames, UpperCasedNamesOnly)
{
    const struct
    {
        const char* name;
        int channel;
    } cases[] = {{"vertex", 0},  {"Normal", 1},     {"COLOR", 2},   {"texcoord", 3}, {"TexCoord1", 4}, {"texcoord3", 6},
                 {"Tangent", 7}, {"texcoord0", -1}, {"colour", -1}, {"", -1},        {"VERTEX ", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.channel, GetShaderChannelFromName(c.name)) << c.name;
    EXPECT_EQ(-1, GetShaderChannelFromName(nullptr));
}

TEST(ChannelBindings, BindChannelsBlockChecksEachPair)
{
    ParsedText parsed(InPass("BindChannels { Bind \"normal\", Color Bind \"normal\", Normal Bind \"vertex\", Vertex\n"
                             "Bind \"Tangent\", TexCoord2 Bind \"bogus\", attr0 Bind \"color\", normal }"));
    ASSERT_NE(nullptr, parsed.shader);
    EXPECT_EQ("Invalid channel binding (1 to 1)@0 | Invalid channel binding (2 to 2)@0", parsed.Messages());
    const ShaderDesc::ChannelBindings& channels = parsed.Pass().channels;
    EXPECT_EQ(-1, channels.sources[1]);
    EXPECT_EQ(1, channels.sources[2]);
    EXPECT_EQ(0, channels.sources[0]);
    EXPECT_EQ(7, channels.sources[6]);
    // The unknown source's pair is valid and bound in the block's own record, but merging
    // into the pass copies only targets that have a source.
    EXPECT_EQ(-1, channels.sources[12]);
    EXPECT_EQ((1 << 0) | (1 << 2) | (1 << 6), channels.boundTargets);
    EXPECT_EQ((1 << 0) | (1 << 1) | (1 << 7), channels.usedSources);
}

TEST(ChannelBindings, UnknownSourceToAGenericAttribute)
{
    ShaderDesc::ChannelBindings block;
    EXPECT_TRUE(block.Bind(GetShaderChannelFromName("bogus"), 12, true, nullptr));
    EXPECT_EQ(-1, block.sources[12]);
    EXPECT_EQ(1 << 12, block.boundTargets);
    EXPECT_EQ(int32_t(1u << 31), block.usedSources);

    // A sub-program's "Bind" writes into its record directly, unchecked.
    ParsedText parsed(InPass("Program \"vp\" { SubProgram { Bind \"bogus\" attr0 Bind \"color\" Color } }"));
    ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
    const ShaderDesc::ChannelBindings& record = (*parsed.Pass().programs[1])[0]->channels;
    EXPECT_EQ(-1, record.sources[12]);
    EXPECT_EQ(2, record.sources[1]);
    EXPECT_EQ((1 << 12) | (1 << 1), record.boundTargets);
    EXPECT_EQ(int32_t((1u << 31) | (1u << 2)), record.usedSources);
}

TEST(ChannelBindings, UnvalidatedAndMerged)
{
    ShaderDesc::ChannelBindings a, b;
    EXPECT_TRUE(a.Bind(2, 2, false, nullptr)); // a compiled record's pair is not checked
    EXPECT_TRUE(a.Bind(5, -1, true, nullptr));
    EXPECT_TRUE(a.Bind(3, 99, false, nullptr)); // outside the table: only the source is noted
    EXPECT_EQ(1 << 2, a.boundTargets);
    EXPECT_EQ((1 << 2) | (1 << 5) | (1 << 3), a.usedSources);
    b.Bind(0, 0, true, nullptr);
    b.Bind(4, 2, false, nullptr);
    b.Merge(a);
    EXPECT_EQ(2, b.sources[2]); // overwritten by the merged target
    EXPECT_EQ((1 << 0) | (1 << 2), b.boundTargets);
    EXPECT_EQ((1 << 0) | (1 << 2) | (1 << 4), b.usedSources);
}

class SubProgramFilter : public testing::Test
{
protected:
    void SetUp() override { m_Saved = GetGraphicsCapabilities(); }
    void TearDown() override { GetGraphicsCapabilities() = m_Saved; }
    static void UseES3(int tier)
    {
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.gles.shaderPlatformCount = 1;
        caps.gles.shaderPlatforms[0] = "gles3 ";
        caps.activeTier = tier;
    }
    GraphicsCaps m_Saved;
};

TEST_F(SubProgramFilter, ByRendererAndTier)
{
    using ShaderDesc::IsSubProgramForOtherPlatform;
    UseES3(1);
    EXPECT_TRUE(IsSubProgramForOtherPlatform(kGfxRendererOpenGLES3x, "gles "));
    EXPECT_FALSE(IsSubProgramForOtherPlatform(kGfxRendererOpenGLES3x, "gles3 "));
    EXPECT_FALSE(IsSubProgramForOtherPlatform(kGfxRendererOpenGLES3x, "gles3 hw_tier02 "));
    EXPECT_TRUE(IsSubProgramForOtherPlatform(kGfxRendererOpenGLES3x, "gles3 hw_tier03 "));
    EXPECT_FALSE(IsSubProgramForOtherPlatform(kGfxRendererOpenGLES3x, nullptr));
    EXPECT_FALSE(IsSubProgramForOtherPlatform(kGfxRendererOpenGLES3x, ""));
    EXPECT_FALSE(IsSubProgramForOtherPlatform(kGfxRendererMetal, "anything at all"));
    EXPECT_TRUE(IsSubProgramForOtherPlatform(kGfxRendererMetal, "metal hw_tier01"));
    EXPECT_FALSE(IsSubProgramForOtherPlatform(2, "d3d11 "));
    EXPECT_TRUE(IsSubProgramForOtherPlatform(2, "d3d9 "));
    UseES3(2);
    EXPECT_TRUE(IsSubProgramForOtherPlatform(kGfxRendererOpenGLES3x, "gles3 hw_tier02 "));
    EXPECT_FALSE(IsSubProgramForOtherPlatform(kGfxRendererOpenGLES3x, "gles3 hw_tier03 "));
}

TEST_F(SubProgramFilter, SkippedSubProgramsBuildNoRecord)
{
    const std::string text = InPass("Program \"vp\" { SubProgram \"gles \" { \"a\" Vector 0 [_A] }\n"
                                    "SubProgram \"gles3 \" { \"b\" } SubProgram \"gles3 hw_tier02 \" { \"c\" } }");
    for (int tier : {1, 2}) {
        UseES3(tier);
        ParsedText parsed(text, kGfxRendererOpenGLES3x);
        ASSERT_NE(nullptr, parsed.shader) << parsed.Messages();
        std::string codes;
        for (const auto& record : *parsed.Pass().programs[1])
            codes += std::string(reinterpret_cast<const char*>(record->code.data()), record->code.size());
        EXPECT_EQ(tier == 1 ? "bc" : "b", codes);
    }
}
} // namespace
