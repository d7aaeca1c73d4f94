// CPU time of one camera frame of 1,000 sprite-sized quads (mesh renderers sharing one quad
// mesh and one flat-colour material) through the render manager, culling, the forward loop
// and the OpenGL ES device on a headless Mesa context, against raw GL making the same 1,000
// draws with the same program and buffers: a clear, then per quad its model-view-projection
// matrix and one glDrawElements. The two are interleaved per iteration and the GPU is waited
// for outside the timed batches. Two cases: the material's shader turns batching off, so the
// camera makes the same 1,000 draws as the raw loop (the like-for-like case; goal: at most
// 1.5x on wall time), and the same shader with batching on, where the forward loop merges the
// quads into one dynamic batch (shown beside it: different GL work from the raw loop's). Each
// case is timed on the wall clock and on the main thread's CPU clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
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
#include "bench/GLCallCounts.h"
#include "bench/GLESBenchDevice.h"
#include "bench/Interleaved.h"

namespace {

const int kQuads = 1000;
const int kColumns = 40;

const char kProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 color;
void main() { color = _Color; }
#endif
)";

const char kShader[] = "Shader \"Vorla/BenchSprite\" {\n"
                       "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                       "  SubShader { Pass {\n"
                       "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                       "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                       "  } }\n"
                       "}\n";

// The same shader with batching turned off: every quad is a draw of its own, as in the raw
// loop.
const char kUnbatchedShader[] = "Shader \"Vorla/BenchSpriteUnbatched\" {\n"
                                "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                                "  SubShader { Tags { \"DisableBatching\"=\"True\" } Pass {\n"
                                "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                                "  } }\n"
                                "}\n";

dynamic_array<uint8_t> ProgramEntry(const char* code)
{
    ShaderDesc::ParserSubProgram record;
    record.gpuProgramType = 4;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(code);
    record.code.AssignRange(bytes, bytes + std::strlen(code));
    dynamic_array<uint8_t> entry(kMemLabelTempAlloc);
    ShaderDesc::WriteSubProgramRecord(record, entry);
    return entry;
}

// The shader written with its program blob into a file and loaded back, as a player loads
// its stored shaders.
Shader* LoadStoredShader(const std::string& folder, const char* text, const char* fileName)
{
    Shader* written =
        static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    written->TextAsset::SetScript(EngineString(text), false);
    SerializedFileWriter writer(false, false);
    writer.MapInstanceID(written->GetInstanceID(), 0, 1);
    const std::string path = folder + "/" + fileName;
    const bool stored =
        AddShaderWithBlob(writer, 1, *written,
                          ShaderDesc::BuildSubProgramBlob({ProgramEntry(kProgram), ProgramEntry("")})) &&
        writer.WriteToFile(path.c_str());
    DestroySingleObject(written);
    if (!stored)
        return nullptr;
    Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
    return object != nullptr && object->GetClassIDVirtual() == Shader::kClassID ? static_cast<Shader*>(object)
                                                                                : nullptr;
}

struct SpriteScene
{
    SpriteScene()
    {
        ExecuteInitCallbacks();
        InitializeEngine();
        device = std::make_unique<GLESBenchDevice>(256);
        if (device->device == nullptr)
            return;
        InitializeEngineGraphics();
        CreatePersistentManager();
        GetScreenManager().SetResolutionImmediate(256, 256, true, 0);
        char folder[] = "/tmp/vorla-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        Shader* shader = LoadStoredShader(folder, kShader, "benchsprite.assets");
        Shader* unbatched = LoadStoredShader(folder, kUnbatchedShader, "benchspriteunbatched.assets");
        if (shader == nullptr || !shader->IsSupported() || unbatched == nullptr || !unbatched->IsSupported())
            return;
        material = Material::CreateMaterial(shader, 0);
        unbatchedMaterial = Material::CreateMaterial(unbatched, 0);
        for (Material* each : {material, unbatchedMaterial})
            each->SetColor(FastPropertyName("_Color").GetIndex(), ColorRGBA(0.2f, 0.8f, 0.4f, 1.0f));

        quad = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        const Vector3f corners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
        quad->SetVertices(corners, 4);
        quad->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit);

        // An orthographic camera at the origin looking along +z over 40 x 25 quads.
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(13.0f);
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
        for (int i = 0; i < kQuads; ++i) {
            GameObject* sprite = CreateGameObjectWithTransform("Sprite");
            Transform* transform = sprite->GetTransform();
            const Vector3f position(static_cast<float>(i % kColumns) * 0.6f - 12.0f,
                                    static_cast<float>(i / kColumns) * 0.9f - 11.0f, 5.0f);
            transform->SetPosition(position);
            transform->SetLocalScale(Vector3f(0.5f, 0.5f, 1.0f));
            worlds.push_back(transform->GetLocalToWorldMatrix());
            static_cast<MeshFilter*>(AddComponent(*sprite, MeshFilter::kClassID))->SetSharedMesh(quad->GetInstanceID());
            auto* renderer = static_cast<MeshRenderer*>(AddComponent(*sprite, MeshRenderer::kClassID));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(0, material->GetInstanceID());
            renderers.push_back(renderer);
        }
        Renderer::ProcessPendingUpdates(true);
        ready = true;
    }

    // Every quad draws with the batching material or the unbatched one.
    void UseMaterial(bool batched)
    {
        const int32_t id = (batched ? material : unbatchedMaterial)->GetInstanceID();
        for (MeshRenderer* renderer : renderers)
            renderer->SetMaterial(0, id);
        Renderer::ProcessPendingUpdates(true);
    }

    std::unique_ptr<GLESBenchDevice> device;
    Material* material = nullptr;
    Material* unbatchedMaterial = nullptr;
    std::vector<MeshRenderer*> renderers;
    Mesh* quad = nullptr;
    Camera* camera = nullptr;
    std::vector<Matrix4x4f> worlds;
    bool ready = false;
};

SpriteScene& Shared()
{
    static SpriteScene scene;
    return scene;
}

void CameraFrameAgainstRawDraws(benchmark::State& state)
{
    SpriteScene& scene = Shared();
    if (!scene.ready) {
        state.SkipWithError("no headless EGL context or no stored shader");
        return;
    }
    const bool batched = state.range(0) == 0;
    const bool threadCpu = state.range(1) != 0;
    scene.UseMaterial(batched);
    GfxDeviceGLES& device = *scene.device->device;
    GLESFunctionTable& gl = device.GetApi().gl;
    static uint32_t dynamicFrame = 0;
    // As the player loop draws a frame: the dynamic geometry buffers start over, then the
    // cameras render inside the device's frame.
    auto cameraFrame = [&] {
        device.BeginDynamicVBOFrame(++dynamicFrame);
        if (!device.IsInsideFrame())
            device.BeginFrame();
        GetRenderManager().RenderCameras(0);
        device.EndFrame();
    };
    // One frame through the camera leaves the program and the quad's vertex input bound:
    // the raw loop draws with them.
    cameraFrame();
    gl.glFinish();
    GLint program = 0, vertexArray = 0, framebuffer = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    const GLint mvpLocation = gl.glGetUniformLocation(static_cast<GLuint>(program), "glstate_matrix_mvp");
    const GLint colorLocation = gl.glGetUniformLocation(static_cast<GLuint>(program), "_Color");
    if (program == 0 || mvpLocation < 0 || GetLastForwardLoopStats(true).passEntries != kQuads) {
        state.SkipWithError("the camera frame did not draw every quad");
        return;
    }
    Matrix4x4f viewProjection = scene.camera->GetProjectionMatrix() * scene.camera->GetWorldToCameraMatrix();
    auto rawDraws = [&] {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
        gl.glViewport(0, 0, 256, 256);
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.glUseProgram(static_cast<GLuint>(program));
        gl.glBindVertexArray(static_cast<GLuint>(vertexArray));
        const float color[4] = {0.2f, 0.8f, 0.4f, 1.0f};
        gl.glUniform4fv(colorLocation, 1, color);
        for (int i = 0; i < kQuads; ++i) {
            const Matrix4x4f mvp = viewProjection * scene.worlds[static_cast<size_t>(i)];
            gl.glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.m_Data);
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
    };
    const std::string label = std::string(batched ? "1000 quads through the camera (dynamic batching) vs raw GL"
                                                  : "1000 quads through the camera, one draw each, vs raw GL") +
                              (threadCpu ? " (main-thread CPU time)" : " (wall time)");
    BenchGLCalls::CountOnce(gl, label, cameraFrame, rawDraws, [&] { gl.glFinish(); });
    BenchInterleaved::Run(
        state, label, cameraFrame, rawDraws, [&] { gl.glFinish(); },
        threadCpu ? BenchInterleaved::Clock::kThreadCpu : BenchInterleaved::Clock::kWall);
}
// range(0): 1 one draw each, 0 batched; range(1): 1 main-thread CPU clock, 0 wall clock.
BENCHMARK(CameraFrameAgainstRawDraws)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"unbatched", "cpu"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
