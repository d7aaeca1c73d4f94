#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/shaders/runtime/tests/RuntimeTestSupport.h"
#include "Runtime/testing/LogCapture.h"

using namespace ShaderDesc;

namespace {
class PassRenderState : public RecordingDeviceTest
{
protected:
    void SetUp() override
    {
        RecordingDeviceTest::SetUp();
        m_Pass = MakePass("Always");
    }
    void TearDown() override
    {
        m_Pass->Release();
        RecordingDeviceTest::TearDown();
    }
    // The entries recorded by one application of the pass.
    std::vector<std::string> Apply(const ShaderPropertySheet* material, uint32_t stateHash = 0)
    {
        m_Device->ClearEntries();
        SubProgram* chosen[kPassStageCount];
        m_Pass->ApplyPass(stateHash, material, m_State, nullptr, 0, nullptr, chosen);
        return m_Device->GetEntryTexts();
    }
    static bool Has(const std::vector<std::string>& entries, const std::string& text)
    {
        for (const std::string& entry : entries) {
            if (entry == text)
                return true;
        }
        return false;
    }
    void SetStencilSet(int first, float function, float pass, float fail, float depthFail)
    {
        const float values[4] = {function, pass, fail, depthFail};
        for (int i = 0; i < 4; ++i)
            m_Pass->setup.stencil[first + i] = StateValue::Constant(values[i]);
    }

    Pass* m_Pass = nullptr;
    ShaderPassState m_State;
};
} // namespace

TEST_F(PassRenderState, ConstantBlendValuesBecomeTheDeviceDescription)
{
    const float values[kBlendValueCount] = {5, 10, 0, 0, 0, 0, 15, 0};
    for (int i = 0; i < kBlendValueCount; ++i)
        m_Pass->setup.blend[i] = StateValue::Constant(values[i]);
    ASSERT_TRUE(m_Pass->setup.CreateStateSet(0, nullptr, &m_State.properties));
    EXPECT_FALSE(m_Pass->setup.CreateStateSet(0, nullptr, &m_State.properties));

    const std::vector<std::string> entries = Apply(nullptr);
    ASSERT_GE(entries.size(), 6u);
    EXPECT_EQ("AddSetPassCallStat()", entries[0]);
    EXPECT_EQ(0u, entries[1].find("SetShadersThreadable("));
    EXPECT_EQ("SetBlendState(mask 15, 5 10 0 0, op 0 0)", entries[2]);
    EXPECT_EQ(0u, entries[3].find("SetDepthState("));
    EXPECT_EQ(0u, entries[4].find("SetRasterState("));
    EXPECT_EQ("SetStencilState(enable 0, read 255, write 255, front 8 0 0 0, back 8 0 0 0, ref 0)", entries[5]);
}

TEST_F(PassRenderState, BoundValuesAreTruncatedAndClampedIntoRange)
{
    const int32_t factor = FastPropertyName("_VorlaSrcFactor").GetIndex();
    const int32_t units = FastPropertyName("_VorlaOffsetUnits").GetIndex();
    m_Pass->setup.blend[kBlendValueSrc] = StateValue::Property(factor);
    m_Pass->setup.raster[kRasterValueBias] = StateValue::Property(units);
    struct Case
    {
        float value;
        int expectedFactor;
        float expectedBias;
    };
    const Case cases[] = {{12.7f, 10, 12.0f},
                          {-3.0f, 0, -3.0f},
                          {4.9f, 4, 4.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
                          {1e30f, 10, 2147483647.0f},
                          {-1e30f, 0, -2147483648.0f}};
    for (const Case& c : cases) {
        ShaderPropertySheet material;
        material.SetFloat(factor, 0, c.value);
        material.SetFloat(units, 0, c.value);
        GfxBlendState blendState;
        GfxRasterState rasterState;
        m_Pass->setup.ResolveBlendState(&material, nullptr, blendState);
        m_Pass->setup.ResolveRasterState(&material, nullptr, rasterState);
        EXPECT_EQ(c.expectedFactor, blendState.srcBlend) << c.value;
        EXPECT_EQ(c.expectedBias, rasterState.depthBias) << c.value;
    }
    // Not found in either sheet: 0.
    GfxBlendState blendState;
    m_Pass->setup.ResolveBlendState(nullptr, &m_State.properties, blendState);
    EXPECT_EQ(0, blendState.srcBlend);
}

TEST_F(PassRenderState, StencilFacesFollowTheCullMode)
{
    SetStencilSet(kStencilValueGeneral, kFuncEqual, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
    SetStencilSet(kStencilValueBack, kFuncAlways, kStencilOpReplace, kStencilOpKeep, kStencilOpKeep);
    struct Case
    {
        int32_t cull;
        const char* description;
    };
    const Case cases[] = {
        {kCullBack, "enable 1, read 255, write 255, front 3 0 0 0, back 8 2 0 0"},
        {kCullOff, "enable 1, read 255, write 255, front 3 0 0 0, back 3 0 0 0"},
        {kCullFront, "enable 1, read 255, write 255, front 8 0 0 0, back 3 0 0 0"},
    };
    for (const Case& c : cases) {
        m_Pass->setup.raster[kRasterValueCull] = StateValue::Constant(static_cast<float>(c.cull));
        const std::vector<std::string> entries = Apply(nullptr);
        EXPECT_TRUE(Has(entries, std::string("SetStencilState(") + c.description + ", ref 0)")) << c.cull;
    }

    // Every set at Always/Keep: stencil off, the masks still resolved.
    SetStencilSet(kStencilValueGeneral, kFuncAlways, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
    SetStencilSet(kStencilValueBack, kFuncAlways, kStencilOpKeep, kStencilOpKeep, kStencilOpKeep);
    m_Pass->setup.stencil[kStencilValueReadMask] = StateValue::Constant(0x1F0);
    m_Pass->setup.stencil[kStencilValueWriteMask] = StateValue::Constant(7);
    m_Pass->setup.stencilRef = StateValue::Constant(3.6f);
    EXPECT_TRUE(
        Has(Apply(nullptr), "SetStencilState(enable 0, read 240, write 7, front 8 0 0 0, back 8 0 0 0, ref 3)"));

    // Without the stencil state only the reference goes to the device.
    m_State.applyStencilState = false;
    const std::vector<std::string> entries = Apply(nullptr);
    EXPECT_TRUE(Has(entries, "SetStencilRefOnly(3)"));
    for (const std::string& entry : entries)
        EXPECT_EQ(std::string::npos, entry.find("SetStencilState"));
}

TEST_F(PassRenderState, LightModeAndFlagsComeFromTheTags)
{
    struct Case
    {
        const char* lightMode;
        int32_t expected;
        bool error;
    };
    const Case cases[] = {{"forwardbase", kLightModeForwardBase, false},
                          {"ShadowCaster", kLightModeShadowCaster, false},
                          {"MotionVectors", kLightModeMotionVectors, false},
                          {"Forward", kLightModeAlways, true}};
    for (const Case& c : cases) {
        Pass* pass = MakePass(c.lightMode);
        LogCapture log;
        pass->ParseLightModeAndFlags();
        EXPECT_EQ(c.expected, pass->setup.lightMode) << c.lightMode;
        EXPECT_EQ(c.error, log.Contains((std::string("Invalid lightMode: ") + c.lightMode).c_str())) << c.lightMode;
        pass->Release();
    }
    m_Pass->tags[kTagRequireOptions] = GetShaderTagID("SoftVegetation");
    m_Pass->tags[kTagPassFlags] = GetShaderTagID("OnlyDirectional");
    m_Pass->ParseLightModeAndFlags();
    EXPECT_EQ(kPassFlagSoftVegetation | kPassFlagOnlyDirectional, m_Pass->flags);
    m_Pass->tags.erase(kTagPassFlags);
    m_Pass->ParseLightModeAndFlags();
    EXPECT_EQ(kPassFlagSoftVegetation, m_Pass->flags);
}

TEST_F(PassRenderState, BoundPropertiesTheShaderDoesNotDeclareResolvePerDraw)
{
    const int32_t declared = FastPropertyName("_VorlaDeclaredCull").GetIndex();
    const int32_t undeclared = FastPropertyName("_VorlaLooseZWrite").GetIndex();
    m_Pass->setup.raster[kRasterValueCull] = StateValue::Property(declared);
    m_Pass->setup.stencil[kStencilValueReadMask] = StateValue::Property(declared);
    ShaderPropertySheet defaults;
    defaults.SetFloat(declared, 0, 1.0f);
    dynamic_array<int32_t> shaderIds;
    m_Pass->setup.CollectPropertyBindings(&defaults, shaderIds);
    EXPECT_FALSE(m_Pass->setup.resolvePerDraw);
    EXPECT_EQ(1u, m_Pass->setup.boundPropertyIds.size());

    m_Pass->setup.depth[kDepthValueWrite] = StateValue::Property(undeclared);
    dynamic_array<int32_t> fresh;
    m_Pass->setup.CollectPropertyBindings(&defaults, fresh);
    EXPECT_TRUE(m_Pass->setup.resolvePerDraw);
    ASSERT_EQ(2u, fresh.size());
    EXPECT_EQ(undeclared, fresh[0]); // depth write is visited before the raster values
    EXPECT_EQ(declared, fresh[1]);
    m_Pass->setup.CollectPropertyBindings(&defaults, shaderIds);
    EXPECT_EQ(2u, shaderIds.size()); // ids already listed are not added again

    // Per-draw states follow the material at every application, whatever the sets hold.
    m_Pass->setup.CreateStateSet(0, &defaults, nullptr);
    ShaderPropertySheet material;
    material.SetFloat(declared, 0, 0.0f);
    material.SetFloat(undeclared, 0, 0.0f);
    EXPECT_TRUE(Has(Apply(&material), "SetDepthState(write 0, func 0)"));
    EXPECT_TRUE(Has(Apply(&material), "SetRasterState(cull 0, bias 0, slope 0)"));
    material.SetFloat(declared, 0, 1.0f);
    EXPECT_TRUE(Has(Apply(&material), "SetRasterState(cull 1, bias 0, slope 0)"));

    const dynamic_array<int32_t> ids = m_Pass->setup.boundPropertyIds;
    const uint32_t first = ComputeStateHash(ids, &material, nullptr);
    EXPECT_EQ(first, ComputeStateHash(ids, &material, nullptr));
    material.SetFloat(undeclared, 0, 1.0f);
    EXPECT_NE(first, ComputeStateHash(ids, &material, nullptr));
    EXPECT_EQ(0u, ComputeStateHash(dynamic_array<int32_t>(), &material, nullptr));
}

TEST_F(PassRenderState, GrabAndReservedPassesApplyNothing)
{
    for (PassKind kind : {kPassGrab, kPassReserved}) {
        Pass* pass = Pass::Create(kind);
        SubProgram* chosen[kPassStageCount];
        for (SubProgram*& entry : chosen)
            entry = reinterpret_cast<SubProgram*>(&chosen);
        m_Device->ClearEntries();
        EXPECT_EQ(nullptr, pass->ApplyPass(0, nullptr, m_State, nullptr, 0, nullptr, chosen));
        for (SubProgram* entry : chosen)
            EXPECT_EQ(nullptr, entry);
        EXPECT_EQ(std::vector<std::string>{"AddSetPassCallStat()"}, m_Device->GetEntryTexts());
        pass->Release();
    }
}
