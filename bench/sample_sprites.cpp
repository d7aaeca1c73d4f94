// Main-thread CPU time of one frame of the sample level with 1,000 sprites (the player loop
// on the OpenGL ES device: time, scripts, culling, the forward loop, the sprite renderers)
// against raw GL drawing the same 1,000 quads with the same program, texture and state
// (one draw and one matrix upload a quad), interleaved in one run on one headless context.
// Each side is timed by the main thread's CPU clock; the GPU is waited for outside the timed
// batches. Goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/PlayerShell.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Tools/data-builder/SampleLevel.h"
#include "bench/GLCallCounts.h"
#include "bench/GLESBenchDevice.h"
#include "bench/Interleaved.h"
#include "bench/PlayerBench.h"

namespace {

const int kSprites = 1000;
const int kSide = 512;

GLuint CompileStage(GLESApi& api, GLenum stage, const char* define)
{
    const std::string program = kSampleSpriteProgram;
    // The version line stays first; the stage's name is defined after it.
    const size_t lineEnd = program.find('\n') + 1;
    const std::string source = program.substr(0, lineEnd) + "#define " + define + "\n" + program.substr(lineEnd);
    const char* text = source.c_str();
    const GLuint shader = api.gl.glCreateShader(stage);
    api.gl.glShaderSource(shader, 1, &text, nullptr);
    api.gl.glCompileShader(shader);
    return shader;
}

// The sample started as vorla-player starts it, on a Data folder with kSprites sprites, with
// the device on a square stand-in display; and the raw GL objects of the baseline.
struct SampleFrames
{
    TempFolder bundle;
    std::unique_ptr<GLESBenchDevice> gles;
    bool ready = false;
    GLuint program = 0, vertexArray = 0, vertices = 0, indices = 0, texture = 0;
    GLint mvp = -1, mainTex = -1;

    SampleFrames()
    {
        if (bundle.Path().empty() ||
            !BenchPlayer::WriteData(bundle.Path() + "/Data", {"-sprites", std::to_string(kSprites)}))
            return;
        ready = BenchPlayer::Start("bench_sample_sprites", bundle.Path(), kSide, gles) && MakeRawObjects();
    }

    bool MakeRawObjects()
    {
        GLESApi& api = gles->device->GetApi();
        program = api.gl.glCreateProgram();
        const GLuint vs = CompileStage(api, GL_VERTEX_SHADER, "VERTEX");
        const GLuint fs = CompileStage(api, GL_FRAGMENT_SHADER, "FRAGMENT");
        api.gl.glAttachShader(program, vs);
        api.gl.glAttachShader(program, fs);
        api.gl.glBindAttribLocation(program, 0, "in_POSITION0");
        api.gl.glBindAttribLocation(program, 1, "in_TEXCOORD0");
        api.gl.glBindAttribLocation(program, 2, "in_COLOR0");
        api.gl.glLinkProgram(program);
        api.gl.glDeleteShader(vs);
        api.gl.glDeleteShader(fs);
        GLint linked = 0;
        api.gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        mvp = api.gl.glGetUniformLocation(program, "glstate_matrix_mvp");
        mainTex = api.gl.glGetUniformLocation(program, "_MainTex");
        // The sprite's quad as the sprite renderer lays out its vertices: position, the white
        // tint as 4 bytes, texture corner; 24 bytes a vertex.
        struct Vertex
        {
            float position[3];
            uint8_t color[4];
            float uv[2];
        };
        static_assert(sizeof(Vertex) == 24, "the sprite renderer's vertex size");
        const float half = kSampleSpriteTexels / kSampleSpritePixelsPerUnit * 0.5f;
        const Vertex quad[] = {{{-half, -half, 0}, {255, 255, 255, 255}, {0, 0}},
                               {{half, -half, 0}, {255, 255, 255, 255}, {1, 0}},
                               {{half, half, 0}, {255, 255, 255, 255}, {1, 1}},
                               {{-half, half, 0}, {255, 255, 255, 255}, {0, 1}}};
        const uint16_t triangles[] = {0, 1, 2, 2, 3, 0};
        api.gl.glGenVertexArrays(1, &vertexArray);
        api.gl.glBindVertexArray(vertexArray);
        api.gl.glGenBuffers(1, &vertices);
        api.gl.glBindBuffer(GL_ARRAY_BUFFER, vertices);
        api.gl.glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        api.gl.glGenBuffers(1, &indices);
        api.gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        api.gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(triangles), triangles, GL_STATIC_DRAW);
        api.gl.glEnableVertexAttribArray(0);
        api.gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        api.gl.glEnableVertexAttribArray(1);
        api.gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(16));
        api.gl.glEnableVertexAttribArray(2);
        api.gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                     reinterpret_cast<const void*>(12));
        api.gl.glBindVertexArray(0);
        const std::vector<uint8_t> pixels = DrawSampleSpriteImage();
        api.gl.glGenTextures(1, &texture);
        api.gl.glBindTexture(GL_TEXTURE_2D, texture);
        api.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSampleSpriteTexels, kSampleSpriteTexels, 0, GL_RGBA,
                            GL_UNSIGNED_BYTE, pixels.data());
        api.gl.glGenerateMipmap(GL_TEXTURE_2D);
        api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gles->device->InvalidateState();
        return linked == GL_TRUE && mvp >= 0;
    }

    // The frame as raw GL: clear to the camera's colour, the sprite pass's state, then one
    // draw a quad with its model-view-projection matrix (orthographic, the camera at -10).
    void RawFrame()
    {
        GLESApi& api = gles->device->GetApi();
        api.gl.glBindFramebuffer(GL_FRAMEBUFFER, gles->display.framebuffer);
        api.gl.glViewport(0, 0, kSide, kSide);
        api.gl.glClearColor(kSampleClearColor.r / 255.0f, kSampleClearColor.g / 255.0f, kSampleClearColor.b / 255.0f,
                            1.0f);
        api.gl.glDepthMask(GL_TRUE);
        api.gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        api.gl.glEnable(GL_DEPTH_TEST);
        api.gl.glDepthFunc(GL_LEQUAL);
        api.gl.glDepthMask(GL_FALSE);
        api.gl.glDisable(GL_CULL_FACE);
        api.gl.glEnable(GL_BLEND);
        api.gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        api.gl.glUseProgram(program);
        api.gl.glActiveTexture(GL_TEXTURE0);
        api.gl.glBindTexture(GL_TEXTURE_2D, texture);
        api.gl.glUniform1i(mainTex, 0);
        api.gl.glBindVertexArray(vertexArray);
        const float scale = 1.0f / kSampleOrthographicSize;
        // Back to front as the transparent queue sorts: the copies behind the first sprite.
        for (int i = kSprites - 1; i >= 0; --i) {
            float position[3];
            GetSampleSpritePosition(i, position);
            const float depth = (position[2] + 10.0f) / 1000.0f;
            const float matrix[16] = {
                scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 2.0f / 1000.0f, 0, position[0] * scale, position[1] * scale,
                depth, 1};
            api.gl.glUniformMatrix4fv(mvp, 1, GL_FALSE, matrix);
            api.gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        api.gl.glBindVertexArray(0);
    }

    // Untimed between batches: the GPU's work done, and the device told that raw GL ran.
    void Settle()
    {
        gles->device->GetApi().gl.glFinish();
        gles->device->InvalidateState();
    }
};

SampleFrames& Frames()
{
    static SampleFrames* frames = new SampleFrames();
    return *frames;
}

void BM_SampleFrameVersusRawGL(benchmark::State& state)
{
    SampleFrames& frames = Frames();
    if (!frames.ready) {
        state.SkipWithError("the sample could not be started on a headless OpenGL ES 3 device");
        return;
    }
    const std::string label = "sample frame with 1000 sprites / raw GL 1000 quads (main-thread CPU time)";
    BenchGLCalls::CountOnce(
        frames.gles->device->GetApi().gl, label, [] { PlayerLoop(); }, [&frames] { frames.RawFrame(); },
        [&frames] { frames.Settle(); });
    BenchInterleaved::Run(
        state, label, [] { PlayerLoop(); }, [&frames] { frames.RawFrame(); }, [&frames] { frames.Settle(); },
        BenchInterleaved::Clock::kThreadCpu);
}
BENCHMARK(BM_SampleFrameVersusRawGL)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
