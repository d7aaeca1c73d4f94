// A script in a loaded "level0" draws on the OpenGL ES device under Mesa: from its Update it
// builds a quad mesh with a mesh filter and a mesh renderer, a material whose "_Color" a
// property block sets red, and an orthographic camera with a blue background; the same
// player-loop frame renders it, and the read-back shows red at the centre and blue in a
// corner. A second scene has the script tint a sprite renderer's sprite and blit a texture
// through a material and through the built-in copy into the texture of a quad.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/tests/ScriptQuad.h"
#include "Tools/data-builder/BuiltinAssets.h"
#include "Tools/data-builder/SampleLevel.h"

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

namespace script_quad_on_mesa_tests {

namespace {
using VorlaEngine::Camera;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Material;
using VorlaEngine::MaterialPropertyBlock;
using VorlaEngine::Mesh;
using VorlaEngine::MeshFilter;
using VorlaEngine::MeshRenderer;
using VorlaEngine::Rect;
using VorlaEngine::RenderTexture;
using VorlaEngine::Sprite;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Texture2D;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

const char kColorShader[] = "Shader \"Vorla/Flat\" {\n"
                            "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                            "  SubShader { Pass { Cull Off\n"
                            "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                            "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                            "  } }\n"
                            "}\n";

// The sample level's sprite program: the sprite's texel times the vertex colour the sprite
// renderer writes.
const char kSpriteShader[] = "Shader \"Vorla/SpriteTint\" {\n"
                             "  Properties { _MainTex (\"Sprite\", 2D) = \"black\" {} }\n"
                             "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                             "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                             "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                             "  } }\n"
                             "}\n";

// The texel of "_MainTex" times "_Tint": a blit's material and the textured quad's.
const char kTintProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 v_UV;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); v_UV = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Tint;
in highp vec2 v_UV;
out lowp vec4 color;
void main() { color = texture(_MainTex, v_UV) * _Tint; }
#endif
)";

const char kTintShader[] = "Shader \"Vorla/Tint\" {\n"
                           "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {}\n"
                           "    _Tint (\"Tint\", Color) = (1, 1, 1, 1) }\n"
                           "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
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

// A square texture of one colour, made and uploaded by the script.
Ref<Texture2D> SolidTexture(Color color)
{
    Ref<Texture2D> texture = TarnicNew<Texture2D>(4, 4);
    Ref<Array<Color>> pixels = Array<Color>::New(16);
    for (int i = 0; i < 16; ++i)
        pixels->Data()[i] = color;
    texture->SetPixels(0, 0, 4, 4, pixels);
    texture->Apply(false);
    return texture;
}

Ref<Material> MaterialOf(::Shader* shader)
{
    return TarnicNew<Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader)));
}

// The camera of both scenes: orthographic, two units high, 5 units behind the origin,
// clearing to blue.
Ref<GameObject> MakeEye()
{
    Ref<GameObject> eye = TarnicNew<GameObject>(tarnic_string_new("Eye"));
    eye->get_transform()->set_position(Vector3(0, 0, -5));
    Ref<Camera> camera = Add<Camera>(eye);
    camera->set_orthographic(true);
    camera->set_orthographicSize(1.0f);
    camera->set_clearFlags(2);
    camera->set_backgroundColor(Color(0, 0, 1, 1));
    return eye;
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

    Ref<Material> material = MaterialOf(shader);
    material->set_color(Color(1, 1, 1, 1));
    renderer->set_sharedMaterial(material);
    Ref<MaterialPropertyBlock> block = TarnicNew<MaterialPropertyBlock>();
    block->SetColor(tarnic_string_new("_Color"), Color(1, 0, 0, 1));
    renderer->SetPropertyBlock(block);
    const VorlaEngine::Bounds bounds = renderer->get_bounds();
    EXPECT_FLOAT_EQ(0.5f, bounds.extents.x);
    EXPECT_FLOAT_EQ(0.0f, bounds.center.y);

    Ref<GameObject> eye = MakeEye();
    Camera::GetStatics().onPreRender = TarnicNewStaticDelegate<Camera::CameraCallback, &CountPreRender>();

    made = {quad->GetInstanceID(), eye->GetInstanceID(), mesh->GetInstanceID(), material->GetInstanceID()};
}

// What the second scene's script does: a white sprite one unit across, left of the centre,
// tinted green by its renderer; right of the centre a quad showing a render texture that
// holds a white texture blitted through a red tint, then copied into it by the built-in
// copy.
void BuildSpriteAndBlitScene(::Shader* spriteShader, ::Shader* tintShader, std::vector<int32_t>& made)
{
    Ref<Texture2D> white = SolidTexture(Color(1, 1, 1, 1));
    Ref<Sprite> sprite = Sprite::Create(white, Rect(0, 0, 4, 4), Vector2(0.5f, 0.5f), 4.0f);
    ASSERT_TRUE(sprite.Get() != nullptr);
    Ref<GameObject> left = TarnicNew<GameObject>(tarnic_string_new("Sprite"));
    left->get_transform()->set_position(Vector3(-0.5f, 0, 0));
    Ref<SpriteRenderer> spriteRenderer = Add<SpriteRenderer>(left);
    ASSERT_TRUE(spriteRenderer.Get() != nullptr);
    Ref<Material> spriteMaterial = MaterialOf(spriteShader);
    spriteRenderer->set_sharedMaterial(spriteMaterial);
    spriteRenderer->set_sprite(sprite);
    spriteRenderer->set_color(Color(0, 1, 0, 1));

    Ref<Material> redTint = MaterialOf(tintShader);
    redTint->SetColor(tarnic_string_new("_Tint"), Color(1, 0, 0, 1));
    Ref<RenderTexture> tinted = TarnicNew<RenderTexture>(4, 4, 0, 0);
    Ref<RenderTexture> copy = TarnicNew<RenderTexture>(4, 4, 0, 0);
    VorlaEngine::Graphics::Blit(white, tinted, redTint);
    VorlaEngine::Graphics::Blit(tinted, copy);

    Ref<GameObject> right = TarnicNew<GameObject>(tarnic_string_new("Quad"));
    right->get_transform()->set_position(Vector3(0.5f, 0, 0));
    Ref<MeshFilter> filter = Add<MeshFilter>(right);
    Ref<MeshRenderer> quadRenderer = Add<MeshRenderer>(right);
    Ref<Mesh> mesh = MakeScriptQuad(0.5f);
    Ref<Array<Vector2>> uv = Array<Vector2>::New(4);
    uv->Data()[0] = Vector2(0, 0);
    uv->Data()[1] = Vector2(0, 1);
    uv->Data()[2] = Vector2(1, 0);
    uv->Data()[3] = Vector2(1, 1);
    mesh->set_uv(uv);
    filter->set_sharedMesh(mesh);
    Ref<Material> shown = MaterialOf(tintShader);
    shown->set_mainTexture(copy);
    quadRenderer->set_sharedMaterial(shown);

    Ref<GameObject> eye = MakeEye();
    made = {left->GetInstanceID(),   right->GetInstanceID(),          eye->GetInstanceID(),     white->GetInstanceID(),
            sprite->GetInstanceID(), spriteMaterial->GetInstanceID(), redTint->GetInstanceID(), tinted->GetInstanceID(),
            copy->GetInstanceID(),   mesh->GetInstanceID(),           shown->GetInstanceID()};
}

class ScriptQuadOnMesa : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Mesa.SetUp();
        m_Mesa.Start();
        ASSERT_NE(nullptr, m_Mesa.m_Device);
        // The fixed layouts the graphics start-up resolves (the sprite renderer's among them).
        InitializeStaticVertexFormats();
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
        ::RenderTexture::SetActive(nullptr);
        if (GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseAll();
        LoadedLevelTest::TearDown();
        for (::Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        if (m_Mapper != nullptr) {
            SetManagerInContext(ManagerContext::kScriptMapper, m_SavedMapper);
            GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, m_SavedAlias.c_str());
            DestroySingleObject(m_Mapper);
        }
        CleanupShaders();
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        m_Mesa.TearDown();
    }
    static std::function<void()>& Step() { return MesaScenes::Step(); }

    // A shader with its GLSL ES program, stored and loaded back through the persistent
    // manager as a player's shaders are.
    ::Shader* LoadShader(const char* text, const char* program, const char* file)
    {
        ::Shader* written = NewShader();
        written->TextAsset::SetScript(EngineString(text), false);
        const dynamic_array<uint8_t> blob =
            ShaderDesc::BuildSubProgramBlob({MakeProgramEntry(4, program), MakeProgramEntry(4, "")});
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(written->GetInstanceID(), 0, 1);
        EXPECT_TRUE(AddShaderWithCompressedBlob(writer, 1, *written, CompressSubProgramBlob(blob),
                                                static_cast<uint32_t>(blob.size())));
        const std::string path = m_Folder / file;
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(written);
        ::Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        ::Shader* shader = dynamic_cast<::Shader*>(object);
        if (shader != nullptr)
            m_Shaders.push_back(shader);
        EXPECT_TRUE(shader != nullptr && shader->IsSupported()) << file;
        return shader;
    }

    // The built-in resources the data builder writes, with "Hidden/BlitCopy" found through a
    // script mapper of the test's own.
    void LoadBlitCopy()
    {
        const std::string path = m_Folder / "vorla default resources";
        std::string error;
        ASSERT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
        m_SavedAlias = GetPersistentManager().ResolvePathAlias(kBuiltinResourcesPath).c_str();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        m_Mapper = static_cast<ScriptMapper*>(
            CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Mapper->Reset();
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, path.c_str());
        const BuiltinShaderSource* source = FindBuiltinShaderSource("Hidden/BlitCopy");
        ASSERT_NE(nullptr, source);
        ::Object* object =
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID));
        ::Shader* shader = dynamic_cast<::Shader*>(object);
        ASSERT_NE(nullptr, shader);
        m_Shaders.push_back(shader);
        ASSERT_TRUE(shader->IsSupported());
        m_Mapper->AddShader(*shader);
    }

    // RGBA of the read-back pixel.
    std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    MesaDevice m_Mesa;
    std::vector<::Shader*> m_Shaders;
    std::vector<int32_t> m_Made;
    bool m_OwnsPassState = false;
    ScriptMapper* m_Mapper = nullptr;
    ::Object* m_SavedMapper = nullptr;
    std::string m_SavedAlias;
};

} // namespace

TEST_F(ScriptQuadOnMesa, AScriptsQuadDrawsInItsPropertyBlocksColourOverTheCamerasBackground)
{
    ::Shader* shader = LoadShader(kColorShader, kFlatColourProgram, "shaders.assets");
    ASSERT_NE(nullptr, shader);
    LoadLevel({MesaScenes::SceneScript::StaticClass()}, true);
    Frame();

    bool ran = false;
    Step() = [&] {
        ran = true;
        BuildScene(shader, m_Made);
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

TEST_F(ScriptQuadOnMesa, AScriptsTintedSpriteAndBlittedTextureDrawInTheSameFrame)
{
    LoadBlitCopy();
    ::Shader* spriteShader = LoadShader(kSpriteShader, kSampleSpriteProgram, "sprites.assets");
    ::Shader* tintShader = LoadShader(kTintShader, kTintProgram, "tint.assets");
    ASSERT_TRUE(spriteShader != nullptr && tintShader != nullptr);
    LoadLevel({MesaScenes::SceneScript::StaticClass()}, true);
    Frame();

    bool ran = false;
    Step() = [&] {
        ran = true;
        BuildSpriteAndBlitScene(spriteShader, tintShader, m_Made);
    };
    Frame();
    ASSERT_TRUE(ran);

    // The sprite covers x -1 to 0 and y -0.5 to 0.5, the quad x 0 to 1: 32 pixels a unit.
    const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), Pixel(pixels, 16, 32)) << "the sprite, tinted by its renderer";
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Pixel(pixels, 48, 32)) << "the blits' result on the quad";
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Pixel(pixels, 16, 4));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Pixel(pixels, 48, 60));
}

} // namespace script_quad_on_mesa_tests
