// Per-frame dynamic geometry: 256 chunks of 4 quads each through GetChunk, ReleaseChunk and
// DrawChunk of the dynamic vertex buffer (packed mode, the OpenGL ES device's sizes), on
// the memory-backed device (the CPU cost of the chunk path alone), and the same frame as
// one glBufferSubData and glDrawElements per chunk on a headless OpenGL ES context.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Platform/eagl/EAGLContext.h"

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/GenericDynamicVBO.h"
#include "Runtime/shaders/GraphicsCaps.h"

namespace {
const int kChunksPerFrame = 256;
const uint32_t kQuadsPerChunk = 4;
const uint32_t kStride = 24; // position, colour, texture coordinate

class PackedDevice : public GfxDeviceNull
{
public:
    ~PackedDevice() override { ReleaseDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override
    {
        return VorlaNew<GenericDynamicVBO>(kMemLabelGfxDevice, *this, GenericDynamicVBO::kModePacked, 0x100000u,
                                           0x10000u);
    }
};

void BM_DynamicChunksPerFrame(benchmark::State& state)
{
    GetGraphicsCapabilities().hasQuads = false;
    PackedDevice device;
    DynamicVBO& vbo = *device.GetDynamicVBO();
    ChannelAssigns channels;
    channels.Bind(0, 0);
    uint8_t vertices[kQuadsPerChunk * 4 * kStride];
    std::memset(vertices, 0x3F, sizeof(vertices));
    for (auto _ : state) {
        device.BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        for (int c = 0; c < kChunksPerFrame; ++c) {
            DynamicVBOChunkHandle handle;
            if (!vbo.GetChunk(kStride, kQuadsPerChunk * 4, 0, kPrimitiveQuads, handle))
                continue;
            std::memcpy(handle.vertexData, vertices, sizeof(vertices));
            vbo.ReleaseChunk(handle, kQuadsPerChunk * 4, 0);
            vbo.DrawChunk(handle, channels, 1, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kChunksPerFrame);
}
BENCHMARK(BM_DynamicChunksPerFrame);

// A 256 x 256 colour target, a flat-colour program and one vertex and index buffer.
struct GLFrame
{
    GLFrame() : context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3))
    {
        if (context == nullptr || !EAGLContext::SetCurrentContext(context.get()))
            return;
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 256, 256);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glViewport(0, 0, 256, 256);
        const char* vertexSource = "#version 300 es\nlayout(location = 0) in vec3 p;\n"
                                   "void main() { gl_Position = vec4(p * 0.01, 1.0); }\n";
        const char* fragmentSource = "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                                     "void main() { c = vec4(1.0, 0.5, 0.0, 1.0); }\n";
        program = glCreateProgram();
        for (GLenum type : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)}) {
            GLuint shader = glCreateShader(type);
            const char* source = type == GL_VERTEX_SHADER ? vertexSource : fragmentSource;
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        glUseProgram(program);
        glGenBuffers(1, &vertexBuffer);
        glGenBuffers(1, &indexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, kQuadsPerChunk * 4 * kStride, nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        uint16_t indices[kQuadsPerChunk * 6];
        for (uint32_t q = 0; q < kQuadsPerChunk; ++q) {
            const uint16_t a = static_cast<uint16_t>(q * 4);
            const uint16_t quad[6] = {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                      a, static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3)};
            std::memcpy(indices + q * 6, quad, sizeof(quad));
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
        ready = glGetError() == GL_NO_ERROR;
    }
    ~GLFrame()
    {
        if (context == nullptr)
            return;
        glDeleteBuffers(1, &vertexBuffer);
        glDeleteBuffers(1, &indexBuffer);
        glDeleteProgram(program);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &framebuffer);
        EAGLContext::SetCurrentContext(nullptr);
    }
    std::unique_ptr<EAGLContext> context;
    GLuint framebuffer = 0, colour = 0, program = 0, vertexBuffer = 0, indexBuffer = 0;
    bool ready = false;
};

void BM_BufferSubDataAndDrawPerChunk(benchmark::State& state)
{
    GLFrame frame;
    if (!frame.ready) {
        state.SkipWithError("no headless OpenGL ES 3 context");
        return;
    }
    uint8_t vertices[kQuadsPerChunk * 4 * kStride];
    std::memset(vertices, 0x3F, sizeof(vertices));
    for (auto _ : state) {
        for (int c = 0; c < kChunksPerFrame; ++c) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
            glDrawElements(GL_TRIANGLES, kQuadsPerChunk * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kChunksPerFrame);
}
BENCHMARK(BM_BufferSubDataAndDrawPerChunk);
} // namespace
