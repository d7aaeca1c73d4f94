// CPU time of one UI frame of 1,000 canvas quads whose colours change every frame: the
// colours set on the canvas renderers, then the canvas manager's player-loop hooks 40 (the
// will-render step that rebatches the changed canvas into one vertex and index buffer) and 43
// (the overlay drawing) on the OpenGL ES device on a headless Mesa context. The baseline is
// raw GL writing the same 1,000 quads (the same 60-byte UI vertices and 16-bit indices) into
// one buffer and drawing them with the same program in one call. The two are interleaved per
// iteration and the GPU is waited for outside the timed batches. Goal: at most 1.5x. Two
// clocks: the wall clock, and the main thread's own CPU time (which leaves out the time it
// waits for the batching jobs on the worker threads).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/assets/SubProgramBlob.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/parser/ParserSubProgram.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "bench/GLCallCounts.h"
#include "bench/GLESBenchDevice.h"
#include "bench/Interleaved.h"

namespace {

const int kQuads = 1000;
const int kColumns = 40;
const int kSide = 256;
const size_t kVertexStride = 60; // the canvas batch's UI vertex
const size_t kColorOffset = 24;
// What the canvas batch writes after a vertex's position: the normal (0, 0, -1), the
// colour's place, both uvs at 0 and the tangent (1, 0, 0, -1); the raw side writes it too.
const float kVertexRest[12] = {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f};

// Vertex colour, as the UI shaders take it.
const char kProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 v_Color;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_Color = in_COLOR0; }
#endif
#ifdef FRAGMENT
in lowp vec4 v_Color;
out lowp vec4 color;
void main() { color = v_Color; }
#endif
)";

const char kShader[] = "Shader \"Vorla/BenchUIQuad\" {\n"
                       "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                       "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                       "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                       "  } }\n"
                       "}\n";

// The shader and its program blob stored in a file and read back through the persistent
// manager, as the player loads its shaders.
Shader* StoreAndLoadShader(const std::string& path)
{
    dynamic_array<uint8_t> vertexAndFragment(kMemLabelTempAlloc), empty(kMemLabelTempAlloc);
    ShaderDesc::ParserSubProgram record;
    record.gpuProgramType = 4;
    record.code.AssignRange(reinterpret_cast<const uint8_t*>(kProgram),
                            reinterpret_cast<const uint8_t*>(kProgram) + std::strlen(kProgram));
    ShaderDesc::WriteSubProgramRecord(record, vertexAndFragment);
    record.code.clear();
    ShaderDesc::WriteSubProgramRecord(record, empty);

    auto* shader =
        static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    shader->TextAsset::SetScript(EngineString(kShader), false);
    SerializedFileWriter writer(false, false);
    writer.MapInstanceID(shader->GetInstanceID(), 0, 1);
    const bool written =
        AddShaderWithBlob(writer, 1, *shader, ShaderDesc::BuildSubProgramBlob({vertexAndFragment, empty})) &&
        writer.WriteToFile(path.c_str());
    DestroySingleObject(shader);
    if (!written)
        return nullptr;
    Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
    return loaded != nullptr && loaded->GetClassIDVirtual() == Shader::kClassID ? static_cast<Shader*>(loaded)
                                                                                : nullptr;
}

// Quad i's lower-left corner in canvas units (the overlay's origin is the screen centre).
Vector3f Corner(int i)
{
    return Vector3f(static_cast<float>(i % kColumns) * 6.0f - 120.0f, static_cast<float>(i / kColumns) * 9.0f - 115.0f,
                    0.0f);
}

// Quad i's colour in frame f: every frame changes every quad.
ColorRGBA32 QuadColor(int i, uint32_t f)
{
    return ColorRGBA32(static_cast<uint8_t>(i + f), static_cast<uint8_t>(i * 3 + f * 7), static_cast<uint8_t>(f * 13),
                       255);
}

struct UIScene
{
    UIScene()
    {
        ExecuteInitCallbacks();
        InitializeEngine();
        device = std::make_unique<GLESBenchDevice>(kSide);
        if (device->device == nullptr)
            return;
        InitializeEngineGraphics();
        CreatePersistentManager();
        GetScreenManager().SetResolutionImmediate(kSide, kSide, true, 0);
        char folder[] = "/tmp/vorla-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        Shader* shader = StoreAndLoadShader(std::string(folder) + "/benchuiquad.assets");
        if (shader == nullptr || !shader->IsSupported())
            return;
        material = Material::CreateMaterial(shader, 0);

        GameObject* root = CreateGameObject("Canvas", "RectTransform", nullptr);
        canvas = static_cast<UI::Canvas*>(AddComponent(*root, UI::Canvas::kClassID));
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        const ColorRGBA white[4] = {ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1),
                                    ColorRGBA(1, 1, 1, 1)};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < kQuads; ++i) {
            GameObject* element = CreateGameObject("Quad", "RectTransform", nullptr);
            element->GetTransform()->SetParent(canvas->GetTransformPtr(), false);
            auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(*element, UI::CanvasRenderer::kClassID));
            auto* mesh =
                static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            const Vector3f c = Corner(i);
            const Vector3f corners[4] = {c, c + Vector3f(4, 0, 0), c + Vector3f(4, 6, 0), c + Vector3f(0, 6, 0)};
            mesh->SetVertices(corners, 4);
            mesh->SetColors(white, 4);
            mesh->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit);
            mesh->RecalculateBounds();
            renderer->SetMesh(mesh);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material, 0);
            renderers.push_back(renderer);
            for (const Vector3f& corner : corners)
                rawCorners.push_back(corner);
        }
        ready = true;
    }

    // The indices of the canvas's draw calls once its batches are done.
    uint32_t BatchedIndices()
    {
        canvas->WaitForBatches();
        uint32_t count = 0;
        for (const UI::CanvasDrawCall& call : canvas->GetBatchSet().drawCalls)
            count += call.range.indexCount;
        return count;
    }

    std::unique_ptr<GLESBenchDevice> device;
    Material* material = nullptr;
    UI::Canvas* canvas = nullptr;
    std::vector<UI::CanvasRenderer*> renderers;
    std::vector<Vector3f> rawCorners;
    bool ready = false;
};

UIScene& Shared()
{
    static UIScene scene;
    return scene;
}

void CanvasFrameAgainstRawBuffer(benchmark::State& state)
{
    UIScene& scene = Shared();
    if (!scene.ready) {
        state.SkipWithError("no headless EGL context or no stored shader");
        return;
    }
    GfxDeviceGLES& device = *scene.device->device;
    GLESFunctionTable& gl = device.GetApi().gl;
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    if (loop.slots[40] == nullptr || loop.displayHook == nullptr) {
        state.SkipWithError("the canvas manager did not fill its player-loop hooks");
        return;
    }
    static uint32_t frame = 0;
    auto canvasFrame = [&] {
        ++frame;
        for (int i = 0; i < kQuads; ++i) {
            const ColorRGBA32 c = QuadColor(i, frame);
            scene.renderers[static_cast<size_t>(i)]->SetColor(
                ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
        }
        device.BeginDynamicVBOFrame(frame);
        if (!device.IsInsideFrame())
            device.BeginFrame();
        loop.slots[40]();
        loop.displayHook(0);
    };
    // The device's frame end (not part of the hooks) and the GPU wait, untimed after each batch.
    auto settle = [&] {
        if (device.IsInsideFrame())
            device.EndFrame();
        gl.glFinish();
    };
    // One canvas frame leaves the batch's program bound: the raw loop draws with it.
    canvasFrame();
    settle();
    GLint program = 0, framebuffer = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    const GLint mvpLocation = gl.glGetUniformLocation(static_cast<GLuint>(program), "glstate_matrix_mvp");
    const GLint positionLocation = gl.glGetAttribLocation(static_cast<GLuint>(program), "in_POSITION0");
    const GLint colorLocation = gl.glGetAttribLocation(static_cast<GLuint>(program), "in_COLOR0");
    if (program == 0 || mvpLocation < 0 || positionLocation < 0 || colorLocation < 0 ||
        scene.BatchedIndices() != static_cast<uint32_t>(kQuads) * 6) {
        state.SkipWithError("the canvas frame did not draw with the UI program");
        return;
    }

    // The raw side's buffers and vertex input, in the canvas batch's layout.
    const size_t vertexCount = static_cast<size_t>(kQuads) * 4;
    std::vector<uint8_t> vertices(vertexCount * kVertexStride, 0);
    std::vector<uint16_t> indices(static_cast<size_t>(kQuads) * 6);
    GLuint buffers[2] = {0, 0}, vertexArray = 0;
    gl.glGenBuffers(2, buffers);
    gl.glGenVertexArrays(1, &vertexArray);
    gl.glBindVertexArray(vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), nullptr, GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), nullptr, GL_DYNAMIC_DRAW);
    gl.glEnableVertexAttribArray(static_cast<GLuint>(positionLocation));
    gl.glVertexAttribPointer(static_cast<GLuint>(positionLocation), 3, GL_FLOAT, GL_FALSE, kVertexStride, nullptr);
    gl.glEnableVertexAttribArray(static_cast<GLuint>(colorLocation));
    gl.glVertexAttribPointer(static_cast<GLuint>(colorLocation), 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                             reinterpret_cast<const void*>(kColorOffset));
    gl.glBindVertexArray(0);
    // Canvas units to clip space over the screen, the overlay's origin at its centre.
    const float half = static_cast<float>(kSide) * 0.5f;
    const float mvp[16] = {1.0f / half, 0, 0, 0, 0, 1.0f / half, 0, 0, 0, 0, -1.0f, 0, 0, 0, 0, 1.0f};

    auto rawFrame = [&] {
        ++frame;
        for (int i = 0; i < kQuads; ++i) {
            const ColorRGBA32 c = QuadColor(i, frame);
            for (int k = 0; k < 4; ++k) {
                const size_t v = static_cast<size_t>(i) * 4 + static_cast<size_t>(k);
                uint8_t* out = vertices.data() + v * kVertexStride;
                std::memcpy(out, &scene.rawCorners[v], sizeof(Vector3f));
                std::memcpy(out + sizeof(Vector3f), kVertexRest, sizeof(kVertexRest));
                std::memcpy(out + kColorOffset, &c, 4);
            }
            const uint16_t base = static_cast<uint16_t>(i * 4);
            const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                      base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
            std::memcpy(indices.data() + static_cast<size_t>(i) * 6, quad, sizeof(quad));
        }
        gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        gl.glViewport(0, 0, kSide, kSide);
        gl.glUseProgram(static_cast<GLuint>(program));
        gl.glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp);
        gl.glBindVertexArray(vertexArray);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size()), vertices.data());
        gl.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * 2), indices.data());
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        gl.glBindVertexArray(0);
    };
    const bool wall = state.range(0) == 0;
    const std::string label = std::string("1000 recoloured UI quads through canvas hooks 40 and 43 vs raw GL (") +
                              (wall ? "wall clock)" : "main thread CPU)");
    BenchGLCalls::CountOnce(gl, label, canvasFrame, rawFrame, settle);
    BenchInterleaved::Run(state, label, canvasFrame, rawFrame, settle,
                          wall ? BenchInterleaved::Clock::kWall : BenchInterleaved::Clock::kThreadCpu);
    gl.glDeleteVertexArrays(1, &vertexArray);
    gl.glDeleteBuffers(2, buffers);
}
BENCHMARK(CanvasFrameAgainstRawBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
