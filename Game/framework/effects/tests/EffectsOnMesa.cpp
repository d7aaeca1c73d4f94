#include "Game/framework/effects/tests/EffectsOnMesa.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/FlatColourProgram.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/tests/ScriptQuad.h"
#include "Tools/data-builder/EffectShaders.h"

namespace EffectTests {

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

Ref<System::Type> TypeOf(TarnicClass* klass)
{
    return static_cast<System::Type*>(ManagedClassGetSystemType(klass));
}

namespace {

const char kFlatShader[] = "Shader \"EffectTests/Flat\" {\n"
                           "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
                           "  SubShader { Pass { Cull Off\n"
                           "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                           "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                           "  } }\n"
                           "}\n";

} // namespace

void EffectsOnMesa::SetUp()
{
    // The camera's image-effect step and the effects take their temporaries from the pool.
    RenderTexturePool::InitializeClass();
    ASSERT_NE(nullptr, Mesa().m_Device);
    InitializeStaticVertexFormats();
    GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
    if (GetGlobalShaderPassStatePtr() == nullptr) {
        CreateGlobalShaderPassState();
        m_OwnsPassState = true;
    }
    LoadedLevelTest::SetUp();
    Step() = nullptr;
    UseBuiltinShaders();
    m_EffectsPath = m_Folder / kEffectShadersFile;
    std::string error;
    ASSERT_TRUE(WriteEffectShadersFile(m_EffectsPath, &error)) << error;
}

void EffectsOnMesa::TearDown()
{
    Step() = nullptr;
    for (int32_t id : m_Made) {
        if (::Object* object = ::Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
    ::RenderTexture::SetActive(nullptr);
    GetRenderTexturePool().ReleaseAll();
    // Everything the test loaded from its shader files, the built-in ones among them.
    for (const char* file : {"vorla default resources", kEffectShadersFile, "flat.assets"}) {
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath((m_Folder / file).c_str(), ids);
        for (int32_t id : ids) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
        }
    }
    if (m_Mapper != nullptr) {
        SetManagerInContext(ManagerContext::kScriptMapper, m_SavedMapper);
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, m_SavedAlias.c_str());
        DestroySingleObject(m_Mapper);
        m_Mapper = nullptr;
    }
    DestroyLevelManagers();
    LoadedLevelTest::TearDown();
    if (m_OwnsPassState)
        DestroyGlobalShaderPassState();
    RenderTexturePool::CleanupClass();
}

MesaDeviceHelper& EffectsOnMesa::Mesa()
{
    static MesaDeviceHelper* device = nullptr;
    if (device == nullptr) {
        device = new MesaDeviceHelper;
        device->SetUp();
        device->Start();
    }
    return *device;
}

// The built-in resources as the data builder writes them, "Hidden/BlitCopy" found through a
// script mapper of the test's own: plain blits copy through it, and materials without a
// shader take the error shader.
void EffectsOnMesa::UseBuiltinShaders()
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
    ::Shader* shader = dynamic_cast<::Shader*>(
        PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID)));
    ASSERT_NE(nullptr, shader);
    m_Mapper->AddShader(*shader);
}

Ref<VorlaEngine::Shader> EffectsOnMesa::EffectShader(const char* name)
{
    const BuiltinShaderSource* source = FindEffectShaderSource(name);
    EXPECT_NE(nullptr, source) << name;
    if (source == nullptr)
        return nullptr;
    ::Shader* shader = dynamic_cast<::Shader*>(
        PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(m_EffectsPath.c_str(), source->localID)));
    EXPECT_TRUE(shader != nullptr && shader->IsSupported()) << name;
    if (shader == nullptr)
        return nullptr;
    return static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader));
}

Ref<VorlaEngine::Shader> EffectsOnMesa::FlatShader()
{
    ::Shader* written = NewShader();
    written->TextAsset::SetScript(EngineString(kFlatShader), false);
    const dynamic_array<uint8_t> blob =
        ShaderDesc::BuildSubProgramBlob({MakeProgramEntry(4, kFlatColourProgram), MakeProgramEntry(4, "")});
    SerializedFileWriter writer(false, false);
    writer.MapInstanceID(written->GetInstanceID(), 0, 1);
    EXPECT_TRUE(AddShaderWithCompressedBlob(writer, 1, *written, CompressSubProgramBlob(blob),
                                            static_cast<uint32_t>(blob.size())));
    const std::string path = m_Folder / "flat.assets";
    EXPECT_TRUE(writer.WriteToFile(path.c_str()));
    DestroySingleObject(written);
    ::Shader* shader =
        dynamic_cast<::Shader*>(PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1)));
    EXPECT_NE(nullptr, shader);
    if (shader == nullptr)
        return nullptr;
    return static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader));
}

void EffectsOnMesa::RunInFrame(const std::function<void()>& step)
{
    if (!m_LevelLoaded) {
        LoadLevel({SceneScript::StaticClass()}, true);
        Frame();
        m_LevelLoaded = true;
    }
    bool ran = false;
    Step() = [&] {
        ran = true;
        step();
    };
    Frame();
    EXPECT_TRUE(ran);
}

Ref<VorlaEngine::GameObject> EffectsOnMesa::MakeObject(const char* name, bool active)
{
    Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
    if (!active)
        object->SetActive(false);
    m_Made.push_back(object->GetInstanceID());
    return object;
}

Ref<VorlaEngine::GameObject> EffectsOnMesa::MakeSquareScene()
{
    Ref<VorlaEngine::GameObject> square = MakeObject("Square");
    m_Square = square;
    Ref<VorlaEngine::MeshFilter> filter = AddTo<VorlaEngine::MeshFilter>(square);
    Ref<VorlaEngine::MeshRenderer> renderer = AddTo<VorlaEngine::MeshRenderer>(square);
    Ref<VorlaEngine::Mesh> mesh = MakeScriptQuad(0.25f);
    m_Made.push_back(mesh->GetInstanceID());
    filter->set_sharedMesh(mesh);
    Ref<VorlaEngine::Material> material = TarnicNew<VorlaEngine::Material>(FlatShader());
    m_Made.push_back(material->GetInstanceID());
    material->set_color(VorlaEngine::Color(1, 1, 1, 1));
    renderer->set_sharedMaterial(material);

    Ref<VorlaEngine::GameObject> eye = MakeObject("Eye", false);
    eye->get_transform()->set_position(VorlaEngine::Vector3(0, 0, -5));
    Ref<VorlaEngine::Camera> camera = AddTo<VorlaEngine::Camera>(eye);
    camera->set_orthographic(true);
    camera->set_orthographicSize(1.0f);
    camera->set_clearFlags(2);
    camera->set_backgroundColor(VorlaEngine::Color(0, 0, 0, 1));
    return eye;
}

int EffectsOnMesa::Taken()
{
    return GetRenderTexturePool().GetTakenCount();
}

std::vector<int> EffectsOnMesa::Pixel(const std::vector<uint8_t>& pixels, int x, int y)
{
    const size_t at = static_cast<size_t>((y * 64 + x) * 4);
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

} // namespace EffectTests

TARNIC_DEFINE_CLASS(EffectTests::SceneScript, "EffectTests", "SceneScript",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, EffectTests::SceneScript, Update); })
