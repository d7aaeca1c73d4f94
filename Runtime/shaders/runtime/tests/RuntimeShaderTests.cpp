#include <gtest/gtest.h>

#include <vector>

#include "Runtime/shaders/runtime/tests/RuntimeTestSupport.h"
#include "Runtime/testing/LogCapture.h"

using namespace ShaderDesc;

namespace {
struct SubShaderSpec
{
    int32_t lod;
    std::vector<const char*> lightModes;
    const char* queue = nullptr;
};

// A shader of supported passes with the given LightModes, parsed and post-loaded.
RuntimeShader* MakeShader(const std::vector<SubShaderSpec>& specs, int32_t maximumLOD)
{
    RuntimeShader* shader = VorlaNew<RuntimeShader>(kMemLabelShader);
    shader->maximumLOD = maximumLOD;
    for (const SubShaderSpec& spec : specs) {
        SubShader* subShader = VorlaNew<SubShader>(kMemLabelShader);
        subShader->lod = spec.lod;
        if (spec.queue != nullptr)
            subShader->tags[kTagQueue] = GetShaderTagID(spec.queue);
        for (const char* mode : spec.lightModes) {
            Pass* pass = MakePass(mode);
            pass->ParseLightModeAndFlags();
            subShader->AddPass(pass);
        }
        shader->subShaders.push_back(subShader);
    }
    shader->PostLoad();
    return shader;
}

class RuntimeShaderModel : public RecordingDeviceTest
{
};
} // namespace

TEST_F(RuntimeShaderModel, ActiveSubShaderAndRenderPathsFollowLodAndPassLightModes)
{
    struct Case
    {
        const char* what;
        std::vector<SubShaderSpec> subShaders;
        int32_t maximumLOD;
        int32_t active;
        std::vector<int32_t> paths;
    };
    const std::vector<Case> cases = {
        {"LOD limit 250", {{300, {"Always"}}, {200, {"Always"}}, {100, {"Always"}}}, 250, 1, {1, -1, 1, -1, -1, -1}},
        {"global limit", {{300, {"Always"}}, {200, {"Always"}}, {100, {"Always"}}}, -1, 0, {0, -1, 0, -1, -1, -1}},
        {"all above the limit", {{300, {"Always"}}, {200, {"Always"}}}, 100, 0, {-1, -1, -1, -1, -1, -1}},
        {"deferred then forward", {{0, {"Deferred"}}, {0, {"ForwardBase"}}}, -1, 0, {-1, -1, 1, -1, 0, -1}},
        {"forward then deferred", {{0, {"ForwardBase"}}, {0, {"Deferred"}}}, -1, 0, {-1, -1, 0, -1, -1, -1}},
        {"forward then vertex and forward",
         {{0, {"ForwardBase"}}, {0, {"Vertex", "ForwardBase"}}},
         -1,
         0,
         {1, -1, 0, -1, -1, -1}},
    };
    ASSERT_EQ(2147483647, g_GlobalMaximumShaderLOD);
    for (const Case& c : cases) {
        RuntimeShader* shader = MakeShader(c.subShaders, c.maximumLOD);
        EXPECT_EQ(c.active, shader->activeSubShader) << c.what;
        EXPECT_EQ(c.paths, std::vector<int32_t>(shader->renderPathSubShader, shader->renderPathSubShader + 6))
            << c.what;
        VorlaDelete(shader, kMemLabelShader);
    }
}

TEST_F(RuntimeShaderModel, QueueTextsGiveTheirQueueOrTheDefaultWithAnError)
{
    struct Case
    {
        const char* text;
        bool parses;
        int32_t queue;
    };
    const Case cases[] = {{"Geometry+1", true, 2001}, {"Background-1000", true, 0}, {"Transparent-100", true, 2900},
                          {"overlay", true, 4000},    {"AlphaTest", true, 2450},    {"Geometry+", false, 0},
                          {"Opaque", false, 0}};
    for (const Case& c : cases) {
        int32_t queue = -7;
        EXPECT_EQ(c.parses, ParseRenderQueue(c.text, queue)) << c.text;
        if (c.parses) {
            EXPECT_EQ(c.queue, queue) << c.text;
        }
    }

    RuntimeShader* shader = MakeShader({{0, {"Always"}, "geometry+1"}}, -1);
    EXPECT_EQ(2001, shader->renderQueue);
    EXPECT_EQ(2001, shader->GetSubShaderQueue(0));
    VorlaDelete(shader, kMemLabelShader);

    LogCapture log;
    shader = MakeShader({{0, {"Always"}, "Geometry+"}, {0, {"Always"}}}, -1);
    EXPECT_TRUE(log.Contains("Undefined Queue: 'Geometry+'"));
    EXPECT_EQ(2000, shader->renderQueue);
    EXPECT_EQ(-1, shader->subShaders[0]->renderQueue);
    EXPECT_EQ(2000, shader->GetSubShaderQueue(1));
    VorlaDelete(shader, kMemLabelShader);
}

TEST_F(RuntimeShaderModel, AnUnsupportedPassTakesItsRenderPathWithItAndKeepsTheOthers)
{
    SubShader subShader;
    subShader.AddPass(MakePass("Always"));
    subShader.AddPass(MakePass("ForwardBase"));
    subShader.AddPass(MakePass("ForwardAdd", true, false)); // no fragment program: unsupported
    subShader.AddPass(MakePass("ShadowCaster"));
    subShader.shadowCasterPass = 3;

    ConsoleCapture console(ConsoleCapture::kAllOutput);
    EXPECT_TRUE(subShader.RemoveUnsupportedPasses());
    ASSERT_EQ(2u, subShader.passes.size());
    EXPECT_EQ(2, subShader.passCount);
    EXPECT_EQ(kLightModeAlways, subShader.passes[0]->setup.lightMode);
    EXPECT_EQ(kLightModeShadowCaster, subShader.passes[1]->setup.lightMode);
    EXPECT_EQ(1, subShader.shadowCasterPass);
    EXPECT_NE(std::string::npos, console.Text().find("has no fragment shader"));
}

TEST_F(RuntimeShaderModel, LosingEveryPassRemovesTheSubShaderWithAWarning)
{
    RuntimeShader shader;
    SubShader* kept = VorlaNew<SubShader>(kMemLabelShader);
    kept->AddPass(MakePass("Always"));
    SubShader* emptied = VorlaNew<SubShader>(kMemLabelShader);
    emptied->AddPass(MakePass("ForwardBase", false));
    // An unsupported pass without LightMode drops its subshader without a message.
    SubShader* silent = VorlaNew<SubShader>(kMemLabelShader);
    silent->AddPass(MakePass(nullptr, false));
    shader.subShaders = {emptied, kept, silent};

    ConsoleCapture console(ConsoleCapture::kAllOutput);
    shader.RemoveUnsupportedSubShaders();
    ASSERT_EQ(1u, shader.subShaders.size());
    EXPECT_EQ(kept, shader.subShaders[0]);
    EXPECT_EQ(2u, shader.removedSubShaders.size());
    EXPECT_NE(std::string::npos, console.Text().find("WARNING: Shader Unsupported: 'A' - All passes removed\n"));
    size_t count = 0;
    for (size_t at = console.Text().find("All passes removed"); at != std::string::npos;
         at = console.Text().find("All passes removed", at + 1))
        ++count;
    EXPECT_EQ(1u, count);
    shader.DeleteUnsupportedSubShaders();
    EXPECT_TRUE(shader.removedSubShaders.empty());
}

TEST_F(RuntimeShaderModel, SharedPassesLiveUntilTheirLastSubShaderGoes)
{
    SubShader* source = VorlaNew<SubShader>(kMemLabelShader);
    Pass* named = MakePass("Always");
    named->name = "OUTLINE";
    source->AddPass(named);
    source->AddPass(MakePass("Always"));
    source->tags[kTagQueue] = GetShaderTagID("Transparent");
    source->lod = 150;
    source->renderPathMask = 5;

    SubShader* copy = VorlaNew<SubShader>(kMemLabelShader, *source);
    EXPECT_EQ(2, named->GetReferenceCount());
    EXPECT_EQ(150, copy->lod);
    EXPECT_EQ(0, copy->renderPathMask);
    EXPECT_EQ(1u, copy->tags.count(kTagQueue));

    SubShader user;
    user.AddPassesNamed(*source, "OUTLINE");
    user.AddPassesNamed(*source, "outline");
    ASSERT_EQ(1u, user.passes.size());
    EXPECT_EQ(3, named->GetReferenceCount());
    VorlaDelete(source, kMemLabelShader);
    VorlaDelete(copy, kMemLabelShader);
    EXPECT_EQ(1, named->GetReferenceCount());
}

TEST_F(RuntimeShaderModel, TagsOfTheActiveSubShaderSetTheShaderSwitches)
{
    RuntimeShader* shader = MakeShader({{300, {"Always"}}, {100, {"Always", "ShadowCaster"}}}, 200);
    SubShader& active = *shader->subShaders[1];
    active.tags[kTagIgnoreProjector] = kTagTrue;
    active.tags[GetShaderTagID("DisableBatching")] = GetShaderTagID("LodFading");
    shader->subShaders[0]->tags[GetShaderTagID("RenderType")] = GetShaderTagID("Opaque");
    shader->PostLoad();
    EXPECT_EQ(1, shader->activeSubShader);
    EXPECT_TRUE(shader->ignoreProjector);
    EXPECT_EQ(2, shader->disableBatching);
    EXPECT_EQ(1, active.shadowCasterPass);
    EXPECT_EQ(GetShaderTagID("Opaque"), shader->GetTagValue(GetShaderTagID("RenderType"), false));
    EXPECT_EQ(-1, shader->GetTagValue(GetShaderTagID("RenderType"), true));

    // Every pass gets a state set for a new material state hash, once.
    shader->PrepareStateSets(42, nullptr, nullptr);
    shader->PrepareStateSets(42, nullptr, nullptr);
    for (const SubShader* subShader : shader->subShaders) {
        for (const Pass* pass : subShader->passes) {
            ASSERT_EQ(1u, pass->setup.stateSets.size());
            EXPECT_EQ(42, pass->setup.stateSets[0].key);
        }
    }
    VorlaDelete(shader, kMemLabelShader);
}
