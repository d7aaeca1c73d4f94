// Programs, draws, texture uploads and copies of the OpenGL ES device on Mesa, read back as
// pixels and counted through the GL shim.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/Texture2D.h"

namespace {

const char kRedProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); gl_PointSize = 1.0; }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
)";

const char kSampleProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
out lowp vec4 color;
void main() { color = texture(_MainTex, gl_FragCoord.xy / 64.0); }
#endif
)";

// The vertex stage passing positions on, and a white fragment stage, of the 3.2 programs
// that put stages between them.
const char kPassOn320[] = R"(#version 320 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
)";
const char kWhite[] = R"(#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(1.0); }
#endif
)";

// One program made by the device with its parameters, bound with its packed values.
struct DeviceProgram
{
    DeviceProgram(GfxDeviceGLES& device, const char* text) : device(device)
    {
        output.shaderName = "Vorla/DrawTest";
        program = device.CreateGpuProgram(4, text, std::strlen(text), &output);
    }
    ~DeviceProgram()
    {
        device.DestroyGpuProgram(program);
        if (output.parameters != nullptr)
            VorlaDelete(output.parameters, kMemLabelShader);
    }
    void Bind(const ShaderPropertySheet* material = nullptr)
    {
        values.clear();
        output.parameters->PrepareValues(material, nullptr, &device.GetBuiltinParamValues(), values);
        GpuProgram* programs[kShaderStageCount] = {program};
        GfxStageParameters parameters[kShaderStageCount];
        parameters[kShaderStageVertex].parameters = output.parameters;
        const uint8_t* packed[kShaderStageCount] = {values.data()};
        device.SetShadersThreadable(programs, parameters, packed);
    }
    GfxDeviceGLES& device;
    GpuProgramCreateOutput output;
    GpuProgram* program = nullptr;
    dynamic_array<uint8_t> values{kMemLabelDynamicArray};
};

class GLESDrawOnMesa : public GLESDeviceOnMesa
{
protected:
    void TearDown() override
    {
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        GLESDeviceOnMesa::TearDown();
    }

    template <class T> GfxBuffer* Buffer(bool index, const std::vector<T>& data)
    {
        GfxBuffer* buffer = index ? static_cast<GfxBuffer*>(m_Device->CreateIndexBuffer())
                                  : static_cast<GfxBuffer*>(m_Device->CreateVertexBuffer());
        m_Device->UpdateBuffer(buffer, 0, 0, data.size() * sizeof(T), data.data(), 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    // Positions (three floats each) as stream 0, channel 0 on shader input 0.
    void Geometry(const std::vector<float>& positions)
    {
        m_Stream = VertexStreamSource{Buffer(false, positions), 12};
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        m_Declaration = m_Device->GetVertexDeclaration(layout);
        m_Channels = ChannelAssigns();
        m_Channels.Bind(0, 0);
    }

    void Draw(GfxBuffer* indices, const std::vector<DrawBuffersRange>& ranges)
    {
        m_Device->DrawBuffers(indices, &m_Stream, 1, ranges.data(), static_cast<int>(ranges.size()), m_Declaration,
                              m_Channels);
    }

    static DrawBuffersRange Range(int topology, uint32_t indexCount, uint32_t vertexCount, uint32_t instances = 0,
                                  uint32_t baseVertex = 0)
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.indexCount = indexCount;
        range.vertexCount = vertexCount;
        range.instanceCount = instances;
        range.baseVertex = baseVertex;
        return range;
    }

    void Identity()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetViewMatrix(identity);
        m_Device->SetWorldMatrix(identity);
        m_Device->SetProjectionMatrix(identity);
    }

    void DrainErrors()
    {
        while (m_Device->GetApi().gl.glGetError() != GL_NO_ERROR) {
        }
    }

    // The texels of level 0 of a 2D texture, through a temporary framebuffer.
    std::vector<uint8_t> ReadTexture(TextureID texture, int width, int height)
    {
        return Texels(texture, width, height);
    }

    std::vector<GfxBuffer*> m_Buffers;
    VertexStreamSource m_Stream;
    VertexDeclaration* m_Declaration = nullptr;
    ChannelAssigns m_Channels;
};

TEST_F(GLESDrawOnMesa, ATriangleDrawsRedAndTheSameDrawAgainSendsNothingNew)
{
    Start();
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    DeviceProgram red(*m_Device, kRedProgram);
    ASSERT_NE(nullptr, red.program);
    ASSERT_TRUE(red.program->IsSupported());
    Identity();
    Geometry({-1, -1, 0, -1, 1, 0, 1, -1, 0});
    GfxBuffer* indices = Buffer(true, std::vector<uint16_t>{0, 1, 2});
    m_Device->ResetFrameStats();
    red.Bind();
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});
    const GfxDeviceStats::DrawStats& stats = m_Device->GetFrameStats().counters.draw;
    EXPECT_EQ(1, stats.calls);
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(1, stats.triangles);
    EXPECT_EQ(3, stats.vertices);
    const std::vector<uint8_t> pixels = ReadAll();
    const uint8_t* inside = &pixels[(8 * 64 + 8) * 4];
    const uint8_t* outside = &pixels[(56 * 64 + 56) * 4];
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(inside, inside + 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(outside, outside + 4));

    GLESCounting::Reset();
    red.Bind();
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});
    EXPECT_EQ(1, GL_CALLS(glDrawElements));
    EXPECT_EQ(0, GL_CALLS(glUseProgram));
    EXPECT_EQ(0, GL_CALLS(glVertexAttribPointer) + GL_CALLS(glEnableVertexAttribArray) +
                     GL_CALLS(glDisableVertexAttribArray));
    EXPECT_EQ(0, GL_CALLS(glUniformMatrix4fv)) << "the matrices did not change";
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 0.5f;
    m_Device->SetWorldMatrix(moved);
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});
    EXPECT_EQ(1, GL_CALLS(glUniformMatrix4fv)) << "a new world matrix reaches \"glstate_matrix_mvp\"";

    // Another program made current in between (a blit, skinning) is replaced before the draw.
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    moved.SetIdentity();
    m_Device->SetWorldMatrix(moved);
    m_Device->GetState().SetProgram(0, false, 0);
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});
    EXPECT_EQ(255, ReadAll()[(8 * 64 + 8) * 4]);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

// The stages of the active program as the mesh draws ask for them: none without a program,
// and the hull and domain stages only for a program that has them.
TEST_F(GLESDrawOnMesa, StageQueriesFollowTheActiveProgram)
{
    Start(1, nullptr, kGLContextES31AEP);
    const std::string kTessellated = std::string(kPassOn320) + R"(#ifdef HULL
layout(vertices = 3) out;
void main() {
    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;
    gl_TessLevelInner[0] = 1.0;
    gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0; gl_TessLevelOuter[2] = 1.0;
}
#endif
#ifdef DOMAIN
layout(triangles) in;
void main() {
    gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * gl_in[1].gl_Position +
                  gl_TessCoord.z * gl_in[2].gl_Position;
}
#endif
)" + kWhite;
    EXPECT_FALSE(m_Device->HasActiveTessellation());
    EXPECT_FALSE(m_Device->IsShaderStageActive(kShaderStageVertex));
    DeviceProgram red(*m_Device, kRedProgram);
    DeviceProgram tessellated(*m_Device, kTessellated.c_str());
    ASSERT_TRUE(red.program != nullptr && red.program->IsSupported());
    ASSERT_TRUE(tessellated.program != nullptr && tessellated.program->IsSupported());
    const GfxDevice& base = *m_Device;
    for (DeviceProgram* program : {&red, &tessellated, &red}) {
        program->Bind();
        const bool expected = program == &tessellated;
        EXPECT_TRUE(m_Device->IsShaderStageActive(kShaderStageVertex));
        EXPECT_EQ(expected, m_Device->IsShaderStageActive(kShaderStageHull));
        EXPECT_EQ(expected, m_Device->IsShaderStageActive(kShaderStageDomain));
        EXPECT_FALSE(m_Device->IsShaderStageActive(kShaderStageGeometry));
        EXPECT_EQ(expected, m_Device->HasActiveTessellation());
        EXPECT_EQ(expected, base.GfxDevice::HasActiveTessellation()) << "the general answer agrees";
    }
}

// A draw repeating the last one skips the vertex input only while GL still has it: input
// changed behind the device, another layout, another buffer, another stride or a raster
// state under a new global depth bias reach GL again.
TEST_F(GLESDrawOnMesa, ARepeatedDrawSetsTheVertexInputAgainOnlyWhenItChanged)
{
    Start();
    DeviceProgram red(*m_Device, kRedProgram);
    ASSERT_TRUE(red.program != nullptr && red.program->IsSupported());
    Identity();
    Geometry({-1, -1, 0, -1, 1, 0, 1, -1, 0}); // the lower left half
    const VertexStreamSource lowerLeft = m_Stream;
    GfxBuffer* indices = Buffer(true, std::vector<uint16_t>{0, 1, 2});
    GfxBuffer* flat = Buffer(false, std::vector<float>(9, 0.0f));
    const GLESName flatName = static_cast<VertexBufferGLES*>(flat)->GetDataBuffer()->GetName();
    // The upper right half, and the lower left one again with a stride of four floats.
    GfxBuffer* upperRight = Buffer(false, std::vector<float>{1, 1, 0, 1, -1, 0, -1, 1, 0});
    GfxBuffer* wide = Buffer(false, std::vector<float>{-1, -1, 0, 0, -1, 1, 0, 0, 1, -1, 0, 0});
    // The positions read as two components or three: the same triangle.
    VertexChannelsInfo twoComponents, threeComponents;
    twoComponents.channels[0] = ChannelInfo{0, 0, 0, 2};
    threeComponents.channels[0] = ChannelInfo{0, 0, 0, 3};
    GLESApi& api = m_Device->GetApi();
    red.Bind();
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});

    struct Case
    {
        const char* what;
        std::function<void()> between;
        VertexStreamSource stream;
        int pointerCalls, enableCalls;
        bool lowerLeftRed, upperRightRed;
    };
    const Case cases[] = {
        {"the same draw", [] {}, lowerLeft, 0, 0, true, false},
        {"attribute 0 pointed elsewhere", [&] { api.SetVertexAttribPointer(0, flatName, 0, 3, 0, 12, 0); }, lowerLeft,
         1, 0, true, false},
        {"attribute 0 disabled", [&] { api.DisableVertexAttrib(0); }, lowerLeft, 0, 1, true, false},
        {"another layout of the same buffer", [&] { m_Declaration = m_Device->GetVertexDeclaration(twoComponents); },
         lowerLeft, 1, 0, true, false},
        // A declaration made after the cache let go of the last one may lie where it lay.
        {"a layout made again after the declarations were cleared",
         [&] {
             m_Device->GetVertexDeclarationCache().ClearVertexDeclarations();
             m_Declaration = m_Device->GetVertexDeclaration(threeComponents);
         },
         lowerLeft, 1, 0, true, false},
        {"another vertex buffer", [] {}, VertexStreamSource{upperRight, 12}, 1, 0, false, true},
        {"another stride", [] {}, VertexStreamSource{wide, 16}, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
        c.between();
        m_Stream = c.stream;
        GLESCounting::Reset();
        Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});
        EXPECT_EQ(c.pointerCalls, GL_CALLS(glVertexAttribPointer)) << c.what;
        EXPECT_EQ(c.enableCalls, GL_CALLS(glEnableVertexAttribArray)) << c.what;
        const std::vector<uint8_t> pixels = ReadAll();
        EXPECT_EQ(c.lowerLeftRed ? 255 : 0, pixels[(8 * 64 + 8) * 4]) << c.what;
        EXPECT_EQ(c.upperRightRed ? 255 : 0, pixels[(56 * 64 + 56) * 4]) << c.what;
    }

    // The raster state: the same state again sends nothing, a global depth bias set since
    // reaches GL with it.
    DeviceRasterState* raster = m_Device->CreateRasterState(GfxRasterState());
    m_Device->SetRasterState(raster);
    GLESCounting::Reset();
    m_Device->SetRasterState(raster);
    EXPECT_EQ(0, GL_CALLS(glPolygonOffset));
    m_Device->SetGlobalDepthBias(2.0f, 1.0f);
    m_Device->SetRasterState(raster);
    EXPECT_EQ(1, GL_CALLS(glPolygonOffset));
    m_Device->SetRasterState(raster);
    EXPECT_EQ(1, GL_CALLS(glPolygonOffset));
    m_Device->SetGlobalDepthBias(0.0f, 0.0f);
    m_Device->SetRasterState(raster);
    EXPECT_EQ(2, GL_CALLS(glPolygonOffset));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
}

TEST_F(GLESDrawOnMesa, AnUploadedTextureIsSampledAsItsTexels)
{
    Start();
    DeviceProgram sample(*m_Device, kSampleProgram);
    ASSERT_TRUE(sample.program != nullptr && sample.program->IsSupported());
    const TextureID texture = m_Device->AllocateTextureID();
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    m_Device->UploadTexture2D(texture, 2, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->SetTextureParams(texture, 2, 0, 1, 1, 0.0f, false, 0, 0);
    const TextureGLES* record = FindTextureGLES(texture);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(2, record->width);
    EXPECT_EQ(static_cast<uint32_t>(GL_RGBA8), record->internalFormat);
    Geometry({-1, -1, 0, -1, 3, 0, 3, -1, 0}); // clockwise: the front face
    sample.Bind();
    const GfxTextureBinding binding = {0, texture, kGLESSamplerKindNone};
    m_Device->SetTexture(kShaderStageFragment, 1, &binding);
    Draw(nullptr, {Range(kPrimitiveTriangles, 0, 3)});
    const std::vector<uint8_t> pixels = ReadAll();
    // Texel (x, y) covers the screen quarter (x, y) with y up.
    const int at[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
    for (int i = 0; i < 4; ++i) {
        const uint8_t* p = &pixels[(at[i][1] * 64 + at[i][0]) * 4];
        EXPECT_EQ(0, std::memcmp(p, texels + i * 4, 4)) << "quarter " << i;
    }
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

// After a context reset the device rebuilds its buffers and per-context objects; textures
// and buffers made before and after it still draw.
TEST_F(GLESDrawOnMesa, TexturesAndBuffersDrawAfterReloadResources)
{
    Start();
    DeviceProgram sample(*m_Device, kSampleProgram);
    ASSERT_TRUE(sample.program != nullptr && sample.program->IsSupported());
    const TextureID before = m_Device->AllocateTextureID();
    const uint8_t green[4] = {0, 255, 0, 255};
    m_Device->UploadTexture2D(before, 2, green, sizeof(green), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->SetTextureParams(before, 2, 0, 1, 1, 0.0f, false, 0, 0);
    const GLESName oldArray = m_Device->GetContexts().GetCurrent()->defaultVertexArray;
    m_Device->ReloadResources();
    EXPECT_NE(oldArray, m_Device->GetContexts().GetCurrent()->defaultVertexArray) << "a new default vertex array";
    m_Device->GetFramebuffer().MakeCurrent(2);
    const TextureID after = m_Device->AllocateTextureID();
    const uint8_t blue[4] = {0, 0, 255, 255};
    m_Device->UploadTexture2D(after, 2, blue, sizeof(blue), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->SetTextureParams(after, 2, 0, 1, 1, 0.0f, false, 0, 0);
    Identity();
    Geometry({-1, -1, 0, -1, 3, 0, 3, -1, 0});
    for (TextureID texture : {before, after}) {
        m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        sample.Bind();
        const GfxTextureBinding binding = {0, texture, kGLESSamplerKindNone};
        m_Device->SetTexture(kShaderStageFragment, 1, &binding);
        Draw(nullptr, {Range(kPrimitiveTriangles, 0, 3)});
        EXPECT_TRUE(AllPixels(ReadAll(), 0, texture == before ? 255 : 0, texture == before ? 0 : 255, 255))
            << (texture == before ? "the texture from before" : "the texture from after");
    }
    m_Device->DeleteTexture(before);
    m_Device->DeleteTexture(after);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESDrawOnMesa, StatisticsByTopologyAndInstances)
{
    Start();
    DeviceProgram red(*m_Device, kRedProgram);
    Identity();
    Geometry({-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0, 0, 0, 0, 0.5f, 0.5f, 0});
    GfxBuffer* indices = Buffer(true, std::vector<uint16_t>{0, 1, 2, 3, 4, 5});
    red.Bind();
    struct Case
    {
        int topology;
        uint32_t instances;
        int primitives, vertices;
    } cases[] = {
        {kPrimitiveQuads, 0, 2, 6},
        {kPrimitiveTriangles, 0, 2, 6},
        {kPrimitiveTriangles, 3, 6, 18},
        {kPrimitiveTriangleStrip, 2, 8, 12},
        {kPrimitiveLines, 0, 3, 6},
        {kPrimitiveLineStrip, 0, 5, 6},
        {kPrimitivePoints, 1, 6, 6},
        {6, 0, 0, 6},
        {9, 0, 0, 6},
    };
    for (const Case& c : cases) {
        m_Device->ResetFrameStats();
        Draw(indices, {Range(c.topology, 6, 6, c.instances)});
        DrainErrors(); // quads and unknown topologies have no GL mode
        const GfxDeviceStats::DrawStats& stats = m_Device->GetFrameStats().counters.draw;
        EXPECT_EQ(c.primitives, stats.triangles) << c.topology;
        EXPECT_EQ(c.vertices, stats.vertices) << c.topology;
        EXPECT_EQ(1, stats.calls);
    }
    m_Device->ResetFrameStats();
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3), Range(kPrimitiveTriangles, 3, 3)});
    EXPECT_EQ(2, m_Device->GetFrameStats().counters.draw.calls);
    EXPECT_EQ(1, m_Device->GetFrameStats().counters.draw.batches) << "one batch per DrawBuffers";

    // Program point size only around a points draw.
    GLESCounting::Reset();
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});
    EXPECT_EQ(0, GL_CALLS(glEnable) + GL_CALLS(glDisable));
    Draw(indices, {Range(kPrimitivePoints, 6, 6)});
    EXPECT_EQ(1, GL_CALLS(glEnable));
    EXPECT_EQ(1, GL_CALLS(glDisable));
    DrainErrors();

    // Nothing without a vertex declaration.
    m_Device->ResetFrameStats();
    m_Device->DrawBuffers(indices, &m_Stream, 1, nullptr, 0, nullptr, m_Channels);
    const DrawBuffersRange range = Range(kPrimitiveTriangles, 3, 3);
    m_Device->DrawBuffers(indices, &m_Stream, 1, &range, 1, nullptr, m_Channels);
    EXPECT_EQ(0, m_Device->GetFrameStats().counters.draw.calls);
}

// A draw whose topology differs from the geometry stage's input is reported once, whichever
// of its ranges differs.
TEST_F(GLESDrawOnMesa, ATopologyTheGeometryStageDoesNotTakeIsReportedOnce)
{
    Start(1, nullptr, kGLContextES31AEP);
    const std::string kGeometryProgram = std::string(kPassOn320) + R"(#ifdef GEOMETRY
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
void main() {
    for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }
    EndPrimitive();
}
#endif
)" + kWhite;
    DeviceProgram geometry(*m_Device, kGeometryProgram.c_str());
    ASSERT_TRUE(geometry.program != nullptr && geometry.program->IsSupported());
    Geometry({-1, -1, 0, -1, 1, 0, 1, -1, 0});
    GfxBuffer* indices = Buffer(true, std::vector<uint16_t>{0, 1, 2});
    geometry.Bind();
    LogCapture log;
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});
    EXPECT_TRUE(log.messages.empty());
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3), Range(kPrimitiveLines, 2, 3)});
    Draw(indices, {Range(kPrimitiveLines, 2, 3)});
    DrainErrors(); // GL refuses lines into a triangle geometry stage
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_TRUE(log.Contains("The given primitive topology does not match with the topology expected by the geometry "
                             "shader"));
}

TEST_F(GLESDrawOnMesa, WithoutBaseVertexTheInputFollowsTheRangesBase)
{
    Start(1, [](GraphicsCaps& caps) { caps.gles.hasBaseVertex = false; });
    DeviceProgram red(*m_Device, kRedProgram);
    Identity();
    Geometry({-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0});
    GfxBuffer* indices = Buffer(true, std::vector<uint16_t>{0, 1, 2});
    red.Bind();
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3)});
    GLESCounting::Reset();
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3, 0, 1), Range(kPrimitiveTriangles, 3, 3, 0, 1)});
    EXPECT_EQ(1, GL_CALLS(glVertexAttribPointer)) << "one base vertex, one set-up";
    EXPECT_EQ(2, GL_CALLS(glDrawElements));
    EXPECT_EQ(0, GL_CALLS(glDrawElementsBaseVertex));
    Draw(indices, {Range(kPrimitiveTriangles, 3, 3, 0, 0), Range(kPrimitiveTriangles, 3, 3, 0, 1)});
    EXPECT_EQ(3, GL_CALLS(glVertexAttribPointer));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESDrawOnMesa, CopiesCheckFormatGroupsAndCopyEqualTexels)
{
    Start(1, nullptr, kGLContextES31AEP);
    ASSERT_TRUE(GetGraphicsCapabilities().gles.hasCopyImage);
    const uint8_t rgba[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint16_t rgb565[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const TextureID a = m_Device->AllocateTextureID(), b = m_Device->AllocateTextureID(),
                    narrow = m_Device->AllocateTextureID();
    m_Device->UploadTexture2D(a, 2, rgba, sizeof(rgba), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    const uint8_t zero[16] = {};
    m_Device->UploadTexture2D(b, 2, zero, sizeof(zero), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->UploadTexture2D(narrow, 2, reinterpret_cast<const uint8_t*>(rgb565), sizeof(rgb565), 2, 2,
                              kTexFormatRGB565, 1, 0, 0, 0);
    {
        LogCapture log;
        m_Device->CopyTexture(a, narrow);
        ASSERT_EQ(1u, log.messages.size());
        const std::string expected =
            "Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=" +
            std::to_string(GL_RGBA8) +
            ", blockSize=4 ; dst=" + std::to_string(FindTextureGLES(narrow)->internalFormat) + ", blockSize=2)";
        EXPECT_NE(std::string::npos, log.messages[0].find(expected)) << log.messages[0];
    }
    {
        LogCapture log;
        m_Device->CopyTexture(m_Device->AllocateTextureID(), b);
        EXPECT_TRUE(log.Contains("Graphics.CopyTexture could not find source GL texture object. Maybe it is a "
                                 "RenderTexture that is not created yet?"));
        m_Device->CopyTexture(a, m_Device->AllocateTextureID());
        EXPECT_TRUE(log.Contains("Graphics.CopyTexture could not find destination GL texture object."));
    }
    EXPECT_EQ(std::vector<uint8_t>(16, 0), ReadTexture(b, 2, 2));
    m_Device->CopyTexture(a, b);
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 16), ReadTexture(b, 2, 2));
    m_Device->UploadTexture2D(b, 2, zero, sizeof(zero), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->CopyTextureRegion(a, 0, 0, 0, 1, 1, 1, 1, b, 0, 0, 0, 0, 0);
    const std::vector<uint8_t> region = ReadTexture(b, 2, 2);
    EXPECT_EQ(0, std::memcmp(region.data(), rgba + 12, 4)) << "texel (1, 1) copied to (0, 0)";
    EXPECT_EQ(0, region[4]);
    for (TextureID id : {a, b, narrow})
        m_Device->DeleteTexture(id);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

const char kBlockMatrixProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
layout(std140) uniform PerDraw { highp mat4 glstate_matrix_mvp; };
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)";

const char kProceduralProgram[] = R"(#version 300 es
#ifdef VERTEX
void main()
{
    vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(-1.0, 3.0), vec2(3.0, -1.0));
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(1.0, 1.0, 0.0, 1.0); }
#endif
)";

TEST_F(GLESDrawOnMesa, ABuiltInMatrixInsideAConstantBufferMovesTheDraw)
{
    Start();
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    DeviceProgram green(*m_Device, kBlockMatrixProgram);
    ASSERT_TRUE(green.program != nullptr && green.program->IsSupported());
    Identity();
    // The lower-left triangle moved right by one: it now covers the lower-right corner.
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 1.0f;
    m_Device->SetWorldMatrix(moved);
    Geometry({-1, -1, 0, -1, 1, 0, 1, -1, 0});
    green.Bind();
    GLESCounting::Reset();
    Draw(nullptr, {Range(kPrimitiveTriangles, 0, 3)});
    EXPECT_EQ(0, GL_CALLS(glUniformMatrix4fv)) << "written into the buffer, not as a uniform";
    const std::vector<uint8_t> pixels = ReadAll();
    const uint8_t* right = &pixels[(8 * 64 + 40) * 4];
    const uint8_t* left = &pixels[(8 * 64 + 8) * 4];
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), std::vector<uint8_t>(right, right + 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(left, left + 4));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESDrawOnMesa, EveryBuiltInInstanceMatrixGetsItsOwnValue)
{
    Start();
    Identity();
    // World: right by 0.25; view: up by 0.5.
    Matrix4x4f world, view;
    world.SetIdentity();
    world.Get(0, 3) = 0.25f;
    view.SetIdentity();
    view.Get(1, 3) = 0.5f;
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    Geometry({-1, -1, 0, -1, 3, 0, 3, -1, 0});
    // The colour is 0.5 plus the matrix's x and y translation, then plus its bottom row's x and
    // y (where a transposed matrix keeps its translation).
    struct Case
    {
        const char* name;
        std::vector<int> rgba;
    };
    const Case cases[] = {
        {"glstate_matrix_modelview0", {191, 255, 128, 128}},
        {"vorla_ObjectToWorld", {191, 128, 128, 128}},
        {"vorla_WorldToObject", {64, 128, 128, 128}},
        {"glstate_matrix_transpose_modelview0", {128, 128, 191, 255}},
        {"glstate_matrix_invtrans_modelview0", {128, 128, 64, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string("#version 300 es\n#ifdef VERTEX\nin highp vec3 in_POSITION0;\n"
                                             "uniform highp mat4 ") +
                                 c.name +
                                 ";\nout highp vec4 v_Colour;\nvoid main() {\n  gl_Position = vec4(in_POSITION0, "
                                 "1.0);\n  highp mat4 m = " +
                                 c.name +
                                 ";\n  v_Colour = 0.5 + vec4(m[3][0], m[3][1], m[0][3], m[1][3]);\n}\n#endif\n"
                                 "#ifdef FRAGMENT\nin highp vec4 v_Colour;\nout highp vec4 color;\n"
                                 "void main() { color = v_Colour; }\n#endif\n";
        DeviceProgram program(*m_Device, text.c_str());
        ASSERT_TRUE(program.program != nullptr && program.program->IsSupported());
        program.Bind();
        Draw(nullptr, {Range(kPrimitiveTriangles, 0, 3)});
        const std::vector<uint8_t> pixels = ReadAll();
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(pixels[(32 * 64 + 32) * 4 + channel], c.rgba[static_cast<size_t>(channel)], 1) << channel;
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESDrawOnMesa, ProceduralDrawsAndDebugNames)
{
    Start();
    DeviceProgram yellow(*m_Device, kProceduralProgram);
    ASSERT_TRUE(yellow.program != nullptr && yellow.program->IsSupported());
    yellow.Bind();
    m_Device->DrawProcedural(kPrimitiveTriangles, 3, 1);
    EXPECT_TRUE(AllPixels(ReadAll(), 255, 255, 0, 255));

    ASSERT_TRUE(GetGraphicsCapabilities().gles.hasDebugLabel);
    GLESApi& api = m_Device->GetApi();
    const TextureID texture = m_Device->AllocateTextureID();
    const uint8_t texel[4] = {1, 2, 3, 4};
    m_Device->UploadTexture2D(texture, 2, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->SetTextureName(texture, "Vorla/Named");
    m_Device->SetGpuProgramName(yellow.program, "Vorla/Yellow");
    GfxBuffer* buffer = Buffer(false, std::vector<float>{0, 0, 0});
    m_Device->SetBufferName(buffer, "Vorla/Buffer");
    char label[64] = {};
    int length = 0;
    api.GetObjectLabel(8, FindTextureGLES(texture)->name, sizeof(label), &length, label);
    EXPECT_STREQ("Vorla/Named", label);
    api.GetObjectLabel(2, static_cast<GlslGpuProgramGLES*>(yellow.program)->GetProgram(), sizeof(label), &length,
                       label);
    EXPECT_STREQ("Vorla/Yellow", label);
    api.GetObjectLabel(0, static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer()->GetName(), sizeof(label), &length,
                       label);
    EXPECT_STREQ("Vorla/Buffer", label);
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
}

TEST_F(GLESDrawOnMesa, UnsampledFormatsUploadNothing)
{
    Start();
    const TextureID texture = m_Device->AllocateTextureID();
    const uint8_t data[64] = {};
    LogCapture log;
    GLESCounting::Reset();
    m_Device->UploadTexture2D(texture, 2, data, sizeof(data), 4, 4, 9999, 1, 0, 0, 0);
    EXPECT_EQ(1u, log.messages.size());
    EXPECT_EQ(0, GL_CALLS(glTexStorage2D) + GL_CALLS(glTexImage2D) + GL_CALLS(glTexSubImage2D));
    m_Device->DeleteTexture(texture);
}

// Large uniform arrays: each program checks every element against its pattern and samples
// _MainTex afterwards; green means every value arrived, blue the texture that follows them.
const char kBonesProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform mat3 _Bones[1000];
uniform sampler2D _MainTex;
out lowp vec4 color;
void main() {
    bool ok = true;
    for (int i = 0; i < 1000; ++i) {
        float f = float(i);
        ok = ok && _Bones[i][0][0] == f && _Bones[i][1][2] == -f && _Bones[i][2][2] == f + 0.5;
    }
    color = vec4(ok ? 0.0 : 1.0, ok ? 1.0 : 0.0, texture(_MainTex, vec2(0.5)).b, 1.0);
}
#endif
)";

// A vector array of count elements checked against (i, 2i, -i, 1); a property holds at most
// 1023 elements, so the rest of the array arrives as zeros.
std::string VectorArrayProgram(const char* declaration, const char* name, int count)
{
    const std::string n = std::to_string(count);
    return std::string(R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
)") + declaration +
           R"(
uniform sampler2D _MainTex;
out lowp vec4 color;
void main() {
    bool ok = true;
    for (int i = 0; i < )" +
           n + R"(; ++i) {
        float f = float(i);
        vec4 expected = i < 1023 ? vec4(f, 2.0 * f, -f, 1.0) : vec4(0.0);
        ok = ok && )" +
           name + R"([i] == expected;
    }
    color = vec4(ok ? 0.0 : 1.0, ok ? 1.0 : 0.0, texture(_MainTex, vec2(0.5)).b, 1.0);
}
#endif
)";
}

TEST_F(GLESDrawOnMesa, LargeUniformArraysArriveWholeAndTheTextureAfterThemIsBound)
{
    Start();
    GLint blockSize = 0;
    m_Device->GetApi().gl.glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockSize);
    ASSERT_GE(blockSize, 65536);
    const uint8_t blue[4] = {0, 0, 255, 255}, black[4] = {0, 0, 0, 255};
    const TextureID texture = m_Device->AllocateTextureID(), other = m_Device->AllocateTextureID();
    m_Device->UploadTexture2D(texture, 2, blue, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    m_Device->UploadTexture2D(other, 2, black, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);

    std::vector<Matrix4x4f> bones(1000);
    for (int i = 0; i < 1000; ++i) {
        bones[i].SetIdentity();
        bones[i].Get(0, 0) = static_cast<float>(i);
        bones[i].Get(2, 1) = -static_cast<float>(i); // column 1, row 2
        bones[i].Get(2, 2) = static_cast<float>(i) + 0.5f;
    }
    std::vector<Vector4f> vectors(1023);
    for (int i = 0; i < 1023; ++i)
        vectors[i] = Vector4f(static_cast<float>(i), 2.0f * i, -static_cast<float>(i), 1.0f);
    ShaderPropertySheet sheet;
    sheet.SetArray(FastPropertyName("_Bones").GetIndex(), kShaderPropMatrix, bones.data(), sizeof(Matrix4x4f), 1000);
    sheet.SetArray(FastPropertyName("_Big").GetIndex(), kShaderPropVector, vectors.data(), sizeof(Vector4f), 1023);
    sheet.SetArray(FastPropertyName("_Block").GetIndex(), kShaderPropVector, vectors.data(), sizeof(Vector4f), 1023);
    sheet.SetTextureID(FastPropertyName("_MainTex").GetIndex(), texture, 2);

    Geometry({-1, -1, 0, -1, 3, 0, 3, -1, 0});
    const std::string texts[] = {
        kBonesProgram,
        VectorArrayProgram("uniform vec4 _Big[1100];", "_Big", 1100),
        // A uniform block of 65,536 bytes, the most Mesa allows.
        VectorArrayProgram("layout(std140) uniform VorlaLargestBlock { vec4 _Block[4096]; };", "_Block", 4096),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(text.find("uniform "), 40));
        DeviceProgram program(*m_Device, text.c_str());
        ASSERT_TRUE(program.program != nullptr && program.program->IsSupported());
        // Unit 0 holds another texture until the program's own is applied.
        const GfxTextureBinding previous = {0, other, kGLESSamplerKindNone};
        m_Device->SetTexture(kShaderStageFragment, 1, &previous);
        m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
        program.Bind(&sheet);
        Draw(nullptr, {Range(kPrimitiveTriangles, 0, 3)});
        EXPECT_TRUE(AllPixels(ReadAll(), 0, 255, 255, 255));
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
    }
    m_Device->DeleteTexture(texture);
    m_Device->DeleteTexture(other);
}

TEST_F(GLESDrawOnMesa, SurfacesGLRefusesFailWithTheirBitAndAnError)
{
    Start();
    const int largest = GetGraphicsCapabilities().maxRenderTextureSize;
    ASSERT_LT(largest, 32768);
    struct Case
    {
        const char* what;
        bool color;
        int width, height, format, slices, dimension;
    } cases[] = {
        {"colour too wide", true, 32768, 64, 0, 1, 2},
        {"colour of no size", true, 0, 64, 0, 1, 2},
        {"unknown colour format", true, 64, 64, 21, 1, 2},
        {"colour format out of range", true, 64, 64, 99, 1, 2},
        {"more slices than GL takes", true, 64, 64, 0, 1 << 20, 3},
        {"depth too high", false, 64, 32768, 2, 1, 2},
        {"unknown depth format", false, 64, 64, 7, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        RenderSurface* surface =
            c.color ? m_Device->CreateRenderColorSurface(m_Device->AllocateTextureID(), c.width, c.height, 1, c.slices,
                                                         c.dimension, c.format, 0)
                    : m_Device->CreateRenderDepthSurface(m_Device->AllocateTextureID(), c.width, c.height, 1, 2,
                                                         c.format, 0);
        m_Surfaces.push_back(surface);
        ASSERT_NE(nullptr, surface);
        EXPECT_TRUE(surface->flags & kSurfaceCreateNeverUsed);
        EXPECT_EQ(1u, log.messages.size());
        EXPECT_EQ(nullptr, FindTextureGLES(surface->textureID)) << "no storage is left behind";
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
    }
    // The largest size the capabilities give is made, and draws.
    LogCapture log;
    RenderSurfaceGLES* edge = MakeColor(largest, 1);
    EXPECT_FALSE(edge->flags & kSurfaceCreateNeverUsed);
    RenderSurface* depth = m_Device->CreateRenderDepthSurface(m_Device->AllocateTextureID(), 64, 64, 1, 2, 2, 0);
    m_Surfaces.push_back(depth);
    EXPECT_FALSE(depth->flags & kSurfaceCreateNeverUsed);
    EXPECT_TRUE(log.messages.empty());
    m_Device->SetRenderTargets(Target(edge));
    m_Device->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    uint8_t pixel[4] = {};
    m_Device->ReadbackImage(largest - 1, 0, 1, 1, pixel);
    EXPECT_EQ(255, pixel[0]);
}

TEST_F(GLESDrawOnMesa, AReadBackOfADrawnRenderTextureReturnsItsPixels)
{
    Start();
    RenderSurfaceGLES* target = MakeColor(16, 8);
    m_Device->SetRenderTargets(Target(target));
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    DeviceProgram red(*m_Device, kRedProgram);
    ASSERT_TRUE(red.program != nullptr && red.program->IsSupported());
    Identity();
    Geometry({-1, -1, 0, -1, 1, 0, 0, -1, 0}); // the lower-left quarter of the target
    red.Bind();
    Draw(nullptr, {Range(kPrimitiveTriangles, 0, 3)});

    uint8_t pixels[16 * 8 * 4];
    std::memset(pixels, 7, sizeof(pixels));
    ImageView image(16, 8, 16 * 4, kTexFormatRGBA32, pixels);
    ASSERT_TRUE(m_Device->ReadbackTexture(image, 0, 0, 16, 8, 0, 0));
    EXPECT_EQ(0, std::memcmp(&pixels[(1 * 16 + 1) * 4], "\xFF\x00\x00\xFF", 4)) << "drawn";
    EXPECT_EQ(0, std::memcmp(&pixels[(6 * 16 + 14) * 4], "\x00\x00\xFF\xFF", 4)) << "cleared";
    uint8_t rgb[4 * 2 * 3];
    ImageView narrow(4, 2, 4 * 3, kTexFormatRGB24, rgb);
    ASSERT_TRUE(m_Device->ReadbackTexture(narrow, 0, 0, 4, 2, 0, 0)) << "converted on the way";
    EXPECT_EQ(0, std::memcmp(rgb, "\xFF\x00\x00", 3));
    ImageView compressed(4, 4, 8, kTexFormatDXT1, pixels);
    EXPECT_FALSE(m_Device->ReadbackTexture(compressed, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(1, m_Device->GetFramePresentMode()) << "an OpenGL ES device presents every frame";
}

// After a context reset every texture object goes up again from its CPU copy.
TEST_F(GLESDrawOnMesa, ReloadingResourcesUploadsTextureObjectsAgain)
{
    Start();
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_NE(nullptr, texture);
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1, 0));
    ImageView image;
    ASSERT_TRUE(texture->GetImage(image, 0, 0));
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 8, 7, 6};
    for (int row = 0; row < 2; ++row)
        std::memcpy(image.GetRowPtr(row), texels + row * 8, 8);
    texture->Apply(false, false);
    const TextureID id = texture->GetTextureID();
    ASSERT_NE(nullptr, FindTextureGLES(id));
    EXPECT_EQ(0, std::memcmp(ReadTexture(id, 2, 2).data(), texels, 16));

    // The GL copy is lost (as a context reset loses it); the reload restores it.
    const uint8_t zeros[16] = {};
    GLESApi& api = m_Device->GetApi();
    api.gl.glBindTexture(GL_TEXTURE_2D, FindTextureGLES(id)->name);
    api.gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, zeros);
    m_Device->InvalidateState();
    ASSERT_EQ(0, std::memcmp(ReadTexture(id, 2, 2).data(), zeros, 16));
    {
        LogCapture log;
        m_Device->ReloadResources();
        EXPECT_TRUE(log.Contains("Cannot reload shaders on this platform"));
    }
    EXPECT_EQ(0, std::memcmp(ReadTexture(id, 2, 2).data(), texels, 16));
    DestroySingleObject(texture);
    EXPECT_EQ(nullptr, FindTextureGLES(id));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
}

} // namespace
