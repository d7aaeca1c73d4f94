// Metal draws through the threaded device client, replayed by the worker on its render
// thread: the encoder receives the draws, pipelines and states of the same calls made on
// the device directly.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/tests/MetalDeviceFixture.h"
#include "Runtime/GfxDevice/metal/tests/MetalTestShaders.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
// What the encoder got for one draw.
struct DrawOutcome
{
    uint32_t primitive;
    int vertexCount;
    int stride;
    uint32_t pixelFormat;
    bool blending;
    bool operator==(const DrawOutcome& o) const
    {
        return primitive == o.primitive && vertexCount == o.vertexCount && stride == o.stride &&
               pixelFormat == o.pixelFormat && blending == o.blending;
    }
};

void PoolScope(bool enter)
{
    if (enter)
        MTLAutoreleasePoolPush();
    else
        MTLAutoreleasePoolPop();
}

class MetalThroughClient : public MetalDevice
{
protected:
    static void SetUpTestSuite() { ExecuteInitCallbacks(); }
    void TearDown() override
    {
        GfxDevice* owner = m_Client != nullptr ? static_cast<GfxDevice*>(m_Client) : device;
        if (m_Client != nullptr)
            m_Client->BindContextToThread();
        for (GpuProgram* program : {m_Vertex, m_Fragment}) {
            if (owner != nullptr && program != nullptr)
                owner->DestroyGpuProgram(program);
        }
        if (m_Client != nullptr) {
            SetGfxDevice(nullptr);
            delete m_Client; // the worker quits and destroys the device
            device = nullptr;
        }
        MetalDevice::TearDown();
    }

    void MakePrograms()
    {
        GpuProgramCreateOutput output;
        m_Vertex = ::CreateGpuProgram(kGpuProgramMetalVertex, kVertexSource, std::strlen(kVertexSource), output);
        m_Fragment =
            ::CreateGpuProgram(kGpuProgramMetalFragment, kFragmentSource, std::strlen(kFragmentSource), output);
        ASSERT_NE(nullptr, m_Vertex);
        ASSERT_NE(nullptr, m_Fragment);
        m_VertexParameters = std::make_unique<GpuProgramParameters>();
        const int buffer = m_VertexParameters->AddConstantBuffer("VertexConstants", 64, 0);
        m_VertexParameters->AddMatrixParam("glstate_matrix_mvp", 0, 4, 4, 0, 0, buffer, 0);
        m_VertexParameters->ComputeValuesSize();
        m_FragmentParameters = std::make_unique<GpuProgramParameters>();
        m_FragmentParameters->ComputeValuesSize();
    }

    // Targets, programs, buffers, a blend state and four draws; the surface and buffer are
    // left for Release.
    void Draw(GfxDevice& d)
    {
        m_Surface = d.CreateRenderColorSurface(0, 8, 8, 1, 1, 2, 0, 0);
        RenderTargetSetup setup = Targets(m_Surface);
        d.SetRenderTargets(setup);
        d.SetBlendState(d.CreateBlendState(GfxBlendState()));
        GpuProgram* programs[kShaderStageCount] = {m_Vertex, m_Fragment};
        GfxStageParameters parameters[kShaderStageCount];
        parameters[kShaderStageVertex].parameters = m_VertexParameters.get();
        parameters[kShaderStageFragment].parameters = m_FragmentParameters.get();
        dynamic_array<uint8_t> values(kMemLabelDynamicArray);
        m_VertexParameters->PrepareValues(nullptr, nullptr, &d.GetBuiltinParamValues(), values);
        const uint8_t* packed[kShaderStageCount] = {values.data()};
        // A threaded client answers threadable but is no threadable device itself.
        if (GfxThreadableDevice* threadable = d.IsThreadable() ? dynamic_cast<GfxThreadableDevice*>(&d) : nullptr)
            threadable->SetShadersThreadable(programs, parameters, packed);
        else
            d.SetShadersMainThread(programs, parameters, packed);

        const float positions[8 * 4] = {};
        m_Vertices = d.CreateVertexBuffer();
        d.UpdateBuffer(m_Vertices, 0, 0, sizeof(positions), positions, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        VertexDeclaration* declaration = d.GetVertexDeclaration(layout);
        ChannelAssigns channels;
        channels.Bind(0, 12);
        const uint32_t strides[4] = {12, 12, 16, 16};
        for (int i = 0; i < 4; ++i) {
            if (i == 3) {
                GfxBlendState blend;
                blend.srcBlend = 5;
                blend.dstBlend = 10;
                d.SetBlendState(d.CreateBlendState(blend));
            }
            VertexStreamSource stream{m_Vertices, strides[i]};
            DrawBuffersRange range = {};
            range.topology = i == 1 ? kPrimitiveLines : kPrimitiveTriangles;
            range.vertexCount = i == 1 ? 2 : 3;
            d.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
        }
    }
    void Release(GfxDevice& d)
    {
        d.DeleteBuffer(m_Vertices);
        d.DestroyRenderSurface(m_Surface);
    }

    std::vector<DrawOutcome> Outcome()
    {
        std::vector<DrawOutcome> outcome;
        const MTLRenderCommandEncoder* encoder = device->GetCurrentEncoder();
        if (encoder == nullptr)
            return outcome;
        for (const MTLRecordedDraw& draw : encoder->GetDraws()) {
            const MTLRenderPipelineState* pipeline =
                static_cast<const MTLRenderPipelineState*>(draw.state.pipelineState);
            if (pipeline == nullptr)
                continue;
            outcome.push_back(DrawOutcome{draw.primitiveType, draw.vertexCount, pipeline->layouts[1].stride,
                                          pipeline->colorAttachments[0].pixelFormat,
                                          pipeline->colorAttachments[0].blendingEnabled});
        }
        return outcome;
    }

    GfxDeviceClient* m_Client = nullptr;
    GpuProgram* m_Vertex = nullptr;
    GpuProgram* m_Fragment = nullptr;
    std::unique_ptr<GpuProgramParameters> m_VertexParameters;
    std::unique_ptr<GpuProgramParameters> m_FragmentParameters;
    RenderSurfaceHandle m_Surface = nullptr;
    GfxBuffer* m_Vertices = nullptr;
};
void PrintTo(const DrawOutcome& d, std::ostream* os)
{
    *os << "{primitive " << d.primitive << ", " << d.vertexCount << " vertices, stride " << d.stride << ", format "
        << d.pixelFormat << (d.blending ? ", blending}" : "}");
}
} // namespace

TEST_F(MetalThroughClient, DrawsReplayedOnTheRenderThreadMatchTheDirectDraws)
{
    Start();
    MakePrograms();
    Draw(*device);
    const std::vector<DrawOutcome> direct = Outcome();
    ASSERT_EQ(4u, direct.size());
    Release(*device);
    Flush();

    m_Client = new GfxDeviceClient(true, kGfxCreateThreaded);
    m_Client->GetWorker()->SetCommandScope(&PoolScope);
    m_Client->GetWorker()->StartupWithDevice(device, true);
    m_Client->FinishStartup(device);
    SetGfxDevice(m_Client);
    Draw(*m_Client);
    // The hand-over waits until the worker ran every draw; the encoder is read meanwhile.
    m_Client->BindContextToThread();
    const std::vector<DrawOutcome> threaded = Outcome();
    m_Client->UnbindContextFromThread();
    EXPECT_EQ(direct, threaded);
    Release(*m_Client);
    m_Client->FinishRendering();
}
