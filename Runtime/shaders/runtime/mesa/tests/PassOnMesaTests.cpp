// Passes applied on the OpenGL ES device under Mesa: a hand-built pass whose blend factors
// are bound to material properties draws a full-screen triangle over a blue clear, and the
// pixels read back show which device states were used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/testing/GLESDeviceFixture.h"

using namespace ShaderDesc;

namespace {
const char kTintProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _VorlaTint;
out lowp vec4 color;
void main() { color = _VorlaTint; }
#endif
)";

class PassOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        GetCurrentShaderName() = "Vorla/PassTest";
        m_SrcBlend = FastPropertyName("_SrcBlend").GetIndex();
        m_DstBlend = FastPropertyName("_DstBlend").GetIndex();
        m_Tint = FastPropertyName("_VorlaTint").GetIndex();

        // One GLSL ES program holding both stages goes in the vertex slot; its GPU program
        // is made by the device the first time the variant is chosen.
        m_Pass = Pass::Create();
        Program* program = new Program(1, kPassStageVertex);
        SubProgram* variant =
            VorlaNew<SubProgram>(kMemLabelShader, kGpuProgramGLSLES3, ShaderKeywordSet(), &m_Pass->usedPropertyIds);
        variant->AccessSource().resize_uninitialized(std::strlen(kTintProgram));
        std::memcpy(variant->AccessSource().data(), kTintProgram, std::strlen(kTintProgram));
        program->AddSubProgram(variant);
        m_Pass->setup.SetProgram(kPassStageVertex, program);
        program->Release();

        PassSetup& setup = m_Pass->setup;
        setup.blend[kBlendValueSrc] = StateValue::Property(m_SrcBlend);
        setup.blend[kBlendValueDst] = StateValue::Property(m_DstBlend);
        setup.blend[kBlendValueSrcAlpha] = StateValue::Constant(kBlendOne);
        setup.blend[kBlendValueDstAlpha] = StateValue::Constant(kBlendZero);
        setup.blend[kBlendValueWriteMask] = StateValue::Constant(15);

        // The shader declares both factors with Replace as default: the key-0 set.
        m_Defaults.SetFloat(m_SrcBlend, 0, kBlendOne);
        m_Defaults.SetFloat(m_DstBlend, 0, kBlendZero);
        setup.CollectPropertyBindings(&m_Defaults, m_StateIds);
        ASSERT_FALSE(setup.resolvePerDraw);
        setup.CreateStateSet(0, &m_Defaults, &m_State.properties);

        m_Material.SetVector(m_Tint, Vector4f(1.0f, 0.0f, 0.0f, 0.5f), 0);
        m_Vertices = m_Device->CreateVertexBuffer();
        const float positions[] = {-1, -1, 0, -1, 3, 0, 3, -1, 0};
        m_Device->UpdateBuffer(m_Vertices, 0, 0, sizeof(positions), positions, 0);
        m_Indices = m_Device->CreateIndexBuffer();
        const uint16_t indices[] = {0, 1, 2};
        m_Device->UpdateBuffer(m_Indices, 0, 0, sizeof(indices), indices, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        m_Declaration = m_Device->GetVertexDeclaration(layout);
    }
    void TearDown() override
    {
        if (m_Pass != nullptr)
            m_Pass->Release();
        if (m_Device != nullptr) {
            m_Device->DeleteBuffer(m_Vertices);
            m_Device->DeleteBuffer(m_Indices);
        }
        GLESDeviceOnMesa::TearDown();
    }

    void SetFactors(float source, float destination)
    {
        m_Material.SetFloat(m_SrcBlend, 0, source);
        m_Material.SetFloat(m_DstBlend, 0, destination);
    }

    // Clears to blue, applies the pass for the material's current state hash and draws;
    // returns the centre pixel.
    std::vector<int> Draw()
    {
        m_Device->SetRenderTargets(BackBuffer());
        m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
        const uint32_t hash = ComputeStateHash(m_StateIds, &m_Material, &m_State.properties);
        const ChannelAssigns* channels = m_Pass->ApplyPass(hash, &m_Material, m_State, nullptr, 0, nullptr, nullptr);
        EXPECT_NE(nullptr, channels);
        if (channels == nullptr)
            return {};
        const VertexStreamSource stream{m_Vertices, 12};
        DrawBuffersRange range = {};
        range.topology = kPrimitiveTriangles;
        range.indexCount = 3;
        range.vertexCount = 3;
        m_Device->DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, *channels);
        const std::vector<uint8_t> pixels = ReadAll();
        const uint8_t* centre = &pixels[(32 * 64 + 32) * 4];
        return {centre[0], centre[1], centre[2], centre[3]};
    }

    static void ExpectNear(const std::vector<int>& expected, const std::vector<int>& actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), 1) << "channel " << i << " is " << actual[i];
    }

    int GetInteger(GLenum name)
    {
        GLint value = -1;
        m_Device->GetApi().gl.glGetIntegerv(name, &value);
        return value;
    }

    Pass* m_Pass = nullptr;
    ShaderPassState m_State;
    ShaderPropertySheet m_Defaults, m_Material;
    dynamic_array<int32_t> m_StateIds;
    int32_t m_SrcBlend = -1, m_DstBlend = -1, m_Tint = -1;
    VertexBuffer* m_Vertices = nullptr;
    IndexBuffer* m_Indices = nullptr;
    VertexDeclaration* m_Declaration = nullptr;
};
} // namespace

TEST_F(PassOnMesa, TheMaterialsBlendFactorsBlendOrReplaceThePixel)
{
    SetFactors(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    m_Pass->setup.CreateStateSet(static_cast<int32_t>(ComputeStateHash(m_StateIds, &m_Material, &m_State.properties)),
                                 &m_Material, &m_State.properties);
    ExpectNear({128, 0, 127, 128}, Draw());
    // The variant's GPU program was made by the device and reported what it reads.
    EXPECT_NE(m_Pass->usedPropertyIds.end(),
              std::find(m_Pass->usedPropertyIds.begin(), m_Pass->usedPropertyIds.end(), m_Tint));

    SetFactors(kBlendOne, kBlendZero);
    ExpectNear({255, 0, 0, 128}, Draw()); // the key-0 set already says Replace
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
}

TEST_F(PassOnMesa, AChangedValueWithoutAStateSetUsesTheFirstSet)
{
    SetFactors(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    m_Pass->setup.CreateStateSet(static_cast<int32_t>(ComputeStateHash(m_StateIds, &m_Material, &m_State.properties)),
                                 &m_Material, &m_State.properties);
    ExpectNear({128, 0, 127, 128}, Draw());
    // Zero/One would keep the blue clear; with no set for the new hash the key-0 set
    // (Replace) draws instead.
    SetFactors(kBlendZero, kBlendOne);
    ExpectNear({255, 0, 0, 128}, Draw());
}

TEST_F(PassOnMesa, WithoutStencilStateOnlyTheReferenceChanges)
{
    PassSetup& setup = m_Pass->setup;
    const float general[4] = {kFuncAlways, kStencilOpReplace, kStencilOpKeep, kStencilOpKeep};
    for (int i = 0; i < 4; ++i)
        setup.stencil[kStencilValueGeneral + i] = StateValue::Constant(general[i]);
    setup.stencil[kStencilValueReadMask] = StateValue::Constant(0x0F);
    setup.stencilRef = StateValue::Constant(5);
    setup.resolvePerDraw = true;
    SetFactors(kBlendOne, kBlendZero);
    Draw();
    EXPECT_EQ(5, GetInteger(GL_STENCIL_REF));
    EXPECT_EQ(0x0F, GetInteger(GL_STENCIL_VALUE_MASK));
    EXPECT_EQ(GL_REPLACE, GetInteger(GL_STENCIL_PASS_DEPTH_PASS));

    // The stencil sets change too, but without the stencil state only the reference
    // reaches GL.
    setup.stencil[kStencilValueGeneral + 1] = StateValue::Constant(kStencilOpInvert);
    setup.stencil[kStencilValueReadMask] = StateValue::Constant(0xFF);
    setup.stencilRef = StateValue::Constant(9);
    m_State.applyStencilState = false;
    Draw();
    EXPECT_EQ(9, GetInteger(GL_STENCIL_REF));
    EXPECT_EQ(0x0F, GetInteger(GL_STENCIL_VALUE_MASK));
    EXPECT_EQ(GL_REPLACE, GetInteger(GL_STENCIL_PASS_DEPTH_PASS));
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
}
