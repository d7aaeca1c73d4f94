// The bombs of the game's own projectile pool drawn on Mesa: the content (Content/) built by
// the data builder and loaded back through the persistent manager, the pool filled from its
// stored definition, a bomb spawned from it, set up as its thrower sets it up and ticked by
// the in-game hub's world update in the player loop, seen by a camera placed as the in-game
// field camera (15 degrees, 431.44 above the play plane, the field layer only). A bomb's
// sprite must be drawn where the bomb is on the virtual screen: a sprite left on the screen
// layer at field coordinates is culled by the field camera, and the bomb flies unseen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActor.h"
#include "Game/InGame/effects/EffectLayers.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/framework/time/FixedStep.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Tools/data-builder/content/ContentBuild.h"

namespace BombDrawTests {

using Game::InGame::EffectActor;
using Game::InGame::InGameSystem;
using VorlaEngine::Vector3;

// The hub's frame: the world update of every pool at the fixed step.
class BombWorldDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(BombWorldDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update() { InGameSystem::UpdateWorld(Game::kTick, Game::kTick); }
};

bool NoSound(int32_t, int32_t)
{
    return false;
}
bool NotPlaying(int32_t)
{
    return false;
}

constexpr int kSide = 128;

class BombsOnMesa : public MesaLoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_DisplaySize = kSide;
        MesaLoadedLevelTest::SetUp();
        ASSERT_EQ(1u, LoadLevel({BombWorldDriver::StaticClass()}, true).size());
        const std::filesystem::path data = m_Folder / "Data";
        std::filesystem::create_directories(data);
        std::string error;
        {
            ContentBuild build;
            ASSERT_TRUE(build.Load(VORLA_CONTENT_FOLDER, &error)) << error;
            ASSERT_TRUE(build.Write(data.string(), &error)) << error;
        }
        // The written files name each other by their names in the Data folder, as the
        // player reads them.
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            m_Files.push_back(entry.path().filename().string());
            GetPersistentManager().SetPathAlias(m_Files.back().c_str(), entry.path().c_str());
        }
        m_Resources = (data / "resources.assets").string();
        ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(m_Resources.c_str()));
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(m_Resources.c_str(), ids);
        Ref<Game::DataAsset> definition;
        for (int32_t id : ids) {
            auto* behaviour = dynamic_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
            if (behaviour != nullptr && std::string(behaviour->GetName()) == "Projectile Pool")
                definition = Ref<Game::DataAsset>(
                    TarnicIsInst<Game::DataAsset>(static_cast<TarnicObject*>(behaviour->GetInstance())));
        }
        ASSERT_TRUE(definition) << "the content's projectile pool";

        // The sorting layer the bombs draw in, as the data builder writes the project's.
        TagManager& tags = GetTagManager();
        const auto bullets = static_cast<uint32_t>(Game::InGame::Bullet::kFriendlyLayer);
        if (!tags.IsSortingLayerIDValid(bullets))
            tags.AddSortingLayer("Player Bullets", bullets);

        InGameSystem::Statics& s = InGameSystem::GetStatics();
        Ref<VorlaEngine::GameObject> eye = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Field Camera"));
        m_Roots.push_back(eye->GetInstanceID());
        m_Camera = eye->AddComponent<VorlaEngine::Camera>();
        m_Camera->set_fieldOfView(15);
        m_Camera->set_cullingMask(1 << Game::InGame::EffectLayers::kFieldLayer);
        m_Camera->set_clearFlags(2);
        m_Camera->set_backgroundColor(VorlaEngine::Color(0, 0, 0, 1));
        eye->get_transform()->set_position(Vector3(0, 431.43881f, 0));
        eye->get_transform()->set_eulerAngles(Vector3(90, 0, 0));
        s.control = TarnicNew<Game::InGame::InGameControl>();
        s.control->fieldCamera = m_Camera;
        s.control->fieldCameraHeight = 431.43881f;
        m_Pool = TarnicNew<Game::InGame::BulletPool>();
        m_Pool->Create(Game::InGame::BulletPool::kKind, definition);
        s.projectilePool = m_Pool;
        Game::InGame::Player::Sounds() = {&NoSound, &NotPlaying, &NoSound, &NotPlaying};
    }
    void TearDown() override
    {
        if (m_Pool)
            m_Pool->Destroy();
        m_Pool = nullptr;
        m_Camera = nullptr;
        InGameSystem::GetStatics() = InGameSystem::Statics{};
        Game::InGame::Player::ResetSounds();
        // Every object read from the content's files (the prefabs and the art they use).
        std::vector<std::string> paths = {m_Resources};
        for (const std::string& name : m_Files)
            paths.push_back(name);
        for (const std::string& path : paths) {
            if (path.empty())
                continue;
            dynamic_array<int32_t> ids(kMemLabelTempAlloc);
            GetPersistentManager().GetInstanceIDsLoadedFromPath(path.c_str(), ids);
            for (int32_t id : ids)
                if (Object* object = Object::IDToPointer(id))
                    DestroySingleObject(object);
            GetPersistentManager().UnloadStream(path.c_str(), true);
        }
        for (const std::string& name : m_Files)
            GetPersistentManager().SetPathAlias(name.c_str(), "");
        m_Files.clear();
        // The content's sprite shaders hold programs of this device.
        CleanupShaders();
        DestroyLevelManagers();
        MesaLoadedLevelTest::TearDown();
    }
    Ref<EffectActor> SpawnBomb(int32_t row, Vector3 at)
    {
        Ref<Game::Actor> item;
        EXPECT_TRUE(m_Pool->Spawn(row, item, at.x, at.y, at.z)) << "row " << row;
        return Ref<EffectActor>(TarnicIsInst<EffectActor>(item.Get()));
    }

    // The lit pixels of the frame just drawn: how many, and their centre (pixels from the
    // bottom left, as the device reads them back).
    struct Lit
    {
        int count = 0;
        float x = 0;
        float y = 0;
        int width = 0;
    };
    Lit ReadLit()
    {
        const std::vector<uint8_t> pixels = m_Mesa.ReadAll(kSide, kSide);
        Lit lit;
        int left = kSide, right = -1;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const size_t at = static_cast<size_t>((y * kSide + x) * 4);
                if (pixels[at] + pixels[at + 1] + pixels[at + 2] <= 60)
                    continue;
                ++lit.count;
                lit.x += static_cast<float>(x) + 0.5f;
                lit.y += static_cast<float>(y) + 0.5f;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (lit.count > 0) {
            lit.x /= static_cast<float>(lit.count);
            lit.y /= static_cast<float>(lit.count);
            lit.width = right - left + 1;
        }
        return lit;
    }

    std::string m_Resources;
    std::vector<std::string> m_Files;
    Ref<VorlaEngine::Camera> m_Camera;
    Ref<Game::InGame::BulletPool> m_Pool;
};

// Each bomb of the pool, a few frames into its flight: its sprite's pixels are centred where
// the field camera sees the bomb's virtual-screen point, about as wide as what it hits.
TEST_F(BombsOnMesa, EachBombsSpriteIsDrawnWhereTheBombIsOnTheScreen)
{
    struct Case
    {
        const char* name;
        int32_t row;
        bool hostile;
        Vector3 at;      // the spawn's field point
        Vector3 heading; // flat, in the play plane
        float hitWidth;  // virtual-screen pixels across what the bomb erases
        int frames;
    };
    const Case cases[] = {
        // Thrown by boss E's flank gun from its gun port's field point, toward the craft.
        {"hostile bomb", 2, true, Vector3(12, 0, 20), Vector3(-0.6f, 0, -0.8f), 2 * EffectActor::kHostileRadius, 14},
        // The craft's level-2 bomb, fanned out five segments wide.
        {"player bomb", 3, false, Vector3(0, 0, 0), Vector3(0.6f, 0, 0.8f), 1.3f * EffectActor::kBlastRadius, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<EffectActor> bomb = SpawnBomb(c.row, c.at);
        ASSERT_TRUE(bomb);
        if (c.hostile) {
            VorlaEngine::Vector2 flat(c.heading.x, c.heading.z);
            bomb->SetupHostile(nullptr, flat, nullptr);
        } else {
            Vector3 heading = c.heading;
            bomb->SetupBomb(nullptr, 2, heading, false);
        }
        for (int i = 0; i < c.frames; ++i)
            Frame(Game::kTick);
        ASSERT_TRUE(bomb->IsActive());
        ASSERT_EQ(1, bomb->state) << "in flight";
        const Vector3 screen = bomb->screenPosition;
        EXPECT_GT(std::abs(screen.y - c.at.z * 10), 40.0f) << "it has flown";
        const Vector3 seen = m_Camera->WorldToViewportPoint(Vector3(screen.x / 10, 0, screen.y / 10));
        const Lit lit = ReadLit();
        ASSERT_GT(lit.count, 0) << "nothing drawn";
        EXPECT_NEAR(seen.x * kSide, lit.x, 1.5f);
        EXPECT_NEAR(seen.y * kSide, lit.y, 1.5f);
        // The view is 113.6 field units (1136 virtual pixels) across its 128 pixels.
        const float expected = c.hitWidth / 1136.0f * kSide;
        EXPECT_GT(static_cast<float>(lit.width), expected * 0.6f);
        EXPECT_LT(static_cast<float>(lit.width), expected * 1.6f);
        bomb->Kill();
        Frame(Game::kTick);
        EXPECT_EQ(0, ReadLit().count) << "nothing left once the bomb is back in the pool";
    }
}

} // namespace BombDrawTests

TARNIC_DEFINE_CLASS(BombDrawTests::BombWorldDriver, "GameTests", "BombWorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BombDrawTests::BombWorldDriver, Update); })
