// What the sky and reflection-probe tests on Mesa share: installed render settings, a camera
// at the origin clearing to the skybox, sky materials made from GLSL programs (one program
// per pass), flat-coloured quads, and one frame of the player loop read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/lighting/tests/LightingMesaSupport.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/FlatColourProgram.h"

// The vertex stage of the flat-colour program; a fragment stage of a test's own follows.
inline std::string PositionOnlyProgram(const char* fragmentStage)
{
    const std::string flat = kFlatColourProgram;
    return flat.substr(0, flat.find("#ifdef FRAGMENT")) + "#ifdef FRAGMENT\n" + fragmentStage + "#endif\n";
}

// A program whose fragment stage (the test's own) reads the local position as v_Local.
inline std::string LocalPositionProgram(const char* fragmentStage)
{
    return std::string("#version 300 es\n#ifdef VERTEX\nin highp vec3 in_POSITION0;\n"
                       "uniform highp mat4 glstate_matrix_mvp;\nout highp vec3 v_Local;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); "
                       "v_Local = in_POSITION0; }\n#endif\n#ifdef FRAGMENT\nin highp vec3 v_Local;\n") +
           fragmentStage + "#endif\n";
}

// A sky pass of one colour.
inline std::string FlatSkyProgram(float r, float g, float b)
{
    return PositionOnlyProgram(("out lowp vec4 color;\nvoid main() { color = vec4(" + std::to_string(r) + ", " +
                                std::to_string(g) + ", " + std::to_string(b) + ", 1.0); }\n")
                                   .c_str());
}

// A sky shading by direction: white straight up, black straight down.
inline constexpr char kDirectionSkyProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec3 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 v_Direction;
void main()
{
    gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);
    v_Direction = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
in highp vec3 v_Direction;
out lowp vec4 color;
void main() { highp float k = normalize(v_Direction).y * 0.5 + 0.5; color = vec4(k, k, k, 1.0); }
#endif
)";

class SkyOnMesa : public LightingOnMesa
{
protected:
    void SetUp() override
    {
        LightingOnMesa::SetUp();
        Renderer::ProcessPendingUpdates(true);
        m_Files.Open();
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
        Object* settings = CreateObjectByClassID(RenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Assets.push_back(settings->GetInstanceID());
        settings->Reset();
        m_Settings = static_cast<RenderSettings*>(settings);
        SetManagerInContext(ManagerContext::kRenderSettings, m_Settings);
        m_Camera = MakeBlackCamera(m_Objects, Vector3f(0, 0, 0));
        ASSERT_NE(nullptr, m_Camera);
        m_Camera->SetClearFlags(Camera::kClearSkybox);
    }
    void TearDown() override
    {
        ReleaseSkyboxVertexBuffers();
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        SetManagerInContext(ManagerContext::kRenderSettings, m_PreviousSettings);
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
        Renderer::ProcessPendingUpdates(true);
        CleanupShaders();
        m_Files.Close();
        LightingOnMesa::TearDown();
    }

    // A material of a shader with one pass per program (each with the render state given).
    Material* ProgramMaterial(const std::vector<std::string>& programs, const char* state,
                              const char* queue = "Background")
    {
        std::string text = "Shader \"Vorla/TestSky" + std::to_string(m_ShaderFiles) +
                           "\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } SubShader { Tags { "
                           "\"Queue\" = \"" +
                           queue + "\" } ";
        std::vector<dynamic_array<uint8_t>> entries;
        for (size_t i = 0; i < programs.size(); ++i) {
            text += std::string("Pass { ") + state + " Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
                    std::to_string(2 * i) + " } } Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex " +
                    std::to_string(2 * i + 1) + " } } } ";
            entries.push_back(MakeProgramEntry(4, programs[i]));
            entries.push_back(MakeProgramEntry(4, ""));
        }
        text += "} }";
        const std::string file = "sky" + std::to_string(m_ShaderFiles++) + ".assets";
        Shader* shader = m_Files.Load(m_Files.Write(text, entries, file.c_str()));
        EXPECT_TRUE(shader != nullptr && shader->IsSupported());
        if (shader == nullptr)
            return nullptr;
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        return material;
    }
    // The box sky: face f in colours[f].
    Material* SixFaceSky(const std::vector<ColorRGBA>& colours)
    {
        std::vector<std::string> programs;
        for (const ColorRGBA& c : colours)
            programs.push_back(FlatSkyProgram(c.r, c.g, c.b));
        return ProgramMaterial(programs, "ZWrite Off Cull Off");
    }
    Material* FlatColour(const ColorRGBA& colour)
    {
        Material* material = ProgramMaterial({kFlatColourProgram}, "Cull Off", "Geometry");
        if (material != nullptr)
            material->SetColor(FastPropertyName("_Color").GetIndex(), colour);
        return material;
    }
    // A quad of the half size facing the z axis, at the position, drawn with the material.
    MeshRenderer& Quad(Material* material, const Vector3f& position, float half, const char* name = "Quad")
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const Vector3f vertices[] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
        mesh->SetVertices(vertices, 4);
        const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return *renderer;
    }
    // One frame of the player loop, the back buffer read back.
    std::vector<uint8_t> RenderFrame()
    {
        PlayerLoop();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
        m_Device->SetRenderTargets(BackBuffer());
        return ReadAll();
    }
    // Row 0 is the bottom of the image.
    static std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    StoredShaderFolder m_Files;
    int m_ShaderFiles = 0;
    Object* m_PreviousSettings = nullptr;
    RenderSettings* m_Settings = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};
