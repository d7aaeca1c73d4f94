// GLSL programs compiled, linked, reflected and fed on a headless Mesa context, with the
// recording device as the global device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/tests/ProgramTestSupport.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/testing/GLESTestHelpers.h"
#include "Runtime/testing/LogCapture.h"

namespace {
const char kES3Program[] = R"(#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 _Transform;
void main()
{
    vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    gl_Position = _Transform * vec4(corners[gl_VertexID], 0.0, 1.0) + in_POSITION0 * 0.0;
}
#endif
#ifdef FRAGMENT
uniform float _Amount;
uniform vec4 _Tint;
uniform sampler2D _MainTex;
uniform Globals { vec4 _BlockColor; };
out vec4 color;
void main()
{
    color = _Tint * _Amount + _BlockColor + texture(_MainTex, vec2(0.5));
}
#endif
)";

int32_t Id(const char* name)
{
    return FastPropertyName(name).GetIndex();
}

const GpuValueParameter* FindValue(const GpuValueParameterArray& values, const char* name)
{
    for (const GpuValueParameter& value : values) {
        if (value.nameID == Id(name))
            return &value;
    }
    return nullptr;
}

// The program with its parameters; deletes both.
struct BuiltProgram
{
    explicit BuiltProgram(const char* text, const char* name = "Vorla/ProgramTest")
    {
        output.shaderName = name;
        program = CreateGpuProgram(programType, text, std::strlen(text), output);
    }
    ~BuiltProgram()
    {
        DeleteGpuProgram(program);
        if (output.parameters != nullptr)
            VorlaDelete(output.parameters, kMemLabelShader);
    }
    GlslGpuProgramGLES* Glsl() { return static_cast<GlslGpuProgramGLES*>(program); }
    static inline int programType = 4;
    GpuProgramCreateOutput output;
    GpuProgram* program = nullptr;
};

class GlslProgramOnMesa : public GLESOnMesa
{
protected:
    void StartAt(int level, GLESApi::CapsOverride capsOverride = nullptr)
    {
        Start(level, capsOverride);
        m_Device = &ProgramDevice(kGfxRendererOpenGLES3x, level);
        BuiltProgram::programType = level == kGLContextES20 ? 5 : (level == kGLContextES31 ? 3 : 4);
        BufferManagerGLES::Destroy();
    }
    void TearDown() override
    {
        BufferManagerGLES::Destroy();
        GLESOnMesa::TearDown();
    }
    ProgramTestDevice* m_Device = nullptr;
    // Draws one full-target triangle into a 1x1 RGBA8 target and reads it back.
    uint32_t DrawPixel()
    {
        GLESFunctionTable& gl = m_Api.gl;
        GLuint framebuffer = 0, colour = 0;
        gl.glGenRenderbuffers(1, &colour);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, colour);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
        gl.glGenFramebuffers(1, &framebuffer);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        gl.glViewport(0, 0, 1, 1);
        // Whatever earlier layer state left enabled would hide the draw.
        for (GLenum state :
             {GL_CULL_FACE, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND, GL_STENCIL_TEST, GL_RASTERIZER_DISCARD})
            gl.glDisable(state);
        gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        gl.glDrawArrays(GL_TRIANGLES, 0, 3);
        uint32_t pixel = 0;
        gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteRenderbuffers(1, &colour);
        return pixel;
    }
};

TEST_F(GlslProgramOnMesa, LinksReflectsAndSendsOnlyChangedValues)
{
    StartAt(kGLContextES30);
    BuiltProgram built(kES3Program);
    ASSERT_NE(built.program, nullptr);
    ASSERT_TRUE(built.program->IsSupported());
    EXPECT_NE(built.Glsl()->GetProgram(), 0u);
    EXPECT_TRUE(built.Glsl()->HasStage(1) && built.Glsl()->HasStage(2));
    EXPECT_EQ(built.output.channels.GetChannel(0), 0); // in_POSITION0 feeds component 0

    const GpuProgramParameters& parameters = *built.output.parameters;
    const GpuValueParameter* amount = FindValue(parameters.GetValueParams(), "_Amount");
    const GpuValueParameter* tint = FindValue(parameters.GetValueParams(), "_Tint");
    const GpuValueParameter* transform = FindValue(parameters.GetValueParams(), "_Transform");
    ASSERT_TRUE(amount && tint && transform);
    EXPECT_EQ(amount->columns, 1);
    EXPECT_EQ(tint->columns, 4);
    EXPECT_EQ(transform->rows, 4);
    EXPECT_TRUE(transform->flags & kGpuValueMatrix);
    ASSERT_EQ(parameters.GetTextureParams().size(), 1u);
    EXPECT_EQ(parameters.GetTextureParams()[0].nameID, Id("_MainTex"));
    EXPECT_EQ(parameters.GetTextureParams()[0].index, 0);
    EXPECT_EQ(parameters.GetTextureParams()[0].dimension, 2);
    EXPECT_EQ(GL_CALLS(glUniform1i), 1);
    ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
    const GpuConstantBuffer& block = parameters.GetConstantBuffers()[0];
    EXPECT_EQ(block.nameID, Id("Globals"));
    EXPECT_EQ(block.size, 16);
    ASSERT_EQ(block.values.size(), 1u);
    EXPECT_EQ(block.values[0].nameID, Id("_BlockColor"));
    EXPECT_EQ(block.values[0].index, 0);
    ASSERT_EQ(m_Device->constantBuffers.size(), 1u); // declared to the device, without data
    EXPECT_EQ(m_Device->constantBuffers[0], std::to_string(block.nameID) + ":16");
    GLint unit = -1;
    m_Api.gl.glGetUniformiv(built.Glsl()->GetProgram(),
                            m_Api.gl.glGetUniformLocation(built.Glsl()->GetProgram(), "_MainTex"), &unit);
    EXPECT_EQ(unit, 0);

    ShaderPropertySheet sheet;
    sheet.SetFloat(Id("_Amount"), 0, 0.5f);
    sheet.SetVector(Id("_Tint"), Vector4f(1.0f, 0.0f, 0.5f, 1.0f), 0);
    sheet.SetVector(Id("_BlockColor"), Vector4f(0.0f, 0.25f, 0.0f, 0.5f), 0);
    sheet.SetMatrix(Id("_Transform"), Matrix4x4f(), 0);
    sheet.SetTextureID(Id("_MainTex"), 41, 2);
    dynamic_array<uint8_t> packed(kMemLabelTempAlloc);
    parameters.PrepareValues(&sheet, nullptr, nullptr, packed);

    ConstantBuffersGLES constants;
    constants.Add(block.nameID, block.size, nullptr);
    GLESCounting::Reset();
    for (int pass = 0; pass < 2; ++pass) {
        built.Glsl()->Apply(parameters, packed.data(), &constants);
        constants.Commit();
    }
    EXPECT_EQ(GL_CALLS(glUniform1fv), 1);
    EXPECT_EQ(GL_CALLS(glUniform4fv), 1);
    EXPECT_EQ(GL_CALLS(glUniformMatrix4fv), 2); // matrices are not cached
    EXPECT_EQ(constants.GetItem(0).binding, 0);
    // The texture went to the device, at the unit reflection gave it.
    const std::vector<std::string> entries = m_Device->GetEntryTexts();
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "SetTexture(1, 0:41:0)"), 2);

    // What the GPU received: 0.5 tint plus the block colour.
    const uint32_t pixel = DrawPixel();
    const uint8_t* rgba = reinterpret_cast<const uint8_t*>(&pixel);
    EXPECT_NEAR(rgba[0], 128, 1);
    EXPECT_NEAR(rgba[1], 64, 1);
    EXPECT_NEAR(rgba[2], 64, 1);
    EXPECT_EQ(rgba[3], 255);

    // A changed value is sent again.
    sheet.SetFloat(Id("_Amount"), 0, 1.0f);
    packed.clear();
    parameters.PrepareValues(&sheet, nullptr, nullptr, packed);
    GLESCounting::Reset();
    built.Glsl()->Apply(parameters, packed.data(), &constants);
    EXPECT_EQ(GL_CALLS(glUniform1fv), 1);
    EXPECT_EQ(GL_CALLS(glUniform4fv), 0);
}

TEST_F(GlslProgramOnMesa, ABrokenStageLeavesTheProgramUnsupported)
{
    StartAt(kGLContextES30);
    ConsoleCapture console;
    BuiltProgram built("#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                       "#ifdef FRAGMENT\nout vec4 c; void main() { c = undefined_call(); }\n#endif\n",
                       "Vorla/Broken");
    ASSERT_NE(built.program, nullptr);
    EXPECT_FALSE(built.program->IsSupported());
    EXPECT_EQ(built.Glsl()->GetProgram(), 0u);
    bool noted = false;
    for (const std::string& line : console.Lines())
        noted |= line == "Note: Creation of internal variant of shader 'Vorla/Broken' failed.\n";
    EXPECT_TRUE(noted);

    // The program is skipped: applying it sends nothing.
    GLESCounting::Reset();
    const uint32_t end = kGpuValuesEnd;
    built.Glsl()->Apply(*built.output.parameters, reinterpret_cast<const uint8_t*>(&end), nullptr);
    EXPECT_EQ(GL_CALLS(glUseProgram), 0);
}

const char kES2Program[] = R"(#version 100
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesTANGENT;
uniform highp vec4 hlslcc_mtxXglstate_matrix_mvp[4];
uniform highp vec4 hlslcc_mtxA;
uniform highp vec4 _Offsets[4];
void main()
{
    mat4 mvp = mat4(hlslcc_mtxXglstate_matrix_mvp[0], hlslcc_mtxXglstate_matrix_mvp[1],
                    hlslcc_mtxXglstate_matrix_mvp[2], hlslcc_mtxXglstate_matrix_mvp[3]);
    gl_Position = mvp * _glesVertex + hlslcc_mtxA + _Offsets[3] + _glesTANGENT * 0.001;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _First;
uniform sampler2D _Second;
void main()
{
    gl_FragColor = texture2D(_First, vec2(0.5)) + texture2D(_Second, vec2(0.5));
}
#endif
)";

TEST_F(GlslProgramOnMesa, LevelOneNamesMatricesAttributesAndUnits)
{
    StartAt(kGLContextES20);
    BuiltProgram built(kES2Program);
    ASSERT_NE(built.program, nullptr);
    ASSERT_TRUE(built.program->IsSupported());
    const GpuProgramParameters& parameters = *built.output.parameters;

    // The matrix stored as vectors fills the mvp slot; a name no longer than the prefix and
    // one character is an ordinary vector.
    const GpuBuiltinMatrixSlot& mvp = parameters.GetBuiltinMatrixSlot(0);
    EXPECT_GE(mvp.location, 0);
    EXPECT_EQ(mvp.rows, 4);
    EXPECT_EQ(mvp.columns, 4);
    EXPECT_EQ(mvp.arraySize, 1);
    EXPECT_EQ(mvp.flags, kGpuValueMatrixAsVectors);
    const GpuValueParameter* whole = FindValue(parameters.GetValueParams(), "hlslcc_mtxA");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->columns, 4);
    const GpuValueParameter* offsets = FindValue(parameters.GetValueParams(), "_Offsets");
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(offsets->arraySize, 4);
    EXPECT_EQ(parameters.GetTextureParams().size(), 2u);

    // The tangent (named twice) takes the first free component from 6, at location 5.
    EXPECT_EQ(built.output.channels.GetChannel(6), 7);
    EXPECT_EQ(m_Api.gl.glGetAttribLocation(built.Glsl()->GetProgram(), "_glesTANGENT"), 5);
    EXPECT_EQ(m_Api.gl.glGetAttribLocation(built.Glsl()->GetProgram(), "_glesVertex"), 0);
}

TEST_F(GlslProgramOnMesa, TangentNamedOnceIsNotBound)
{
    StartAt(kGLContextES20);
    BuiltProgram built("#version 100\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n"
                       "void main() { gl_Position = _glesVertex; } // TANGENT\n#endif\n"
                       "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(built.program != nullptr && built.program->IsSupported());
    for (int component = 6; component < GpuProgramChannelAssigns::kComponentCount; ++component)
        EXPECT_EQ(built.output.channels.GetChannel(component), -1) << component;
}

void WithoutVertexTextures(GraphicsCaps& caps)
{
    caps.gles.hasVertexTextures = 0;
}

void WithOneTextureUnit(GraphicsCaps& caps)
{
    caps.maxTextureUnits = 1;
}

TEST_F(GlslProgramOnMesa, CapabilityLimitsMarkProgramsUnsupported)
{
    {
        StartAt(kGLContextES20, &WithoutVertexTextures);
        LogCapture log;
        BuiltProgram built("#version 100\n#ifdef VERTEX\nuniform sampler2D s;\nattribute vec4 _glesVertex;\n"
                           "void main() { gl_Position = texture2D(s, _glesVertex.xy); }\n#endif\n"
                           "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n");
        ASSERT_NE(built.program, nullptr);
        EXPECT_FALSE(built.program->IsSupported());
        EXPECT_EQ(built.Glsl()->GetShader(1), 0u);
        EXPECT_TRUE(log.Contains("GLES20: vprog textures are used, but not supported."));
    }
    StartAt(kGLContextES20, &WithOneTextureUnit);
    ConsoleCapture console;
    BuiltProgram built(kES2Program, "Vorla/TwoTextures");
    ASSERT_NE(built.program, nullptr);
    EXPECT_FALSE(built.program->IsSupported());
    EXPECT_NE(built.Glsl()->GetProgram(), 0u);
    bool warned = false;
    for (const std::string& line : console.Lines())
        warned |= line == "Warning: Shader 'Vorla/TwoTextures' exceeds the number of texture image units, marking as "
                          "unsupported.\n";
    EXPECT_TRUE(warned);
}
} // namespace

namespace {
const char kES31Program[] = R"(#version 310 es
#ifdef VERTEX
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
layout(std430, binding = 2) buffer _Particles { vec4 data[]; };
layout(binding = 1, offset = 4) uniform atomic_uint _Particles_counter;
layout(binding = 1, offset = 8) uniform atomic_uint _Loose_counter;
out vec4 color;
void main()
{
    uint a = atomicCounterIncrement(_Particles_counter);
    uint b = atomicCounterIncrement(_Loose_counter);
    color = data[a + b];
}
#endif
)";

TEST_F(GlslProgramOnMesa, StorageBlocksPairWithTheirCounters)
{
    StartAt(kGLContextES31);
    if (!GetGraphicsCapabilities().hasComputeShaders)
        GTEST_SKIP() << "no storage buffers on this driver";
    BuiltProgram built(kES31Program);
    ASSERT_NE(built.program, nullptr);
    ASSERT_TRUE(built.program->IsSupported());
    const dynamic_array<GpuBufferParameter>& buffers = built.output.parameters->GetBufferParams();
    ASSERT_EQ(buffers.size(), 2u);
    EXPECT_EQ(buffers[0].nameID, Id("_Particles"));
    EXPECT_EQ(buffers[0].index, 2);
    EXPECT_EQ(buffers[0].counterIndex, 1);
    EXPECT_EQ(buffers[0].counterOffset, 4);
    // A counter without its block is a buffer of its own, with binding -1.
    EXPECT_EQ(buffers[1].nameID, Id("_Loose"));
    EXPECT_EQ(buffers[1].index, -1);
    EXPECT_EQ(buffers[1].counterIndex, 1);
    EXPECT_EQ(buffers[1].counterOffset, 8);
}
} // namespace

namespace {
const char kImageProgram[] = R"(#version 310 es
#ifdef VERTEX
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
layout(binding = 3, rgba8) uniform writeonly highp image2D _Output;
layout(binding = 1, r32i) uniform readonly highp iimage2DArray _Layers;
out vec4 color;
void main()
{
    ivec4 v = imageLoad(_Layers, ivec3(0, 0, 1));
    imageStore(_Output, ivec2(0, 0), vec4(v));
    color = vec4(1.0);
}
#endif
)";

// Images keep the units their layout names; they are not texture units.
TEST_F(GlslProgramOnMesa, ImagesAreReflectedWithTheirUnits)
{
    StartAt(kGLContextES31);
    if (!GetGraphicsCapabilities().hasComputeShaders)
        GTEST_SKIP() << "no images on this driver";
    BuiltProgram built(kImageProgram);
    ASSERT_NE(built.program, nullptr);
    ASSERT_TRUE(built.program->IsSupported());
    const GpuProgramParameters& parameters = *built.output.parameters;
    EXPECT_TRUE(parameters.GetTextureParams().empty());
    const dynamic_array<GpuTextureParameter>& images = parameters.GetImageParams();
    ASSERT_EQ(images.size(), 2u);
    for (const GpuTextureParameter& image : images) {
        const bool output = image.nameID == Id("_Output");
        EXPECT_TRUE(output || image.nameID == Id("_Layers"));
        EXPECT_EQ(image.index, output ? 3 : 1);
        EXPECT_EQ(image.dimension, output ? 2 : 5);
        EXPECT_EQ(image.samplerIndex, -1);
    }
}
} // namespace

namespace {
// The fragment stage calls textureCubeLodEXT, which this driver lacks; its own
// textureCubeLod stands in once the call is renamed.
const char kCubeLodProgram[] = R"(#version 100
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
uniform samplerCube _Cube;
vec4 textureCubeLod(samplerCube s, vec3 d, float lod) { return textureCube(s, d) * lod; }
void main() { gl_FragColor = textureCubeLodEXT(_Cube, vec3(0.0, 0.0, 1.0), 1.0); }
#endif
)";

void WithCubeLodWorkaround(GraphicsCaps& caps)
{
    caps.gles.cubeLodWorkaround = true;
}

TEST_F(GlslProgramOnMesa, TheCubeLodRebuildRunsOnlyWithItsSwitch)
{
    {
        StartAt(kGLContextES20);
        ConsoleCapture console;
        BuiltProgram built(kCubeLodProgram, "Vorla/CubeLod");
        ASSERT_NE(built.program, nullptr);
        EXPECT_FALSE(built.program->IsSupported());
        for (const std::string& line : console.Lines())
            EXPECT_EQ(line.find("textureCubeLodEXT or textureCubeGradEXT usage detected."), std::string::npos);
    }
    StartAt(kGLContextES20, &WithCubeLodWorkaround);
    ConsoleCapture console;
    BuiltProgram built(kCubeLodProgram, "Vorla/CubeLod");
    ASSERT_NE(built.program, nullptr);
    EXPECT_TRUE(built.program->IsSupported());
    ASSERT_GE(console.Lines().size(), 3u);
    EXPECT_NE(std::find(console.Lines().begin(), console.Lines().end(),
                        "textureCubeLodEXT or textureCubeGradEXT usage detected.\n"),
              console.Lines().end());
    ASSERT_EQ(built.output.parameters->GetTextureParams().size(), 1u);
    EXPECT_EQ(built.output.parameters->GetTextureParams()[0].dimension, 4);
}
} // namespace
