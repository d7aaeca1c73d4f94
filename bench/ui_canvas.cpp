// CPU time of one UI frame of 1,000 or 10,000 canvas quads against raw GL doing the same
// work, in two kinds of frame: every quad recoloured (the canvas keeps its batches and
// rewrites the colour bytes; raw GL writes the colour bytes into its kept vertices and
// uploads them) and every quad moved (the canvas builds its batches and geometry again; raw
// GL writes every vertex and index and uploads both). The canvas frame is the canvas
// manager's player-loop hooks 40 (the will-render step that batches the changed canvas into
// one vertex and index buffer) and 43 (the overlay drawing) on the OpenGL ES device on a
// headless Mesa context; raw GL writes the same 60-byte UI vertices and 16-bit indices and
// draws them with the same program in one call. The two are interleaved per iteration and
// the GPU is waited for outside the timed batches. Goal: 10,000 quads at most 1.5x. Two
// clocks: the wall clock, and the main thread's own CPU time (which leaves out the time it
// waits for the batching jobs on the worker threads).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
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

const int kColumns = 100;
const int kSide = 256;
const float kQuadSide = 2.0f;
const size_t kVertexStride = 60; // the canvas batch's UI vertex
const size_t kColorOffset = 24;
// What the canvas batch writes after a vertex's position: the normal (0, 0, -1), the
// colour's place, both uvs at 0 and the tangent (1, 0, 0, -1); the raw side writes it too.
const float kVertexRest[12] = {0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -1.0f};
// The quad's corners about its element's position.
const Vector3f kQuadCorners[4] = {Vector3f(0, 0, 0), Vector3f(kQuadSide, 0, 0), Vector3f(kQuadSide, kQuadSide, 0),
                                  Vector3f(0, kQuadSide, 0)};

// Quad i's place in canvas units (the overlay's origin is the screen centre): 10,000 quads
// fill the screen in rows of 100; a frame that moves the quads adds `shift` in x.
Vector3f QuadPlace(int i, float shift)
{
    return Vector3f(static_cast<float>(i % kColumns) * 2.5f - 125.0f + shift,
                    static_cast<float>(i / kColumns) * 2.5f - 125.0f, 0.0f);
}

// Quad i's colour in frame f: a recolouring frame changes every quad.
ColorRGBA32 QuadColor(int i, uint32_t f)
{
    return ColorRGBA32(static_cast<uint8_t>(i + f), static_cast<uint8_t>(i * 3 + f * 7), static_cast<uint8_t>(f * 13),
                       255);
}

ColorRGBA ToColor(const ColorRGBA32& c)
{
    return ColorRGBA(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
}

// One overlay canvas of `count` quads, each its own element with its own mesh.
struct QuadCanvas
{
    GameObject* root = nullptr;
    UI::Canvas* canvas = nullptr;
    std::vector<UI::CanvasRenderer*> renderers;
    std::vector<Transform*> transforms;
};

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
        ready = true;
    }

    // The canvas of `count` quads, made on first use; the only active one afterwards.
    QuadCanvas& Activate(int count)
    {
        for (auto& [n, made] : canvases)
            made.root->SetActive(false);
        auto found = canvases.find(count);
        if (found != canvases.end()) {
            found->second.root->SetActive(true);
            return found->second;
        }
        QuadCanvas& made = canvases[count];
        made.root = CreateGameObject("Canvas", "RectTransform", nullptr);
        made.canvas = static_cast<UI::Canvas*>(AddComponent(*made.root, UI::Canvas::kClassID));
        made.canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        const ColorRGBA white[4] = {ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1),
                                    ColorRGBA(1, 1, 1, 1)};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < count; ++i) {
            GameObject* element = CreateGameObject("Quad", "RectTransform", nullptr);
            Transform* transform = element->GetTransform();
            transform->SetParent(made.canvas->GetTransformPtr(), false);
            transform->SetLocalPosition(QuadPlace(i, 0.0f));
            auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(*element, UI::CanvasRenderer::kClassID));
            auto* mesh =
                static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            mesh->SetVertices(kQuadCorners, 4);
            mesh->SetColors(white, 4);
            mesh->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit);
            mesh->RecalculateBounds();
            renderer->SetMesh(mesh);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material, 0);
            made.renderers.push_back(renderer);
            made.transforms.push_back(transform);
        }
        return made;
    }

    std::unique_ptr<GLESBenchDevice> device;
    Material* material = nullptr;
    std::map<int, QuadCanvas> canvases;
    bool ready = false;
};

UIScene& Shared()
{
    static UIScene scene;
    return scene;
}

// The indices of the canvas's draw calls once its batches are done.
uint32_t BatchedIndices(UI::Canvas& canvas)
{
    canvas.WaitForBatches();
    uint32_t count = 0;
    for (const UI::CanvasDrawCall& call : canvas.GetBatchSet().drawCalls)
        count += call.range.indexCount;
    return count;
}

// Arguments: the quad count, the frame's kind (0 every quad recoloured, 1 every quad moved)
// and the clock (0 wall, 1 the main thread's CPU).
void CanvasFrameAgainstRawBuffer(benchmark::State& state)
{
    UIScene& scene = Shared();
    if (!scene.ready) {
        state.SkipWithError("no headless EGL context or no stored shader");
        return;
    }
    const int quads = static_cast<int>(state.range(0));
    const bool moved = state.range(1) != 0;
    const bool wall = state.range(2) == 0;
    QuadCanvas& ui = scene.Activate(quads);
    GfxDeviceGLES& device = *scene.device->device;
    GLESFunctionTable& gl = device.GetApi().gl;
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    if (loop.slots[40] == nullptr || loop.displayHook == nullptr) {
        state.SkipWithError("the canvas manager did not fill its player-loop hooks");
        return;
    }
    static uint32_t frame = 0;
    // The quads' colours of a moving frame stay those of frame 0.
    const auto colorOf = [moved](int i) { return QuadColor(i, moved ? 0 : frame); };
    const auto shiftOf = [moved] { return moved ? static_cast<float>(frame % 2) : 0.0f; };
    auto canvasFrame = [&] {
        ++frame;
        if (moved) {
            const float shift = shiftOf();
            for (int i = 0; i < quads; ++i)
                ui.transforms[static_cast<size_t>(i)]->SetLocalPosition(QuadPlace(i, shift));
        } else {
            for (int i = 0; i < quads; ++i)
                ui.renderers[static_cast<size_t>(i)]->SetColor(ToColor(colorOf(i)));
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
    // The quads' colours of a moving frame set once; a few canvas frames (the hooks alone
    // take a canvas just activated or deactivated into the overlays a frame late) leave the
    // batch's program bound: the raw loop draws with it.
    if (moved)
        for (int i = 0; i < quads; ++i)
            ui.renderers[static_cast<size_t>(i)]->SetColor(ToColor(colorOf(i)));
    for (int warm = 0; warm < 3; ++warm) {
        canvasFrame();
        settle();
    }
    GLint program = 0, framebuffer = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    const GLint mvpLocation = gl.glGetUniformLocation(static_cast<GLuint>(program), "glstate_matrix_mvp");
    const GLint positionLocation = gl.glGetAttribLocation(static_cast<GLuint>(program), "in_POSITION0");
    const GLint colorLocation = gl.glGetAttribLocation(static_cast<GLuint>(program), "in_COLOR0");
    if (program == 0 || mvpLocation < 0 || positionLocation < 0 || colorLocation < 0 ||
        BatchedIndices(*ui.canvas) != static_cast<uint32_t>(quads) * 6) {
        state.SkipWithError("the canvas frame did not draw with the UI program");
        return;
    }

    // The raw side's buffers and vertex input, in the canvas batch's layout.
    const size_t vertexCount = static_cast<size_t>(quads) * 4;
    std::vector<uint8_t> vertices(vertexCount * kVertexStride, 0);
    std::vector<uint16_t> indices(static_cast<size_t>(quads) * 6);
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

    // Every vertex and index written; a recolouring frame keeps them and writes the colours.
    auto writeAll = [&] {
        const float shift = shiftOf();
        for (int i = 0; i < quads; ++i) {
            const ColorRGBA32 c = colorOf(i);
            const Vector3f place = QuadPlace(i, shift);
            for (int k = 0; k < 4; ++k) {
                uint8_t* out = vertices.data() + (static_cast<size_t>(i) * 4 + static_cast<size_t>(k)) * kVertexStride;
                const Vector3f corner = place + kQuadCorners[k];
                std::memcpy(out, &corner, sizeof(Vector3f));
                std::memcpy(out + sizeof(Vector3f), kVertexRest, sizeof(kVertexRest));
                std::memcpy(out + kColorOffset, &c, 4);
            }
            const uint16_t base = static_cast<uint16_t>(i * 4);
            const uint16_t quad[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                                      base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)};
            std::memcpy(indices.data() + static_cast<size_t>(i) * 6, quad, sizeof(quad));
        }
    };
    writeAll();
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * 2), indices.data());
    auto rawFrame = [&] {
        ++frame;
        if (moved) {
            writeAll();
        } else {
            for (int i = 0; i < quads; ++i) {
                const ColorRGBA32 c = colorOf(i);
                uint8_t* out = vertices.data() + static_cast<size_t>(i) * 4 * kVertexStride + kColorOffset;
                for (int k = 0; k < 4; ++k)
                    std::memcpy(out + static_cast<size_t>(k) * kVertexStride, &c, 4);
            }
        }
        gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        gl.glViewport(0, 0, kSide, kSide);
        gl.glUseProgram(static_cast<GLuint>(program));
        gl.glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp);
        gl.glBindVertexArray(vertexArray);
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        gl.glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size()), vertices.data());
        if (moved)
            gl.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indices.size() * 2), indices.data());
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        gl.glBindVertexArray(0);
    };
    const std::string label = std::to_string(quads) + (moved ? " moved" : " recoloured") +
                              " UI quads through canvas hooks 40 and 43 vs raw GL (" +
                              (wall ? "wall clock)" : "main thread CPU)");
    BenchGLCalls::CountOnce(gl, label, canvasFrame, rawFrame, settle);
    BenchInterleaved::Run(state, label, canvasFrame, rawFrame, settle,
                          wall ? BenchInterleaved::Clock::kWall : BenchInterleaved::Clock::kThreadCpu);
    gl.glDeleteVertexArrays(1, &vertexArray);
    gl.glDeleteBuffers(2, buffers);
}
BENCHMARK(CanvasFrameAgainstRawBuffer)
    ->ArgNames({"quads", "moved", "cpu"})
    ->ArgsProduct({{1000, 10000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
