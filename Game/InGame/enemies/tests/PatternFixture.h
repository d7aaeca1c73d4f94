// Fixture for the attack patterns: the hub's bullet pool made from a stored definition (row
// 0 hostile bullets, row 1 bullets that stand in for the enemy, row 4 shootable projectiles),
// a published projectile table of 30 rows, the collision system, a field camera looking down
// -z, and a level script that runs each frame of the player loop: the pool's tick, then the
// pattern's Update, then a note of every projectile that started since the last frame.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/testing/FieldCraft.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Game/testing/PoolObjects.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace PatternTests {

// The fixed step of the game's frames.
constexpr double kStep = 0.016667;

// One projectile as first seen after the frame it started in.
struct Fired
{
    bool shot; // a shootable projectile (row 4) rather than a bullet
    int frame;
    VorlaEngine::Vector3 position;
    VorlaEngine::Vector3 direction;
    float speed;
    float age;
    Game::Actor* actor;
};

inline std::function<void(float)> g_FrameHook;
inline int g_Frame = 0;

class PatternFrameDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(PatternFrameDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (g_FrameHook)
            g_FrameHook(VorlaEngine::Time::get_deltaTime());
        ++g_Frame;
    }
};

// Stands in for the enemy part: its enemy, the field camera and its state bits.
class PatternPart final : public System::Object, public virtual Game::InGame::IEnemyBehaviourOwner
{
    TARNIC_CLASS(PatternPart, System::Object)

public:
    Ref<Game::Actor> GetEnemy() override { return m_Enemy; }
    Ref<VorlaEngine::Camera> GetScreenCamera() override { return m_Camera; }
    bool HasState(int32_t mask) override { return (m_State & mask) != 0; }

    Ref<Game::Actor> m_Enemy;
    Ref<VorlaEngine::Camera> m_Camera;
    int32_t m_State;
};

class PatternTest : public LoadedLevelTest
{
protected:
    using Vector3 = VorlaEngine::Vector3;

    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        GetScreenManager().SetResolutionImmediate(640, 1136, true, 0);
        g_FrameHook = nullptr;
        g_Frame = 0;
        m_Fired.clear();
        Statics().control = TarnicNew<Game::InGame::InGameControl>();
        Ref<VorlaEngine::GameObject> cameraObject = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Field"));
        m_Roots.push_back(cameraObject->GetInstanceID());
        Statics().control->fieldCamera = cameraObject->AddComponent<VorlaEngine::Camera>();
        Statics().control->fieldCamera->set_orthographic(true);
        Statics().control->fieldCamera->set_orthographicSize(5.68f);
        cameraObject->get_transform()->set_position(Vector3(0, 0, 10));
        cameraObject->get_transform()->set_rotation(VorlaEngine::Quaternion::LookRotation(Vector3(0, 0, -1)));
        Statics().collisionSystem = TarnicNew<Game::InGame::CollisionSystem>();
        Statics().collisionSystem->Setup();
        EXPECT_EQ(1u, LoadLevel({PatternFrameDriver::StaticClass()}, true).size());
        PublishTable();
    }
    void TearDown() override
    {
        g_FrameHook = nullptr;
        TearDownPool();
        m_Behaviour = nullptr;
        m_Part = nullptr;
        Game::InGame::BulletTable::GetStatics().instance = nullptr;
        Statics() = Game::InGame::InGameSystem::Statics{};
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
    }
    // Destroys the pool's objects; a test may make another after.
    void TearDownPool()
    {
        GameTests::DestroyPoolObjects(m_Pool.Get());
        m_Pool = nullptr;
        Statics().projectilePool = nullptr;
    }
    static Game::InGame::InGameSystem::Statics& Statics() { return Game::InGame::InGameSystem::GetStatics(); }

    // A projectile table of 30 rows, each one frame of radius 4.
    void PublishTable()
    {
        LogCapture log; // the component's own Awake at AddComponent finds no rows
        Add(Game::InGame::BulletTable::StaticClass());
        GameObject* object = dynamic_cast<GameObject*>(Object::IDToPointer(m_Roots.back()));
        ::ScriptBehaviour* behaviour = nullptr;
        for (size_t i = 0; object != nullptr && i < object->GetComponentCount(); ++i) {
            if (object->GetComponentAtIndex(i)->GetClassID() == ::ScriptBehaviour::kClassID)
                behaviour = static_cast<::ScriptBehaviour*>(object->GetComponentAtIndex(i));
        }
        ASSERT_NE(nullptr, behaviour);
        Ref<Game::InGame::BulletTable> table(static_cast<Game::InGame::BulletTable*>(behaviour->GetInstance()));
        for (int32_t i = 0; i < 30; ++i) {
            Ref<Game::InGame::BulletTable::DefinitionEntry> entry =
                TarnicNew<Game::InGame::BulletTable::DefinitionEntry>();
            Ref<Game::InGame::BulletDef> def = TarnicNew<Game::InGame::BulletDef>();
            def->radius = 4;
            entry->definition = def;
            entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(1);
            table->definitionEntries->Add(entry);
        }
        for (int32_t i = 0; i < 5; ++i) {
            Ref<Game::InGame::BulletTable::VanishEntry> entry = TarnicNew<Game::InGame::BulletTable::VanishEntry>();
            entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(2);
            table->vanishEntries->Add(entry);
        }
        table->Awake();
    }
    // The hub's bullet pool: `bullets` hostile bullets, four enemy stand-ins, `shots`
    // shootable projectiles (their prefab a made object with the projectile's component).
    void MakePool(int32_t bullets, int32_t shots)
    {
        const std::string path = m_Folder / ("patterns" + std::to_string(m_Pools++) + ".assets");
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, {{bullets}, {4}, {0}, {0}, {shots}},
                                                       Game::InGame::Bullet::StaticClass()));
        m_Paths.push_back(path);
        m_Pool = TarnicNew<Game::InGame::BulletPool>();
        m_Pool->Create(Game::InGame::BulletPool::kKind, GameTests::ReadPoolDefinitionFile(path));
        if (shots > 0) {
            Ref<VorlaEngine::GameObject> prefab = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Orb"));
            m_Roots.push_back(prefab->GetInstanceID());
            prefab->AddComponent<Game::InGame::Shot>();
            m_Pool->m_Rows[4].Prefab = prefab;
        }
        Statics().projectilePool = m_Pool;
    }
    // enemy -> base -> body -> the pattern's object; the enemy a live actor at the origin,
    // the base at `base` (world units), gun ports at `ports`.
    template <class T> Ref<T> MakePattern(std::vector<Vector3> ports, Vector3 base = Vector3(0, 0, 0))
    {
        Ref<Game::Actor> enemy;
        EXPECT_TRUE(m_Pool->Spawn(1, enemy, 0, 0, 0));
        Ref<VorlaEngine::GameObject> baseObject = Child("Base", enemy->get_transform());
        baseObject->get_transform()->set_localPosition(base);
        Ref<VorlaEngine::GameObject> body = Child("Body", baseObject->get_transform());
        Ref<VorlaEngine::GameObject> own = Child("Pattern", body->get_transform());
        Ref<T> pattern = own->AddComponent<T>();
        const int32_t count = static_cast<int32_t>(ports.size());
        pattern->m_GunPortCount = count;
        pattern->m_GunPortOffsets = Array<Vector3>::New(count);
        for (int32_t i = 0; i < count; ++i)
            pattern->m_GunPortOffsets[i] = ports[static_cast<size_t>(i)];
        m_Part = TarnicNew<PatternPart>();
        m_Part->m_Enemy = enemy;
        m_Part->m_Camera = Statics().control->fieldCamera;
        pattern->Init(m_Part);
        pattern->AimDefault();
        m_Behaviour = pattern;
        m_Seen.assign(2, std::vector<uint64_t>());
        g_FrameHook = [this](float dt) { Tick(dt); };
        return pattern;
    }
    // A craft the player manager targets, seen at screen point (x, y): it stands, as the
    // game's craft does, at the matching point of the field plane.
    Ref<Game::InGame::Player> PlacePlayer(float x, float y)
    {
        if (!Statics().playerManager)
            Statics().playerManager = TarnicNew<Game::InGame::PlayerManager>();
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Craft"));
        m_Roots.push_back(object->GetInstanceID());
        Ref<Game::InGame::Player> craft = object->AddComponent<Game::InGame::Player>();
        // Not pooled: its caches are set here, as the pool's Init would.
        craft->m_CachedGameObject = object;
        craft->m_CachedTransform = object->get_transform();
        const Vector3 at = GameTests::FieldPointSeenAt(Statics().control->fieldCamera, x, y);
        craft->SetPosition(at.x, at.y, at.z);
        Statics().playerManager->m_SlotActive[0] = true;
        Statics().playerManager->m_CurrentPlayers[0] = craft;
        return craft;
    }
    Ref<VorlaEngine::GameObject> Child(const char* name, Ref<VorlaEngine::Transform> parent)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        object->get_transform()->SetParent(parent, false);
        return object;
    }
    // The play step: the pool's tick, the pattern's update, then the note of new projectiles.
    void Tick(float dt)
    {
        m_Pool->MarkTick();
        m_Pool->TickAll(dt);
        if (m_Behaviour)
            m_Behaviour->Update(dt);
        if (m_AfterTick)
            m_AfterTick();
        Note();
    }
    // Every projectile of rows 0 and 4 that is active under an id not seen before.
    void Note()
    {
        const int32_t rows[2] = {0, 4};
        for (int32_t r = 0; r < 2; ++r) {
            Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(rows[r]).Get();
            std::vector<uint64_t>& seen = m_Seen[static_cast<size_t>(r)];
            for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j) {
                Game::Actor* actor = slots->Data()[j].Get();
                if (actor == nullptr)
                    continue;
                if (seen.size() <= static_cast<size_t>(j))
                    seen.resize(static_cast<size_t>(j) + 1, 0);
                if (!actor->IsActive() || seen[static_cast<size_t>(j)] == actor->m_Id.GetRaw())
                    continue;
                seen[static_cast<size_t>(j)] = actor->m_Id.GetRaw();
                Fired f{r == 1, g_Frame, {}, {}, 0, actor->m_Age, actor};
                if (r == 0) {
                    auto* b = static_cast<Game::InGame::Bullet*>(actor);
                    f.position = b->m_FieldPosition;
                    f.direction = b->m_Direction;
                    f.speed = b->m_Speed;
                } else {
                    auto* s = static_cast<Game::InGame::Shot*>(actor);
                    f.position = s->m_FieldPosition;
                    f.direction = s->m_Direction;
                    f.speed = s->m_Speed;
                }
                m_Fired.push_back(f);
            }
        }
    }
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Frame(kStep);
    }
    std::vector<Fired> Of(bool shot) const
    {
        std::vector<Fired> out;
        for (const Fired& f : m_Fired)
            if (f.shot == shot)
                out.push_back(f);
        return out;
    }
    // Degrees from a to b on the screen plane, positive clockwise.
    static float ClockwiseDegrees(Vector3 a, Vector3 b)
    {
        return static_cast<float>(std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * -180.0 / M_PI);
    }

    Ref<Game::InGame::BulletPool> m_Pool;
    Ref<Game::InGame::EnemyBehaviour> m_Behaviour;
    Ref<PatternPart> m_Part;
    std::function<void()> m_AfterTick;
    std::vector<std::vector<uint64_t>> m_Seen;
    std::vector<Fired> m_Fired;
    int m_Pools = 0;
};

} // namespace PatternTests
