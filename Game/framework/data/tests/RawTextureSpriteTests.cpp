// The raw texture sprite through the player loop on the OpenGL ES device under Mesa: a
// packed file of ten PVRTC frames in the persistent data folder, played one frame an update
// onto a sprite renderer, the shown frame read back as pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Game/framework/data/DataFileReader.h"
#include "Game/framework/data/RawTextureSprite.h"
#include "Game/framework/data/tests/PackedFileWriter.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Tools/data-builder/SampleLevel.h"

namespace {

using Game::RawTextureSprite;
using VorlaEngine::Camera;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

// The sample level's sprite program: the sprite's texel times the renderer's colour.
const char kSpriteShader[] = "Shader \"Vorla/SpriteTint\" {\n"
                             "  Properties { _MainTex (\"Sprite\", 2D) = \"black\" {} }\n"
                             "  SubShader { Pass { Cull Off ZWrite Off ZTest Always\n"
                             "    Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
                             "    Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n"
                             "  } }\n"
                             "}\n";

// An 8 x 8 PVRTC 4 bpp image of one opaque colour (5-bit red and green, 4-bit blue): four
// blocks of colour A with modulation 0.
std::vector<uint8_t> SolidPvrtc(int r5, int g5, int b4)
{
    const uint32_t colours = 0x8000u | static_cast<uint32_t>(r5) << 10 | static_cast<uint32_t>(g5) << 5 |
                             static_cast<uint32_t>(b4) << 1 | 0x80000000u;
    std::vector<uint8_t> out;
    for (int block = 0; block < 4; ++block) {
        DataTests::PutInt(out, 0);
        DataTests::PutInt(out, static_cast<int32_t>(colours));
    }
    return out;
}

// Ten frames "shot0001" to "shot0010" in DDS containers: red, except the last, green.
std::vector<uint8_t> TenFrames()
{
    std::vector<DataTests::PackedEntry> entries;
    for (int frame = 1; frame <= 10; ++frame) {
        const std::vector<uint8_t> pixels = frame == 10 ? SolidPvrtc(0, 31, 0) : SolidPvrtc(31, 0, 0);
        char name[16];
        std::snprintf(name, sizeof(name), "shot%04d", frame);
        entries.push_back({name, DataTests::DdsEntry(pixels), static_cast<int32_t>(pixels.size())});
    }
    return DataTests::PackedFile(entries, 16);
}

class RawSpriteOnMesa : public MesaLoadedLevelTest
{
protected:
    void SetUp() override
    {
        MesaLoadedLevelTest::SetUp();
        ASSERT_TRUE(DataTests::WriteFile(DataTests::InPersistentFolder("frames.pak"), TenFrames()));
        m_Shader = LoadShader();
    }
    void TearDown() override
    {
        for (Ref<GameObject>& made : m_Made)
            if (VorlaEngine::Object::op_Implicit(made))
                VorlaEngine::Object::DestroyImmediate(made);
        m_Made.clear();
        for (Ref<VorlaEngine::Material>& material : m_Materials)
            if (::Object* object = ::Object::IDToPointer(material->GetInstanceID()))
                DestroyObjectImmediate(object);
        m_Materials.clear();
        // The sprites' textures go at the end of a frame.
        Frame();
        m_Sprite = nullptr;
        m_Renderer = nullptr;
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        CleanupShaders();
        MesaLoadedLevelTest::TearDown();
    }

    ::Shader* LoadShader()
    {
        ::Shader* written = NewShader();
        written->TextAsset::SetScript(EngineString(kSpriteShader), false);
        const dynamic_array<uint8_t> blob =
            ShaderDesc::BuildSubProgramBlob({MakeProgramEntry(4, kSampleSpriteProgram), MakeProgramEntry(4, "")});
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(written->GetInstanceID(), 0, 1);
        EXPECT_TRUE(AddShaderWithCompressedBlob(writer, 1, *written, CompressSubProgramBlob(blob),
                                                static_cast<uint32_t>(blob.size())));
        const std::string path = m_Folder / "sprites.assets";
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(written);
        ::Shader* shader =
            dynamic_cast<::Shader*>(PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1)));
        EXPECT_TRUE(shader != nullptr && shader->IsSupported());
        return shader;
    }

    Ref<GameObject> Keep(Ref<GameObject> gameObject)
    {
        m_Made.push_back(gameObject);
        return gameObject;
    }

    // The camera two units high over a blue background, the renderer on a child of the
    // sprite's object, the sprite configured as a scene would before it wakes.
    void MakeScene()
    {
        Ref<GameObject> eye = Keep(TarnicNew<GameObject>(tarnic_string_new("Eye")));
        eye->get_transform()->set_position(Vector3(0, 0, -5));
        Ref<Camera> camera = eye->AddComponent<Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(1.0f);
        camera->set_clearFlags(2);
        camera->set_backgroundColor(Color(0, 0, 1, 1));

        Ref<GameObject> holder = Keep(TarnicNew<GameObject>(tarnic_string_new("Movie")));
        holder->SetActive(false);
        Ref<GameObject> shown = Keep(TarnicNew<GameObject>(tarnic_string_new("Screen")));
        shown->get_transform()->SetParent(holder->get_transform());
        m_Renderer = shown->AddComponent<SpriteRenderer>();
        m_Materials.push_back(
            TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(m_Shader))));
        m_Renderer->set_sharedMaterial(m_Materials.back());
        m_Sprite = holder->AddComponent<RawTextureSprite>();
        m_Sprite->m_Renderer = m_Renderer;
        m_Sprite->m_TextureSize = Vector2(8, 8);
        m_Sprite->m_DisplaySize = Vector2(1, 1);
        m_Sprite->m_BaseOffset = 16;
        m_Sprite->m_FileName = tarnic_string_new("frames.pak");
        m_Sprite->m_FramePrefix = tarnic_string_new("shot");
        holder->SetActive(true); // wakes: Setup
        ASSERT_TRUE(m_Sprite->m_Reader);
    }

    // Waits (at most 5 s) for the worker to hand over a frame.
    bool WaitForFrame()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (__atomic_load_n(reinterpret_cast<void**>(&m_Sprite->m_Pending), __ATOMIC_SEQ_CST) == nullptr) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    std::vector<int> Centre()
    {
        const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
        const size_t at = static_cast<size_t>((32 * 64 + 32) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    ::Shader* m_Shader = nullptr;
    std::vector<Ref<GameObject>> m_Made;
    std::vector<Ref<VorlaEngine::Material>> m_Materials;
    Ref<RawTextureSprite> m_Sprite;
    Ref<SpriteRenderer> m_Renderer;
};

const std::vector<int> kRed = {255, 0, 0, 255};
const std::vector<int> kGreen = {0, 255, 0, 255};
const std::vector<int> kBlue = {0, 0, 255, 255};

} // namespace

TEST_F(RawSpriteOnMesa, PlaysOneFrameAnUpdateAndKeepsTheLastShown)
{
    ASSERT_NO_FATAL_FAILURE(MakeScene());
    m_Sprite->Restart();
    EXPECT_TRUE(m_Sprite->m_Reader->IsOpen());
    EXPECT_EQ(1, m_Sprite->m_Frame);
    EXPECT_FALSE(m_Sprite->IsVisible()) << "hidden until the first frame arrives";
    EXPECT_TRUE(m_Sprite->IsBusy());
    EXPECT_FLOAT_EQ(0.125f, m_Sprite->get_transform()->get_localScale().x);
    EXPECT_NEAR(1.0f / 30, m_Sprite->m_FrameTime, 1e-7f);

    // Each update shows the frame that arrived and asks for the next one.
    for (int update = 1; update <= 9; ++update) {
        SCOPED_TRACE(update);
        ASSERT_TRUE(WaitForFrame());
        Frame();
        EXPECT_EQ(update + 1, m_Sprite->m_Frame);
        EXPECT_TRUE(m_Sprite->IsVisible());
        if (update == 1) {
            EXPECT_EQ(kRed, Centre()) << "the first frame's colour";
        }
    }
    // The tenth update shows frame 10 and ends playing.
    ASSERT_TRUE(WaitForFrame());
    Frame();
    EXPECT_FALSE(m_Sprite->m_Playing);
    EXPECT_FALSE(m_Sprite->IsBusy());
    EXPECT_EQ(kGreen, Centre());
    Frame();
    EXPECT_EQ(kGreen, Centre()) << "the last frame stays";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(nullptr, m_Sprite->m_Pending.Get()) << "no eleventh frame was asked for";

    // Playing again while the file is open changes nothing.
    const int frame = m_Sprite->m_Frame;
    EXPECT_TRUE(m_Sprite->Play(tarnic_string_new("frames.pak"), tarnic_string_new("shot")));
    EXPECT_EQ(frame, m_Sprite->m_Frame);
    EXPECT_TRUE(m_Sprite->IsVisible());

    m_Sprite->Stop();
    EXPECT_FALSE(m_Sprite->IsVisible());
    EXPECT_FALSE(m_Sprite->m_Reader->IsOpen());
    Frame();
    EXPECT_EQ(kBlue, Centre());
}

TEST_F(RawSpriteOnMesa, AFileOutsideThePersistentFolderOrMissingIsRefusedHidden)
{
    ASSERT_NO_FATAL_FAILURE(MakeScene());
    const char* names[] = {"absent.pak", "../frames.pak", "sub/frames.pak", "..", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        m_Renderer->set_enabled(true);
        LogCapture log;
        EXPECT_FALSE(m_Sprite->Play(tarnic_string_new(name), tarnic_string_new("shot")));
        EXPECT_FALSE(m_Sprite->IsVisible());
        EXPECT_FALSE(m_Sprite->m_Reader->IsOpen());
    }
    EXPECT_FALSE(m_Sprite->Play(nullptr, tarnic_string_new("shot")));
    Frame();
    EXPECT_EQ(kBlue, Centre());
}

TEST_F(RawSpriteOnMesa, RestartWithoutItsRendererAndDestructionCloseTheReader)
{
    ASSERT_NO_FATAL_FAILURE(MakeScene());
    EXPECT_TRUE(m_Sprite->Play(m_Sprite->m_FileName, m_Sprite->m_FramePrefix));
    ASSERT_TRUE(m_Sprite->m_Reader->IsOpen());
    VorlaEngine::Object::DestroyImmediate(m_Renderer->get_gameObject());
    m_Sprite->Restart();
    EXPECT_FALSE(m_Sprite->m_Reader->IsOpen());
    EXPECT_FALSE(m_Sprite->m_Playing);
    Frame();

    // Destroying the sprite's object releases its reader.
    ASSERT_NO_FATAL_FAILURE(MakeScene());
    m_Sprite->Restart();
    Ref<Game::DataFileReader> reader = m_Sprite->m_Reader;
    ASSERT_TRUE(reader->IsOpen());
    VorlaEngine::Object::DestroyImmediate(m_Sprite->get_gameObject());
    EXPECT_FALSE(reader->IsOpen());
}
