// One frame of the sample level with 1,000 sprites (the player loop on the OpenGL ES device:
// time, scripts, culling, the forward loop, the sprite renderers) against raw GL drawing the
// same 1,000 quads with the same program, texture and state, interleaved in one run on one
// headless context. Two ways of drawing, each compared like with like:
// - batched: the engine's sprite batch (the quads written in world space by its geometry
//   jobs into the dynamic buffer, drawn at once) against raw GL writing the same quads in
//   world space into a mapped buffer and drawing them with one call;
// - one draw a sprite: the engine with batching switched off in the sprite shader (as its
//   "DisableBatching" tag does), which writes each sprite's quad into its dynamic buffer and
//   draws it with the sprite's matrix, against raw GL doing the same: per quad, its vertices
//   and indices written into the next ranges of one vertex and one index buffer (mapped
//   unsynchronized, the buffers orphaned once a frame), one matrix upload and one draw.
// Both sides upload the same bytes a frame: the quads' vertices and indices.
// Each pair is timed three ways: the main thread's CPU clock (the GPU is waited for outside
// the timed batches), and the whole process's CPU clock and the wall clock, where every
// batch ends with the GPU's work finished, so that the job workers and the rasterizer's
// threads count. Goal: at most 1.5x on the main thread's CPU clock. On the other two clocks
// Mesa's software rasterizer, which takes the same 100 ms or more a frame on both sides,
// hides what the engine adds; they are shown beside it. The screen is
// the stand-in display, and the raw frames draw with the sample camera's matrix and
// viewport; "engine_pixels" and "raw_pixels" count the display pixels each side covers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Classes/PlayerShell.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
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

// The sprite's quad as the sprite renderer lays out its vertices: position, the white tint as
// 4 bytes, texture corner; 24 bytes a vertex.
struct Vertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};
static_assert(sizeof(Vertex) == 24, "the sprite renderer's vertex size");
const uint16_t kQuadTriangles[] = {0, 1, 2, 2, 3, 0};

const Vertex* Quad()
{
    const float half = kSampleSpriteTexels / kSampleSpritePixelsPerUnit * 0.5f;
    static const Vertex quad[] = {{{-half, -half, 0}, {255, 255, 255, 255}, {0, 0}},
                                  {{half, -half, 0}, {255, 255, 255, 255}, {1, 0}},
                                  {{half, half, 0}, {255, 255, 255, 255}, {1, 1}},
                                  {{-half, half, 0}, {255, 255, 255, 255}, {0, 1}}};
    return quad;
}

// The sample started as vorla-player starts it, on a Data folder with kSprites sprites, with
// the device on a square stand-in display; and the raw GL objects of the baseline.
struct SampleFrames
{
    TempFolder bundle;
    std::unique_ptr<GLESBenchDevice> gles;
    bool ready = false;
    GLuint program = 0, texture = 0;
    // The buffers the quads and their indices are written into every frame, as one range a
    // quad or all at once, and the vertex array over them.
    GLuint vertexArray = 0, vertices = 0, indices = 0;
    GLint mvp = -1, mainTex = -1;
    Shader* spriteShader = nullptr;
    // The sample camera's world-to-clip matrix and pixel rectangle, which the raw frames draw
    // with, so that both sides cover the same pixels.
    Matrix4x4f viewProjection;
    RectInt viewport;

    SampleFrames()
    {
        if (bundle.Path().empty() ||
            !BenchPlayer::WriteData(bundle.Path() + "/Data", {"-sprites", std::to_string(kSprites)}))
            return;
        ready = BenchPlayer::Start("bench_sample_sprites", bundle.Path(), kSide, gles) && WaitForSprites();
        if (!ready)
            return;
        // The screen is the stand-in display; one frame brings the camera to it.
        ShellSetScreenSize(kSide, kSide);
        PlayerLoop();
        ready = MakeRawObjects();
    }

    // The first level loads in the background during the first frames: frames run until all
    // its sprites are there (at most a minute), so that no measured or counted frame draws a
    // partly loaded level.
    static bool WaitForSprites()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            dynamic_array<Object*> sprites(kMemLabelTempAlloc);
            Object::FindObjectsOfType(SpriteRenderer::kClassID, sprites, false);
            if (static_cast<int>(sprites.size()) >= kSprites)
                return true;
            PlayerLoop();
        }
        return false;
    }

    bool MakeRawObjects()
    {
        GLESApi& api = gles->device->GetApi();
        // The sampling of the sprite's texture as the engine set it up (the last frame drew
        // the sprites with it on unit 0): the raw texture samples the same way.
        GLint engineMin = GL_LINEAR, engineMag = GL_LINEAR, engineAnisotropy = 0;
        api.gl.glActiveTexture(GL_TEXTURE0);
        api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &engineMin);
        api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &engineMag);
        api.gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &engineAnisotropy);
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
        api.gl.glGenVertexArrays(1, &vertexArray);
        api.gl.glBindVertexArray(vertexArray);
        api.gl.glGenBuffers(1, &vertices);
        api.gl.glBindBuffer(GL_ARRAY_BUFFER, vertices);
        api.gl.glBufferData(GL_ARRAY_BUFFER, 4 * kSprites * sizeof(Vertex), nullptr, GL_STREAM_DRAW);
        api.gl.glGenBuffers(1, &indices);
        api.gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        api.gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, 6 * kSprites * sizeof(uint16_t), nullptr, GL_STREAM_DRAW);
        SetVertexLayout(api);
        api.gl.glBindVertexArray(0);
        const std::vector<uint8_t> pixels = DrawSampleSpriteImage();
        api.gl.glGenTextures(1, &texture);
        api.gl.glBindTexture(GL_TEXTURE_2D, texture);
        api.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSampleSpriteTexels, kSampleSpriteTexels, 0, GL_RGBA,
                            GL_UNSIGNED_BYTE, pixels.data());
        api.gl.glGenerateMipmap(GL_TEXTURE_2D);
        api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, engineMin);
        api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, engineMag);
        if (engineAnisotropy > 1)
            api.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, engineAnisotropy);
        gles->device->InvalidateState();

        dynamic_array<Object*> shaders(kMemLabelTempAlloc);
        Object::FindObjectsOfType(Shader::kClassID, shaders, false);
        for (Object* object : shaders) {
            Shader* shader = static_cast<Shader*>(object);
            if (shader->GetParsedName() == kSampleSpriteShaderName && shader->GetRuntimeShader() != nullptr)
                spriteShader = shader;
        }
        // The sample level's camera: the orthographic one of the sample's size that is on.
        dynamic_array<Object*> cameras(kMemLabelTempAlloc);
        Object::FindObjectsOfType(Camera::kClassID, cameras, false);
        Camera* sampleCamera = nullptr;
        for (Object* object : cameras) {
            Camera* camera = static_cast<Camera*>(object);
            if (camera->GetOrthographic() && camera->GetOrthographicSize() == kSampleOrthographicSize &&
                camera->GetEnabled() && camera->GetGameObjectPtr() != nullptr && camera->GetGameObjectPtr()->IsActive())
                sampleCamera = camera;
        }
        if (sampleCamera == nullptr) {
            std::fprintf(stderr, "bench_sample_sprites: no sample camera among %zu cameras\n", cameras.size());
            return false;
        }
        viewProjection = sampleCamera->GetWorldToClipMatrix();
        viewport = sampleCamera->GetPixelRect();
        return linked == GL_TRUE && mvp >= 0 && spriteShader != nullptr;
    }

    // The sprite shader's batching: off draws every sprite on its own.
    void SetEngineBatching(bool batching) { spriteShader->GetRuntimeShader()->disableBatching = batching ? 0 : 1; }

    static void SetVertexLayout(GLESApi& api)
    {
        api.gl.glEnableVertexAttribArray(0);
        api.gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        api.gl.glEnableVertexAttribArray(1);
        api.gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(16));
        api.gl.glEnableVertexAttribArray(2);
        api.gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                     reinterpret_cast<const void*>(12));
    }

    // The frame as raw GL: clear to the camera's colour, the sprite pass's state, then the
    // quads back to front as the transparent queue sorts them (the copies behind the first
    // sprite), placed by the sample camera's matrix in its viewport.
    void RawFrame(bool batched)
    {
        GLESApi& api = gles->device->GetApi();
        api.gl.glBindFramebuffer(GL_FRAMEBUFFER, gles->display.framebuffer);
        api.gl.glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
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
        if (batched)
            DrawQuadsAtOnce(api);
        else
            DrawQuadsOneByOne(api);
        api.gl.glBindVertexArray(0);
    }

    // The quad as the `first`-th of the buffers: its corners moved by `offset`, its indices
    // counted from the vertex it starts at.
    static void WriteQuad(Vertex* out, uint16_t* outIndices, int first, const float offset[3])
    {
        const Vertex* quad = Quad();
        for (int corner = 0; corner < 4; ++corner) {
            out[corner] = quad[corner];
            for (int axis = 0; axis < 3; ++axis)
                out[corner].position[axis] += offset[axis];
        }
        for (int i = 0; i < 6; ++i)
            outIndices[i] = static_cast<uint16_t>(4 * first + kQuadTriangles[i]);
    }

    // Per quad: its vertices and indices written into the next ranges of the buffers (the
    // first range orphans the buffer, the later ones are mapped unsynchronized), the camera's
    // matrix times the quad's translation uploaded, one draw.
    void DrawQuadsOneByOne(GLESApi& api)
    {
        api.gl.glBindVertexArray(vertexArray);
        api.gl.glBindBuffer(GL_ARRAY_BUFFER, vertices);
        const float origin[3] = {0, 0, 0};
        Matrix4x4f matrix = viewProjection;
        for (int i = kSprites - 1, drawn = 0; i >= 0; --i, ++drawn) {
            const GLbitfield access =
                GL_MAP_WRITE_BIT |
                (drawn == 0 ? GL_MAP_INVALIDATE_BUFFER_BIT : GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
            void* mappedVertices =
                api.gl.glMapBufferRange(GL_ARRAY_BUFFER, 4 * drawn * sizeof(Vertex), 4 * sizeof(Vertex), access);
            void* mappedIndices = api.gl.glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 6 * drawn * sizeof(uint16_t),
                                                          6 * sizeof(uint16_t), access);
            if (mappedVertices != nullptr && mappedIndices != nullptr)
                WriteQuad(static_cast<Vertex*>(mappedVertices), static_cast<uint16_t*>(mappedIndices), drawn, origin);
            api.gl.glUnmapBuffer(GL_ARRAY_BUFFER);
            api.gl.glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
            float position[3];
            GetSampleSpritePosition(i, position);
            for (int row = 0; row < 4; ++row)
                matrix.Get(row, 3) = viewProjection.Get(row, 0) * position[0] +
                                     viewProjection.Get(row, 1) * position[1] +
                                     viewProjection.Get(row, 2) * position[2] + viewProjection.Get(row, 3);
            api.gl.glUniformMatrix4fv(mvp, 1, GL_FALSE, matrix.m_Data);
            api.gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                                  reinterpret_cast<const void*>(6 * drawn * sizeof(uint16_t)));
        }
    }

    // The quads written in world space and their indices into the orphaned buffers, then one
    // draw of all of them with the camera's matrix.
    void DrawQuadsAtOnce(GLESApi& api)
    {
        api.gl.glBindVertexArray(vertexArray);
        api.gl.glBindBuffer(GL_ARRAY_BUFFER, vertices);
        const GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
        void* mappedVertices = api.gl.glMapBufferRange(GL_ARRAY_BUFFER, 0, 4 * kSprites * sizeof(Vertex), access);
        void* mappedIndices =
            api.gl.glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, 0, 6 * kSprites * sizeof(uint16_t), access);
        if (mappedVertices != nullptr && mappedIndices != nullptr) {
            Vertex* out = static_cast<Vertex*>(mappedVertices);
            uint16_t* outIndices = static_cast<uint16_t*>(mappedIndices);
            for (int i = kSprites - 1, drawn = 0; i >= 0; --i, ++drawn) {
                float position[3];
                GetSampleSpritePosition(i, position);
                WriteQuad(out + 4 * drawn, outIndices + 6 * drawn, drawn, position);
            }
        }
        api.gl.glUnmapBuffer(GL_ARRAY_BUFFER);
        api.gl.glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
        api.gl.glUniformMatrix4fv(mvp, 1, GL_FALSE, viewProjection.m_Data);
        api.gl.glDrawElements(GL_TRIANGLES, 6 * kSprites, GL_UNSIGNED_SHORT, nullptr);
    }

    // Pixels of the display that differ from the clear colour once the GPU is done: both
    // sides of a pair have to cover the same ones.
    int CoveredPixels()
    {
        GLESApi& api = gles->device->GetApi();
        api.gl.glFinish();
        std::vector<uint8_t> pixels(4 * kSide * kSide);
        api.gl.glBindFramebuffer(GL_FRAMEBUFFER, gles->display.framebuffer);
        api.gl.glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gles->device->InvalidateState();
        int covered = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            covered += pixels[i] != kSampleClearColor.r || pixels[i + 1] != kSampleClearColor.g ||
                       pixels[i + 2] != kSampleClearColor.b;
        return covered;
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

void GLFinish()
{
    Frames().gles->device->GetApi().gl.glFinish();
}

// range(0): 1 batched, 0 one draw a sprite; range(1): the clock (0 main-thread CPU, 1
// whole-process CPU, 2 wall). With the process and wall clocks each batch waits for the GPU.
void BM_SampleFrameVersusRawGL(benchmark::State& state)
{
    SampleFrames& frames = Frames();
    if (!frames.ready) {
        state.SkipWithError("the sample could not be started on a headless OpenGL ES 3 device");
        return;
    }
    const bool batched = state.range(0) != 0;
    const int clock = static_cast<int>(state.range(1));
    static const char* const kClockNames[] = {"main-thread CPU", "whole-process CPU", "wall"};
    const std::string drawing = batched ? "batched" : "one draw a sprite";
    const std::string label =
        "sample frame with 1000 sprites / raw GL 1000 quads, " + drawing + " (" + kClockNames[clock] + " time)";
    frames.SetEngineBatching(batched);
    auto engineFrame = [clock] {
        PlayerLoop();
        if (clock != 0)
            GLFinish();
    };
    auto rawFrame = [&frames, batched, clock] {
        frames.RawFrame(batched);
        if (clock != 0)
            GLFinish();
    };
    auto settle = [&frames] { frames.Settle(); };
    BenchGLCalls::CountOnce(frames.gles->device->GetApi().gl, "sample frame / raw GL, " + drawing, engineFrame,
                            rawFrame, settle);
    engineFrame();
    state.counters["engine_pixels"] = frames.CoveredPixels();
    rawFrame();
    state.counters["raw_pixels"] = frames.CoveredPixels();
    const BenchInterleaved::Clock clocks[] = {BenchInterleaved::Clock::kThreadCpu, BenchInterleaved::Clock::kProcessCpu,
                                              BenchInterleaved::Clock::kWall};
    BenchInterleaved::Run(state, label, engineFrame, rawFrame, settle, clocks[clock]);
    frames.SetEngineBatching(true);
}
BENCHMARK(BM_SampleFrameVersusRawGL)
    ->ArgsProduct({{1, 0}, {0, 1, 2}})
    ->ArgNames({"batched", "clock"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

} // namespace
