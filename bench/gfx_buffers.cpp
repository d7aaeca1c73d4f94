// Pooled 4 KiB GL buffers against making and deleting one each time, on one headless
// OpenGL ES context. The pooled run also prints its speed-up as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"

namespace {
const int kBufferBytes = 4096;

struct Context
{
    Context() : eagl(EAGLContext::Create(kEAGLRenderingAPIOpenGLES3))
    {
        if (eagl == nullptr)
            return;
        EAGLContext::SetCurrentContext(eagl.get());
        GetGraphicsCapabilities().ResetToDefaults();
        api.Init(kGLContextES30);
        contexts.MakeCurrent(api, eagl.get());
    }
    std::unique_ptr<EAGLContext> eagl;
    GLESApi api;
    ContextManagerGLES contexts;
};

Context& Shared()
{
    static Context context;
    return context;
}

double s_DirectNanoseconds = 0;
double s_Ratio = 0;

// The last (longest) run's ratio, once at exit.
void PrintRatio()
{
    if (s_Ratio > 0)
        std::printf("pooled 4 KiB acquire/release vs glGenBuffers + glBufferData + glDeleteBuffers: %.1fx\n", s_Ratio);
}

void BM_GenBufferDataDelete(benchmark::State& state)
{
    Context& context = Shared();
    if (context.eagl == nullptr) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    GLESFunctionTable& gl = context.api.gl;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        GLuint buffer = 0;
        gl.glGenBuffers(1, &buffer);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        gl.glBufferData(GL_COPY_WRITE_BUFFER, kBufferBytes, nullptr, GL_DYNAMIC_DRAW);
        gl.glDeleteBuffers(1, &buffer);
    }
    gl.glFinish();
    s_DirectNanoseconds = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
}
BENCHMARK(BM_GenBufferDataDelete);

void BM_PooledAcquireRelease(benchmark::State& state)
{
    Context& context = Shared();
    if (context.eagl == nullptr) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    BufferManagerGLES& pool = BufferManagerGLES::Get();
    pool.AcquireBuffer(kBufferBytes, 1, false)->Release();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DataBufferGLES* buffer = pool.AcquireBuffer(kBufferBytes, 1, false);
        benchmark::DoNotOptimize(buffer);
        buffer->Release();
    }
    const double pooled = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
    if (s_DirectNanoseconds > 0 && pooled > 0) {
        if (s_Ratio == 0)
            std::atexit(PrintRatio);
        s_Ratio = s_DirectNanoseconds / pooled;
        state.counters["ratio"] = s_Ratio;
    }
    BufferManagerGLES::Destroy();
}
BENCHMARK(BM_PooledAcquireRelease);
} // namespace
