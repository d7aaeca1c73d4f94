// The state machine over the game's two fader prefabs, stored in a "resources.assets" by the
// engine's writer and loaded through the resources as the boot loads them; the faders are
// ticked through the machine, and on Mesa the screen fader's overlay is read back as pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/states/RendererInfo.h"
#include "Game/framework/states/SelfDestroyer.h"
#include "Game/framework/states/SpriteColourFader.h"
#include "Game/framework/states/SpritePropertyFader.h"
#include "Game/framework/states/StateMachine.h"
#include "Game/testing/SpriteArtFile.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Tools/data-builder/SampleLevel.h"

namespace {

using Game::SpriteColourFader;
using Game::SpritePropertyFader;
using Game::StateMachine;
using VorlaEngine::Color;

// The overlay's program: the sample sprite program, blended over what is drawn.
const char kOverlayShader[] = "Shader \"Vorla/Overlay\" {\n"
                              "  Properties { _MainTex (\"Sprite\", 2D) = \"white\" {} }\n"
                              "  SubShader { Tags { \"Queue\" = \"Transparent\" }\n"
                              "    Pass { Cull Off ZWrite Off ZTest Always Blend SrcAlpha OneMinusSrcAlpha\n"
                              "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                              "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                              "  } }\n"
                              "}\n";

class MesaDevice : public GLESDeviceOnMesa
{
public:
    using GLESDeviceOnMesa::m_Device;
    using GLESDeviceOnMesa::ReadAll;
    using GLESDeviceOnMesa::SetUp;
    using GLESDeviceOnMesa::Start;
    using GLESDeviceOnMesa::TearDown;
    void TestBody() override {}
};

Ref<System::String> Text(const char* text)
{
    return tarnic_string_new(text);
}

Ref<Array<Ref<System::String>>> Names(const char* first, const char* second)
{
    Ref<Array<Ref<System::String>>> names = Array<Ref<System::String>>::New(2);
    names[0] = Text(first);
    names[1] = Text(second);
    return names;
}

Ref<System::Type> TypeOf(TarnicClass* klass)
{
    return static_cast<System::Type*>(ManagedClassGetSystemType(klass));
}

class FaderStates : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Mesa.SetUp();
        m_Mesa.Start();
        ASSERT_NE(nullptr, m_Mesa.m_Device);
        // The formats' declarations belong to the device they were made for.
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        InitializeStaticVertexFormats();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        if (GetGlobalShaderPassStatePtr() == nullptr) {
            CreateGlobalShaderPassState();
            m_OwnsPassState = true;
        }
        LoadedLevelTest::SetUp();
        WritePrefabs();
    }
    void TearDown() override
    {
        // The property blocks' sheets go with their finalizers, which need not run before
        // the program ends.
        for (Ref<StateMachine>& machine : m_Machines) {
            for (int32_t i = 0; i < machine->m_States->GetLength(); ++i) {
                if (SpritePropertyFader* fader = dynamic_cast<SpritePropertyFader*>(machine->m_States[i].Get()))
                    fader->m_Block->DestroyBlock();
            }
        }
        m_Machines.clear();
        for (int32_t id : m_Made) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        // All that was read from written art (its shader holds programs of this device).
        for (const std::string& file : m_ArtFiles)
            GameTests::DestroyLoadedFrom(file);
        m_ArtFiles.clear();
        SetManagerInContext(ManagerContext::kResourceManager, m_SavedResources);
        if (::Object* loaded = ::Object::IDToPointer(m_LoadedResources))
            DestroySingleObject(loaded);
        LoadedLevelTest::TearDown();
        for (::Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        CleanupShaders();
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        m_Mesa.TearDown();
    }

    // An orthographic camera two units high looking at the origin along +z, clearing to black.
    Ref<VorlaEngine::Camera> FrontCamera()
    {
        Ref<VorlaEngine::GameObject> eye = NewObject("Eye");
        eye->get_transform()->set_position(VorlaEngine::Vector3(0, 0, -5));
        Ref<VorlaEngine::Camera> camera =
            TarnicCast<VorlaEngine::Camera>(eye->AddComponent(TypeOf(VorlaEngine::Camera::StaticClass())).Get());
        camera->set_orthographic(true);
        camera->set_orthographicSize(1.0f);
        camera->set_clearFlags(2);
        camera->set_backgroundColor(Color(0, 0, 0, 1));
        return camera;
    }

    // The two prefabs, each a root with its fader script and a child "Overlay" with a
    // sprite renderer, listed by the resource manager under the configuration's names.
    void WritePrefabs()
    {
        const std::string path = m_Folder / std::string("resources.assets");
        ResourceManager* resources = static_cast<ResourceManager*>(
            CreateObjectByClassID(ResourceManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        std::vector<::Object*> objects = {resources};
        std::vector<int64_t> scriptOf = {0};
        std::vector<::Object*> made;
        const struct
        {
            const char* name;
            TarnicClass* klass;
        } prefabs[] = {{Game::GameConfig::kScreenFaderState, SpriteColourFader::StaticClass()},
                       {Game::GameConfig::kPropertyFaderState, SpritePropertyFader::StaticClass()}};
        for (const auto& prefab : prefabs) {
            ::GameObject* root = CreateGameObjectWithTransform(prefab.name);
            ::Object* script = CreateScriptAssetForClass(prefab.klass);
            EngineString error;
            ::Object* behaviour = AddComponentUnchecked(*root, 114, nullptr, &error);
            static_cast<::ScriptBehaviour*>(behaviour)->SetScript(script->GetInstanceID());
            ::GameObject* overlay = CreateGameObjectWithTransform("Overlay");
            overlay->GetTransform()->SetParent(root->GetTransform(), false);
            ::Object* sprite = AddComponentUnchecked(*overlay, 212, nullptr, &error);
            ASSERT_NE(nullptr, sprite) << error.c_str();
            resources->AddResource(prefab.name, root->GetInstanceID());
            const int64_t scriptID = static_cast<int64_t>(objects.size() + 3);
            for (::Object* object : std::vector<::Object*>{root, root->GetTransform(), script, behaviour, overlay,
                                                           overlay->GetTransform(), sprite}) {
                objects.push_back(object);
                scriptOf.push_back(object == behaviour ? scriptID : 0);
            }
            made.push_back(root); // the overlay goes with it
            made.push_back(script);
        }
        SerializedFileWriter writer(false, false);
        for (size_t i = 0; i < objects.size(); ++i)
            writer.MapInstanceID(objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
        for (size_t i = 0; i < objects.size(); ++i) {
            const LocalSerializedObjectIdentifier script{scriptOf[i] != 0 ? 0 : -1, scriptOf[i]};
            ASSERT_TRUE(writer.AddObject(static_cast<int64_t>(i + 1), *objects[i], script));
        }
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        for (::Object* object : made)
            DestroyObjectImmediate(object);
        DestroySingleObject(resources);
        m_SavedResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        ::Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        ASSERT_NE(nullptr, dynamic_cast<ResourceManager*>(loaded));
        m_LoadedResources = loaded->GetInstanceID();
        SetManagerInContext(ManagerContext::kResourceManager, loaded);
    }

    Ref<VorlaEngine::GameObject> NewObject(const char* name)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(Text(name));
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    // A machine over the table, its states' objects destroyed with the test.
    Ref<StateMachine> MakeMachine(Ref<Array<Ref<System::String>>> names)
    {
        Ref<VorlaEngine::GameObject> boot = NewObject("Boot");
        Ref<StateMachine> machine = TarnicNew<StateMachine>(boot->get_transform(), names);
        for (int32_t i = 0; i < machine->m_States->GetLength(); ++i) {
            if (VorlaEngine::Component* component = dynamic_cast<VorlaEngine::Component*>(machine->m_States[i].Get()))
                m_Made.push_back(component->get_gameObject()->GetInstanceID());
        }
        m_Machines.push_back(machine);
        return machine;
    }

    template <class T> T* State(Ref<StateMachine> machine, int index)
    {
        return dynamic_cast<T*>(machine->m_States[index].Get());
    }

    ::Shader* LoadOverlayShader()
    {
        ::Shader* written = NewShader();
        written->TextAsset::SetScript(EngineString(kOverlayShader), false);
        const dynamic_array<uint8_t> blob =
            ShaderDesc::BuildSubProgramBlob({MakeProgramEntry(4, kSampleSpriteProgram), MakeProgramEntry(4, "")});
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(written->GetInstanceID(), 0, 1);
        EXPECT_TRUE(AddShaderWithCompressedBlob(writer, 1, *written, CompressSubProgramBlob(blob),
                                                static_cast<uint32_t>(blob.size())));
        const std::string path = m_Folder / std::string("overlay.assets");
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(written);
        ::Shader* shader =
            dynamic_cast<::Shader*>(PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1)));
        if (shader != nullptr)
            m_Shaders.push_back(shader);
        EXPECT_TRUE(shader != nullptr && shader->IsSupported());
        return shader;
    }

    std::vector<int> Pixel(int x, int y)
    {
        const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    MesaDevice m_Mesa;
    std::vector<int32_t> m_Made;
    std::vector<std::string> m_ArtFiles;
    std::vector<::Shader*> m_Shaders;
    ::Object* m_SavedResources = nullptr;
    int32_t m_LoadedResources = 0;
    // In scanned memory, so that the machines outlive the test body until the tear-down.
    std::vector<Ref<StateMachine>, TarnicScannedAllocator<Ref<StateMachine>>> m_Machines;
    bool m_OwnsPassState = false;
};

} // namespace

TEST_F(FaderStates, ChangesShowHideAndFadeTheRightStates)
{
    Ref<StateMachine> machine = MakeMachine(Game::GameConfig::GetStatics().stateNames);
    ASSERT_EQ(2, machine->m_States->GetLength());
    SpriteColourFader* screen = State<SpriteColourFader>(machine, 0);
    SpritePropertyFader* property = State<SpritePropertyFader>(machine, 1);
    ASSERT_TRUE(screen != nullptr && property != nullptr);
    // Init hid both and hung them under the boot object.
    EXPECT_FALSE(screen->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(property->get_gameObject()->get_activeSelf());
    EXPECT_EQ("Boot", tarnic_string_to_utf8(screen->get_transform()->get_parent()->get_name().Get()));
    EXPECT_FALSE(machine->HasState());
    EXPECT_EQ(-1, machine->m_CurrentIndex);

    // Cover at once in white: shown, then covered.
    machine->ChangeState(0, 0, 1, 1, 1, 1);
    EXPECT_EQ(0, machine->m_CurrentIndex);
    EXPECT_TRUE(screen->get_gameObject()->get_activeSelf());
    const Color covered = screen->m_Renderer->get_color();
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), (std::vector<float>{covered.r, covered.g, covered.b, covered.a}));
    EXPECT_FALSE(machine->IsBusy());
    EXPECT_TRUE(machine->IsIdle());

    // The same index: only the fade runs (a hidden state would stay hidden).
    screen->get_gameObject()->SetActive(false);
    machine->ChangeStateB(0, 1, 0, 0, 0, 1);
    EXPECT_FALSE(screen->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(machine->IsBusy());
    screen->get_gameObject()->SetActive(true);

    // Another index: the current one is hidden, the new one fades in without being shown.
    machine->ChangeStateB(1, 0.5f, 1, 1, 1, 1);
    EXPECT_EQ(1, machine->m_CurrentIndex);
    EXPECT_FALSE(screen->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(property->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(property->IsFading());

    // The property fader, ticked through the machine: 0.5, then 1 with the fade ended.
    machine->Update(0.25f);
    EXPECT_FLOAT_EQ(0.5f, property->GetValue());
    EXPECT_TRUE(machine->HasState());
    machine->Update(0.25f);
    EXPECT_FLOAT_EQ(1.0f, property->GetValue());
    EXPECT_FALSE(property->IsFading());
    // Tick false and not fading: the state is hidden and dropped.
    machine->Update(0.25f);
    EXPECT_FALSE(machine->HasState());
    EXPECT_FALSE(machine->IsBusy());
    EXPECT_FALSE(machine->IsIdle());
    machine->Update(0.25f);
    EXPECT_FALSE(machine->HasState());

    // A fade-out of 0 on a shown property sprite: 0 at once, and the state stays.
    machine->ChangeState(1, 0, 1, 1, 1, 1);
    EXPECT_TRUE(property->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(0.0f, property->GetValue());
    for (int i = 0; i < 3; ++i) {
        machine->Update(0.1f);
        EXPECT_TRUE(machine->HasState());
        EXPECT_TRUE(property->Tick(0.1f));
    }
    EXPECT_FLOAT_EQ(0.0f, property->GetValue());

    // The screen fader: fade-out of 0 covers at once without a fade; a fade-in over 1 s
    // ticked by 0.5 reaches alpha 0.5, then 0, and the next tick lets the state go.
    machine->ChangeState(0, 0, 0.2f, 0.4f, 0.6f, 0.3f);
    EXPECT_FALSE(screen->IsFading());
    EXPECT_FLOAT_EQ(1.0f, screen->m_Renderer->get_color().a);
    EXPECT_FLOAT_EQ(0.4f, screen->m_Renderer->get_color().g);
    EXPECT_TRUE(screen->Tick(0.1f));
    machine->ChangeStateB(0, 1, 0.2f, 0.4f, 0.6f, 1);
    machine->Update(0.5f);
    EXPECT_FLOAT_EQ(0.5f, screen->m_Renderer->get_color().a);
    machine->Update(0.5f);
    EXPECT_FLOAT_EQ(0.0f, screen->m_Renderer->get_color().a);
    EXPECT_FALSE(screen->IsFading());
    EXPECT_TRUE(machine->HasState());
    EXPECT_FALSE(screen->Tick(0.5f));
    machine->Update(0.5f);
    EXPECT_FALSE(machine->HasState());
    EXPECT_FALSE(screen->get_gameObject()->get_activeSelf());
}

TEST_F(FaderStates, AnEmptyNameKeepsItsSlotEmpty)
{
    Ref<StateMachine> machine = MakeMachine(Names("", Game::GameConfig::kPropertyFaderState));
    EXPECT_EQ(nullptr, machine->m_States[0].Get());
    SpritePropertyFader* property = State<SpritePropertyFader>(machine, 1);
    ASSERT_NE(nullptr, property);
    EXPECT_FALSE(property->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(property->m_Renderer);
    // A change to the empty slot raises the null-reference error.
    bool raised = false;
    try {
        machine->ChangeState(0, 0, 1, 1, 1, 1);
    } catch (const TarnicExceptionWrapper& wrapper) {
        raised = tarnic_class_get_full_name(wrapper.GetException()->GetClass()) == "System.NullReferenceException";
    }
    EXPECT_TRUE(raised);
}

// The property fader's white cover, drawn with the game's fading sprite art: a fade-out covers
// the frame and keeps it covered, a fade-in reveals it, and the state goes once the frame shows.
TEST_F(FaderStates, ThePropertyFaderCoversOnFadeOutAndRevealsOnFadeInOnMesa)
{
    SpriteArt art;
    art.texels = 4;
    art.pixelsPerUnit = 4;
    art.fade = true;
    art.name = "Cover";
    art.pixels.assign(4 * 4 * 4, 255);
    const std::string path = m_Folder / std::string("cover.assets");
    std::string error;
    ASSERT_TRUE(GameTests::WriteSpriteArtFile(path, art, &error)) << error;
    m_ArtFiles.push_back(path);
    Ref<VorlaEngine::Sprite> sprite = GameTests::LoadedFromFile<VorlaEngine::Sprite>(path, kSampleSpriteLocalID);
    Ref<VorlaEngine::Material> material =
        GameTests::LoadedFromFile<VorlaEngine::Material>(path, kSampleMaterialLocalID);
    ASSERT_TRUE(sprite && material);
    Ref<StateMachine> machine = MakeMachine(Game::GameConfig::GetStatics().stateNames);
    SpritePropertyFader* cover = State<SpritePropertyFader>(machine, 1);
    ASSERT_NE(nullptr, cover);
    cover->m_Renderer->set_sprite(sprite);
    cover->m_Renderer->set_sharedMaterial(material);
    cover->m_Renderer->get_transform()->set_localScale(VorlaEngine::Vector3(4, 4, 1));

    FrontCamera();

    // The banner's cover: over 0.5 s from a shown frame to a white one, which stays.
    machine->ChangeState(1, 0.5f, 1, 1, 1, 1);
    Frame();
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(32, 32)) << "the fade-out starts from the frame";
    machine->Update(0.25f);
    Frame();
    for (int channel : Pixel(32, 32))
        EXPECT_TRUE(channel == 127 || channel == 128) << channel;
    machine->Update(0.25f);
    machine->Update(0.25f);
    Frame();
    EXPECT_EQ((std::vector<int>{255, 255, 255}), Pixel(32, 32)) << "covered";
    EXPECT_TRUE(machine->HasState()) << "a covering state stays";

    // The start of play: revealed over 0.5 s, then the state goes with nothing left on screen.
    machine->ChangeStateB(1, 0.5f, 1, 1, 1, 1);
    Frame();
    EXPECT_EQ((std::vector<int>{255, 255, 255}), Pixel(32, 32)) << "the fade-in starts covered";
    machine->Update(0.25f);
    Frame();
    for (int channel : Pixel(32, 32))
        EXPECT_TRUE(channel == 127 || channel == 128) << channel;
    machine->Update(0.25f);
    Frame();
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(32, 32)) << "revealed";
    machine->Update(0.25f);
    EXPECT_FALSE(machine->HasState());
    Frame();
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(32, 32));
}

TEST_F(FaderStates, TheScreenFaderCoversAndRevealsTheFrameOnMesa)
{
    ::Shader* shader = LoadOverlayShader();
    ASSERT_NE(nullptr, shader);
    Ref<StateMachine> machine = MakeMachine(Game::GameConfig::GetStatics().stateNames);
    SpriteColourFader* screen = State<SpriteColourFader>(machine, 0);
    ASSERT_NE(nullptr, screen);
    // The overlay: a white sprite one unit across, scaled over the camera's two-unit view.
    Ref<VorlaEngine::Texture2D> white = TarnicNew<VorlaEngine::Texture2D>(4, 4);
    Ref<Array<Color>> pixels = Array<Color>::New(16);
    for (int i = 0; i < 16; ++i)
        pixels->Data()[i] = Color(1, 1, 1, 1);
    white->SetPixels(0, 0, 4, 4, pixels);
    white->Apply(false);
    Ref<VorlaEngine::Sprite> sprite =
        VorlaEngine::Sprite::Create(white, VorlaEngine::Rect(0, 0, 4, 4), VorlaEngine::Vector2(0.5f, 0.5f), 4.0f);
    Ref<VorlaEngine::Material> material =
        TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader)));
    m_Made.push_back(white->GetInstanceID());
    m_Made.push_back(sprite->GetInstanceID());
    m_Made.push_back(material->GetInstanceID());
    screen->m_Renderer->set_sprite(sprite);
    screen->m_Renderer->set_sharedMaterial(material);
    screen->m_Renderer->get_transform()->set_localScale(VorlaEngine::Vector3(4, 4, 1));

    FrontCamera();

    machine->ChangeState(0, 0, 1, 1, 1, 1);
    Frame();
    EXPECT_EQ((std::vector<int>{255, 255, 255}), Pixel(32, 32));
    EXPECT_EQ((std::vector<int>{255, 255, 255}), Pixel(2, 61));

    machine->ChangeStateB(0, 0.5f, 1, 1, 1, 1);
    machine->Update(0.25f);
    Frame();
    const std::vector<int> grey = Pixel(32, 32);
    for (int channel : grey)
        EXPECT_TRUE(channel == 127 || channel == 128) << channel;

    machine->Update(0.25f);
    Frame();
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(32, 32));
    machine->Update(0.25f);
    EXPECT_FALSE(machine->HasState());
}

TEST_F(FaderStates, RendererInfoAndSelfDestroyer)
{
    Ref<VorlaEngine::GameObject> object = NewObject("Info");
    Ref<VorlaEngine::SpriteRenderer> renderer = TarnicCast<VorlaEngine::SpriteRenderer>(
        object->AddComponent(TypeOf(VorlaEngine::SpriteRenderer::StaticClass())).Get());
    Ref<Game::RendererInfo> info =
        TarnicCast<Game::RendererInfo>(object->AddComponent(TypeOf(Game::RendererInfo::StaticClass())).Get());
    ASSERT_TRUE(info);
    EXPECT_FLOAT_EQ(1.0f, info->GetFactor());
    info->m_Renderer = renderer;
    EXPECT_TRUE(info->IsRendererEnabled());
    renderer->set_enabled(false);
    EXPECT_FALSE(info->IsRendererEnabled());

    Ref<VorlaEngine::GameObject> doomed = NewObject("Doomed");
    const int32_t id = doomed->GetInstanceID();
    Ref<Game::SelfDestroyer> destroyer =
        TarnicCast<Game::SelfDestroyer>(doomed->AddComponent(TypeOf(Game::SelfDestroyer::StaticClass())).Get());
    ASSERT_TRUE(destroyer);
    destroyer->DestroyNow();
    EXPECT_EQ(nullptr, ::Object::IDToPointer(id)) << "gone in the same frame";
}
