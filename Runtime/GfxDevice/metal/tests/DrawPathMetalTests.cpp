// The Metal device's draw path over the stand-in kit: pipelines and depth-stencil states,
// draws, buffers, the constant ring, programs, the drawn clear, the final blit and the
// plug-in table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/PluginInterfaceMetal.h"
#include "Runtime/GfxDevice/metal/tests/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/tests/MetalTestShaders.h"
#include "Runtime/foundation/math/HalfConversion.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/testing/LogCapture.h"

namespace {

bool HasCall(const MTLRenderCommandEncoder& encoder, const std::string& selector)
{
    for (const MTLRecordedCall& call : encoder.GetCalls()) {
        if (call.selector == selector)
            return true;
    }
    return false;
}

int CountCalls(const MTLRenderCommandEncoder& encoder, const std::string& selector, double lastArgument)
{
    int count = 0;
    for (const MTLRecordedCall& call : encoder.GetCalls()) {
        if (call.selector == selector && !call.arguments.empty() && call.arguments.back() == lastArgument)
            ++count;
    }
    return count;
}

bool HasMessage(const std::vector<LogCapture::Report>& reports, const std::string& text)
{
    for (const LogCapture::Report& report : reports) {
        if (report.message.find(text) != std::string::npos)
            return true;
    }
    return false;
}

class MetalDraw : public MetalDevice
{
protected:
    static void SetUpTestSuite() { ExecuteInitCallbacks(); }

    void StartDrawing()
    {
        Start();
        vertex = MakeProgram(kGpuProgramMetalVertex, kVertexSource);
        fragment = MakeProgram(kGpuProgramMetalFragment, kFragmentSource);
        ASSERT_NE(nullptr, vertex);
        ASSERT_TRUE(vertex->IsSupported());
        vertexParameters = std::make_unique<GpuProgramParameters>();
        const int buffer = vertexParameters->AddConstantBuffer("VertexConstants", 64, 0);
        vertexParameters->AddMatrixParam("glstate_matrix_mvp", 0, 4, 4, 0, 0, buffer, 0);
        vertexParameters->ComputeValuesSize();
        fragmentParameters = std::make_unique<GpuProgramParameters>();
        fragmentParameters->ComputeValuesSize();
        const float positions[8 * 3] = {};
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device->GetVertexDeclaration(layout);
        channels.Bind(0, 12);
    }
    void TearDown() override
    {
        if (device != nullptr) {
            for (GpuProgram* program : m_Programs)
                device->DestroyGpuProgram(program);
            for (GfxBuffer* buffer : m_Buffers)
                device->DeleteBuffer(buffer);
            if (vertices != nullptr)
                device->DeleteBuffer(vertices);
        }
        MetalDevice::TearDown();
    }
    GpuProgram* MakeProgram(int type, const char* source, size_t length = 0)
    {
        GpuProgramCreateOutput output;
        GpuProgram* program = ::CreateGpuProgram(type, source, length != 0 ? length : std::strlen(source), output);
        if (program != nullptr)
            m_Programs.push_back(program);
        return program;
    }
    void Forget(GpuProgram* program)
    {
        for (size_t i = 0; i < m_Programs.size(); ++i) {
            if (m_Programs[i] == program)
                m_Programs.erase(m_Programs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    void UsePrograms(GpuProgram* v, GpuProgram* f, const GpuProgramParameters* vp = nullptr,
                     const uint8_t* vertexValues = nullptr)
    {
        GpuProgram* programs[kShaderStageCount] = {v, f};
        GfxStageParameters parameters[kShaderStageCount];
        parameters[kShaderStageVertex].parameters = vp != nullptr ? vp : vertexParameters.get();
        parameters[kShaderStageFragment].parameters = fragmentParameters.get();
        const uint8_t* values[kShaderStageCount] = {vertexValues};
        device->SetShadersThreadable(programs, parameters, values);
    }
    void Draw(int topology = kPrimitiveTriangles, uint32_t count = 3, uint32_t stride = 12,
              const DrawBuffersRange* ranges = nullptr, int rangeCount = 1, GfxBuffer* indices = nullptr)
    {
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = stride;
        DrawBuffersRange range;
        range.topology = topology;
        range.vertexCount = count;
        range.indexCount = indices != nullptr ? count : 0;
        device->DrawBuffers(indices, &stream, 1, ranges != nullptr ? ranges : &range, rangeCount, declaration,
                            channels);
    }
    const MTLRenderPipelineState* LastPipeline()
    {
        const MTLRenderCommandEncoder* encoder = device->GetCurrentEncoder();
        if (encoder == nullptr || encoder->GetDraws().empty())
            return nullptr;
        return static_cast<const MTLRenderPipelineState*>(encoder->GetDraws().back().state.pipelineState);
    }
    GfxBuffer* NewVertexBuffer()
    {
        GfxBuffer* buffer = device->CreateVertexBuffer();
        m_Buffers.push_back(buffer);
        return buffer;
    }

    GpuProgram* vertex = nullptr;
    GpuProgram* fragment = nullptr;
    std::unique_ptr<GpuProgramParameters> vertexParameters;
    std::unique_ptr<GpuProgramParameters> fragmentParameters;
    VertexBuffer* vertices = nullptr;
    VertexDeclaration* declaration = nullptr;
    ChannelAssigns channels;
    std::vector<GpuProgram*> m_Programs;
    std::vector<GfxBuffer*> m_Buffers;
};

// --- pipelines and draws --------------------------------------------------------------

TEST_F(MetalDraw, PipelinesDifferByColourFormatSampleCountAndStride)
{
    StartDrawing();
    UsePrograms(vertex, fragment);
    RenderSurfaceHandle bgra = ColorSurface(8, 8, 0);
    device->SetRenderTargets(Targets(bgra));
    UsePrograms(vertex, fragment);
    Draw();
    Draw();
    EXPECT_EQ(1u, device->GetPipelineCacheSize()) << "the same state draws with the same pipeline";
    ASSERT_NE(nullptr, LastPipeline());
    EXPECT_EQ(80u, LastPipeline()->colorAttachments[0].pixelFormat);

    struct Case
    {
        const char* what;
        int format, samples;
        uint32_t stride;
    } cases[] = {{"pixel format", 2, 1, 12}, {"sample count", 0, 4, 12}, {"stride", 0, 1, 16}};
    size_t expected = 1;
    for (const Case& c : cases) {
        device->SetRenderTargets(Targets(ColorSurface(8, 8, c.format, 2, c.samples)));
        UsePrograms(vertex, fragment);
        Draw(kPrimitiveTriangles, 3, c.stride);
        EXPECT_EQ(++expected, device->GetPipelineCacheSize()) << c.what;
        ASSERT_NE(nullptr, LastPipeline()) << c.what;
        EXPECT_EQ(c.samples, LastPipeline()->sampleCount) << c.what;
        EXPECT_EQ(int(c.stride), LastPipeline()->layouts[1].stride) << c.what;
    }
}

TEST_F(MetalDraw, BlendStatesMapToAttachmentBlending)
{
    StartDrawing();
    device->SetRenderTargets(Targets(ColorSurface(8, 8, 0)));
    UsePrograms(vertex, fragment);
    GfxBlendState mask7;
    mask7.renderTargetWriteMask = 7;
    GfxBlendState factors;
    factors.srcBlend = 2;
    factors.dstBlend = 10;
    factors.blendOp = 4;
    GfxBlendState opaque;
    struct Case
    {
        GfxBlendState state;
        bool enabled;
        uint32_t source, destination, operation, mask;
    } cases[] = {{mask7, true, 1, 0, 0, 7}, {factors, true, 6, 5, 4, 15}, {opaque, false, 1, 0, 0, 15}};
    for (const Case& c : cases) {
        device->SetBlendState(device->CreateBlendState(c.state));
        Draw();
        ASSERT_NE(nullptr, LastPipeline());
        const MTLRenderPipelineState::ColorAttachment& a = LastPipeline()->colorAttachments[0];
        EXPECT_EQ(c.enabled, a.blendingEnabled);
        EXPECT_EQ(c.source, a.sourceRGBBlendFactor);
        EXPECT_EQ(c.destination, a.destinationRGBBlendFactor);
        EXPECT_EQ(c.operation, a.rgbBlendOperation);
        EXPECT_EQ(c.mask, a.writeMask);
    }
    EXPECT_EQ(device->CreateBlendState(mask7), device->CreateBlendState(mask7)) << "one object per description";
}

TEST_F(MetalDraw, DepthStencilStatesAndTheReference)
{
    StartDrawing();
    // The back buffer has depth and stencil textures.
    UsePrograms(vertex, fragment);
    GfxStencilState disabledFunctions;
    disabledFunctions.stencilEnable = 1;
    disabledFunctions.stencilFuncFront = disabledFunctions.stencilFuncBack = 0;
    GfxStencilState less;
    less.stencilFuncFront = 2;
    less.stencilPassOpFront = 2;
    less.stencilFuncBack = 0;
    device->SetStencilState(device->CreateStencilState(disabledFunctions), 3);
    Draw();
    const MTLDepthStencilState* state = static_cast<const MTLDepthStencilState*>(
        device->GetCurrentEncoder()->GetDraws().back().state.depthStencilState);
    ASSERT_NE(nullptr, state);
    EXPECT_FALSE(state->front.present) << "compare function 0 gives no stencil descriptor, enabled or not";
    EXPECT_FALSE(state->back.present);
    EXPECT_EQ(3u, device->GetCurrentEncoder()->GetState().stencilReference);
    EXPECT_TRUE(state->GetLabel().rfind("DepthState_#", 0) == 0);

    device->SetStencilState(device->CreateStencilState(less), 5);
    Draw();
    state = static_cast<const MTLDepthStencilState*>(
        device->GetCurrentEncoder()->GetDraws().back().state.depthStencilState);
    ASSERT_TRUE(state->front.present);
    EXPECT_EQ(1u, state->front.compareFunction) << "engine less is Metal 1";
    EXPECT_EQ(2u, state->front.passOperation);
    EXPECT_FALSE(state->back.present);

    // Without a depth attachment the state is not set, the reference is.
    device->SetRenderTargets(Targets(ColorSurface(8, 8, 0)));
    UsePrograms(vertex, fragment);
    device->SetStencilState(device->CreateStencilState(less), 9);
    Draw();
    const MTLRenderCommandEncoder& encoder = *device->GetCurrentEncoder();
    EXPECT_FALSE(HasCall(encoder, "setDepthStencilState:"));
    EXPECT_TRUE(HasCall(encoder, "setStencilReferenceValue:"));
    EXPECT_EQ(9u, encoder.GetState().stencilReference);
}

TEST_F(MetalDraw, AnInputTheMeshLacksReadsOnesFromTheDefaultStream)
{
    StartDrawing();
    channels.Bind(2, 13); // colour: not in the mesh
    UsePrograms(vertex, fragment);
    Draw();
    const MTLRenderPipelineState* pipeline = LastPipeline();
    ASSERT_NE(nullptr, pipeline);
    EXPECT_EQ(uint32_t(MTLVertexFormatFloat3), pipeline->attributes[0].format);
    EXPECT_EQ(1, pipeline->attributes[0].bufferIndex);
    EXPECT_EQ(uint32_t(MTLVertexFormatFloat4), pipeline->attributes[1].format);
    EXPECT_EQ(5, pipeline->attributes[1].bufferIndex);
    EXPECT_EQ(16, pipeline->layouts[5].stride);
    EXPECT_EQ(0u, pipeline->layouts[5].stepFunction) << "constant step";
    const MTLBuffer* ones = device->GetCurrentEncoder()->GetDraws().back().state.vertexBuffers[5];
    ASSERT_NE(nullptr, ones);
    float values[4];
    std::memcpy(values, const_cast<MTLBuffer*>(ones)->GetContents(), sizeof(values));
    for (float v : values)
        EXPECT_EQ(1.0f, v);
}

TEST_F(MetalDraw, RangesBindStreamsPerBaseVertexAndCountPrimitives)
{
    StartDrawing();
    UsePrograms(vertex, fragment);
    DrawBuffersRange ranges[3];
    for (DrawBuffersRange& r : ranges)
        r.vertexCount = 3;
    ranges[2].baseVertex = 4;
    device->ResetFrameStats();
    Draw(kPrimitiveTriangles, 3, 12, ranges, 3);
    const MTLRenderCommandEncoder& encoder = *device->GetCurrentEncoder();
    EXPECT_EQ(2, CountCalls(encoder, "setVertexBuffer:offset:atIndex:", 1)) << "once for base 0, once for base 4";
    EXPECT_EQ(48u, encoder.GetDraws().back().state.vertexBufferOffsets[1]);
    EXPECT_EQ(1, device->GetFrameStats().counters.draw.calls);
    EXPECT_EQ(3, device->GetFrameStats().counters.draw.batches);

    struct Case
    {
        int topology;
        uint32_t count, primitives, metal;
    } cases[] = {{kPrimitiveQuads, 8, 4, 3},
                 {kPrimitiveTriangleStrip, 5, 3, 4},
                 {kPrimitiveLineStrip, 4, 3, 2},
                 {kPrimitivePoints, 5, 5, 0}};
    for (const Case& c : cases) {
        device->ResetFrameStats();
        Draw(c.topology, c.count);
        EXPECT_EQ(int(c.primitives), device->GetFrameStats().counters.draw.triangles) << c.topology;
        EXPECT_EQ(c.metal, device->GetCurrentEncoder()->GetDraws().back().primitiveType) << c.topology;
    }

    GfxBuffer* indices = device->CreateIndexBuffer();
    m_Buffers.push_back(indices);
    const uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
    device->UpdateBuffer(indices, 0, 0, sizeof(quad), quad, 0);
    Draw(kPrimitiveTriangles, 6, 12, nullptr, 1, indices);
    const MTLRecordedDraw& indexed = device->GetCurrentEncoder()->GetDraws().back();
    EXPECT_EQ(6, indexed.indexCount);
    EXPECT_EQ(uint32_t(MTLIndexTypeUInt16), indexed.indexType);
    EXPECT_NE(nullptr, indexed.indexBuffer);
}

TEST_F(MetalDraw, AFailedPipelineIsReportedOnceAndItsDrawsAreSkipped)
{
    StartDrawing();
    device->ResetFrameStats();
    LogCapture log(LogCapture::kConsoleSilenced);
    UsePrograms(nullptr, fragment); // no vertex function
    Draw();
    Draw();
    const std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(0u, reports[0].message.find("Metal: Error creating pipeline state: Vertex function is not set\n"));
    const MTLRenderCommandEncoder* encoder = device->GetCurrentEncoder();
    EXPECT_TRUE(encoder == nullptr || encoder->GetDraws().empty());
    EXPECT_EQ(0, device->GetFrameStats().counters.draw.calls);
    EXPECT_EQ(0, device->GetFrameStats().counters.draw.batches);
}

// --- buffers --------------------------------------------------------------------------

TEST_F(MetalDraw, BufferUpdatesKeepOrRemakeTheirMetalBuffers)
{
    StartDrawing();
    GfxBuffer* buffer = NewVertexBuffer();
    const uint8_t a[16] = {1}, b[16] = {2};
    device->UpdateBuffer(buffer, 0, 0, 16, a, 0);
    MTLRef<MTLBuffer> first(GetBufferMetalData(*buffer).Current());
    device->UpdateBuffer(buffer, 0, 0, 16, b, 0);
    EXPECT_NE(first.Get(), GetBufferMetalData(*buffer).Current()) << "a static buffer is made anew at every update";

    for (int mode : {1, 2}) {
        device->UpdateBuffer(buffer, mode, 0, 16, a, 0);
        MTLBuffer* copies[4];
        for (int i = 0; i < 4; ++i)
            copies[i] = GetBufferMetalData(*buffer).copies[i].buffer;
        device->UpdateBuffer(buffer, mode, 7, 16, b, 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(copies[i], GetBufferMetalData(*buffer).copies[i].buffer) << "mode " << mode;
            EXPECT_EQ(2, static_cast<uint8_t*>(copies[i]->GetContents())[0]) << "the data is copied in";
        }
        EXPECT_EQ(7, buffer->GetLabel());
    }
    MTLRef<MTLBuffer> before(GetBufferMetalData(*buffer).copies[0].buffer);
    device->UpdateBuffer(buffer, 1, 0, 16, a, 0);
    EXPECT_NE(before.Get(), GetBufferMetalData(*buffer).copies[0].buffer) << "a change of mode makes new buffers";
    device->UpdateBuffer(buffer, 0, 0, 16, a, 0);
    EXPECT_EQ(nullptr, GetBufferMetalData(*buffer).copies[1].buffer) << "one copy for a static buffer";
}

TEST_F(MetalDraw, DynamicWritesShareACopyPerFrameAndReplaceCopiesStillInFlight)
{
    StartDrawing();
    GfxBuffer* buffer = NewVertexBuffer();
    device->UpdateBuffer(buffer, 1, 0, 64, nullptr, 0);
    device->PresentFrame();
    Queue().WaitUntilIdle();
    device->BeginFrame();

    uint8_t* first = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 64));
    ASSERT_NE(nullptr, first);
    device->EndBufferWrite(buffer, 64);
    EXPECT_EQ(first + 8, device->BeginBufferWrite(buffer, 8, 8)) << "the same copy within a frame";
    device->EndBufferWrite(buffer, 8);
    first[0] = 42;
    const int copy = GetBufferMetalData(*buffer).currentCopy;
    MTLRef<MTLBuffer> written(GetBufferMetalData(*buffer).Current());

    // Four frames on, the same copy comes round while the GPU has not finished with it.
    Queue().SetHeld(true);
    for (int frame = 0; frame < 4; ++frame) {
        device->PresentFrame();
        device->BeginFrame();
        uint8_t* p = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 0, 64));
        ASSERT_NE(nullptr, p);
        device->EndBufferWrite(buffer, 64);
        if (frame < 3) {
            EXPECT_NE(copy, GetBufferMetalData(*buffer).currentCopy);
        }
    }
    EXPECT_EQ(copy, GetBufferMetalData(*buffer).currentCopy);
    EXPECT_NE(written.Get(), GetBufferMetalData(*buffer).Current()) << "replaced, not written";
    EXPECT_EQ(42, static_cast<uint8_t*>(GetBufferMetalData(*buffer).Current()->GetContents())[0])
        << "the new buffer starts from the old contents";
    Queue().SetHeld(false);
    Queue().WaitUntilIdle();
}

TEST_F(MetalDraw, ABufferThatCannotBeMadeIsReportedAndItsDrawsAreSkipped)
{
    StartDrawing();
    UsePrograms(vertex, fragment);
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        device->UpdateBuffer(vertices, 0, 0, size_t(300) * 1024 * 1024, nullptr, 0);
        EXPECT_TRUE(HasMessage(log.Take(), "Metal: failed to create a buffer of 314572800 bytes"));
    }
    EXPECT_EQ(nullptr, device->BeginBufferWrite(vertices, 0, 16));
    device->ResetFrameStats();
    Draw();
    const MTLRenderCommandEncoder* encoder = device->GetCurrentEncoder();
    EXPECT_TRUE(encoder == nullptr || encoder->GetDraws().empty());
    EXPECT_EQ(0, device->GetFrameStats().counters.draw.calls);
}

// --- constants ------------------------------------------------------------------------

TEST_F(MetalDraw, AShaderSetThatDoesNotFitStartsAFreshRingBuffer)
{
    StartDrawing();
    GpuProgramParameters large;
    large.AddConstantBuffer("Large", 300000, 0);
    large.ComputeValuesSize();
    const ConstantBufferRingMetal& ring = device->GetConstantRing();
    UsePrograms(vertex, fragment, &large);
    EXPECT_EQ(0, ring.writePosition);
    EXPECT_EQ(300032, ring.blockSize) << "rounded to 256 bytes";
    const MTLBuffer* before = ring.Current();
    UsePrograms(vertex, fragment, &large);
    EXPECT_NE(before, ring.Current());
    EXPECT_EQ(0, ring.writePosition);
    EXPECT_EQ(std::string("ConstBuffer_") + std::to_string(GetMetalBackendState().frameCounter.load()),
              ring.Current()->GetLabel());
}

TEST_F(MetalDraw, TheRingShrinksAfterSixtyFramesWithIdleBuffers)
{
    StartDrawing();
    GpuProgramParameters large;
    large.AddConstantBuffer("Large", 300000, 0);
    large.ComputeValuesSize();
    for (int i = 0; i < 10; ++i)
        UsePrograms(vertex, fragment, &large);
    const ConstantBufferRingMetal& ring = device->GetConstantRing();
    EXPECT_GE(ring.GetLength(), 10) << "busy buffers make the ring grow";
    int grown = 0;
    // Sixty frames: the first has every buffer busy, so nothing is removed; the next sixty
    // see idle buffers throughout.
    int smallest = 64;
    for (int frame = 1; frame <= 120; ++frame) {
        int freeCount = 0;
        for (int i = 0; i < ring.GetLength(); ++i)
            freeCount += ring.IsFree(i) ? 1 : 0;
        if (frame > 60)
            smallest = std::min(smallest, freeCount);
        device->PresentFrame();
        Queue().WaitUntilIdle();
        device->BeginFrame();
        // The first frame start finds the grown frame still running: one more slot.
        if (frame == 1)
            grown = ring.GetLength();
        if (frame < 120) {
            ASSERT_EQ(grown, ring.GetLength()) << "frame " << frame;
        }
    }
    ASSERT_GT(smallest, 1);
    EXPECT_EQ(grown - std::max(1, (smallest - 1) / 3), ring.GetLength());
    EXPECT_LT(ring.GetLength(), grown);
}

TEST_F(MetalDraw, ConstantsAreWrittenInTheirTypesAndMatricesPerDraw)
{
    StartDrawing();
    GpuProgramParameters parameters;
    const int buffer = parameters.AddConstantBuffer("Values", 128, 0);
    parameters.AddMatrixParam("glstate_matrix_mvp", 64, 4, 4, 0, 0, buffer, 0);
    parameters.AddVectorParam("_MetalTint", 0, 3, 0, 0, buffer);
    parameters.AddVectorParam("_MetalHalf", 16, 1, 0, 3, buffer);
    parameters.AddVectorParam("_MetalFlag", 18, 1, 0, 2, buffer);
    parameters.AddVectorParam("_MetalCount", 20, 1, 0, 1, buffer);
    parameters.ComputeValuesSize();
    UsePrograms(vertex, fragment, &parameters);

    auto id = [](const char* name) {
        FastPropertyName property;
        property.InitTransient(name);
        return property.GetIndex();
    };
    ShaderPassState state;
    state.properties.SetVector(id("_MetalTint"), Vector4f(0.25f, 0.5f, 0.75f, 9.0f), 0);
    state.properties.SetFloat(id("_MetalHalf"), 0, 1.0009766f);
    state.properties.SetFloat(id("_MetalFlag"), 0, 0.5f);
    state.properties.SetFloat(id("_MetalCount"), 0, -2.75f);
    device->SetShaders(state);
    Matrix4x4f world;
    world.SetIdentity();
    world.m_Data[12] = 3.0f;
    device->SetWorldMatrix(world);
    Draw();

    const MTLRenderState& bound = device->GetCurrentEncoder()->GetDraws().back().state;
    ASSERT_NE(nullptr, bound.vertexBuffers[0]);
    const uint8_t* block = static_cast<uint8_t*>(const_cast<MTLBuffer*>(bound.vertexBuffers[0])->GetContents()) +
                           bound.vertexBufferOffsets[0];
    float tint[4];
    std::memcpy(tint, block, sizeof(tint));
    EXPECT_EQ(0.25f, tint[0]);
    EXPECT_EQ(0.75f, tint[2]);
    EXPECT_EQ(9.0f, tint[3]) << "a three-component vector is written as four values";
    uint16_t half;
    std::memcpy(&half, block + 16, 2);
    EXPECT_EQ(FloatToHalfTruncated(1.0009766f), half);
    EXPECT_EQ(1, block[18]) << "a bool is one byte";
    EXPECT_EQ(0, block[19]);
    int32_t count;
    std::memcpy(&count, block + 20, 4);
    EXPECT_EQ(-2, count) << "integers truncate";
    const Matrix4x4f mvp = device->GetDeviceProjectionMatrix() * device->GetWorldViewMatrix();
    EXPECT_EQ(0, std::memcmp(block + 64, mvp.m_Data, 64));
    EXPECT_EQ(0u, bound.vertexBufferOffsets[0] % 256);
}

// --- programs -------------------------------------------------------------------------

TEST_F(MetalDraw, ProgramsFromSourceReportWarningsErrorsAndMissingEntryPoints)
{
    StartDrawing();
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        GpuProgram* warned =
            MakeProgram(kGpuProgramMetalFragment, "#warning precision lowered\nfragment half4 xlatMtlMain() {}\n");
        ASSERT_NE(nullptr, warned);
        EXPECT_TRUE(warned->IsSupported());
        EXPECT_TRUE(HasMessage(log.Take(), "warning: precision lowered"));
        UsePrograms(vertex, warned);
        Draw();
        ASSERT_NE(nullptr, LastPipeline()) << "a program with warnings draws";
    }
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        GpuProgram* missing = MakeProgram(kGpuProgramMetalVertex, "vertex float4 otherMain() {}\n");
        ASSERT_NE(nullptr, missing);
        EXPECT_FALSE(missing->IsSupported());
        EXPECT_TRUE(HasMessage(log.Take(), "Metal: Failed to get shader entry point 'xlatMtlMain'"));
    }
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        const char text[] = "vertex float4 xlatMtlMain() {} // \xC3\xA9";
        GpuProgram* foreign = MakeProgram(kGpuProgramMetalVertex, text, sizeof(text) - 1);
        ASSERT_NE(nullptr, foreign);
        EXPECT_FALSE(foreign->IsSupported());
        EXPECT_TRUE(HasMessage(log.Take(), "<unknown>"));
    }
}

TEST_F(MetalDraw, DestroyingAProgramRemovesExactlyThePipelinesNamingIt)
{
    StartDrawing();
    GpuProgram* other = MakeProgram(kGpuProgramMetalFragment, kFragmentSource);
    device->SetGpuProgramName(other, "Game/Other");
    UsePrograms(vertex, fragment);
    Draw();
    UsePrograms(vertex, other);
    Draw();
    EXPECT_EQ("Game/Other", LastPipeline()->GetLabel()) << "pipelines carry their fragment program's name";
    ASSERT_EQ(2u, device->GetPipelineCacheSize());
    device->DestroyGpuProgram(fragment);
    Forget(fragment);
    EXPECT_EQ(1u, device->GetPipelineCacheSize());
    EXPECT_EQ(other, device->GetCurrentProgram(kShaderStageFragment));
    const int made = m_Kit->GetPipelineStatesMade();
    Draw();
    EXPECT_EQ(made, m_Kit->GetPipelineStatesMade()) << "the other program's pipeline stays cached";
}

// --- the drawn clear ------------------------------------------------------------------

TEST_F(MetalDraw, AClearInsideAnOpenPassDrawsOneQuadAndKeepsThePass)
{
    StartDrawing();
    device->SetRenderTargets(Targets(ColorSurface(8, 8, 0)));
    UsePrograms(vertex, fragment);
    Draw();
    MTLCommandBuffer* buffer = device->GetCurrentCommandBuffer();
    const int encoders = buffer->GetRenderEncoderCount();
    device->Clear(kGfxClearColor, ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_TRUE(device->IsRenderPassOpen());
    EXPECT_EQ(encoders, buffer->GetRenderEncoderCount());
    const MTLRenderCommandEncoder& encoder = *device->GetCurrentEncoder();
    ASSERT_EQ(2u, encoder.GetDraws().size());
    const MTLRenderPipelineState* clear =
        static_cast<const MTLRenderPipelineState*>(encoder.GetDraws().back().state.pipelineState);
    EXPECT_EQ("mtlClearVertexShader", clear->vertexFunctionName);
    EXPECT_EQ("mtlClearFragmentShader", clear->fragmentFunctionName);
    EXPECT_EQ("Hidden/InternalClearMetal", clear->GetLabel());
    EXPECT_EQ(15u, clear->colorAttachments[0].writeMask);
    EXPECT_EQ(fragment, device->GetCurrentProgram(kShaderStageFragment)) << "the pass's programs come back";
    Draw();
    EXPECT_NE(clear, LastPipeline());
}

TEST_F(MetalDraw, WithoutTheClearShaderThePassReopensWithClearLoadActions)
{
    StartDrawing();
    RenderSurfaceHandle target = ColorSurface(8, 8, 0);
    device->SetRenderTargets(Targets(target));
    device->EnsureRenderPass();
    m_Kit->SetLibraryCompilationFails(true);
    MTLCommandBuffer* buffer = device->GetCurrentCommandBuffer();
    const int encoders = buffer->GetRenderEncoderCount();
    {
        LogCapture log(LogCapture::kConsoleSilenced);
        device->Clear(kGfxClearColor, ColorRGBA(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        EXPECT_TRUE(HasMessage(log.Take(), "Compilation failed"));
    }
    EXPECT_EQ(encoders + 1, buffer->GetRenderEncoderCount());
    EXPECT_TRUE(device->IsRenderPassOpen());
    EXPECT_EQ(uint32_t(MTLLoadActionClear),
              device->GetCurrentEncoder()->GetDescriptor().colorAttachments[0]->loadAction);
    MTLRef<MTLTexture> texture(static_cast<RenderSurfaceMetal*>(target)->texture);
    Flush();
    uint8_t pixel[4];
    ASSERT_TRUE(texture->GetBytes(pixel, 4, MTLRegionMake2D(3, 3, 1, 1), 0));
    EXPECT_EQ(255, pixel[0]) << "BGRA blue";
    EXPECT_EQ(0, pixel[2]);
}

// --- final blit -----------------------------------------------------------------------

TEST_F(MetalDraw, TwoPresentsToDrawablesOfOneFormatBuildTheFinalBlitOnce)
{
    StartDrawing();
    const TextureID source = device->AllocateTextureID();
    const uint32_t white = 0xFFFFFFFFu;
    device->UploadTexture2D(source, 2, reinterpret_cast<const uint8_t*>(&white), 4, 1, 1, 4, 1, 0, 0, 0);
    const int made = m_Kit->GetPipelineStatesMade();
    for (int frame = 0; frame < 2; ++frame) {
        PrepareFinalBlit(ShellGetMainDisplayColorSurface());
        EncodeFinalBlit(source);
        MTLCommandBuffer* buffer = device->GetCurrentCommandBuffer();
        MTLRenderCommandEncoder* blit = LastEncoder(buffer);
        ASSERT_NE(nullptr, blit);
        ASSERT_EQ(1u, blit->GetDraws().size());
        EXPECT_EQ(6, blit->GetDraws()[0].indexCount);
        EXPECT_EQ("Final Blit",
                  static_cast<const MTLRenderPipelineState*>(blit->GetDraws()[0].state.pipelineState)->GetLabel());
        EXPECT_EQ(BackBufferTexture(), blit->GetDescriptor().colorAttachments[0]->texture.Get());
        EXPECT_EQ(uint32_t(MTLLoadActionDontCare), blit->GetDescriptor().colorAttachments[0]->loadAction);
        EXPECT_NE(nullptr, blit->GetDraws()[0].state.fragmentTextures[0]);
        device->PresentFrame();
        device->BeginFrame();
    }
    EXPECT_EQ(made + 1, m_Kit->GetPipelineStatesMade());
    device->DeleteTexture(source);
}

// --- plug-in table --------------------------------------------------------------------

TEST_F(MetalDraw, ThePluginTableGivesTheDevicesObjects)
{
    PluginMetalInterface* table =
        static_cast<PluginMetalInterface*>(GetPluginInterfaces().GetInterface(kPluginMetalInterfaceGUID));
    ASSERT_NE(nullptr, table) << "registered at start-up, before any device";
    StartDrawing();
    EXPECT_EQ(MTLGetFrameworkBundle(), table->MetalBundle());
    EXPECT_EQ(m_Kit.Get(), table->MetalDevice());
    EXPECT_EQ(device->GetCurrentCommandBuffer(), table->CurrentCommandBuffer());
    device->EnsureRenderPass();
    EXPECT_EQ(device->GetCurrentEncoder(), table->CurrentCommandEncoder());
    MTLCommandBuffer* buffer = device->GetCurrentCommandBuffer();
    const int encoders = buffer->GetRenderEncoderCount();
    table->EndCurrentCommandEncoder();
    EXPECT_FALSE(device->IsRenderPassOpen());
    EXPECT_EQ(nullptr, table->CurrentCommandEncoder()) << "none between passes";
    UsePrograms(vertex, fragment);
    Draw();
    EXPECT_EQ(encoders + 1, buffer->GetRenderEncoderCount()) << "the next draw opens a pass";

    RenderSurfaceHandle msaa = ColorSurface(8, 8, 0, 2, 4);
    void* record = table->RenderSurface(msaa);
    EXPECT_EQ(msaa, record);
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(msaa)->texture, table->TextureFromRenderSurface(record));
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(msaa)->secondTexture, table->ResolveTextureFromRenderSurface(record));
    RenderSurfaceHandle depth = device->GetBackBufferDepthSurface();
    EXPECT_EQ(nullptr, table->ResolveTextureFromRenderSurface(depth)) << "none for a depth surface";
    EXPECT_EQ(static_cast<RenderSurfaceMetal*>(depth)->secondTexture, table->StencilTextureFromRenderSurface(depth));
    EXPECT_EQ(nullptr, table->StencilTextureFromRenderSurface(msaa));
}

} // namespace
