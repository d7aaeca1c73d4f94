// Fixture for the shooters: a pooled projectile that records how it was started (standing
// in for the bullet and the shootable projectile), the hub's bullet pool made from a stored
// definition of it (rows 0, 1 and 4), a field camera looking down -z at the origin, and a
// level script that runs a hook every frame of the player loop.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ProjectileStart.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/testing/FieldCraft.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Game/testing/PoolObjects.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace ShooterTests {

struct StartRecord
{
    int32_t kind;
    int32_t row;
    VorlaEngine::Vector3 position;
    VorlaEngine::Vector3 direction;
    bool muzzleFlash;
    bool useMuzzleOffset;
    float speed;
    float acceleration;
    float advance;
    int32_t frame;
};

// Test-side state: what started, whether starts are accepted, the frame counter.
inline std::vector<StartRecord> g_Starts;
inline bool g_Accept = true;
inline int32_t g_Frame = 0;
inline std::function<void(float)> g_FrameHook;

class FixtureProjectile final : public Game::Actor,
                                public virtual Game::InGame::IBulletStart,
                                public virtual Game::InGame::IShotStart
{
    TARNIC_CLASS(FixtureProjectile, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }

    void SetMover(Ref<System::Object> mover) override { m_Mover = mover; }
    void SetHandlers(Ref<System::Object> handlers, Ref<System::Object>) override { m_Mover = handlers; }
    bool Init(Ref<Game::Actor>, int32_t row, VorlaEngine::Vector3& direction, bool muzzleFlash, bool useMuzzleOffset,
              float speed, float acceleration, float advance) override
    {
        return Record(row, direction, muzzleFlash, useMuzzleOffset, speed, acceleration, advance);
    }
    bool Init(Ref<Game::Actor>, int32_t row, VorlaEngine::Vector3 direction, float speed, float acceleration,
              float advance) override
    {
        return Record(row, direction, false, false, speed, acceleration, advance);
    }

    Ref<System::Object> m_Mover;

private:
    bool Record(int32_t row, VorlaEngine::Vector3 direction, bool muzzleFlash, bool useMuzzleOffset, float speed,
                float acceleration, float advance)
    {
        if (!g_Accept) {
            Kill();
            return false;
        }
        g_Starts.push_back({m_Id.GetSubKind(), row, GetPosition(), direction, muzzleFlash, useMuzzleOffset, speed,
                            acceleration, advance, g_Frame});
        return true;
    }
};

class FrameHookDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(FrameHookDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (g_FrameHook)
            g_FrameHook(VorlaEngine::Time::get_deltaTime());
        ++g_Frame;
    }
};

// The fixed step of the game's frames.
constexpr double kStep = 0.016667;

// Over the loaded level, or over it on Mesa, which keeps its square display (m_VirtualScreen
// false): the shooters work in viewport terms, so the screen's size changes nothing they
// compute.
template <class Base> class ShooterTestOf : public Base
{
protected:
    using ShooterTest = ShooterTestOf;

    void SetUp() override
    {
        Base::SetUp();
        if (m_VirtualScreen)
            GetScreenManager().SetResolutionImmediate(640, 1136, true, 0);
        g_Starts.clear();
        g_Accept = true;
        g_Frame = 0;
        g_FrameHook = nullptr;
        m_Control = TarnicNew<Game::InGame::InGameControl>();
        Ref<VorlaEngine::GameObject> cameraObject = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Field"));
        this->m_Roots.push_back(cameraObject->GetInstanceID());
        m_Control->fieldCamera = cameraObject->AddComponent<VorlaEngine::Camera>();
        m_Control->fieldCamera->set_orthographic(true);
        m_Control->fieldCamera->set_orthographicSize(5.68f);
        cameraObject->get_transform()->set_position(VorlaEngine::Vector3(0, 0, 10));
        cameraObject->get_transform()->set_rotation(
            VorlaEngine::Quaternion::LookRotation(VorlaEngine::Vector3(0, 0, -1)));
        Game::InGame::InGameSystem::GetStatics().control = m_Control;
        EXPECT_EQ(1u, this->LoadLevel({FrameHookDriver::StaticClass()}, true).size());
    }
    void TearDown() override
    {
        g_FrameHook = nullptr;
        GameTests::DestroyPoolObjects(m_Pool.Get());
        m_Pool = nullptr;
        Game::InGame::InGameSystem::GetStatics() = Game::InGame::InGameSystem::Statics{};
        m_Control = nullptr;
        this->DestroyLevelManagers();
        Base::TearDown();
    }
    // The hub's bullet pool with these many projectiles in rows 0 (hostile), 1 (player) and 4.
    void MakePool(int32_t hostile, int32_t player, int32_t special)
    {
        const std::string path = this->m_Folder / ("projectiles" + std::to_string(m_Pools++) + ".assets");
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{hostile}, {player}, {0}, {0}, {special}},
                                                       FixtureProjectile::StaticClass()));
        this->m_Paths.push_back(path);
        Ref<Game::DataAsset> definition = GameTests::ReadPoolDefinitionFile(path);
        ASSERT_TRUE(definition);
        m_Pool = TarnicNew<Game::InGame::BulletPool>();
        m_Pool->Create(8, definition);
        Game::InGame::InGameSystem::GetStatics().projectilePool = m_Pool;
    }
    // Frames of the player loop at the fixed step.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            this->Frame(kStep);
    }
    // Degrees from a to b on the screen plane, positive clockwise.
    static float ClockwiseDegrees(VorlaEngine::Vector3 a, VorlaEngine::Vector3 b)
    {
        return static_cast<float>(std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * -180.0 / M_PI);
    }

    Ref<Game::InGame::InGameControl> m_Control;
    Ref<Game::InGame::BulletPool> m_Pool;
    int m_Pools = 0;
    bool m_VirtualScreen = true;
};

using ShooterTest = ShooterTestOf<LoadedLevelTest>;

} // namespace ShooterTests
