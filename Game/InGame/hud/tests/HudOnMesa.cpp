// The HUD over the in-game hub on the OpenGL ES device under Mesa: the score, best and
// lives texts the hub's frame writes, read back as pixels (each digit sprite a colour of
// its own).
#include <gtest/gtest.h>

#include <vector>

#include "Game/InGame/hud/tests/HudFixture.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Tools/data-builder/SampleLevel.h"

namespace {

using Game::InGame::InGameSystem;
using VorlaEngine::Vector3;

class HudOnMesa : public HudTests::HudSceneOf<MesaLoadedLevelTest>
{
protected:
    void SetUp() override
    {
        MesaLoadedLevelTest::SetUp();
        UseBuiltinShaders({"UI/Default"});
        ::Shader* shader = m_Mapper->FindShader("UI/Default");
        ASSERT_NE(nullptr, shader);
        m_Material = TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader)));
        m_Roots.push_back(m_Material->GetInstanceID());
        WriteMeterArt();
        // The fixture's scene on this device (its base set-up already ran).
        SetUpScene();
    }
    void TearDown() override
    {
        TearDownScene();
        for (int32_t id : m_Roots) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        m_Roots.clear();
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath((m_Folder / "vorla default resources").c_str(), ids);
        for (int32_t id : ids) {
            if (::Object* object = ::Object::IDToPointer(id); dynamic_cast<::Shader*>(object) != nullptr)
                DestroySingleObject(object);
        }
        // The meter art's objects, its shader holding programs of this device.
        ids.clear();
        GetPersistentManager().GetInstanceIDsLoadedFromPath((m_Folder / kMeterArt).c_str(), ids);
        for (int32_t id : ids) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        CleanupShaders();
        MesaLoadedLevelTest::TearDown();
    }
    Ref<VorlaEngine::Material> GlyphMaterial() override { return m_Material; }
    Ref<VorlaEngine::Material> MeterMaterial() override
    {
        return Loaded<VorlaEngine::Material>(kSampleMaterialLocalID);
    }
    Ref<VorlaEngine::Sprite> MeterSprite() override { return Loaded<VorlaEngine::Sprite>(kSampleSpriteLocalID); }

    static constexpr const char* kMeterArt = "meter.assets";
    // The content's boss meter art: a white square of 4 texels at 4 a unit with the meter shader.
    void WriteMeterArt()
    {
        SpriteArt art;
        art.texels = 4;
        art.pixelsPerUnit = 4;
        art.gameShader = FindGameSpriteShader("meter");
        art.name = "Meter";
        art.pixels.assign(4 * 4 * 4, 255);
        SampleSharedAssets assets;
        std::string error;
        ASSERT_TRUE(MakeSpriteArtAssets(assets, art, &error)) << error;
        SerializedFileWriter writer(false, false);
        for (const auto& entry : assets.objects)
            writer.MapInstanceID(entry.second->GetInstanceID(), 0, entry.first);
        for (const auto& entry : assets.objects)
            ASSERT_TRUE(AddSampleSharedAsset(writer, entry.first, *entry.second, assets));
        ASSERT_TRUE(writer.WriteToFile((m_Folder / kMeterArt).c_str()));
    }
    template <class T> Ref<T> Loaded(int64_t localID)
    {
        const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID((m_Folder / kMeterArt).c_str(), localID);
        return TarnicCast<T>(static_cast<TarnicObject*>(GetManagedWrapperForInstanceID(id)));
    }

    static int Red(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t at = static_cast<size_t>((y * 64 + x) * 4);
        return pixels[at + 1] == 0 && pixels[at + 2] == 0 ? pixels[at] : -1;
    }
    // The digits of a row, read at the centres of four digits right-aligned at x = 0.
    static std::vector<int> Digits(const std::vector<uint8_t>& pixels, int row)
    {
        std::vector<int> digits;
        for (int x : {16, 28, 36, 44})
            digits.push_back(Red(pixels, x, row) / 20 - 1);
        return digits;
    }

    Ref<VorlaEngine::Material> m_Material;
};

} // namespace

TEST_F(HudOnMesa, TheScoreDrawsItsDigitsTheBestFollowsAndTheLivesShowTwo)
{
    // Score above, best below, lives to the right; the camera sees x -24..8, y -16..16 at
    // 2 pixels a unit.
    m_Hud->m_ScoreText->get_transform()->set_localPosition(Vector3(0, 8, 0));
    m_Hud->m_BestText->get_transform()->set_localPosition(Vector3(0, -8, 0));
    m_Hud->m_LivesText->get_transform()->set_localPosition(Vector3(8, 0, 0));
    Ref<VorlaEngine::GameObject> eye = NewObject("Eye");
    eye->get_transform()->set_position(Vector3(-8, 0, -5));
    Ref<VorlaEngine::Camera> camera = eye->AddComponent<VorlaEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(16.0f);
    camera->set_clearFlags(2);
    camera->set_backgroundColor(VorlaEngine::Color(0, 0, 0, 1));

    InGameSystem::GetStatics().score->AddScore(1234);
    Frames(1);
    Frame();
    const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
    const std::vector<int> expected{1, 2, 3, 4};
    EXPECT_EQ(expected, Digits(pixels, 16));
    EXPECT_EQ(expected, Digits(pixels, 48)) << "the best display follows the score";
    EXPECT_EQ(2, Red(pixels, 60, 32) / 20 - 1) << "lives";
    EXPECT_EQ(0, Red(pixels, 8, 16)) << "nothing left of the score";
}

TEST_F(HudOnMesa, TheBossMeterDrawsItsBarFilledUpToItsValue)
{
    // The meter a tenth of its size: a bar 10 units wide and 1 high at the origin; the camera
    // sees x and y -8..8 at 4 pixels a unit, the bar from x = 12 to 52 on row 32.
    Ref<Game::InGame::HudMeter> meter = m_Hud->m_BossGauge;
    ASSERT_TRUE(meter->m_Ready);
    meter->get_transform()->set_localScale(Vector3(0.1f, 0.1f, 1));
    // Measured again at that size (its first block goes).
    meter->m_PropertyBlock->DestroyBlock();
    meter->Init();
    Ref<VorlaEngine::GameObject> eye = NewObject("Eye");
    eye->get_transform()->set_position(Vector3(0, 0, -5));
    Ref<VorlaEngine::Camera> camera = eye->AddComponent<VorlaEngine::Camera>();
    camera->set_orthographic(true);
    camera->set_orthographicSize(8.0f);
    camera->set_clearFlags(2);
    camera->set_backgroundColor(VorlaEngine::Color(0, 0, 0, 1));

    m_Hud->SetBossGaugeShown(true, 0);
    Frames(100);
    ASSERT_TRUE(m_Hud->IsBossGaugeReady());
    struct Case
    {
        float value;
        int left;  // red at x = 20
        int right; // red at x = 44
    };
    const Case cases[] = {{0.5f, 255, 64}, {1.0f, 255, 255}, {-1.0f, 64, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_Hud->SetBossGaugeValue(c.value);
        Frames(1);
        Frame();
        const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
        auto red = [&](int x, int y) { return static_cast<int>(pixels[static_cast<size_t>((y * 64 + x) * 4)]); };
        EXPECT_NEAR(c.left, red(20, 32), 2);
        EXPECT_NEAR(c.right, red(44, 32), 2);
        EXPECT_EQ(0, red(6, 32)) << "nothing beyond the bar";
    }
}
