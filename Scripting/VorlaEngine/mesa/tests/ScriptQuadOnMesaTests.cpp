// A script in a loaded "level0" draws on the OpenGL ES device under Mesa: from its Update it
// builds a quad mesh with a mesh filter and a mesh renderer, a material whose "_Color" a
// property block sets red, and an orthographic camera with a blue background; the same
// player-loop frame renders it, and the read-back shows red at the centre and blue in a
// corner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/player/screen/ScreenManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/ShaderPassState.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/tests/ScriptQuad.h"

namespace MesaScenes {

// The script of the level: its Update runs the test's step once.
class SceneScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SceneScript, VorlaEngine::ScriptBehaviour)
    void Update();
};

std::function<void()>& Step()
{
    static std::function<void()> step;
    return step;
}

void SceneScript::Update()
{
    if (!Step())
        return;
    std::function<void()> step = std::move(Step());
    Step() = nullptr;
    step();
}

} // namespace MesaScenes

TARNIC_DEFINE_CLASS(MesaScenes::SceneScript, "MesaScenes", "SceneScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MesaScenes::SceneScript, Update); })

namespace {
using VorlaEngine::Camera;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Material;
using VorlaEngine::MaterialPropertyBlock;
using VorlaEngine::Mesh;
using VorlaEngine::MeshFilter;
using VorlaEngine::MeshRenderer;
using VorlaEngine::Vector3;

// The object's position through the camera's matrices; the colour is the material's.
const char kColorProgram[] = R"(#version 300 es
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

const char kColorShader[] = "Shader \"Vorla/Flat\" {\n"
                            "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                            "  SubShader { Pass { Cull Off\n"
                            "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                            "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                            "  } }\n"
                            "}\n";

// The device fixture run as a helper of the level fixture.
class MesaDevice : public GLESDeviceOnMesa
{
public:
    using GLESDeviceOnMesa::BackBuffer;
    using GLESDeviceOnMesa::m_Device;
    using GLESDeviceOnMesa::ReadAll;
    using GLESDeviceOnMesa::SetUp;
    using GLESDeviceOnMesa::Start;
    using GLESDeviceOnMesa::TearDown;
    void TestBody() override {}
};

int gPreRenders = 0;
void CountPreRender(Ref<Camera>)
{
    ++gPreRenders;
}

Ref<System::Type> TypeOf(TarnicClass* klass)
{
    return static_cast<System::Type*>(ManagedClassGetSystemType(klass));
}

template <class T> Ref<T> Add(const Ref<GameObject>& gameObject)
{
    return TarnicCast<T>(gameObject->AddComponent(TypeOf(T::StaticClass())).Get());
}

// What the script does in its Update; the objects it made go into `made`.
void BuildScene(::Shader* shader, std::vector<int32_t>& made)
{
    // A unit quad at the origin, seen by an orthographic camera 5 units behind it whose
    // view is two units high: the quad covers the middle half of the screen.
    Ref<GameObject> quad = TarnicNew<GameObject>(tarnic_string_new("Quad"));
    Ref<MeshFilter> filter = Add<MeshFilter>(quad);
    Ref<MeshRenderer> renderer = Add<MeshRenderer>(quad);
    ASSERT_TRUE(filter.Get() != nullptr && renderer.Get() != nullptr);
    Ref<Mesh> mesh = MakeScriptQuad(0.5f);
    filter->set_sharedMesh(mesh);

    Ref<Material> material = TarnicNew<Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader)));
    material->set_color(Color(1, 1, 1, 1));
    renderer->set_sharedMaterial(material);
    Ref<MaterialPropertyBlock> block = TarnicNew<MaterialPropertyBlock>();
    block->SetColor(tarnic_string_new("_Color"), Color(1, 0, 0, 1));
    renderer->SetPropertyBlock(block);
    const VorlaEngine::Bounds bounds = renderer->get_bounds();
    EXPECT_FLOAT_EQ(0.5f, bounds.extents.x);
    EXPECT_FLOAT_EQ(0.0f, bounds.center.y);

    Ref<GameObject> eye = TarnicNew<GameObject>(tarnic_string_new("Eye"));
    eye->get_transform()->set_position(Vector3(0, 0, -5));
    Ref<Camera> camera = Add<Camera>(eye);
    ASSERT_TRUE(camera.Get() != nullptr);
    camera->set_orthographic(true);
    camera->set_orthographicSize(1.0f);
    camera->set_clearFlags(2);
    camera->set_backgroundColor(Color(0, 0, 1, 1));
    Camera::GetStatics().onPreRender = TarnicNewStaticDelegate<Camera::CameraCallback, &CountPreRender>();

    made = {quad->GetInstanceID(), eye->GetInstanceID(), mesh->GetInstanceID(), material->GetInstanceID()};
}

class ScriptQuadOnMesa : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Mesa.SetUp();
        m_Mesa.Start();
        ASSERT_NE(nullptr, m_Mesa.m_Device);
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        // The pass state the graphics start-up makes once a device exists.
        if (GetGlobalShaderPassStatePtr() == nullptr) {
            CreateGlobalShaderPassState();
            m_OwnsPassState = true;
        }
        LoadedLevelTest::SetUp();
        Step() = nullptr;
    }
    void TearDown() override
    {
        Step() = nullptr;
        for (int32_t id : m_Made) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        LoadedLevelTest::TearDown();
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        CleanupShaders();
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        m_Mesa.TearDown();
    }
    static std::function<void()>& Step() { return MesaScenes::Step(); }

    // The shader with its GLSL ES program, stored and loaded back through the persistent
    // manager as a player's shaders are.
    ::Shader* LoadShader()
    {
        ::Shader* written = NewShader();
        written->TextAsset::SetScript(EngineString(kColorShader), false);
        const dynamic_array<uint8_t> blob =
            ShaderDesc::BuildSubProgramBlob({MakeProgramEntry(4, kColorProgram), MakeProgramEntry(4, "")});
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(written->GetInstanceID(), 0, 1);
        EXPECT_TRUE(AddShaderWithCompressedBlob(writer, 1, *written, CompressSubProgramBlob(blob),
                                                static_cast<uint32_t>(blob.size())));
        const std::string path = m_Folder / "shaders.assets";
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(written);
        ::Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        m_Shader = static_cast<::Shader*>(object);
        return m_Shader;
    }

    // RGBA of the read-back pixel.
    std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    MesaDevice m_Mesa;
    ::Shader* m_Shader = nullptr;
    std::vector<int32_t> m_Made;
    bool m_OwnsPassState = false;
};

} // namespace

TEST_F(ScriptQuadOnMesa, AScriptsQuadDrawsInItsPropertyBlocksColourOverTheCamerasBackground)
{
    ::Shader* shader = LoadShader();
    ASSERT_NE(nullptr, shader);
    ASSERT_TRUE(shader->IsSupported());
    LoadLevel({MesaScenes::SceneScript::StaticClass()}, true);
    Frame();

    bool ran = false;
    Step() = [&] {
        ran = true;
        BuildScene(m_Shader, m_Made);
    };
    gPreRenders = 0;
    Frame();
    VorlaEngine::Camera::GetStatics().onPreRender = nullptr;
    ASSERT_TRUE(ran);
    EXPECT_EQ(1, gPreRenders) << "the handler runs once for the camera's render";

    const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Pixel(pixels, 32, 32));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Pixel(pixels, 1, 1));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Pixel(pixels, 62, 62));
}
