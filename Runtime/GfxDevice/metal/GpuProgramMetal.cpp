// Metal programs from source, the clear shader drawn inside an open pass and the final
// blit of the shell.
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <cstring>
#include <string>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

const char kMetalClearShaderSource[] = "#include <metal_stdlib>\n"
                                       "using namespace metal;\n"
                                       "struct ClearInput { float4 position [[attribute(0)]];"
                                       " float4 color [[attribute(1)]]; };\n"
                                       "struct ClearOutput { float4 position [[position]]; half4 color; };\n"
                                       "struct ClearConstants { float4x4 glstate_matrix_mvp; };\n"
                                       "vertex ClearOutput mtlClearVertexShader(ClearInput input [[stage_in]],"
                                       " constant ClearConstants& constants [[buffer(0)]])\n"
                                       "{\n"
                                       "    ClearOutput output;\n"
                                       "    output.position = constants.glstate_matrix_mvp *"
                                       " float4(input.position.xyz, 1.0);\n"
                                       "    output.color = half4(input.color);\n"
                                       "    return output;\n"
                                       "}\n"
                                       "fragment half4 mtlClearFragmentShader(ClearOutput input [[stage_in]])\n"
                                       "{\n"
                                       "    return input.color;\n"
                                       "}\n";

const char kMetalFinalBlitSource[] = "#include <metal_stdlib>\n"
                                     "using namespace metal;\n"
                                     "struct BlitInput { float4 position [[attribute(0)]]; };\n"
                                     "struct BlitOutput { float4 position [[position]]; float2 uv; };\n"
                                     "vertex BlitOutput vprog(BlitInput input [[stage_in]])\n"
                                     "{\n"
                                     "    BlitOutput output;\n"
                                     "    output.position = float4(input.position.xy, 0.0, 1.0);\n"
                                     "    output.uv = input.position.zw;\n"
                                     "    return output;\n"
                                     "}\n"
                                     "fragment half4 fshader(BlitOutput input [[stage_in]],"
                                     " texture2d<half> source [[texture(0)]])\n"
                                     "{\n"
                                     "    constexpr sampler linearClamp(address::clamp_to_edge, filter::linear);\n"
                                     "    return source.sample(linearClamp, input.uv);\n"
                                     "}\n";

namespace {
const char kClearProgramName[] = "Hidden/InternalClearMetal";
const char kEntryPoint[] = "xlatMtlMain";

// Takes the function; reports a missing one.
MTLFunction* TakeFunction(MTLLibrary* library, const char* name)
{
    MTLFunction* function = library != nullptr ? library->NewFunctionWithName(name) : nullptr;
    if (function == nullptr)
        ErrorFormat("Metal: Failed to get shader entry point '%s'\n", name);
    return function;
}
} // namespace

// --- programs -------------------------------------------------------------------------

GpuProgramMetal::GpuProgramMetal(int programType) : m_Stage(programType == kGpuProgramMetalVertex ? 1 : 2)
{
    m_Kind = programType;
}

GpuProgramMetal::~GpuProgramMetal()
{
    if (m_Function != nullptr)
        m_Function->Release();
}

MTLLibrary* CompileMetalLibrary(MTLDevice& device, const char* source, size_t length)
{
    // The compiler takes ASCII text of the given length; other bytes do not convert.
    std::string text;
    bool converted = source != nullptr;
    if (converted) {
        text.assign(source, length);
        for (unsigned char c : text) {
            if (c == 0 || c > 127) {
                converted = false;
                break;
            }
        }
    }
    MTLRef<MTLCompileOptions> options = MTLRef<MTLCompileOptions>::Adopt(new MTLCompileOptions());
    options->fastMathEnabled = true;
    MTLError error;
    MTLLibrary* library = device.NewLibraryWithSource(converted ? text.c_str() : nullptr, options.Get(), &error);
    if (library == nullptr || error.hasDescription) {
        const char* description = error.hasDescription ? error.localizedDescription.c_str() : "<unknown>";
        const char* reason = error.hasFailureReason ? error.localizedFailureReason.c_str() : "";
        if (library == nullptr)
            ErrorFormat("%s\n%s\n\n", description, reason);
        else
            WarningFormat("%s\n%s\n\n", description, reason);
        if (converted)
            PrintConsoleLines(text.c_str(), -1);
    }
    return library;
}

bool GpuProgramMetal::Create(MTLDevice& device, const char* source, size_t length, const char* entryPoint)
{
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(CompileMetalLibrary(device, source, length));
    MTLFunction* function = library ? TakeFunction(library.Get(), entryPoint) : nullptr;
    if (function != nullptr) {
        if (m_Function != nullptr)
            m_Function->Release();
        m_Function = function;
        return true;
    }
    m_NotSupported = true;
    return false;
}

GpuProgram* GfxDeviceMetal::CreateGpuProgram(int programType, const void* data, size_t size, void*)
{
    if (programType != kGpuProgramMetalVertex && programType != kGpuProgramMetalFragment)
        return nullptr;
    GpuProgramMetal* program = VorlaNew<GpuProgramMetal>(kMemLabelShader, programType);
    program->Create(*m_Device, static_cast<const char*>(data), size, kEntryPoint);
    return program;
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    for (PipelineCacheMetal::iterator it = m_Pipelines.begin(); it != m_Pipelines.end();) {
        if (it->first.vertexProgram == program || it->first.fragmentProgram == program) {
            if (it->second == m_CurrentPipeline)
                m_CurrentPipeline = nullptr;
            if (it->second != nullptr)
                it->second->Release();
            it = m_Pipelines.erase(it);
        } else {
            ++it;
        }
    }
    for (int stage = 0; stage < kShaderStageCount; ++stage) {
        if (m_Programs[stage] == program) {
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
        }
    }
    DeleteGpuProgram(program);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr &&
        (program->GetKind() == kGpuProgramMetalVertex || program->GetKind() == kGpuProgramMetalFragment))
        static_cast<GpuProgramMetal*>(program)->SetName(name);
}

// --- the clear drawn inside an open pass ----------------------------------------------

bool GfxDeviceMetal::EnsureClearShader()
{
    if (m_ClearVertex != nullptr)
        return true;
    const size_t length = sizeof(kMetalClearShaderSource) - 1;
    GpuProgramMetal* vertex = VorlaNew<GpuProgramMetal>(kMemLabelShader, kGpuProgramMetalVertex);
    if (vertex->Create(*m_Device, kMetalClearShaderSource, length, "mtlClearVertexShader")) {
        vertex->SetName(kClearProgramName);
        m_ClearVertex = vertex;
    } else {
        VorlaDelete(vertex, kMemLabelShader);
    }
    if (m_ClearFragment == nullptr) {
        GpuProgramMetal* fragment = VorlaNew<GpuProgramMetal>(kMemLabelShader, kGpuProgramMetalFragment);
        if (fragment->Create(*m_Device, kMetalClearShaderSource, length, "mtlClearFragmentShader")) {
            fragment->SetName(kClearProgramName);
            m_ClearFragment = fragment;
        } else {
            VorlaDelete(fragment, kMemLabelShader);
        }
    }
    if (m_ClearVertexParameters == nullptr) {
        m_ClearVertexParameters = VorlaNew<GpuProgramParameters>(kMemLabelShader);
        const int buffer = m_ClearVertexParameters->AddConstantBuffer("ClearConstants", 64, 0);
        m_ClearVertexParameters->AddMatrixParam("glstate_matrix_mvp", 0, 4, 4, 0, 0, buffer, 0);
        m_ClearVertexParameters->ComputeValuesSize();
        m_ClearFragmentParameters = VorlaNew<GpuProgramParameters>(kMemLabelShader);
        m_ClearFragmentParameters->ComputeValuesSize();
        m_ClearChannels = ChannelAssigns();
        m_ClearChannels.Bind(0, 12); // position: attribute 0
        m_ClearChannels.Bind(2, 13); // colour: attribute 1
    }
    return m_ClearVertex != nullptr;
}

void GfxDeviceMetal::ReleaseClearShader()
{
    for (GpuProgramMetal** program : {&m_ClearVertex, &m_ClearFragment}) {
        if (*program != nullptr)
            DestroyGpuProgram(*program);
        *program = nullptr;
    }
    for (GpuProgramParameters** parameters : {&m_ClearVertexParameters, &m_ClearFragmentParameters}) {
        if (*parameters != nullptr)
            VorlaDelete(*parameters, kMemLabelShader);
        *parameters = nullptr;
    }
}

void GfxDeviceMetal::DrawClearQuad(uint32_t clearFlags, const ColorRGBA& color, uint32_t stencil)
{
    const DeviceBlendState* blend = m_CurrentBlend;
    const DeviceRasterState* raster = m_CurrentRaster;
    const DeviceDepthState* depth = m_CurrentDepth;
    const DeviceStencilState* stencilState = m_CurrentStencil;
    const int stencilRef = m_StencilRef;
    GpuProgram* programs[kShaderStageCount];
    const GpuProgramParameters* parameters[kShaderStageCount];
    std::memcpy(programs, m_Programs, sizeof(programs));
    std::memcpy(parameters, m_Parameters, sizeof(parameters));
    // The pass's constants block, so that the programs find their values again.
    const ConstantBufferRingMetal::Block savedBlock = m_Ring.SaveBlock();

    GpuProgram* clearPrograms[kShaderStageCount] = {m_ClearVertex, m_ClearFragment};
    GfxStageParameters clearParameters[kShaderStageCount];
    clearParameters[kShaderStageVertex].parameters = m_ClearVertexParameters;
    clearParameters[kShaderStageFragment].parameters = m_ClearFragmentParameters;
    SetShadersThreadable(clearPrograms, clearParameters, nullptr);

    GfxBlendState b;
    b.renderTargetWriteMask = (clearFlags & kGfxClearColor) ? 15 : 0;
    SetBlendState(CreateBlendState(b));
    GfxDepthState d;
    d.depthWrite = (clearFlags & kGfxClearDepth) ? 1 : 0;
    d.depthFunc = 8;
    SetDepthState(CreateDepthState(d));
    // Stencil: written with the asked value (replace) on both faces when asked.
    GfxStencilState s;
    s.stencilEnable = (clearFlags & kGfxClearStencil) ? 1 : 0;
    s.readMask = s.writeMask = 255;
    s.stencilFuncFront = s.stencilFuncBack = 8;
    s.stencilPassOpFront = s.stencilPassOpBack = 2;
    SetStencilState(CreateStencilState(s), (clearFlags & kGfxClearStencil) ? static_cast<int>(stencil) : 0);
    GfxRasterState r;
    r.cullMode = 0;
    SetRasterState(CreateRasterState(r));
    const bool wireframe = m_Wireframe;
    SetWireframe(false);
    {
        DeviceMatrixScope matrices(*this);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, *this);
        ImmediateBegin(kPrimitiveQuads, &m_ClearChannels);
        ImmediateColor(color.r, color.g, color.b, color.a);
        ImmediateVertex(0.0f, 0.0f, -100.0f);
        ImmediateVertex(0.0f, 1.0f, -100.0f);
        ImmediateVertex(1.0f, 1.0f, -100.0f);
        ImmediateVertex(1.0f, 0.0f, -100.0f);
        ImmediateEnd();
    }
    SetWireframe(wireframe);
    std::memcpy(m_Programs, programs, sizeof(programs));
    std::memcpy(m_Parameters, parameters, sizeof(parameters));
    m_Ring.RestoreBlock(*m_Device, savedBlock);
    SetBlendState(blend);
    SetRasterState(raster);
    SetDepthState(depth);
    SetStencilState(stencilState, stencilRef);
}

// --- final blit -----------------------------------------------------------------------

namespace {
struct FinalBlitResources
{
    MTLRef<MTLFunction> vertexFunction;
    MTLRef<MTLFunction> fragmentFunction;
    MTLRef<MTLBuffer> vertices;
    MTLRef<MTLBuffer> indices;
    MTLRef<MTLVertexDescriptor> vertexDescriptor;
    MTLRef<MTLRenderPipelineState> pipeline;
    RenderSurfaceMetal* surface = nullptr;
    // The pixel format the pipeline was made for (the surface's texture changes per frame).
    uint32_t pipelineFormat = 0;
};
// The thread that drives the device only.
FinalBlitResources s_FinalBlit;

GfxDeviceMetal* CurrentMetalDevice()
{
    GfxDevice* device = GetUnderlyingGfxDevicePtr();
    return device != nullptr && device->GetRenderer() == kGfxRendererMetal ? static_cast<GfxDeviceMetal*>(device)
                                                                           : nullptr;
}

bool MakeFinalBlitResources(MTLDevice& device)
{
    MTLRef<MTLLibrary> library = MTLRef<MTLLibrary>::Adopt(
        CompileMetalLibrary(device, kMetalFinalBlitSource, sizeof(kMetalFinalBlitSource) - 1));
    if (!library)
        return false;
    MTLFunction* vertex = TakeFunction(library.Get(), "vprog");
    MTLFunction* fragment = TakeFunction(library.Get(), "fshader");
    s_FinalBlit.vertexFunction = MTLRef<MTLFunction>::Adopt(vertex);
    s_FinalBlit.fragmentFunction = MTLRef<MTLFunction>::Adopt(fragment);
    const float vertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    s_FinalBlit.vertices = MTLRef<MTLBuffer>::Adopt(NewMetalBufferChecked(device, vertices, sizeof(vertices)));
    s_FinalBlit.indices = MTLRef<MTLBuffer>::Adopt(NewMetalBufferChecked(device, indices, sizeof(indices)));
    MTLVertexDescriptor* descriptor = new MTLVertexDescriptor();
    descriptor->attributes[0] = MTLRef<MTLVertexAttributeDescriptor>::Adopt(new MTLVertexAttributeDescriptor());
    descriptor->attributes[0]->format = MTLVertexFormatFloat4;
    descriptor->attributes[0]->offset = 0;
    descriptor->attributes[0]->bufferIndex = 0;
    descriptor->layouts[0] = MTLRef<MTLVertexBufferLayoutDescriptor>::Adopt(new MTLVertexBufferLayoutDescriptor());
    descriptor->layouts[0]->stride = 16;
    descriptor->layouts[0]->stepFunction = 1;
    s_FinalBlit.vertexDescriptor = MTLRef<MTLVertexDescriptor>::Adopt(descriptor);
    return vertex != nullptr && fragment != nullptr && s_FinalBlit.vertices && s_FinalBlit.indices;
}
} // namespace

void PrepareFinalBlit(RenderSurfaceHandle target)
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(target);
    if (device == nullptr || surface == nullptr)
        return;
    if (!s_FinalBlit.vertexDescriptor && !MakeFinalBlitResources(device->GetMetalDevice()))
        return;
    const uint32_t format = surface->texture != nullptr ? surface->texture->GetPixelFormat() : 0;
    if (s_FinalBlit.pipeline && format == s_FinalBlit.pipelineFormat) {
        s_FinalBlit.surface = surface;
        return;
    }
    MTLRef<MTLRenderPipelineDescriptor> d =
        MTLRef<MTLRenderPipelineDescriptor>::Adopt(new MTLRenderPipelineDescriptor());
    d->sampleCount = 1;
    d->colorAttachments[0] =
        MTLRef<MTLRenderPipelineColorAttachmentDescriptor>::Adopt(new MTLRenderPipelineColorAttachmentDescriptor());
    d->colorAttachments[0]->pixelFormat = format;
    d->colorAttachments[0]->blendingEnabled = false;
    d->vertexFunction = s_FinalBlit.vertexFunction;
    d->fragmentFunction = s_FinalBlit.fragmentFunction;
    d->vertexDescriptor = s_FinalBlit.vertexDescriptor;
    d->SetLabel("Final Blit");
    MTLError error;
    s_FinalBlit.pipeline = MTLRef<MTLRenderPipelineState>::Adopt(
        device->GetMetalDevice().NewRenderPipelineStateWithDescriptor(d.Get(), &error));
    if (!s_FinalBlit.pipeline || error.hasDescription)
        ErrorFormat("Metal: Error creating pipeline state: %s\n%s\n",
                    error.hasDescription ? error.localizedDescription.c_str() : "",
                    error.hasFailureReason ? error.localizedFailureReason.c_str() : "");
    s_FinalBlit.pipelineFormat = format;
    s_FinalBlit.surface = surface;
}

void EncodeFinalBlit(TextureID source)
{
    GfxDeviceMetal* device = CurrentMetalDevice();
    if (device != nullptr)
        device->EncodeFinalBlitPass(source);
}

void GfxDeviceMetal::EncodeFinalBlitPass(TextureID source)
{
    EndEncoder();
    RenderSurfaceMetal* surface = s_FinalBlit.surface;
    MakeCommandBuffer();
    if (surface == nullptr || surface->texture == nullptr || !s_FinalBlit.pipeline || m_CommandBuffer == nullptr)
        return;
    MTLRef<MTLRenderPassDescriptor> pass = MTLRef<MTLRenderPassDescriptor>::Adopt(new MTLRenderPassDescriptor());
    MTLRenderPassColorAttachmentDescriptor* color = new MTLRenderPassColorAttachmentDescriptor();
    color->texture.Reset(surface->texture);
    color->loadAction = MTLLoadActionDontCare;
    color->storeAction = MTLStoreActionStore;
    pass->colorAttachments[0] = MTLRef<MTLRenderPassColorAttachmentDescriptor>::Adopt(color);
    MTLRenderCommandEncoder* encoder = m_CommandBuffer->RenderCommandEncoderWithDescriptor(pass.Get());
    if (encoder == nullptr)
        return;
    MTLTexture* texture = reinterpret_cast<MTLTexture*>(GetNativeTexturePointer(source));
    encoder->SetRenderPipelineState(s_FinalBlit.pipeline.Get());
    encoder->SetCullMode(0);
    encoder->SetVertexBuffer(s_FinalBlit.vertices.Get(), 0, 0);
    encoder->SetFragmentTexture(texture, 0);
    encoder->DrawIndexedPrimitives(3, 6, MTLIndexTypeUInt16, s_FinalBlit.indices.Get(), 0);
    encoder->EndEncoding();
}

void ReleaseFinalBlitResources()
{
    s_FinalBlit = FinalBlitResources();
}
