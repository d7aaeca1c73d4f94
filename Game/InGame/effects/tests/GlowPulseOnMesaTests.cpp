// A screen pulse and the craft's glow of the effect pool drawn on Mesa with the data builder's
// screen-pulse and craft-glow shaders: the pulse's quad shows the controller's play-field picture
// at its peak and nothing once it has run out; the glow swells with its phase and fades.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/InGame/effects/GlowEffects.h"
#include "Game/InGame/effects/tests/EffectFixture.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/sprites/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Tools/data-builder/SampleLevel.h"

namespace GlowPulseOnMesaTests {

using Game::InGame::ScreenPulseEffect;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class GlowAndPulseOnMesa : public EffectTests::EffectLevelOf<MesaLoadedLevelTest>
{
protected:
    void SetUp() override
    {
        EffectTests::EffectLevelOf<MesaLoadedLevelTest>::SetUp();
        // The play-field picture: a field camera's texture, green with a red left half (a quad on
        // a layer only it sees).
        Ref<VorlaEngine::RenderTexture> picture = TarnicNew<VorlaEngine::RenderTexture>(64, 64, 16, 0);
        m_Roots.push_back(picture->GetInstanceID());
        picture->Create();
        Ref<GameObject> field = TarnicNew<GameObject>(tarnic_string_new("Field"));
        m_Roots.push_back(field->GetInstanceID());
        Ref<VorlaEngine::Camera> fieldCamera = field->AddComponent<VorlaEngine::Camera>();
        fieldCamera->set_clearFlags(2);
        fieldCamera->set_backgroundColor(Color(0, 0.8f, 0.2f, 1));
        fieldCamera->set_cullingMask(1 << kPictureLayer);
        field->get_transform()->set_position(Vector3(0, 0, -50));
        fieldCamera->set_orthographic(true);
        fieldCamera->set_orthographicSize(8);
        fieldCamera->set_depth(-10);
        fieldCamera->set_targetTexture(picture);
        m_Control->renderTexture = picture;
        WriteArt(kArtFile, FindGameSpriteShader("screen-pulse"));
        WriteArt(kPlainFile, 0);
        Ref<GameObject> half = TarnicNew<GameObject>(tarnic_string_new("Left Half"));
        m_Roots.push_back(half->GetInstanceID());
        half->set_layer(kPictureLayer);
        half->get_transform()->set_position(Vector3(-4, 0, 0));
        half->get_transform()->set_localScale(Vector3(8, 16, 1));
        Ref<VorlaEngine::SpriteRenderer> red = half->AddComponent<VorlaEngine::SpriteRenderer>();
        red->set_sharedMaterial(Loaded<VorlaEngine::Material>(kPlainFile, kSampleMaterialLocalID));
        red->set_sprite(Loaded<VorlaEngine::Sprite>(kPlainFile, kSampleSpriteLocalID));
        red->set_color(Color(1, 0, 0, 1));
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Screen Pulse"));
        Ref<VorlaEngine::SpriteRenderer> quad = prefab->AddComponent<VorlaEngine::SpriteRenderer>();
        quad->set_sharedMaterial(Loaded<VorlaEngine::Material>(kArtFile, kSampleMaterialLocalID));
        quad->set_sprite(Loaded<VorlaEngine::Sprite>(kArtFile, kSampleSpriteLocalID));
        prefab->AddComponent<ScreenPulseEffect>();
        // Row 1: the craft's glow, an 8-unit quad with the craft-glow shader; its two sprites off.
        WriteArt(kGlowFile, FindGameSpriteShader("craft-glow"));
        Ref<GameObject> glowPrefab = TarnicNew<GameObject>(tarnic_string_new("Glow"));
        Ref<GameObject> glowQuad = Child(glowPrefab, "Glow Quad");
        glowQuad->get_transform()->set_localScale(Vector3(8, 8, 1));
        Ref<Game::InGame::PlayerGlowEffect> glow = glowPrefab->AddComponent<Game::InGame::PlayerGlowEffect>();
        glow->glowRenderer = glowQuad->AddComponent<VorlaEngine::SpriteRenderer>();
        glow->glowRenderer->set_sharedMaterial(Loaded<VorlaEngine::Material>(kGlowFile, kSampleMaterialLocalID));
        TarnicCast<VorlaEngine::SpriteRenderer>(glow->glowRenderer.Get())
            ->set_sprite(Loaded<VorlaEngine::Sprite>(kGlowFile, kSampleSpriteLocalID));
        glow->spriteA = Child(glowPrefab, "A")->AddComponent<VorlaEngine::SpriteRenderer>();
        glow->spriteB = Child(glowPrefab, "B")->AddComponent<VorlaEngine::SpriteRenderer>();
        MakePool({prefab, glowPrefab});
        // The screen camera looks along +z at the quad's plane, 16 units across its 64 pixels.
        Ref<GameObject> eye = TarnicNew<GameObject>(tarnic_string_new("Front"));
        eye->get_transform()->set_position(Vector3(0, 0, -50));
        m_Front = eye->AddComponent<VorlaEngine::Camera>();
        m_Front->set_orthographic(true);
        m_Front->set_orthographicSize(8);
        m_Front->set_clearFlags(2);
        m_Front->set_backgroundColor(Color(0, 0, 0, 1));
        m_Front->set_cullingMask(~(1 << kPictureLayer));
    }
    void TearDown() override
    {
        m_Pool->Destroy();
        m_Pool = nullptr;
        DestroyObjectImmediate(static_cast<::Object*>(m_Front->get_gameObject()->GetNativeObjectPtr()));
        m_Front = nullptr;
        // The loaded art's shaders hold programs of this device.
        for (const char* file : {kArtFile, kPlainFile, kGlowFile}) {
            dynamic_array<int32_t> ids(kMemLabelTempAlloc);
            GetPersistentManager().GetInstanceIDsLoadedFromPath((m_Folder / file).c_str(), ids);
            for (int32_t id : ids)
                if (::Object* object = ::Object::IDToPointer(id))
                    DestroySingleObject(object);
        }
        CleanupShaders();
        EffectTests::EffectLevelOf<MesaLoadedLevelTest>::TearDown();
    }
    // A white 1-unit quad as the content's art writes it, with one of the game's sprite shaders
    // (0: the plain sprite shader).
    void WriteArt(const char* file, int gameShader)
    {
        SpriteArt art;
        art.texels = 4;
        art.pixelsPerUnit = 4;
        art.gameShader = gameShader;
        art.name = file;
        art.pixels.assign(4 * 4 * 4, 255);
        SampleSharedAssets assets;
        std::string error;
        ASSERT_TRUE(MakeSpriteArtAssets(assets, art, &error)) << error;
        SerializedFileWriter writer(false, false);
        for (const auto& entry : assets.objects)
            writer.MapInstanceID(entry.second->GetInstanceID(), 0, entry.first);
        for (const auto& entry : assets.objects)
            ASSERT_TRUE(AddSampleSharedAsset(writer, entry.first, *entry.second, assets));
        ASSERT_TRUE(writer.WriteToFile((m_Folder / file).c_str()));
    }
    template <class T> Ref<T> Loaded(const char* file, int64_t localID)
    {
        const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID((m_Folder / file).c_str(), localID);
        Ref<T> object = TarnicCast<T>(static_cast<TarnicObject*>(GetManagedWrapperForInstanceID(id)));
        EXPECT_TRUE(object) << file << " " << localID;
        return object;
    }
    std::vector<int> Pixel(int x, int y)
    {
        const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    static constexpr const char* kArtFile = "screen-pulse.assets";
    static constexpr const char* kPlainFile = "plain.assets";
    static constexpr const char* kGlowFile = "craft-glow.assets";
    static constexpr int32_t kPictureLayer = 30;
    Ref<VorlaEngine::Camera> m_Front;
};

TEST_F(GlowAndPulseOnMesa, AtItsPeakThePulseShowsThePlayFieldPictureAndHalfASecondLaterNothing)
{
    Ref<ScreenPulseEffect> pulse = Spawn<ScreenPulseEffect>(0);
    ASSERT_TRUE(pulse);
    ASSERT_NE(0, FindGameSpriteShader("screen-pulse"));
    int frames = 0;
    while (pulse->IsRising() && frames < 20) {
        Frames(1);
        ++frames;
    }
    ASSERT_FALSE(pulse->IsRising());
    ASSERT_EQ(1, pulse->GetStrength());
    // The picture where it lies on the screen, fully shown: red on the left, green on the right.
    const std::vector<int> left = Pixel(16, 32);
    EXPECT_GT(left[0], 230);
    EXPECT_LT(left[1], 20);
    const std::vector<int> right = Pixel(48, 32);
    EXPECT_LT(right[0], 20);
    EXPECT_NEAR(204, right[1], 12);
    EXPECT_NEAR(51, right[2], 12);

    Frames(30);
    EXPECT_FALSE(pulse->IsActive());
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(16, 32));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(48, 32));
}

TEST_F(GlowAndPulseOnMesa, TheGlowSwellsWithItsPhaseAndIsGoneOnceFaded)
{
    Ref<Game::InGame::PlayerGlowEffect> glow = Spawn<Game::InGame::PlayerGlowEffect>(1);
    ASSERT_TRUE(glow);
    // Phase near 0: the disc at its widest, about half bright 2 units (8 pixels) out.
    Frames(1);
    EXPECT_GT(Pixel(32, 32)[0], 230);
    EXPECT_NEAR(120, Pixel(40, 32)[0], 25);
    // Phase 0.5: the disc at half its size, nothing 2 units out.
    Frames(29);
    EXPECT_GT(Pixel(32, 32)[0], 200);
    EXPECT_LT(Pixel(40, 32)[0], 10);
    // Faded out from 2 s on, alive until 2.4 s.
    Frames(95);
    ASSERT_TRUE(glow->IsActive());
    EXPECT_GT(glow->m_Age, 2.0f);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(32, 32));
}

} // namespace GlowPulseOnMesaTests
