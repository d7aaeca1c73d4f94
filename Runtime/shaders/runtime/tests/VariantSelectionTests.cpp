#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/shaders/runtime/tests/RuntimeTestSupport.h"
#include "Runtime/testing/LogCapture.h"

using namespace ShaderDesc;

namespace {
class VariantSelection : public RecordingDeviceTest
{
protected:
    void TearDown() override
    {
        if (m_ErrorShader != nullptr)
            VorlaDelete(m_ErrorShader, kMemLabelShader);
        RecordingDeviceTest::TearDown();
    }

    // The index of the variant chosen for the request, -1 for none.
    static int Chosen(Program& program, const ShaderKeywordSet& request)
    {
        int32_t status = -1;
        SubProgram* variant = program.GetSubProgram(nullptr, nullptr, request, nullptr, status);
        EXPECT_EQ(kSubProgramOk, status);
        for (size_t i = 0; i < program.GetSubProgramCount(); ++i) {
            if (program.GetSubProgramAt(i) == variant)
                return static_cast<int>(i);
        }
        return -1;
    }

    // An error shader of one pass with vertex and fragment programs, installed as default.
    void InstallErrorShader()
    {
        m_ErrorShader = VorlaNew<RuntimeShader>(kMemLabelShader);
        SubShader* subShader = VorlaNew<SubShader>(kMemLabelShader);
        subShader->AddPass(MakePass("Always"));
        m_ErrorShader->subShaders.push_back(subShader);
        m_ErrorShader->PostLoad();
        SetDefaultRuntimeShader(m_ErrorShader);
    }
    const Pass& ErrorPass() const { return *m_ErrorShader->GetActivePass(0); }

    RuntimeShader* m_ErrorShader = nullptr;
    ShaderPassState m_State;
};
} // namespace

TEST_F(VariantSelection, TheBestScoringVariantWinsAndTiesKeepTheFirst)
{
    const ShaderKeywordSet none, a = Keywords({"VORLA_A"}), b = Keywords({"VORLA_B"}), c = Keywords({"VORLA_C"});
    const ShaderKeywordSet ab = Keywords({"VORLA_A", "VORLA_B"}), ac = Keywords({"VORLA_A", "VORLA_C"});
    EXPECT_EQ(1, KeywordMatchScore(a, a));
    EXPECT_EQ(-16, KeywordMatchScore(none, a));
    EXPECT_EQ(-15, KeywordMatchScore(ac, ab));
    struct Case
    {
        std::vector<ShaderKeywordSet> variants;
        ShaderKeywordSet request;
        int expected;
    };
    const std::vector<Case> cases = {
        {{none, a}, a, 1}, {{none, a}, none, 0}, {{none, a}, b, 0}, {{a, ab}, ac, 0},
        {{a, ab}, ab, 1},  {{a, a}, a, 0},       {{b, c}, none, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Program* program = new Program(0, 1);
        for (const ShaderKeywordSet& keywords : cases[i].variants) {
            SubProgram* variant = VorlaNew<SubProgram>(kMemLabelShader, 0, keywords, nullptr);
            variant->SetGpuProgram(TestGpuProgram::Make());
            program->AddSubProgram(variant);
        }
        EXPECT_EQ(cases[i].expected, Chosen(*program, cases[i].request)) << "case " << i;
        program->Release();
    }
}

TEST_F(VariantSelection, TheCacheAnswersRepeatsAndIsEmptiedByRemoval)
{
    const ShaderKeywordSet none, a = Keywords({"VORLA_A"}), b = Keywords({"VORLA_B"});
    Program* program = MakeProgram({none, a});
    EXPECT_EQ(1, Chosen(*program, a));
    EXPECT_EQ(1u, program->GetScoringCount());
    EXPECT_EQ(1, Chosen(*program, a));
    EXPECT_EQ(1u, program->GetScoringCount());
    EXPECT_EQ(0, Chosen(*program, b));
    EXPECT_EQ(2u, program->GetCacheEntryCount());

    // A cached answer outlives marking; a fresh request does not choose the marked set.
    program->MarkUnsupported(a);
    EXPECT_EQ(1, Chosen(*program, a));
    EXPECT_EQ(0, Chosen(*program, Keywords({"VORLA_A", "VORLA_B"})));

    KeywordSetList removed;
    removed.push_back(a);
    EXPECT_TRUE(program->HasUnsupportedIn(removed));
    m_Device->ClearEntries();
    program->RemoveSubPrograms(removed);
    EXPECT_EQ(0u, program->GetCacheEntryCount());
    EXPECT_EQ(1u, program->GetSubProgramCount());
    EXPECT_EQ(std::vector<std::string>{"DestroySubProgram(set)"}, m_Device->GetEntryTexts());
    EXPECT_FALSE(program->HasUnsupportedIn(removed));
    program->Release();

    // An only variant marked unsupported gives null, and null is cached too.
    program = MakeProgram({a});
    program->MarkUnsupported(a);
    EXPECT_EQ(-1, Chosen(*program, a));
    EXPECT_EQ(-1, Chosen(*program, a));
    EXPECT_EQ(1u, program->GetScoringCount());
    program->Release();
}

TEST_F(VariantSelection, TheCacheGrowsPastHalfItsBuckets)
{
    VariantCache cache;
    EXPECT_EQ(32u, cache.GetBucketCount());
    std::vector<ShaderKeywordSet> keys(40);
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i].Enable(static_cast<int>(i));
        keys[i].Enable(static_cast<int>(255 - i));
        cache.Insert(keys[i], reinterpret_cast<SubProgram*>(i + 1));
    }
    EXPECT_EQ(128u, cache.GetBucketCount());
    for (size_t i = 0; i < keys.size(); ++i) {
        SubProgram* value = nullptr;
        ASSERT_TRUE(cache.Find(keys[i], value));
        EXPECT_EQ(reinterpret_cast<SubProgram*>(i + 1), value);
    }
    ShaderKeywordSet all;
    for (uint64_t& word : all.words)
        word = ~uint64_t(0);
    cache.Insert(all, nullptr); // the empty marker is never stored
    SubProgram* value = nullptr;
    EXPECT_FALSE(cache.Find(all, value));
    cache.Clear();
    EXPECT_EQ(32u, cache.GetBucketCount());
    EXPECT_FALSE(cache.Find(keys[0], value));
}

TEST_F(VariantSelection, AVariantTheDeviceRefusesIsExcludedAndRemoved)
{
    m_Device->SetRendererCode(kGfxRendererOpenGLES3x);
    const ShaderKeywordSet none, a = Keywords({"VORLA_A"});
    m_State.keywords = a;
    for (bool jobified : {false, true}) {
        Pass* pass = MakePass("Always", false, true);
        Program* vertex = MakeProgram({none, a});
        vertex->GetSubProgramAt(1)->ReleaseGpuProgram(*m_Device);
        vertex->GetSubProgramAt(1)->SetGpuProgram(TestGpuProgram::Make(false));
        GiveProgram(*pass, kPassStageVertex, vertex);
        SubProgram* kept = vertex->GetSubProgramAt(0);

        m_State.jobifiedRendering = jobified;
        SubProgram* out[kPassStageCount];
        LogCapture log;
        pass->setup.SelectSubPrograms(nullptr, pass, out, m_State);
        EXPECT_EQ(jobified, log.Contains("ShaderProgram is unsupported, but because jobified rendering is enabled the "
                                         "ShaderProgram can not be removed."));
        EXPECT_EQ(kept, out[kPassStageVertex]);
        // Jobs may still hold the refused variant: it stays until selection runs without them.
        EXPECT_EQ(jobified ? 2u : 1u, vertex->GetSubProgramCount());
        EXPECT_FALSE(pass->setup.unsupported);
        EXPECT_FALSE(HasPendingShaderFixups());
        // The refused request is now answered from the cache.
        const uint64_t scored = vertex->GetScoringCount();
        pass->setup.SelectSubPrograms(nullptr, pass, out, m_State);
        EXPECT_EQ(kept, out[kPassStageVertex]);
        EXPECT_EQ(scored, vertex->GetScoringCount());
        pass->Release();
    }
}

TEST_F(VariantSelection, APassLeftWithoutVariantsDrawsWithTheErrorShader)
{
    InstallErrorShader();
    m_Device->SetRendererCode(kGfxRendererOpenGLES3x);
    const ShaderKeywordSet a = Keywords({"VORLA_A"});
    Pass* pass = MakePass("Always", false, true);
    Program* vertex = MakeProgram({a});
    vertex->GetSubProgramAt(0)->ReleaseGpuProgram(*m_Device);
    vertex->GetSubProgramAt(0)->SetGpuProgram(TestGpuProgram::Make(false));
    GiveProgram(*pass, kPassStageVertex, vertex);

    m_State.keywords = a;
    SubProgram* out[kPassStageCount];
    pass->setup.SelectSubPrograms(nullptr, pass, out, m_State);
    EXPECT_TRUE(pass->setup.unsupported);
    EXPECT_EQ(ErrorPass().setup.programs[kPassStageVertex]->GetFirstSubProgram(), out[kPassStageVertex]);
    EXPECT_EQ(ErrorPass().setup.programs[kPassStageFragment]->GetFirstSubProgram(), out[kPassStageFragment]);
    dynamic_array<int32_t> errorIds, recheckIds;
    TakePendingShaderFixups(errorIds, recheckIds);
    EXPECT_TRUE(errorIds.empty());
    EXPECT_EQ(1u, recheckIds.size());
    pass->Release();
}

TEST_F(VariantSelection, AFragmentOnlyGlslProgramDrawsWithTheErrorShaderAndSchedulesTheShader)
{
    InstallErrorShader();
    Pass* pass = MakePass("Always", false, false);
    GiveProgram(*pass, kPassStageFragment, MakeProgram({ShaderKeywordSet()}, 2, true, 6));
    SubProgram* out[kPassStageCount];
    pass->setup.SelectSubPrograms(nullptr, pass, out, m_State);
    EXPECT_EQ(ErrorPass().setup.programs[kPassStageVertex]->GetFirstSubProgram(), out[kPassStageVertex]);
    EXPECT_EQ(ErrorPass().setup.programs[kPassStageFragment]->GetFirstSubProgram(), out[kPassStageFragment]);
    dynamic_array<int32_t> errorIds, recheckIds;
    TakePendingShaderFixups(errorIds, recheckIds);
    EXPECT_EQ(1u, errorIds.size());
    EXPECT_TRUE(recheckIds.empty());

    // Through ApplyPass the error shader's vertex bindings come back.
    m_Device->ClearEntries();
    EXPECT_EQ(&out[kPassStageVertex]->GetChannels(),
              pass->ApplyPass(0, nullptr, m_State, nullptr, 0, nullptr, nullptr));
    pass->Release();
}

TEST_F(VariantSelection, AddingAVariantTheDeviceRefusesKeepsOnlyItsKeywords)
{
    m_Device->SetRendererCode(kGfxRendererOpenGLES3x);
    const ShaderKeywordSet a = Keywords({"VORLA_A"});
    Program* program = new Program(1, 1);
    SubProgram* refused = VorlaNew<SubProgram>(kMemLabelShader, 0, a, nullptr);
    refused->SetGpuProgram(TestGpuProgram::Make(false));
    program->AddSubProgram(refused);
    EXPECT_FALSE(program->IsValid());
    EXPECT_EQ(0u, program->GetSubProgramCount());
    KeywordSetList list;
    program->AppendUnsupportedTo(list);
    ASSERT_EQ(1u, list.size());
    EXPECT_TRUE(list[0] == a);

    // Setting an invalid program marks the pass unsupported.
    Pass* pass = Pass::Create();
    pass->setup.SetProgram(kPassStageVertex, program);
    EXPECT_TRUE(pass->setup.unsupported);
    EXPECT_EQ(nullptr, pass->setup.programs[kPassStageVertex]);
    program->Release();
    pass->Release();
}

TEST_F(VariantSelection, PassValuesHashFollowsTheChosenVariantsValues)
{
    const ShaderKeywordSet none, a = Keywords({"VORLA_A"});
    Pass* pass = MakePass("Always", false, false);
    Program* program = MakeProgram({none, a});
    for (size_t i = 0; i < 2; ++i) {
        GpuProgramParameters& parameters = program->GetSubProgramAt(i)->AccessParameters();
        parameters.AddVectorParam(i == 0 ? "_VorlaHashPlain" : "_VorlaHashKeyed", 0, 4, 0, 0, -1);
        parameters.ComputeValuesSize();
    }
    GiveProgram(*pass, kPassStageVertex, program);
    ShaderPropertySheet material;
    const int32_t plain = FastPropertyName("_VorlaHashPlain").GetIndex();
    const int32_t keyed = FastPropertyName("_VorlaHashKeyed").GetIndex();
    material.SetVector(plain, Vector4f(1, 2, 3, 4), 0);
    const uint32_t first = ComputePassValuesHash(*pass, none, &material, m_State, nullptr);
    EXPECT_EQ(first, ComputePassValuesHash(*pass, none, &material, m_State, nullptr));
    material.SetVector(keyed, Vector4f(5, 6, 7, 8), 0); // read only by the other variant
    EXPECT_EQ(first, ComputePassValuesHash(*pass, none, &material, m_State, nullptr));
    EXPECT_NE(first, ComputePassValuesHash(*pass, a, &material, m_State, nullptr));
    material.SetVector(plain, Vector4f(0, 2, 3, 4), 0);
    EXPECT_NE(first, ComputePassValuesHash(*pass, none, &material, m_State, nullptr));
    pass->Release();
}
