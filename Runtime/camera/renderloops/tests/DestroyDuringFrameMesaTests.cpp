// Objects a script destroys (Object.DestroyImmediate) from a callback of the frame that still
// uses them, through the player loop on the OpenGL ES device (headless Mesa): the frame ends
// cleanly, the next frames draw, and nothing the frame took stays taken.
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/camera/renderloops/tests/MesaLoopHooks.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"
#include "Scripting/VorlaEngine/rendering/ImageEffectAttributes.h"
#include "Tools/data-builder/BuiltinAssets.h"

namespace {

// What the script destroys, and from which of its callbacks (by name).
struct DestroyOrder
{
    std::string callback;
    int32_t target = 0;
    int calls = 0; // how many times the callback was heard
    // For "OnRenderImage": 1 destroys the filter's source, 2 its destination, after its blit.
    int handed = 0;
    // When set, the callback also adds a renderer: a new GameObject drawing this mesh with
    // this material at (addX, 0, 5); its id goes to `added`.
    int32_t addMesh = 0, addMaterial = 0;
    float addX = 0;
    int32_t added = 0;
};
DestroyOrder gOrder;
// The instance ids of the filters' behaviours in the order of their calls.
std::vector<int32_t> gFilterCalls;

void Heard(const char* callback)
{
    if (gOrder.callback != callback)
        return;
    ++gOrder.calls;
    if (gOrder.addMesh != 0) {
        GameObject* gameObject = CreateGameObjectWithTransform("Added");
        gameObject->GetTransform()->SetPosition(Vector3f(gOrder.addX, 0, 5));
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(gOrder.addMesh);
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, gOrder.addMaterial);
        gOrder.added = gameObject->GetInstanceID();
        gOrder.addMesh = 0;
    }
    const int32_t target = gOrder.target;
    gOrder.target = 0;
    if (target == 0 || Object::IDToPointer(target) == nullptr)
        return;
    auto* wrapper = static_cast<VorlaEngine::Object*>(GetManagedWrapperForInstanceID(target));
    VorlaEngine::Object::DestroyImmediate(Ref<VorlaEngine::Object>(wrapper));
}

} // namespace

namespace FrameScripts {

class Destroyer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Destroyer, VorlaEngine::ScriptBehaviour)
    void OnPreCull() { Heard("OnPreCull"); }
    void OnPreRender() { Heard("OnPreRender"); }
    void OnPostRender() { Heard("OnPostRender"); }
    void OnRenderObject() { Heard("OnRenderObject"); }
};

// A final image filter copying the image on.
class FinalFilterDestroyer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(FinalFilterDestroyer, VorlaEngine::ScriptBehaviour)
    void OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
    {
        gFilterCalls.push_back(static_cast<::ScriptBehaviour*>(m_NativeObject)->GetInstanceID());
        if (gOrder.handed != 0 && gOrder.callback == "OnRenderImage") {
            // A filter releasing what it was handed once it has drawn.
            VorlaEngine::Graphics::Blit(Ref<VorlaEngine::Texture>(source.Get()), destination);
            VorlaEngine::RenderTexture* texture = gOrder.handed == 1 ? source.Get() : destination.Get();
            gOrder.target = texture != nullptr ? texture->GetInstanceID() : 0;
            gOrder.handed = 0;
            Heard("OnRenderImage");
            return;
        }
        Heard("OnRenderImage");
        VorlaEngine::Graphics::Blit(Ref<VorlaEngine::Texture>(source.Get()), destination);
    }
};

// The same run after the opaque objects.
class OpaqueFilterDestroyer : public FinalFilterDestroyer
{
    TARNIC_CLASS(OpaqueFilterDestroyer, FinalFilterDestroyer)
};

} // namespace FrameScripts

TARNIC_DEFINE_CLASS(FrameScripts::Destroyer, "FrameScripts", "Destroyer", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FrameScripts::Destroyer, OnPreCull);
    TARNIC_METHOD(b, FrameScripts::Destroyer, OnPreRender);
    TARNIC_METHOD(b, FrameScripts::Destroyer, OnPostRender);
    TARNIC_METHOD(b, FrameScripts::Destroyer, OnRenderObject);
})
TARNIC_DEFINE_CLASS(FrameScripts::FinalFilterDestroyer, "FrameScripts", "FinalFilterDestroyer",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, FrameScripts::FinalFilterDestroyer, OnRenderImage); })
TARNIC_DEFINE_CLASS(FrameScripts::OpaqueFilterDestroyer, "FrameScripts", "OpaqueFilterDestroyer",
                    [](TarnicClassBuilder& b) { b.Attribute(&VorlaEngine::ImageEffectOpaque::StaticClass); })

namespace {

class DestroyDuringFrameOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        // Declarations cached for an earlier test's device are not this one's.
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        SetDesiredColorSpaceFunction(&GammaSpace);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        gOrder = DestroyOrder();
        gFilterCalls.clear();
        m_Files.Open();
    }
    void TearDown() override
    {
        // The pool's temporaries belong to this test's device.
        RenderTexture::SetActive(nullptr);
        if (GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseAll();
        DestroyObjects();
        for (int32_t id : m_Assets) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        Renderer::ProcessPendingUpdates(true);
        if (m_Mapper != nullptr) {
            SetManagerInContext(ManagerContext::kScriptMapper, m_SavedMapper);
            GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, m_SavedAlias.c_str());
            DestroySingleObject(m_Mapper);
        }
        // The shaders' programs and the vertex formats' declarations belong to this test's
        // device too.
        CleanupShaders();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        DeletePath(m_Files.Path().c_str());
        gOrder = DestroyOrder();
        GLESDeviceOnMesa::TearDown();
    }

    // A material drawing its "_Color" flat, of a stored shader.
    // The built-in copy shader the image filters' chain copies with, found through a script
    // mapper of the test.
    void LoadBlitCopy()
    {
        const std::string path = m_Files.Path() + "/vorla default resources";
        std::string error;
        ASSERT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
        m_SavedAlias = GetPersistentManager().ResolvePathAlias(kBuiltinResourcesPath).c_str();
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, path.c_str());
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        m_Mapper = static_cast<ScriptMapper*>(
            CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Mapper->Reset();
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        const BuiltinShaderSource* source = FindBuiltinShaderSource("Hidden/BlitCopy");
        ASSERT_NE(source, nullptr);
        auto* shader = dynamic_cast<Shader*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID)));
        ASSERT_NE(shader, nullptr);
        m_Assets.push_back(shader->GetInstanceID());
        m_Mapper->AddShader(*shader);
    }
    // In the transparent queue when transparent (drawn after the after-opaque filters), but
    // without blending.
    Material* FlatMaterial(const ColorRGBA& colour, bool transparent = false)
    {
        const std::string text = std::string("Shader \"Vorla/FrameFlat\" {\n"
                                             "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                                             "  SubShader { Tags { \"Queue\" = \"") +
                                 (transparent ? "Transparent" : "Geometry") +
                                 "\" } Pass { ZTest Always\n"
                                 "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                                 "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                                 "  } }\n"
                                 "}\n";
        Shader* shader =
            m_Files.Load(m_Files.Write(text, {MakeProgramEntry(4, kFlatColourProgram), MakeProgramEntry(4, "")},
                                       ("flat" + std::to_string(m_ShaderFiles++) + ".assets").c_str()));
        EXPECT_NE(shader, nullptr);
        if (shader == nullptr)
            return nullptr;
        m_Assets.push_back(shader->GetInstanceID());
        Material* material = Material::CreateMaterial(shader, 0);
        m_Assets.push_back(material->GetInstanceID());
        material->SetColor(FastPropertyName("_Color").GetIndex(), colour);
        return material;
    }
    // A quad mesh over x and y from -0.5 to 0.5, drawn at z 5 with the material.
    Mesh* QuadMesh(Material& material)
    {
        auto* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        const Vector3f positions[] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0),
                                      Vector3f(-0.5f, 0.5f, 0)};
        mesh->SetVertices(positions, 4);
        const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
        EXPECT_TRUE(mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
        mesh->RecalculateBounds();
        GameObject* gameObject = CreateGameObjectWithTransform("Quad");
        m_Objects.push_back(gameObject->GetInstanceID());
        gameObject->GetTransform()->SetPosition(Vector3f(0, 0, 5));
        auto* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, MeshFilter::kClassID));
        filter->SetSharedMesh(mesh->GetInstanceID());
        auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material.GetInstanceID());
        Renderer::ProcessPendingUpdates(true);
        return mesh;
    }
    // The pixel of the middle row at column x.
    std::vector<int> CentrePixelAt(int x)
    {
        m_Device->SetRenderTargets(BackBuffer());
        const std::vector<uint8_t> pixels = ReadAll();
        const size_t at = (32 * 64 + static_cast<size_t>(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    std::vector<int> CentrePixel() { return CentrePixelAt(32); }

    // A camera clearing to green whose GameObject carries the destroying script, with a depth
    // texture so that the render takes a temporary of the pool.
    Camera* ScriptedCamera(ScriptingClassPtr scriptClass = FrameScripts::Destroyer::StaticClass())
    {
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye->GetInstanceID());
        auto* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        EXPECT_NE(camera, nullptr);
        if (camera == nullptr)
            return nullptr;
        camera->SetClearFlags(Camera::kClearSolidColor);
        camera->SetBackgroundColor(ColorRGBA(0, 1, 0, 1));
        camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
        auto* script = static_cast<::ScriptBehaviour*>(AddComponent(*eye, 114, scriptClass, nullptr));
        EXPECT_NE(script, nullptr);
        if (script != nullptr)
            script->SetEnabled(true);
        return camera;
    }
    // A scripted camera seeing x and y from -1 to 1, clearing to red, without a depth texture.
    Camera* OrthographicCamera(ScriptingClassPtr scriptClass)
    {
        Camera* camera = ScriptedCamera(scriptClass);
        if (camera == nullptr)
            return nullptr;
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetBackgroundColor(ColorRGBA(1, 0, 0, 1));
        camera->SetDepthTextureMode(0);
        return camera;
    }
    // A quad of the material (QuadMesh) moved to (x, y, 5); its GameObject.
    GameObject& PlacedQuad(Material& material, float x, float y, Mesh** mesh = nullptr)
    {
        Mesh* made = QuadMesh(material);
        if (mesh != nullptr)
            *mesh = made;
        auto* gameObject = static_cast<GameObject*>(Object::IDToPointer(m_Objects.back()));
        gameObject->GetTransform()->SetPosition(Vector3f(x, y, 5));
        return *gameObject;
    }
    // Destroys the GameObjects made so far (the assets go with the fixture).
    void DestroyObjects()
    {
        for (int32_t id : m_Objects) {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        m_Objects.clear();
    }
    ::ScriptBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr scriptClass)
    {
        auto* script = static_cast<::ScriptBehaviour*>(AddComponent(gameObject, 114, scriptClass, nullptr));
        EXPECT_NE(script, nullptr);
        if (script != nullptr)
            script->SetEnabled(true);
        return script;
    }
    int TakenTemporaries() const
    {
        return GetRenderTexturePoolPtr() != nullptr ? GetRenderTexturePool().GetTakenCount() : 0;
    }

    StoredShaderFolder m_Files;
    int m_ShaderFiles = 0; // a file per shader written
    ScriptMapper* m_Mapper = nullptr;
    Object* m_SavedMapper = nullptr;
    std::string m_SavedAlias;
    std::vector<int32_t> m_Objects;
    std::vector<int32_t> m_Assets;
};

} // namespace

// The camera's own "OnPreCull", "OnPreRender", "OnPostRender" and "OnRenderObject" destroy
// the camera component or its whole GameObject (freed by the batch delete, so by timing:
// repeated). The frame ends without reading the freed camera, a second camera made after it
// renders, and no temporary stays taken.
TEST_F(DestroyDuringFrameOnMesa, ACameraDestroyedByItsOwnCallbackEndsItsFrameCleanly)
{
    const char* callbacks[] = {"OnPreCull", "OnPreRender", "OnPostRender", "OnRenderObject"};
    for (const char* callback : callbacks) {
        for (bool wholeGameObject : {false, true}) {
            const int repeats = wholeGameObject ? 20 : 1;
            for (int run = 0; run < repeats; ++run) {
                SCOPED_TRACE(std::string(callback) +
                             (wholeGameObject ? " destroys the GameObject, run " : " destroys the camera, run ") +
                             std::to_string(run));
                Camera* camera = ScriptedCamera();
                ASSERT_NE(camera, nullptr);
                const int32_t cameraID = camera->GetInstanceID();
                const int32_t gameObjectID = camera->GetGameObject().GetInstanceID();
                gOrder.callback = callback;
                gOrder.target = wholeGameObject ? gameObjectID : cameraID;
                const int takenBefore = TakenTemporaries();
                PlayerLoop();
                EXPECT_EQ(gOrder.calls, 1);
                EXPECT_EQ(Object::IDToPointer(cameraID), nullptr);
                EXPECT_EQ(Object::IDToPointer(gameObjectID) == nullptr, wholeGameObject);
                EXPECT_EQ(TakenTemporaries(), takenBefore);

                // The frames after it go on with another camera.
                gOrder = DestroyOrder();
                Camera* next = ScriptedCamera();
                ASSERT_NE(next, nullptr);
                next->SetBackgroundColor(ColorRGBA(0, 0, 1, 1));
                PlayerLoop();
                m_Device->SetRenderTargets(BackBuffer());
                const std::vector<uint8_t> pixels = ReadAll();
                EXPECT_EQ((std::vector<int>{pixels[0], pixels[1], pixels[2]}), (std::vector<int>{0, 0, 255}));
                EXPECT_EQ(TakenTemporaries(), takenBefore);
                DestroyObjects();
            }
        }
    }
}

// A camera's after-opaque image filter destroys the mesh, the shader or the material of a
// transparent object the frame still draws. The frame's render node keeps the mesh's
// rendering record (whose device buffers go with its last reference) and the material's
// shared data; the records of a destroyed shader are dropped before the transparent objects
// draw. The address sanitizer saw freed buffers and shaders read before; the device reports
// no error. That frame still draws the quad unless its shader went; the next frames draw
// nothing without the mesh, and the built-in error shader (magenta) for a material whose
// shader is gone or a renderer whose material is.
TEST_F(DestroyDuringFrameOnMesa, AnAssetOfATransparentObjectDestroyedMidFrameLeavesTheFrameSound)
{
    LoadBlitCopy();
    struct Case
    {
        const char* asset;
        std::vector<int> thatFrame, after;
    };
    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, magenta{255, 0, 255};
    const Case cases[] = {{"mesh", green, red}, {"shader", red, magenta}, {"material", green, magenta}};
    for (const Case& c : cases) {
        const char* asset = c.asset;
        SCOPED_TRACE(asset);
        Material* green = FlatMaterial(ColorRGBA(0, 1, 0, 1), true);
        ASSERT_NE(green, nullptr);
        Camera* camera = ScriptedCamera(FrameScripts::OpaqueFilterDestroyer::StaticClass());
        ASSERT_NE(camera, nullptr);
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(1.0f);
        camera->SetBackgroundColor(ColorRGBA(1, 0, 0, 1));
        camera->SetDepthTextureMode(0);
        Mesh* mesh = QuadMesh(*green);
        const std::string name = asset;
        const int32_t target = name == "mesh"     ? mesh->GetInstanceID()
                               : name == "shader" ? green->GetShaderInstanceID()
                                                  : green->GetInstanceID();
        gOrder = DestroyOrder();
        gOrder.callback = "OnRenderImage";
        gOrder.target = target;
        PlayerLoop();
        EXPECT_EQ(gOrder.calls, 1);
        EXPECT_EQ(Object::IDToPointer(target), nullptr);
        EXPECT_EQ(CentrePixel(), c.thatFrame);
        EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
        for (int frame = 0; frame < 2; ++frame)
            PlayerLoop();
        EXPECT_EQ(CentrePixel(), c.after);
        EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
        DestroyObjects();
    }
}

// The camera's own callbacks destroy the shader of an opaque or a transparent quad, with a
// depth texture so that the depth pass reads the material's shared data too (the nodes of a
// frame hold that data, whose shader is re-checked by instance id; an after-opaque filter's
// case is above). The frame ends without a device error, drawing the quad only when the
// callback came after it, and the next frames draw without it.
TEST_F(DestroyDuringFrameOnMesa, AShaderDestroyedByACameraCallbackLeavesTheFrameSound)
{
    struct Case
    {
        const char* callback;
        bool drawnThatFrame;
    };
    const Case cases[] = {
        {"OnPreCull", false}, {"OnPreRender", false}, {"OnRenderObject", true}, {"OnPostRender", true}};
    for (const Case& c : cases) {
        for (bool transparent : {false, true}) {
            SCOPED_TRACE(std::string(c.callback) + (transparent ? ", transparent" : ", opaque"));
            Material* green = FlatMaterial(ColorRGBA(0, 1, 0, 1), transparent);
            ASSERT_NE(green, nullptr);
            Camera* camera = ScriptedCamera();
            ASSERT_NE(camera, nullptr);
            camera->SetOrthographic(true);
            camera->SetOrthographicSize(1.0f);
            camera->SetBackgroundColor(ColorRGBA(1, 0, 0, 1));
            QuadMesh(*green);
            PlayerLoop();
            EXPECT_EQ(CentrePixel(), (std::vector<int>{0, 255, 0}));

            const int32_t shaderID = green->GetShaderInstanceID();
            gOrder = DestroyOrder();
            gOrder.callback = c.callback;
            gOrder.target = shaderID;
            PlayerLoop();
            EXPECT_EQ(gOrder.calls, 1);
            EXPECT_EQ(Object::IDToPointer(shaderID), nullptr);
            EXPECT_EQ(CentrePixel(), c.drawnThatFrame ? (std::vector<int>{0, 255, 0}) : (std::vector<int>{255, 0, 0}));
            EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
            EXPECT_EQ(TakenTemporaries(), 0);
            for (int frame = 0; frame < 2; ++frame)
                PlayerLoop();
            EXPECT_EQ(CentrePixel(), (std::vector<int>{255, 0, 0}));
            EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
            DestroyObjects();
        }
    }
}

// A camera draws an opaque and a transparent quad in two corners, without a filter, with an
// after-opaque image filter or with a final one (each copying its image on). Every way the
// image reaches the back buffer with both quads the right way up: the camera drew into
// render textures that its projection turned over, the front faces turned with it, and the
// filters' copies read them turned back. The frame ends with every temporary returned.
TEST_F(DestroyDuringFrameOnMesa, ObjectsReachTheBackBufferUprightThroughEveryFilterStage)
{
    LoadBlitCopy();
    const ScriptingClassPtr scripts[] = {FrameScripts::Destroyer::StaticClass(),
                                         FrameScripts::OpaqueFilterDestroyer::StaticClass(),
                                         FrameScripts::FinalFilterDestroyer::StaticClass()};
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage == 0 ? "without a filter" : stage == 1 ? "an after-opaque filter" : "a final filter");
        Material* green = FlatMaterial(ColorRGBA(0, 1, 0, 1), false);
        Material* blue = FlatMaterial(ColorRGBA(0, 0, 1, 1), true);
        ASSERT_NE(green, nullptr);
        ASSERT_NE(blue, nullptr);
        ASSERT_NE(OrthographicCamera(scripts[stage]), nullptr);
        // The opaque quad fills the upper left quarter, the transparent one the lower right
        // (the reads' row 0 is the bottom one), both culled by their back faces.
        PlacedQuad(*green, -0.5f, 0.5f);
        PlacedQuad(*blue, 0.5f, -0.5f);
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            gFilterCalls.clear();
            PlayerLoop();
            EXPECT_EQ(gFilterCalls.size(), stage == 0 ? 0u : 1u);
            m_Device->SetRenderTargets(BackBuffer());
            const std::vector<uint8_t> pixels = ReadAll();
            auto at = [&](int x, int y) {
                const size_t i = (static_cast<size_t>(y) * 64 + x) * 4;
                return std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2]};
            };
            EXPECT_EQ(at(16, 48), (std::vector<int>{0, 255, 0}));
            EXPECT_EQ(at(48, 16), (std::vector<int>{0, 0, 255}));
            EXPECT_EQ(at(16, 16), (std::vector<int>{255, 0, 0}));
            EXPECT_EQ(at(48, 48), (std::vector<int>{255, 0, 0}));
            EXPECT_EQ(TakenTemporaries(), 0);
            EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
        }
        DestroyObjects();
    }
}

// A script adds a renderer and destroys another that the frame still draws (a transparent
// one, drawn after the after-opaque filters) from the callbacks of a render after its
// "OnPreRender": "OnRenderObject", "OnPostRender", an after-opaque and a final image filter.
// The frame ends cleanly (the address sanitizer saw nothing read freed), and the next frame
// draws the added renderer and not the destroyed one.
TEST_F(DestroyDuringFrameOnMesa, RenderersAddedAndDestroyedDuringTheRenderLeaveTheFrameSound)
{
    LoadBlitCopy();
    struct Case
    {
        const char* callback;
        ScriptingClassPtr script;
    };
    const Case cases[] = {{"OnRenderObject", FrameScripts::Destroyer::StaticClass()},
                          {"OnPostRender", FrameScripts::Destroyer::StaticClass()},
                          {"OnRenderImage", FrameScripts::OpaqueFilterDestroyer::StaticClass()},
                          {"OnRenderImage", FrameScripts::FinalFilterDestroyer::StaticClass()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.callback) + (c.script == FrameScripts::Destroyer::StaticClass() ? ""
                                                : c.script == FrameScripts::OpaqueFilterDestroyer::StaticClass()
                                                    ? " (after opaque)"
                                                    : " (final)"));
        Material* green = FlatMaterial(ColorRGBA(0, 1, 0, 1), false);
        Material* blue = FlatMaterial(ColorRGBA(0, 0, 1, 1), true);
        ASSERT_NE(green, nullptr);
        ASSERT_NE(blue, nullptr);
        ASSERT_NE(OrthographicCamera(c.script), nullptr);
        Mesh* mesh = nullptr;
        const int32_t doomedID = PlacedQuad(*blue, -0.5f, 0, &mesh).GetInstanceID();
        PlayerLoop();
        EXPECT_EQ(CentrePixelAt(16), (std::vector<int>{0, 0, 255}));

        gOrder = DestroyOrder();
        gOrder.callback = c.callback;
        gOrder.target = doomedID;
        gOrder.addMesh = mesh->GetInstanceID();
        gOrder.addMaterial = green->GetInstanceID();
        gOrder.addX = 0.5f;
        PlayerLoop();
        EXPECT_EQ(gOrder.calls, 1);
        EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
        ASSERT_NE(gOrder.added, 0);
        m_Objects.push_back(gOrder.added);
        EXPECT_EQ(TakenTemporaries(), 0);
        EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());

        gOrder = DestroyOrder();
        PlayerLoop();
        EXPECT_EQ(CentrePixelAt(16), (std::vector<int>{255, 0, 0}));
        EXPECT_EQ(CentrePixelAt(48), (std::vector<int>{0, 255, 0}));
        EXPECT_EQ(TakenTemporaries(), 0);
        DestroyObjects();
    }
}

// An image filter destroys a later filter of the same run: the run skips it (its owner is
// gone) and the image still reaches the back buffer.
TEST_F(DestroyDuringFrameOnMesa, AFilterDestroyedByAnEarlierFilterOfTheRunIsSkipped)
{
    LoadBlitCopy();
    Camera* camera = ScriptedCamera(FrameScripts::FinalFilterDestroyer::StaticClass());
    ASSERT_NE(camera, nullptr);
    camera->SetDepthTextureMode(0);
    ::ScriptBehaviour* second = AddScript(camera->GetGameObject(), FrameScripts::FinalFilterDestroyer::StaticClass());
    ASSERT_NE(second, nullptr);
    const int32_t firstID = camera->GetGameObject().GetComponentAtIndex(2)->GetInstanceID();
    const int32_t secondID = second->GetInstanceID();
    PlayerLoop();
    EXPECT_EQ(gFilterCalls, (std::vector<int32_t>{firstID, secondID}));
    gFilterCalls.clear();
    gOrder.callback = "OnRenderImage";
    gOrder.target = secondID;
    PlayerLoop();
    EXPECT_EQ(Object::IDToPointer(secondID), nullptr);
    EXPECT_EQ(gFilterCalls, (std::vector<int32_t>{firstID}));
    EXPECT_EQ(CentrePixel(), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(TakenTemporaries(), 0);
    EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
}

// A camera's own image filter (after the opaque objects or at the end) destroys the camera
// or its GameObject (the latter freed by the batch delete: repeated). The render ends in the
// filter's run without reading the freed camera or its filters, every temporary goes back to
// the pool, and another camera renders the next frame.
TEST_F(DestroyDuringFrameOnMesa, ACameraDestroyedFromItsOwnImageFilterEndsItsFrameCleanly)
{
    LoadBlitCopy();
    for (bool afterOpaque : {true, false}) {
        for (bool wholeGameObject : {false, true}) {
            const int repeats = wholeGameObject ? 20 : 1;
            for (int run = 0; run < repeats; ++run) {
                SCOPED_TRACE(std::string(afterOpaque ? "after-opaque" : "final") + " filter destroys the " +
                             (wholeGameObject ? "GameObject" : "camera") + ", run " + std::to_string(run));
                Camera* camera = ScriptedCamera(afterOpaque ? FrameScripts::OpaqueFilterDestroyer::StaticClass()
                                                            : FrameScripts::FinalFilterDestroyer::StaticClass());
                ASSERT_NE(camera, nullptr);
                // A second filter after it, whose run is cut short with the camera.
                ASSERT_NE(AddScript(camera->GetGameObject(), FrameScripts::FinalFilterDestroyer::StaticClass()),
                          nullptr);
                const int32_t cameraID = camera->GetInstanceID();
                const int32_t gameObjectID = camera->GetGameObject().GetInstanceID();
                gOrder = DestroyOrder();
                gOrder.callback = "OnRenderImage";
                gOrder.target = wholeGameObject ? gameObjectID : cameraID;
                PlayerLoop();
                EXPECT_GE(gOrder.calls, 1);
                EXPECT_EQ(Object::IDToPointer(cameraID), nullptr);
                EXPECT_EQ(TakenTemporaries(), 0);

                gOrder = DestroyOrder();
                Camera* next = ScriptedCamera();
                ASSERT_NE(next, nullptr);
                next->SetBackgroundColor(ColorRGBA(0, 0, 1, 1));
                PlayerLoop();
                EXPECT_EQ(CentrePixel(), (std::vector<int>{0, 0, 255}));
                EXPECT_EQ(TakenTemporaries(), 0);
                EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
                DestroyObjects();
            }
        }
    }
}

// An image filter destroys the source or the destination temporary it was handed, after its
// blit (the chain read and returned the freed texture before). The run clears every
// reference to it: the frame ends with the error logged and no device error, a destroyed
// destination leaves the image to the next filter, and the next frame draws the camera's
// new colour through the whole chain.
TEST_F(DestroyDuringFrameOnMesa, AFilterDestroyingATemporaryItWasHandedLeavesTheChainSound)
{
    LoadBlitCopy();
    struct Case
    {
        const char* name;
        bool afterOpaque;
        int filters;
        int handed; // 1: source, 2: destination
        bool imageKept;
    };
    const Case cases[] = {
        {"the only final filter destroys its source", false, 1, 1, true},
        {"the first of two final filters destroys its source", false, 2, 1, true},
        {"the first of two final filters destroys its destination", false, 2, 2, true},
        {"an after-opaque filter destroys its source", true, 1, 1, true},
        {"an after-opaque filter destroys its destination", true, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* camera = ScriptedCamera(c.afterOpaque ? FrameScripts::OpaqueFilterDestroyer::StaticClass()
                                                      : FrameScripts::FinalFilterDestroyer::StaticClass());
        ASSERT_NE(camera, nullptr);
        camera->SetDepthTextureMode(0);
        for (int i = 1; i < c.filters; ++i)
            ASSERT_NE(AddScript(camera->GetGameObject(), FrameScripts::FinalFilterDestroyer::StaticClass()), nullptr);
        const int takenBefore = TakenTemporaries();
        gOrder = DestroyOrder();
        gFilterCalls.clear();
        gOrder.callback = "OnRenderImage";
        gOrder.handed = c.handed;
        {
            LogCapture log;
            PlayerLoop();
            EXPECT_TRUE(log.Contains("OnRenderImage destroyed a render texture it was handed"));
        }
        EXPECT_EQ(gOrder.handed, 0);
        EXPECT_EQ(gFilterCalls.size(), static_cast<size_t>(c.filters));
        EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
        if (c.imageKept) {
            EXPECT_EQ(CentrePixel(), (std::vector<int>{0, 255, 0}));
        }
        // The pool dropped the record of the destroyed temporary with it; every other
        // temporary of the frame went back.
        EXPECT_EQ(TakenTemporaries(), takenBefore);
        const int freeAfterFrame = GetRenderTexturePool().GetFreeCount();

        gOrder = DestroyOrder();
        camera->SetBackgroundColor(ColorRGBA(0, 0, 1, 1));
        {
            LogCapture log;
            for (int frame = 0; frame < 2; ++frame)
                PlayerLoop();
            EXPECT_FALSE(log.Contains("OnRenderImage destroyed"));
        }
        EXPECT_EQ(CentrePixel(), (std::vector<int>{0, 0, 255}));
        // The next frames take and return their temporaries as before: none stays taken and
        // the free ones are reused, not added to.
        EXPECT_EQ(TakenTemporaries(), takenBefore);
        EXPECT_LE(GetRenderTexturePool().GetFreeCount(), freeAfterFrame + 1);
        EXPECT_EQ(GL_NO_ERROR, m_Device->GetApi().gl.glGetError());
        DestroyObjects();
    }
}
