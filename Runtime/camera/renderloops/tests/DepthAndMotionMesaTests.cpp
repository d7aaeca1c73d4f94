// A camera's depth, depth-normals and motion-vector textures on the OpenGL ES device under
// Mesa, drawn through the player loop with stored shaders: the graphics settings name a
// depth-normals shader that paints one colour and a motion-vector shader that writes the
// screen-space motion of the camera's near plane and of moving objects. The textures are read
// back while the render still holds them, right after the pass that made them.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/renderloops/DepthPasses.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/MotionVectorRenderLoop.h"
#include "Runtime/camera/renderloops/tests/MesaLoopHooks.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

const char kObjectShader[] = "Shader \"Vorla/DepthTestObject\" {\n"
                             "  Properties { _Color (\"Colour\", Color) = (0, 1, 0, 1) }\n"
                             "  SubShader { Tags { \"RenderType\" = \"Opaque\" }\n"
                             "    Pass { Cull Off\n"
                             "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                             "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                             "    Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off\n"
                             "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                             "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                             "  }\n"
                             "}\n";

// The depth-normals replacement of opaque objects: (0.2, 0.4, 0.6, 1) wherever they are.
const char kDepthNormalsProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(0.2, 0.4, 0.6, 1.0); }
#endif
)";

const char kDepthNormalsShader[] = "Shader \"Vorla/DepthNormalsColour\" {\n"
                                   "  SubShader { Tags { \"RenderType\" = \"Opaque\" }\n"
                                   "    Pass { Cull Off\n"
                                   "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                   "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                                   "  }\n"
                                   "}\n";

// Motion in texture units: half the change of the normalised device position since the last
// frame.
#define VORLA_MOTION_FRAGMENT_STAGE                                                                                    \
    "#ifdef FRAGMENT\n"                                                                                                \
    "in highp vec4 v_Now;\n"                                                                                           \
    "in highp vec4 v_Before;\n"                                                                                        \
    "out highp vec4 motion;\n"                                                                                         \
    "void main() {\n"                                                                                                  \
    "  motion = vec4((v_Now.xy / v_Now.w - v_Before.xy / v_Before.w) * 0.5, 0.0, 1.0);\n"                              \
    "  gl_FragDepth = " VORLA_MOTION_DEPTH ";\n"                                                                       \
    "}\n"                                                                                                              \
    "#endif\n"

// An object: its vertex now and at its previous world matrix and view-projection.
#define VORLA_MOTION_DEPTH "gl_FragCoord.z"
const char kObjectMotionProgram[] = "#version 300 es\n"
                                    "#ifdef VERTEX\n"
                                    "in highp vec3 in_POSITION0;\n"
                                    "uniform highp mat4 glstate_matrix_mvp;\n"
                                    "uniform highp mat4 vorla_ObjectToWorld;\n"
                                    "uniform highp mat4 _PreviousM;\n"
                                    "uniform highp mat4 _PreviousVP;\n"
                                    "uniform highp mat4 _NonJitteredVP;\n"
                                    "out highp vec4 v_Now;\n"
                                    "out highp vec4 v_Before;\n"
                                    "void main() {\n"
                                    "  highp vec4 p = vec4(in_POSITION0, 1.0);\n"
                                    "  gl_Position = glstate_matrix_mvp * p;\n"
                                    "  v_Now = _NonJitteredVP * (vorla_ObjectToWorld * p);\n"
                                    "  v_Before = _PreviousVP * (_PreviousM * p);\n"
                                    "}\n"
                                    "#endif\n" VORLA_MOTION_FRAGMENT_STAGE;
#undef VORLA_MOTION_DEPTH

// The camera quad: its normals are the camera-space points of the near plane, +z ahead as
// "vorla_CameraToWorld" takes them. The quad also resets the depth buffer.
#define VORLA_MOTION_DEPTH "1.0"
const char kCameraMotionProgram[] = "#version 300 es\n"
                                    "#ifdef VERTEX\n"
                                    "in highp vec3 in_POSITION0;\n"
                                    "in highp vec3 in_NORMAL0;\n"
                                    "uniform highp mat4 glstate_matrix_mvp;\n"
                                    "uniform highp mat4 vorla_CameraToWorld;\n"
                                    "uniform highp mat4 _PreviousVP;\n"
                                    "uniform highp mat4 _NonJitteredVP;\n"
                                    "out highp vec4 v_Now;\n"
                                    "out highp vec4 v_Before;\n"
                                    "void main() {\n"
                                    "  gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0);\n"
                                    "  highp vec4 world = vorla_CameraToWorld * vec4(in_NORMAL0, 1.0);\n"
                                    "  v_Now = _NonJitteredVP * world;\n"
                                    "  v_Before = _PreviousVP * world;\n"
                                    "}\n"
                                    "#endif\n" VORLA_MOTION_FRAGMENT_STAGE;
#undef VORLA_MOTION_DEPTH
#undef VORLA_MOTION_FRAGMENT_STAGE

// Pass 0 the objects' motion, pass 1 the camera's over the target's depth buffer, pass 2 over
// the texture's own.
const char kMotionShader[] = "Shader \"Vorla/MotionVectorsTest\" {\n"
                             "  SubShader {\n"
                             "    Pass { Tags { \"LightMode\" = \"MotionVectors\" } Cull Off\n"
                             "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                             "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } } }\n"
                             "    Pass { Cull Off ZTest Always ZWrite Off\n"
                             "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 2 } }\n"
                             "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 3 } } }\n"
                             "    Pass { Cull Off ZTest Always\n"
                             "      Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 2 } }\n"
                             "      Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 3 } } }\n"
                             "  }\n"
                             "}\n";

// What the passes left in their textures while the render held them.
struct Seen
{
    std::string depthName, depthNormalsName;
    bool depthIsGlobal = false;
    std::vector<uint8_t> depthNormals;
    bool motionIsTarget15 = false;
    int motionWidth = 0, motionHeight = 0;
    std::vector<float> motion; // RGBA floats
};
Seen gSeen;
std::vector<uint8_t> (*gReadBytes)(TextureID, int, int) = nullptr;
std::vector<float> (*gReadFloats)(TextureID, int, int) = nullptr;

Texture* GlobalTexture(const char* name)
{
    const ShaderPropertySheet& globals = GetGlobalShaderPassState().properties;
    const int32_t at = globals.FindTexture(FastPropertyName(name).GetIndex());
    return at >= 0 ? Texture::FindTextureByID(globals.GetTextureRecordAt(at).textureId) : nullptr;
}

// The forward loop as the render runs it; before the opaque objects, the depth textures.
void WatchDepthTextures(RenderLoopContext& context, RenderObjectList& list, bool opaque, bool noBatching,
                        bool clearFrameBuffer, int flags)
{
    if (opaque) {
        Camera& camera = *context.camera;
        if (RenderTexture* depth = camera.GetDepthTexture()) {
            gSeen.depthName = depth->GetName();
            gSeen.depthIsGlobal = GlobalTexture("_CameraDepthTexture") == depth;
        }
        if (Texture* normals = GlobalTexture("_CameraDepthNormalsTexture")) {
            gSeen.depthNormalsName = normals->GetName();
            gSeen.depthNormals = gReadBytes(normals->GetTextureID(), 64, 64);
        }
    }
    DoForwardShaderRenderLoop(context, list, opaque, noBatching, clearFrameBuffer, flags);
}

void WatchMotionVectors(RenderLoopContext& context, CullResults& results)
{
    RenderMotionVectors(context, results);
    Texture* motion = GlobalTexture("_CameraMotionVectorsTexture");
    if (motion == nullptr)
        return;
    gSeen.motionIsTarget15 = context.camera->GetCameraTexture(15) == motion;
    gSeen.motionWidth = motion->GetDataWidth();
    gSeen.motionHeight = motion->GetDataHeight();
    gSeen.motion = gReadFloats(motion->GetTextureID(), gSeen.motionWidth, gSeen.motionHeight);
}

// Moves the transform by the step during the frame's update, after the frame kept the
// previous transforms.
Transform* gMoving = nullptr;
Vector3f gStep;
void MoveDuringUpdate()
{
    if (gMoving != nullptr)
        gMoving->SetPosition(gMoving->GetPosition() + gStep);
}

class DepthAndMotionOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        Renderer::ProcessPendingUpdates(true);
        gSeen = Seen();
        s_Fixture = this;
        gReadBytes = [](TextureID id, int w, int h) { return s_Fixture->Texels(id, w, h); };
        gReadFloats = [](TextureID id, int w, int h) { return s_Fixture->FloatTexels(id, w, h); };
        GetRenderLoopSteps().forwardShaderRenderLoop = &WatchDepthTextures;
        GetRenderLoopSteps().renderMotionVectors = &WatchMotionVectors;
        GetPlayerLoopCallbacks().slots[kMoveSlot] = &MoveDuringUpdate;

        m_Files.Open();
        Shader* object = Stored(kObjectShader, {kFlatColourProgram}, "object.assets");
        Shader* depthNormals = Stored(kDepthNormalsShader, {kDepthNormalsProgram}, "depthnormals.assets");
        Shader* motion = Stored(kMotionShader, {kObjectMotionProgram, kCameraMotionProgram}, "motion.assets");
        ASSERT_TRUE(object != nullptr && depthNormals != nullptr && motion != nullptr);
        m_DepthNormals.emplace(kBuiltinShaderDepthNormals, depthNormals);
        m_MotionVectors.emplace(kBuiltinShaderMotionVectors, motion);
        m_Material = Material::CreateMaterial(object, 0);
        m_Assets.push_back(m_Material->GetInstanceID());

        // A camera at the origin looking along +z; a 2 x 2 square 5 units ahead covers the
        // middle third of the screen.
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(nullptr, m_Camera);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
        m_Square = MakeSquare(Vector3f(0, 0, 5));
    }
    void TearDown() override
    {
        GetPlayerLoopCallbacks().slots[kMoveSlot] = nullptr;
        gMoving = nullptr;
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
        Renderer::ProcessPendingUpdates(true);
        RenderTexture::SetActive(nullptr);
        if (GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseAll();
        m_MotionVectors.reset();
        m_DepthNormals.reset();
        GetRenderLoopSteps() = m_Steps;
        CleanupShaders();
        m_Files.Close();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        s_Fixture = nullptr;
        GLESDeviceOnMesa::TearDown();
    }

    // A stored shader whose passes use the programs (entry 2k both stages, 2k + 1 empty).
    Shader* Stored(const char* text, const std::vector<const char*>& programs, const char* file)
    {
        std::vector<dynamic_array<uint8_t>> entries;
        for (const char* program : programs) {
            entries.push_back(MakeProgramEntry(4, program));
            entries.push_back(MakeProgramEntry(4, ""));
        }
        Shader* shader = m_Files.Load(m_Files.Write(text, entries, file));
        EXPECT_TRUE(shader != nullptr && shader->IsSupported()) << text;
        return shader != nullptr && shader->IsSupported() ? shader : nullptr;
    }
    Transform* MakeSquare(const Vector3f& position)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const Vector3f corners[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
        mesh->SetVertices(corners, 4);
        mesh->SetSubMeshCount(1, false);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        GameObject* gameObject = CreateGameObjectWithTransform("Square");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        EXPECT_NE(nullptr, renderer);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, m_Material->GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return gameObject->GetTransform();
    }

    // The RGBA float texels of a colour texture, read as floats.
    std::vector<float> FloatTexels(TextureID texture, int width, int height)
    {
        GLESApi& api = m_Device->GetApi();
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                      FindTextureGLES(texture)->name, 0);
        std::vector<float> texels(static_cast<size_t>(width * height * 4), -100.0f);
        api.gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), api.gl.glGetError());
        api.DeleteFramebuffer(framebuffer, 0);
        return texels;
    }
    // The x and y motion at a texel of what the motion pass left.
    static std::pair<float, float> Motion(int x, int y)
    {
        const size_t at = static_cast<size_t>((y * gSeen.motionWidth + x) * 4);
        return {gSeen.motion[at], gSeen.motion[at + 1]};
    }
    static std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[static_cast<size_t>((y * 64 + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
    static void ExpectNear(const std::vector<int>& expected, const std::vector<int>& actual)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_LE(std::abs(expected[i] - actual[i]), 1) << "channel " << i << " is " << actual[i];
    }
    void Frame()
    {
        PlayerLoop();
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
    }

    static constexpr int kMoveSlot = 22;
    static inline DepthAndMotionOnMesa* s_Fixture = nullptr;
    StoredShaderFolder m_Files;
    const RenderLoopSteps m_Steps = GetRenderLoopSteps();
    std::optional<BuiltinShaderOverride> m_DepthNormals, m_MotionVectors;
    Material* m_Material = nullptr;
    Camera* m_Camera = nullptr;
    Transform* m_Square = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

} // namespace

TEST_F(DepthAndMotionOnMesa, DepthModeTwoPaintsTheDepthNormalsTextureAndModeOneMakesTheDepthTexture)
{
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepthNormals);
    Frame();
    EXPECT_EQ(gSeen.depthNormalsName, "Camera DepthNormalsTexture");
    ASSERT_EQ(gSeen.depthNormals.size(), 64u * 64u * 4u);
    // The clear where nothing is drawn, the replacement's colour over the square.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{62, 62}, std::pair{10, 32}})
        ExpectNear({128, 128, 255, 255}, Pixel(gSeen.depthNormals, x, y));
    for (const auto& [x, y] : {std::pair{32, 32}, std::pair{26, 38}})
        ExpectNear({51, 102, 153, 255}, Pixel(gSeen.depthNormals, x, y));
    EXPECT_EQ(GetLastDepthPassStats().records, 1);
    EXPECT_TRUE(gSeen.depthName.empty());

    gSeen = Seen();
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
    Frame();
    EXPECT_EQ(gSeen.depthName, "Camera DepthTexture");
    EXPECT_TRUE(gSeen.depthIsGlobal);
    // The square's shadow caster drew into it.
    EXPECT_EQ(GetLastDepthPassStats().records, 1);
}

TEST_F(DepthAndMotionOnMesa, TheMotionTextureHoldsNothingForAStillSceneAndTheSignOfAMove)
{
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth | Camera::kDepthTextureMotionVectors);
    const std::pair<int, int> background{3, 3}, square{32, 32};

    // Still: no motion anywhere, and the still square is left to the camera quad.
    Frame();
    ASSERT_FALSE(gSeen.motion.empty());
    EXPECT_TRUE(gSeen.motionIsTarget15);
    EXPECT_EQ(gSeen.motionWidth, 64);
    EXPECT_EQ(gSeen.motionHeight, 64);
    EXPECT_EQ(GetLastMotionVectorStats().cameraPass, 2);
    EXPECT_EQ(GetLastMotionVectorStats().records, 0);
    for (const auto& [x, y] : {background, square}) {
        const auto [mx, my] = Motion(x, y);
        EXPECT_NEAR(mx, 0.0f, 1e-3f) << x << ", " << y;
        EXPECT_NEAR(my, 0.0f, 1e-3f) << x << ", " << y;
    }

    // The square moves right during the frame: its motion is to the right, the rest still.
    gMoving = m_Square;
    gStep = Vector3f(0.5f, 0, 0);
    Frame();
    EXPECT_EQ(GetLastMotionVectorStats().records, 1);
    EXPECT_GT(Motion(square.first, square.second).first, 0.01f);
    EXPECT_NEAR(Motion(square.first, square.second).second, 0.0f, 1e-3f);
    EXPECT_NEAR(Motion(background.first, background.second).first, 0.0f, 1e-3f);

    // The camera moves right: everything it sees moves left, the unmoved square with the rest.
    gMoving = m_Camera->GetGameObject().GetTransform();
    Frame();
    EXPECT_EQ(GetLastMotionVectorStats().records, 0);
    for (const auto& [x, y] : {background, square}) {
        const auto [mx, my] = Motion(x, y);
        EXPECT_LT(mx, -0.01f) << x << ", " << y;
        EXPECT_NEAR(my, 0.0f, 1e-3f) << x << ", " << y;
    }
}
