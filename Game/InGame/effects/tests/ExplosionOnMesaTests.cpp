// A type 1 explosion of the effect pool drawn on Mesa with the data builder's art: its
// flash sprite (the sprite shader) and its ring (the ring shader) read back as pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/effects/RingEffects.h"
#include "Game/InGame/effects/SpriteChanger.h"
#include "Game/InGame/effects/tests/EffectFixture.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/sprites/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Tools/data-builder/SampleLevel.h"

namespace {

using Game::InGame::SpriteChanger;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class ExplosionOnMesa : public EffectTests::EffectLevelOf<MesaLoadedLevelTest>
{
protected:
    void SetUp() override
    {
        EffectTests::EffectLevelOf<MesaLoadedLevelTest>::SetUp();
        // A 4-unit flash of warm white and the ring quad, as the content's art describes them.
        WriteArt("flash.assets", {255, 240, 200, 255}, false);
        WriteArt("ring.assets", {255, 255, 255, 255}, true);
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Explosion"));
        Ref<GameObject> flash = Child(prefab, "Flash");
        Ref<VorlaEngine::SpriteRenderer> flashRenderer = flash->AddComponent<VorlaEngine::SpriteRenderer>();
        flashRenderer->set_sharedMaterial(Loaded<VorlaEngine::Material>("flash.assets", kSampleMaterialLocalID));
        Ref<GameObject> ring = Child(prefab, "Ring");
        Ref<VorlaEngine::SpriteRenderer> ringRenderer = ring->AddComponent<VorlaEngine::SpriteRenderer>();
        ringRenderer->set_sharedMaterial(Loaded<VorlaEngine::Material>("ring.assets", kSampleMaterialLocalID));
        ringRenderer->set_sprite(Loaded<VorlaEngine::Sprite>("ring.assets", kSampleSpriteLocalID));
        Ref<SpriteChanger> changer = prefab->AddComponent<SpriteChanger>();
        changer->ringRenderer = ringRenderer;
        changer->sprites = Array<Ref<VorlaEngine::Sprite>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            changer->sprites[i] = Loaded<VorlaEngine::Sprite>("flash.assets", kSampleSpriteLocalID);
        // Row 1: a particle effect of two systems drawn with the flash's material.
        Ref<GameObject> effect = TarnicNew<GameObject>(tarnic_string_new("Effect"));
        for (int32_t i = 0; i < 2; ++i) {
            Ref<VorlaEngine::ParticleSystem> system = AddSystem(effect, Game::InGame::EffectLayers::kScreenLayer);
            system->get_gameObject()->GetComponent<VorlaEngine::Renderer>()->set_sharedMaterial(
                Loaded<VorlaEngine::Material>("flash.assets", kSampleMaterialLocalID));
            system->set_emissionRate(60);
            system->set_startSpeed(0);
        }
        effect->AddComponent<Game::InGame::ParticleEffect>();
        // Row 2: a ring pulse, its quad drawn with the ring shader.
        Ref<GameObject> pulse = TarnicNew<GameObject>(tarnic_string_new("Pulse"));
        Ref<VorlaEngine::SpriteRenderer> pulseQuad = Child(pulse, "Ring")->AddComponent<VorlaEngine::SpriteRenderer>();
        pulseQuad->set_sharedMaterial(Loaded<VorlaEngine::Material>("ring.assets", kSampleMaterialLocalID));
        pulseQuad->set_sprite(Loaded<VorlaEngine::Sprite>("ring.assets", kSampleSpriteLocalID));
        pulse->AddComponent<Game::InGame::RingPulseEffect>();
        MakePool({prefab, effect, pulse});
        // The screen's camera looks along +z at the flash's plane; the field's down at the ring's.
        m_Front = MakeCamera("Front", Vector3(0, 0, -50), Vector3(0, 0, 0), 8);
        m_Top = MakeCamera("Top", Vector3(0, 50, 0), Vector3(90, 0, 0), 20);
    }
    void TearDown() override
    {
        m_Pool->Destroy();
        m_Pool = nullptr;
        for (Ref<GameObject> object : {m_Front->get_gameObject(), m_Top->get_gameObject()})
            DestroyObjectImmediate(static_cast<::Object*>(object->GetNativeObjectPtr()));
        m_Front = m_Top = nullptr;
        // The loaded art's shaders hold programs of this device.
        for (const char* file : {"flash.assets", "ring.assets"}) {
            dynamic_array<int32_t> ids(kMemLabelTempAlloc);
            GetPersistentManager().GetInstanceIDsLoadedFromPath((m_Folder / file).c_str(), ids);
            for (int32_t id : ids)
                if (::Object* object = ::Object::IDToPointer(id))
                    DestroySingleObject(object);
        }
        CleanupShaders();
        EffectTests::EffectLevelOf<MesaLoadedLevelTest>::TearDown();
    }
    void WriteArt(const char* file, std::vector<uint8_t> rgba, bool ring)
    {
        SpriteArt art;
        art.texels = 4;
        art.pixelsPerUnit = 4;
        art.ring = ring;
        art.name = file;
        for (int i = 0; i < 16; ++i)
            art.pixels.insert(art.pixels.end(), rgba.begin(), rgba.end());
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
    Ref<VorlaEngine::Camera> MakeCamera(const char* name, Vector3 at, Vector3 angles, float size)
    {
        Ref<GameObject> eye = TarnicNew<GameObject>(tarnic_string_new(name));
        eye->get_transform()->set_position(at);
        eye->get_transform()->set_eulerAngles(angles);
        Ref<VorlaEngine::Camera> camera = eye->AddComponent<VorlaEngine::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(size);
        camera->set_clearFlags(2);
        camera->set_backgroundColor(Color(0, 0, 0, 1));
        camera->set_enabled(false);
        return camera;
    }
    // One frame seen by one camera, read back.
    std::vector<uint8_t> FrameThrough(Ref<VorlaEngine::Camera> camera)
    {
        m_Front->set_enabled(camera == m_Front);
        m_Top->set_enabled(camera == m_Top);
        Frames(1);
        return m_Mesa.ReadAll();
    }
    static std::vector<int> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
    static int Lit(const std::vector<uint8_t>& pixels)
    {
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            n += pixels[i] + pixels[i + 1] + pixels[i + 2] > 30;
        return n;
    }

    Ref<VorlaEngine::Camera> m_Front;
    Ref<VorlaEngine::Camera> m_Top;
};

TEST_F(ExplosionOnMesa, TheFlashShowsFirstTheRingTurnsRedAtHalfItsLifeAndNothingIsLeftAfterIt)
{
    Ref<SpriteChanger> changer = Spawn<SpriteChanger>(0);
    ASSERT_TRUE(changer);
    changer->SetSpriteAt(1, 1.0f);

    // The first frame: the flash, 4 units (16 pixels) wide at the centre, faded a little.
    std::vector<uint8_t> pixels = FrameThrough(m_Front);
    const std::vector<int> centre = Pixel(pixels, 32, 32);
    EXPECT_GT(centre[0], 150);
    EXPECT_GT(centre[1], 140);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(pixels, 32 + 12, 32)) << "outside the flash";

    // Around half the ring's life: red-orange at about 15.6 units (25 pixels) from the centre,
    // inside the band between 0.825 and 1 of its radius; nothing at its middle.
    int frames = 1;
    while (changer->IsActive() && !(changer->ringActive && changer->progress >= 0.5f) && frames < 40) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(changer->ringActive);
    ASSERT_LT(changer->progress, 0.6f);
    pixels = FrameThrough(m_Top);
    const std::vector<int> band = Pixel(pixels, 32 + 25, 32);
    EXPECT_NEAR(255, band[0], 30);
    EXPECT_NEAR(51, band[1], 40);
    EXPECT_LT(band[2], 30);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(pixels, 32, 32)) << "the ring's middle";

    // Once the explosion is returned nothing of it is drawn by either camera.
    while (changer->IsActive() && frames < 60) {
        Frames(1);
        ++frames;
    }
    ASSERT_FALSE(changer->IsActive());
    EXPECT_LT(changer->m_Age, 0.4f);
    EXPECT_EQ(0, Lit(FrameThrough(m_Top)));
    EXPECT_EQ(0, Lit(FrameThrough(m_Front)));
}

} // namespace

namespace {

TEST_F(ExplosionOnMesa, AParticleEffectLivesWhileACameraSeesItsFirstSystem)
{
    m_Front->set_enabled(true);
    Ref<Game::InGame::ParticleEffect> effect = Spawn<Game::InGame::ParticleEffect>(1);
    ASSERT_TRUE(effect);
    Frames(20);
    ASSERT_TRUE(effect->IsActive());
    EXPECT_GT(Lit(m_Mesa.ReadAll()), 0);
    EXPECT_TRUE(effect->renderers[0]->get_isVisible());
    // Out of the camera's view: returned once a drawn frame found it unseen.
    effect->SetPosition(500, 0, 0);
    Frames(3);
    EXPECT_FALSE(effect->IsActive());
}

} // namespace

namespace {

TEST_F(ExplosionOnMesa, AHeldRingPulseDrawsItsBandInItsColourAndACollapsedOneNothing)
{
    Ref<Game::InGame::RingPulseEffect> pulse = Spawn<Game::InGame::RingPulseEffect>(2);
    ASSERT_TRUE(pulse);
    // 6 units (24 pixels) across its radius, the band from half of it out, in red.
    pulse->Setup(0.05f, 6, 0.5f, Color(1, 0, 0, 1));
    Frames(5);
    ASSERT_EQ(Game::InGame::RingPulseEffect::kHolding, pulse->state);
    std::vector<uint8_t> pixels = FrameThrough(m_Front);
    for (int dx : {18, -18}) {
        SCOPED_TRACE(dx);
        const std::vector<int> band = Pixel(pixels, 32 + dx, 32);
        EXPECT_GT(band[0], 200);
        EXPECT_LT(band[1], 30);
        EXPECT_LT(band[2], 30);
    }
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(pixels, 32, 32)) << "the ring's middle";
    EXPECT_EQ((std::vector<int>{0, 0, 0}), Pixel(pixels, 32 + 28, 32)) << "outside the ring";

    pulse->Collapse();
    Frames(6);
    ASSERT_FALSE(pulse->IsActive());
    EXPECT_EQ(0, Lit(FrameThrough(m_Front)));
}

} // namespace
