// The modules that tie particles to the scene, through player-loop frames: wind zones
// (external forces), plane collision with its messages, sub-emitters on birth, collision
// and death, trigger volumes, and emission from meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/containers/VoxelFaceCache.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/modules/RaycastInterface.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/wind/WindZone.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/SubEmitterParams.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/ExternalForcesModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/MeshShape.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/particles/modules/SubModule.h"
#include "Runtime/particles/modules/TriggerModule.h"
#include "Runtime/particles/tests/ParticleMessageListener.h"
#include "Runtime/particles/tests/ParticleTestFrames.h"
#include "Runtime/particles/tests/ParticleVectorExpect.h"
#include "Runtime/physics/SphereCollider.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"

VORLA_IMPLEMENT_OBJECT_CLASS(ParticleMessageListener)

std::vector<std::string> ParticleMessageListener::s_Messages;
std::function<void(ParticleMessageListener&)> ParticleMessageListener::s_Reaction;

namespace {

std::string NameOf(const Object* object)
{
    return object != nullptr ? object->GetName() : "null";
}

template <const EngineMessage* kMessage> void RecordMessage(Object* receiver, int, MessagePayload* data)
{
    ParticleMessageListener* listener = static_cast<ParticleMessageListener*>(receiver);
    std::string text = std::string(kMessage->messageName) + "(" + NameOf(listener->GetGameObjectPtr()) + "<-";
    if (data != nullptr && data->type == 1)
        text += NameOf(static_cast<Object*>(data->pointerValue));
    ParticleMessageListener::s_Messages.push_back(text + ")");
    if (ParticleMessageListener::s_Reaction)
        ParticleMessageListener::s_Reaction(*listener);
}

} // namespace

void ParticleMessageListener::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnParticleCollision, &RecordMessage<&kOnParticleCollision>,
                           kOnParticleCollision.parameterClassID);
    RegisterMessageHandler(kClassID, kOnParticleTrigger, &RecordMessage<&kOnParticleTrigger>,
                           kOnParticleTrigger.parameterClassID);
}

void RegisterParticleTestClasses()
{
    RegisterClassID(ParticleMessageListener::kClassID, &ParticleMessageListener::RegisterTypeOnce,
                    &ParticleMessageListener::InitializeClass, nullptr, nullptr);
    // A concrete collider for the trigger shapes (this build registers none).
    RegisterClassID(SphereCollider::kClassID, &SphereCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

namespace {

class ParticleSceneModuleTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        PlayerLoop();
        ParticleMessageListener::s_Messages.clear();
    }
    void TearDown() override
    {
        ParticleSystem::SyncJobs(true);
        ParticleMessageListener::s_Reaction = nullptr;
        GetTimeManager().SetTimeScale(1.0f);
        for (WindZone* zone : m_Zones) {
            GetWindZoneList().Remove(*zone);
            delete zone;
        }
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }

    // A playing system made by code, without particles and without emission, configured
    // before it starts playing (so that its simulation mode follows its modules).
    ParticleSystem& MakeSystem(const std::function<void(ParticleSystem&)>& configure = {}, uint32_t seed = 4321)
    {
        ParticleSystem& system = MakeStoppedSystem(m_Objects, seed);
        system.GetEmissionModule().enabled = false;
        system.GetShapeModule().enabled = false;
        system.GetInitialModule().startSpeed.SetConstant(0.0f);
        if (configure)
            configure(system);
        system.Play(false);
        return system;
    }

    GameObject& MakeObject(const char* name, const Vector3f& position)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        return *gameObject;
    }

    WindZone& MakeZone(int mode, float main, float magnitude, float frequency, GameObject* owner)
    {
        WindZone* zone = new WindZone();
        zone->mode = mode;
        zone->windMain = main;
        zone->windPulseMagnitude = magnitude;
        zone->windPulseFrequency = frequency;
        zone->gameObject = owner;
        GetWindZoneList().Add(*zone);
        m_Zones.push_back(zone);
        return *zone;
    }

    static void AddParticle(ParticleSystem& system, const Vector3f& position, const Vector3f& velocity,
                            float lifetime = 100.0f, float size = 1.0f)
    {
        ScriptingParticle record = {};
        record.position = position;
        record.velocity = velocity;
        record.size = Vector3f(size, size, size);
        record.color = ColorRGBA32(255, 255, 255, 255);
        record.randomSeed = 12345;
        record.startLifetime = lifetime;
        record.remainingLifetime = lifetime;
        system.EnsureChannels();
        system.GetParticles().AppendFromEmitRecords(&record, 1, Vector3f(0.0f, 0.0f, 0.0f));
    }

    static Vector3f Velocity(const ParticleSystem& system, uint64_t i = 0)
    {
        const ParticleArrays& p = system.GetParticles();
        return Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
    }
    static Vector3f Position(const ParticleSystem& system, uint64_t i = 0)
    {
        const ParticleArrays& p = system.GetParticles();
        return Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
    }

    std::vector<GameObject*> m_Objects;
    std::vector<WindZone*> m_Zones;
};

const Quaternionf kQuarterTurnY = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707964f);
const Quaternionf kQuarterTurnZ = AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f);

} // namespace

TEST_F(ParticleSceneModuleTest, WindZonesPushThroughPlayerLoopFrames)
{
    struct Case
    {
        const char* name;
        // Zone set-up: its owner at the origin, turned a quarter about y (forward +x).
        std::function<void(ParticleSceneModuleTest&, GameObject&)> zones;
        float multiplier;
        bool localSpace;
        Vector3f particle;
        Vector3f expectedPerSecond;
    };
    const Case cases[] = {
        {"no wind zones", [](ParticleSceneModuleTest&, GameObject&) {}, 1.0f, false, Vector3f(0, 0, 0),
         Vector3f(0, 0, 0)},
        {"directional, main 2, multiplier 0.5: 1 along the forward axis",
         [](ParticleSceneModuleTest& t, GameObject& owner) { t.MakeZone(0, 2.0f, 0.0f, 1.0f, &owner); }, 0.5f, false,
         Vector3f(0, 0, 0), Vector3f(1, 0, 0)},
        {"pulse frequency 0: main times (1 + magnitude 0.999)",
         [](ParticleSceneModuleTest& t, GameObject& owner) { t.MakeZone(0, 1.0f, 1.0f, 0.0f, &owner); }, 1.0f, false,
         Vector3f(0, 0, 0), Vector3f(1.999f, 0, 0)},
        {"spherical of radius 10, particle 5 units away: 0.75 toward the centre",
         [](ParticleSceneModuleTest& t, GameObject& owner) { t.MakeZone(1, 1.0f, 0.0f, 1.0f, &owner).radius = 10; },
         1.0f, false, Vector3f(0, 5, 0), Vector3f(0, -0.75f, 0)},
        {"spherical of radius 10, particle 10 units away: none",
         [](ParticleSceneModuleTest& t, GameObject& owner) { t.MakeZone(1, 1.0f, 0.0f, 1.0f, &owner).radius = 10; },
         1.0f, false, Vector3f(0, 10, 0), Vector3f(0, 0, 0)},
        {"spherical whose sphere misses the bounds",
         [](ParticleSceneModuleTest& t, GameObject& owner) { t.MakeZone(1, 1.0f, 0.0f, 1.0f, &owner).radius = 2; },
         1.0f, false, Vector3f(0, 5, 0), Vector3f(0, 0, 0)},
        {"spherical of radius 0 pushes nothing",
         [](ParticleSceneModuleTest& t, GameObject& owner) { t.MakeZone(1, 1.0f, 0.0f, 1.0f, &owner).radius = 0; },
         1.0f, false, Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {"local-space system turned a quarter about z sees +x wind as -y",
         [](ParticleSceneModuleTest& t, GameObject& owner) { t.MakeZone(0, 1.0f, 0.0f, 1.0f, &owner); }, 1.0f, true,
         Vector3f(0, 0, 0), Vector3f(0, -1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& owner = MakeObject("Wind", Vector3f(0, 0, 0));
        owner.GetTransform()->SetRotation(kQuarterTurnY);
        c.zones(*this, owner);
        ParticleSystem& system = MakeSystem([&](ParticleSystem& s) {
            s.GetSettings().moveWithTransform = c.localSpace;
            if (c.localSpace)
                s.GetTransformPtr()->SetRotation(kQuarterTurnZ);
            s.GetExternalForcesModule().enabled = true;
            s.GetExternalForcesModule().multiplier = c.multiplier;
        });
        AddParticle(system, c.particle, Vector3f(0, 0, 0));
        system.UpdateBounds();
        RunParticleFrame(0.1f);
        ParticleSystem::SyncJobs(true);
        ExpectNearAxes(c.expectedPerSecond * 0.1f, Velocity(system), 2e-4f, c.name);
        EXPECT_EQ(system.GetState().windZoneCount, 0) << "the records go after the update";
        for (WindZone* zone : m_Zones) {
            GetWindZoneList().Remove(*zone);
            delete zone;
        }
        m_Zones.clear();
    }
}

namespace {

// A falling particle over a floor plane (a Transform at the origin): after one 0.025 s
// frame (a single step) it has reached the plane's radius band.
struct FloorScene
{
    ParticleSystem* system;
    GameObject* floor;
};

} // namespace

class ParticleCollisionTest : public ParticleSceneModuleTest
{
protected:
    FloorScene MakeFloorScene(const std::function<void(CollisionModule&)>& configure)
    {
        GameObject& floor = MakeObject("Floor", Vector3f(0, 0, 0));
        ParticleSystem& system = MakeSystem([&](ParticleSystem& s) {
            s.GetGameObjectPtr()->SetName("Sparks");
            CollisionModule& collision = s.GetCollisionModule();
            collision.enabled = true;
            collision.planes[0] = floor.GetTransform()->GetInstanceID();
            configure(collision);
        });
        return FloorScene{&system, &floor};
    }
    // World collision in 3D at the quality.
    ParticleSystem& MakeWorldSystem(int32_t quality, float radiusScale)
    {
        return MakeSystem([&](ParticleSystem& s) {
            CollisionModule& c = s.GetCollisionModule();
            c.enabled = true;
            c.type = 1;
            c.quality = quality;
            c.radiusScale = radiusScale;
        });
    }
};

TEST_F(ParticleCollisionTest, PlaneResponseAndKills)
{
    struct Case
    {
        const char* name;
        std::function<void(CollisionModule&)> configure;
        Vector3f velocity;
        bool survives;
        Vector3f after; // velocity after the frame, when it survives
    };
    const Case cases[] = {
        {"bounce 1 reverses the vertical velocity", [](CollisionModule&) {}, Vector3f(1, -10, 0), true,
         Vector3f(1, 10, 0)},
        {"bounce 0 zeroes it", [](CollisionModule& c) { c.m_Bounce.SetConstant(0.0f); }, Vector3f(1, -10, 0), true,
         Vector3f(1, 0, 0)},
        {"dampen 0.5 halves the speed", [](CollisionModule& c) { c.m_Dampen.SetConstant(0.5f); }, Vector3f(1, -10, 0),
         true, Vector3f(0.5f, 5, 0)},
        {"minKillSpeed 5 kills a hit at speed 4", [](CollisionModule& c) { c.minKillSpeed = 5.0f; }, Vector3f(0, -4, 0),
         false, Vector3f()},
        {"maxKillSpeed 3 kills a hit at speed 4", [](CollisionModule& c) { c.maxKillSpeed = 3.0f; }, Vector3f(0, -4, 0),
         false, Vector3f()},
        {"a plane that does not resolve is skipped", [](CollisionModule& c) { c.planes[0] = 0x7ffffff0; },
         Vector3f(1, -10, 0), true, Vector3f(1, -10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FloorScene scene = MakeFloorScene(c.configure);
        // 0.55 high, radius 0.5: inside the band after one step at either speed.
        AddParticle(*scene.system, Vector3f(0, 0.55f, 0), c.velocity);
        RunParticleFrame(0.025f);
        ParticleSystem::SyncJobs(true);
        ASSERT_EQ(c.survives ? 1u : 0u, scene.system->GetParticles().GetParticleCount());
        if (c.survives)
            ExpectNearAxes(c.after, Velocity(*scene.system), 1e-4f, c.name);
        scene.system->Clear(0);
    }
}

TEST_F(ParticleCollisionTest, EnergyLossHalfKillsOnTheSecondHit)
{
    // A ceiling 2 units up, facing down: the particle bounces between the two planes.
    GameObject& ceiling = MakeObject("Ceiling", Vector3f(0, 2, 0));
    ceiling.GetTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 3.14159265f));
    const FloorScene scene = MakeFloorScene([&](CollisionModule& c) {
        c.m_EnergyLossOnCollision.SetConstant(0.5f);
        c.planes[1] = ceiling.GetTransform()->GetInstanceID();
    });
    AddParticle(*scene.system, Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
    RunParticleFrame(0.025f);
    ParticleSystem::SyncJobs(true);
    ASSERT_EQ(1u, scene.system->GetParticles().GetParticleCount());
    EXPECT_NEAR(50.0f, scene.system->GetParticles().agePercent[0], 0.05f);
    int frames = 0;
    while (scene.system->GetParticles().GetParticleCount() == 1 && frames < 20) {
        RunParticleFrame(0.025f);
        ParticleSystem::SyncJobs(true);
        ++frames;
    }
    EXPECT_EQ(0u, scene.system->GetParticles().GetParticleCount());
    EXPECT_LE(frames, 6) << "killed at the ceiling, the second hit";
}

TEST_F(ParticleCollisionTest, MessagesGoToBothSidesOnlyWhenAskedFor)
{
    for (const bool messages : {false, true}) {
        SCOPED_TRACE(messages ? "collisionMessages on" : "collisionMessages off");
        ParticleMessageListener::s_Messages.clear();
        const FloorScene scene = MakeFloorScene([&](CollisionModule& c) { c.collisionMessages = messages; });
        ASSERT_NE(nullptr, AddComponent(*scene.system->GetGameObjectPtr(), ParticleMessageListener::kClassID));
        ASSERT_NE(nullptr, AddComponent(*scene.floor, ParticleMessageListener::kClassID));
        AddParticle(*scene.system, Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
        AddParticle(*scene.system, Vector3f(3, 0.6f, 0), Vector3f(0, -10, 0));
        RunParticleFrame(0.025f);
        ParticleSystem::SyncJobs(true);
        ExpectNearAxes(Vector3f(0, 10, 0), Velocity(*scene.system), 1e-4f, "collided");
        if (messages) {
            // Two events with the same body: one message each way.
            EXPECT_EQ(
                (std::vector<std::string>{"OnParticleCollision(Sparks<-Floor)", "OnParticleCollision(Floor<-Sparks)"}),
                ParticleMessageListener::s_Messages);
        } else {
            EXPECT_TRUE(ParticleMessageListener::s_Messages.empty());
            EXPECT_TRUE(scene.system->GetParticles().collisionEvents.empty());
        }
    }
}

namespace {

// A hook in the player loop's slot 30 (after LateUpdate, before the frame's particle
// collection in slot 35), standing in for a script's LateUpdate; it runs after the slot's
// own hook.
std::function<void()> gAfterLateUpdate;
PlayerLoopHook gSlot30Hook = nullptr;

void RunAfterLateUpdate()
{
    if (gSlot30Hook != nullptr)
        gSlot30Hook();
    if (gAfterLateUpdate)
        gAfterLateUpdate();
}

// The listener's reaction that destroys the ParticleSystem on the receiving GameObject.
void DestroyOwnSystem(ParticleMessageListener& listener)
{
    if (Component* system = listener.GetGameObjectPtr()->FindComponentExact(ParticleSystem::kClassID))
        DestroyObjectImmediate(system);
}

} // namespace

TEST_F(ParticleCollisionTest, AReceiverThatDestroysItsSystemEndsTheSystemsFrame)
{
    const FloorScene scene = MakeFloorScene([](CollisionModule& c) { c.collisionMessages = true; });
    GameObject& sparks = *scene.system->GetGameObjectPtr();
    ASSERT_NE(nullptr, AddComponent(sparks, ParticleMessageListener::kClassID));
    ASSERT_NE(nullptr, AddComponent(*scene.floor, ParticleMessageListener::kClassID));
    AddParticle(*scene.system, Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
    const int32_t id = scene.system->GetInstanceID();
    ParticleMessageListener::s_Reaction = &DestroyOwnSystem;
    RunParticleFrame(0.025f);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, sparks.FindComponentExact(ParticleSystem::kClassID));
    // A destroyed system sends nothing more, not even the floor's side of the hit.
    EXPECT_EQ((std::vector<std::string>{"OnParticleCollision(Sparks<-Floor)"}), ParticleMessageListener::s_Messages);
    RunParticleFrame(0.025f);
    EXPECT_EQ(1u, ParticleMessageListener::s_Messages.size());
}

TEST_F(ParticleCollisionTest, OperationsAfterTheUpdateOnASystemItsReceiverDestroys)
{
    // The slot's own hook comes back however the test ends.
    struct SlotHook
    {
        SlotHook()
        {
            gSlot30Hook = GetPlayerLoopCallbacks().slots[30];
            GetPlayerLoopCallbacks().slots[30] = &RunAfterLateUpdate;
        }
        ~SlotHook()
        {
            GetPlayerLoopCallbacks().slots[30] = gSlot30Hook;
            gAfterLateUpdate = nullptr;
        }
    } hook;
    struct Case
    {
        const char* name;
        std::function<void(ParticleSystem&)> operation;
    };
    const Case cases[] = {
        {"Stop", [](ParticleSystem& s) { s.Stop(); }},
        {"Play", [](ParticleSystem& s) { s.Play(true); }},
        {"Play with prewarm",
         [](ParticleSystem& s) {
             s.GetSettings().prewarm = true;
             s.Play(true);
         }},
        {"Clear", [](ParticleSystem& s) { s.Clear(ParticleSystem::kClearRecomputeBounds); }},
        {"Simulate", [](ParticleSystem& s) { s.Simulate(false, true, 0.02f); }},
        {"Simulate from the start", [](ParticleSystem& s) { s.Simulate(true, true, 0.5f); }},
        {"Pause", [](ParticleSystem& s) { s.Internal_Pause(); }},
        {"Emit", [](ParticleSystem& s) { s.Emit(3); }},
        {"a transform move", [](ParticleSystem& s) { s.GetTransformPtr()->SetPosition(Vector3f(5, 0, 0)); }},
    };
    ParticleMessageListener::s_Reaction = &DestroyOwnSystem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleMessageListener::s_Messages.clear();
        const FloorScene scene = MakeFloorScene([](CollisionModule& c) { c.collisionMessages = true; });
        ASSERT_NE(nullptr, AddComponent(*scene.system->GetGameObjectPtr(), ParticleMessageListener::kClassID));
        AddParticle(*scene.system, Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
        ParticleSystem* system = scene.system;
        const int32_t id = system->GetInstanceID();
        gAfterLateUpdate = [&] { c.operation(*system); };
        RunParticleFrame(0.025f);
        gAfterLateUpdate = nullptr;
        EXPECT_EQ(nullptr, Object::IDToPointer(id));
        EXPECT_EQ((std::vector<std::string>{"OnParticleCollision(Sparks<-Floor)"}),
                  ParticleMessageListener::s_Messages);
    }
}

TEST_F(ParticleCollisionTest, ReceiversThatPauseEachOtherStillFinishBothSystems)
{
    GameObject& floor = MakeObject("Floor", Vector3f(0, 0, 0));
    ParticleSystem* systems[2];
    const char* const names[] = {"Sparks", "Embers"};
    for (int i = 0; i < 2; ++i) {
        systems[i] = &MakeSystem([&](ParticleSystem& s) {
            s.GetGameObjectPtr()->SetName(names[i]);
            CollisionModule& collision = s.GetCollisionModule();
            collision.enabled = true;
            collision.collisionMessages = true;
            collision.planes[0] = floor.GetTransform()->GetInstanceID();
        });
        ASSERT_NE(nullptr, AddComponent(*systems[i]->GetGameObjectPtr(), ParticleMessageListener::kClassID));
        AddParticle(*systems[i], Vector3f(3.0f * i, 0.6f, 0), Vector3f(0, -10, 0));
    }
    ASSERT_TRUE(systems[0]->GetRenderer() != nullptr && systems[1]->GetRenderer() != nullptr);
    const AABB stale(Vector3f(100, 100, 100), Vector3f(1, 1, 1));
    for (ParticleSystem* system : systems)
        system->GetRenderer()->SetWorldBounds(stale);
    // Each receiver pauses the other system, which leaves the list of updated systems.
    ParticleMessageListener::s_Reaction = [&](ParticleMessageListener& listener) {
        ParticleSystem* other = listener.GetGameObjectPtr() == systems[0]->GetGameObjectPtr() ? systems[1] : systems[0];
        other->Internal_Pause();
    };
    RunParticleFrame(0.025f);
    EXPECT_EQ((std::vector<std::string>{"OnParticleCollision(Sparks<-Floor)", "OnParticleCollision(Embers<-Floor)"}),
              ParticleMessageListener::s_Messages);
    for (ParticleSystem* system : systems) {
        SCOPED_TRACE(system->GetGameObjectPtr()->GetName());
        EXPECT_FALSE(IsListed(*system));
        const AABB& bounds = system->GetRenderer()->GetStoredWorldBounds();
        const AABB expected = system->GetWorldBounds();
        ExpectNearAxes(expected.m_Center, bounds.m_Center, 1e-5f, "centre");
        ExpectNearAxes(expected.m_Extent, bounds.m_Extent, 1e-5f, "extent");
        EXPECT_LT(bounds.m_Center.y, 50.0f) << "updated this frame";
    }
}

// Eight systems over frames, two of them colliding with messages (one receiver destroys
// its system on the first hit), the others emitting: the jobs of both groups and the
// messages on the main thread (the threaded sanitizer run covers this).
TEST_F(ParticleCollisionTest, EightSystemsOverFramesWithTwoColliding)
{
    GameObject& floor = MakeObject("Floor", Vector3f(0, 0, 0));
    std::vector<ParticleSystem*> emitters;
    for (int i = 0; i < 6; ++i)
        emitters.push_back(&MakeSystem(
            [](ParticleSystem& s) {
                s.GetEmissionModule().enabled = true;
                s.GetInitialModule().startSpeed.SetConstant(2.0f);
            },
            100 + i));
    ParticleSystem* colliding[2];
    for (int i = 0; i < 2; ++i) {
        colliding[i] = &MakeSystem([&](ParticleSystem& s) {
            s.GetGameObjectPtr()->SetName(i == 0 ? "Doomed" : "Kept");
            CollisionModule& collision = s.GetCollisionModule();
            collision.enabled = true;
            collision.collisionMessages = true;
            collision.planes[0] = floor.GetTransform()->GetInstanceID();
        });
        ASSERT_NE(nullptr, AddComponent(*colliding[i]->GetGameObjectPtr(), ParticleMessageListener::kClassID));
        AddParticle(*colliding[i], Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
    }
    const int32_t doomedID = colliding[0]->GetInstanceID();
    ParticleMessageListener::s_Reaction = [](ParticleMessageListener& listener) {
        if (listener.GetGameObjectPtr()->GetName() == std::string("Doomed"))
            DestroyOwnSystem(listener);
    };
    for (int frame = 0; frame < 12; ++frame)
        RunParticleFrame(0.025f);
    EXPECT_EQ(nullptr, Object::IDToPointer(doomedID));
    const std::vector<std::string>& messages = ParticleMessageListener::s_Messages;
    EXPECT_EQ(1, std::count(messages.begin(), messages.end(), "OnParticleCollision(Doomed<-Floor)"));
    // The kept particle bounces between the floor and its top: more than one hit.
    EXPECT_GE(std::count(messages.begin(), messages.end(), "OnParticleCollision(Kept<-Floor)"), 1);
    for (ParticleSystem* emitter : emitters)
        EXPECT_GT(emitter->GetParticles().GetParticleCount(), 0u);
}

TEST_F(ParticleCollisionTest, VoxelCacheEmptiesAfterASceneLoad)
{
    CollisionVoxelCache cache;
    const float plane[4] = {0, 1, 0, 0};
    ASSERT_TRUE(cache.Get().Insert(Vector3f(1, 2, 3), Vector3f(0, -1, 0), plane, 5, 6, 0.5f));
    EXPECT_EQ(1u, cache.GetCount());
    EXPECT_EQ(1u, cache.Get().GetCount()) << "kept while no scene loads";
    CollisionModule::OnSceneLoadFinished();
    EXPECT_EQ(0u, cache.Get().GetCount());
    // Copies of a module start with an empty cache of their own.
    ASSERT_TRUE(cache.Get().Insert(Vector3f(1, 2, 3), Vector3f(0, -1, 0), plane, 5, 6, 0.5f));
    CollisionVoxelCache copy(cache);
    EXPECT_EQ(0u, copy.GetCount());
}

TEST_F(ParticleCollisionTest, VoxelCacheIsBounded)
{
    CollisionVoxelCache cache;
    const float plane[4] = {0, 1, 0, 0};
    for (size_t i = 0; i < CollisionVoxelCache::kMaxEntries; ++i)
        cache.Get().Insert(Vector3f(static_cast<float>(i), 0, 0), Vector3f(0, -1, 0), plane, 1, 1, 0.5f);
    ASSERT_EQ(CollisionVoxelCache::kMaxEntries, cache.GetCount());
    EXPECT_EQ(0u, cache.Get().GetCount()) << "emptied when full";
}

class ParticleSubEmitterTest : public ParticleSceneModuleTest
{
protected:
    // A stopped target system with one burst of min..max (or none) and a long lifetime.
    ParticleSystem& MakeTarget(int32_t burstCount, int32_t minimum, int32_t maximum)
    {
        ParticleSystem& target = MakeStoppedSystem(m_Objects, 99);
        target.GetShapeModule().enabled = false;
        target.GetInitialModule().startLifetime.SetConstant(10.0f);
        target.GetInitialModule().startSpeed.SetConstant(0.0f);
        EmissionModule& emission = target.GetEmissionModule();
        emission.rate.SetConstant(100.0f);
        emission.m_BurstCount = burstCount;
        emission.burstMin[0] = minimum;
        emission.burstMax[0] = maximum;
        return target;
    }
};

TEST_F(ParticleSubEmitterTest, OnlyTheSecondBirthReferenceGivesOneSystemAtIndexZero)
{
    ParticleSystem& target = MakeTarget(0, 0, 0);
    ParticleSystem& parent = MakeSystem([&](ParticleSystem& s) {
        s.GetSubModule().enabled = true;
        s.GetSubModule().subEmitterBirth1 = target.GetInstanceID();
    });
    AddParticle(parent, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    parent.PrepareUpdate(false, 0.1f);
    const ParticleRuntimeState& state = parent.GetState();
    ASSERT_EQ(1, state.subEmitterCounts[kSubEmitterBirth]);
    EXPECT_EQ(&target, state.subEmitters[kSubEmitterBirth][0].system);
    parent.Update(false, false, 0, 0.1f);
    ASSERT_GT(state.pendingSubEmissionCount, 0);
    for (int32_t i = 0; i < state.pendingSubEmissionCount; ++i) {
        EXPECT_EQ(kSubEmitterBirth, state.pendingSubEmissions[i].kind);
        EXPECT_EQ(0, state.pendingSubEmissions[i].slot);
    }
    parent.FinishUpdate();
    // 100 per second over the particle's 0.1 s of life.
    EXPECT_NEAR(10.0, static_cast<double>(target.GetParticles().GetParticleCount()), 1.0);
    EXPECT_TRUE(target.GetState().stopEmitting);
}

TEST_F(ParticleSubEmitterTest, DeathBurstsCountInRangeAndArePreAgedByWholeFixedSteps)
{
    ParticleSystem& target = MakeTarget(1, 2, 6);
    ParticleSystem& parent = MakeSystem([&](ParticleSystem& s) {
        s.GetSubModule().enabled = true;
        s.GetSubModule().subEmitterDeath = target.GetInstanceID();
    });
    // 50 particles that die in the first of four 0.025 s steps of a 0.1 s update.
    for (int i = 0; i < 50; ++i)
        AddParticle(parent, Vector3f(static_cast<float>(i), 0, 0), Vector3f(0, 0, 0), 0.02f);
    parent.PrepareUpdate(false, 0.1f);
    parent.Update(false, false, 0, 0.1f);
    const ParticleRuntimeState& state = parent.GetState();
    ASSERT_EQ(50, state.pendingSubEmissionCount);
    int64_t total = 0;
    bool sawLowest = false, sawHighest = false;
    for (int32_t i = 0; i < state.pendingSubEmissionCount; ++i) {
        const SubEmission& request = state.pendingSubEmissions[i];
        EXPECT_EQ(kSubEmitterDeath, request.kind);
        EXPECT_GE(request.count, 2);
        EXPECT_LE(request.count, 5);
        sawLowest |= request.count == 2;
        sawHighest |= request.count == 5;
        EXPECT_NEAR(0.075f, request.age, 1e-5f) << "three steps after the death";
        total += request.count;
    }
    EXPECT_TRUE(sawLowest && sawHighest);
    EXPECT_EQ(0u, parent.GetParticles().GetParticleCount());
    parent.FinishUpdate();
    ASSERT_EQ(static_cast<uint64_t>(total), target.GetParticles().GetParticleCount());
    EXPECT_TRUE(target.GetState().playing);
    EXPECT_TRUE(target.GetState().stopEmitting);
    // 0.075 s since the event is three whole fixed steps of 0.02 s: 0.06 s of 10 s.
    EXPECT_NEAR(0.6f, target.GetParticles().agePercent[0], 1e-3f);
}

TEST_F(ParticleSubEmitterTest, CollisionBurstsFireOnEachHitAndNoBurstsEmitNothing)
{
    for (const int32_t bursts : {1, 0}) {
        SCOPED_TRACE(bursts);
        ParticleSystem& target = MakeTarget(bursts, 5, 5);
        GameObject& floor = MakeObject("Floor", Vector3f(0, 0, 0));
        ParticleSystem& parent = MakeSystem([&](ParticleSystem& s) {
            s.GetSubModule().enabled = true;
            s.GetSubModule().subEmitterCollision = target.GetInstanceID();
            s.GetCollisionModule().enabled = true;
            s.GetCollisionModule().planes[0] = floor.GetTransform()->GetInstanceID();
        });
        AddParticle(parent, Vector3f(0, 0.6f, 0), Vector3f(0, -10, 0));
        AddParticle(parent, Vector3f(5, 0.6f, 0), Vector3f(0, -10, 0));
        RunParticleFrame(0.025f);
        ParticleSystem::SyncJobs(true);
        EXPECT_EQ(bursts == 1 ? 10u : 0u, target.GetParticles().GetParticleCount());
    }
}

class ParticleTriggerTest : public ParticleSceneModuleTest
{
};

TEST_F(ParticleTriggerTest, WithoutShapesExitKillsTheMarkedAndOutsideKillsNothing)
{
    struct Case
    {
        const char* name;
        int32_t outside, exit;
        uint64_t survivors;
    };
    const Case cases[] = {{"exit 1 kills the particles marked inside", 0, 1, 2},
                          {"outside 1 with no collider kills nothing", 1, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleMessageListener::s_Messages.clear();
        ParticleSystem& system = MakeSystem([&](ParticleSystem& s) {
            s.GetGameObjectPtr()->SetName("Sparks");
            TriggerModule& trigger = s.GetTriggerModule();
            trigger.enabled = true;
            trigger.inside = 0;
            trigger.outside = c.outside;
            trigger.exit = c.exit;
        });
        ASSERT_NE(nullptr, AddComponent(*system.GetGameObjectPtr(), ParticleMessageListener::kClassID));
        for (int i = 0; i < 4; ++i)
            AddParticle(system, Vector3f(static_cast<float>(i), 0, 0), Vector3f(0, 0, 0));
        ParticleArrays& p = system.GetParticles();
        p.SetTriggerBitsEnabled(true);
        p.SetTriggerBit(1, true);
        p.SetTriggerBit(3, true);
        RunParticleFrame(0.025f);
        ParticleSystem::SyncJobs(true);
        ASSERT_EQ(c.survivors, p.GetParticleCount());
        for (uint64_t i = 0; i < p.GetParticleCount(); ++i)
            EXPECT_FALSE(p.GetTriggerBit(i)) << "the bits are cleared";
        if (c.exit == 1) {
            // The unmarked particles 0 and 2 survive.
            EXPECT_EQ(0.0f, p.position[0][0]);
            EXPECT_EQ(2.0f, p.position[0][1]);
        }
        EXPECT_EQ(std::vector<std::string>{"OnParticleTrigger(Sparks<-)"}, ParticleMessageListener::s_Messages)
            << "sent every frame the module is enabled";
        system.GetTriggerModule().enabled = false;
    }
}

namespace {

// A unit cube round the origin: 8 corners, 12 triangles, normals pointing out of each
// corner.
const Vector3f kCubeCorners[8] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                  {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                  {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
const uint16_t kCubeTriangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                     3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};

} // namespace

class ParticleMeshShapeTest : public ParticleSceneModuleTest
{
protected:
    void TearDown() override
    {
        ParticleSceneModuleTest::TearDown();
        for (size_t i = 0; i < m_Meshes.size(); ++i)
            if (Object::IDToPointer(m_MeshIDs[i]) == m_Meshes[i])
                DestroySingleObject(m_Meshes[i]);
    }

    // The cube, its triangles split over the given submeshes (12 / submeshes each).
    Mesh& MakeCube(uint32_t subMeshes = 1, const ColorRGBA32* colors = nullptr)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Meshes.push_back(mesh);
        m_MeshIDs.push_back(mesh->GetInstanceID());
        mesh->SetVertices(kCubeCorners, 8);
        Vector3f normals[8];
        for (int i = 0; i < 8; ++i)
            normals[i] = kCubeCorners[i] * 2.0f;
        mesh->SetNormals(normals, 8);
        if (colors != nullptr)
            mesh->SetChannelChecked(colors, 8);
        mesh->SetSubMeshCount(subMeshes, false);
        const uint32_t per = 36 / subMeshes;
        for (uint32_t i = 0; i < subMeshes; ++i)
            EXPECT_TRUE(
                mesh->SetTriangles(kCubeTriangles + i * per, per, i, kMeshTopologyTriangles, Mesh::kIndices16Bit));
        return *mesh;
    }

    // A playing system emitting 50 particles a 0.1 s frame from the mesh, each at start
    // speed 0 (so that they stay where they start).
    ParticleSystem& MakeMeshSystem(Mesh& mesh, const std::function<void(ShapeModule&)>& configure = {})
    {
        return MakeSystem([&](ParticleSystem& s) {
            s.GetEmissionModule().enabled = true;
            s.GetEmissionModule().rate.SetConstant(500.0f);
            s.GetInitialModule().startLifetime.SetConstant(100.0f);
            ShapeModule& shape = s.GetShapeModule();
            shape.enabled = true;
            shape.type = kShapeMesh;
            shape.m_Mesh = mesh.GetInstanceID();
            if (configure)
                configure(shape);
        });
    }

    std::vector<Mesh*> m_Meshes;
    std::vector<int32_t> m_MeshIDs;
};

TEST_F(ParticleMeshShapeTest, VertexPlacementOnACubePicksAmongItsCorners)
{
    Mesh& cube = MakeCube();
    ParticleSystem& system = MakeMeshSystem(cube);
    RunParticleFrame(0.1f);
    ParticleSystem::SyncJobs(true);
    EXPECT_EQ(12u, system.GetShapeModule().GetMeshState().triangles.size());
    EXPECT_NEAR(6.0f, system.GetShapeModule().GetMeshState().totalArea, 1e-4f);
    const uint64_t count = system.GetParticles().GetParticleCount();
    ASSERT_GE(count, 40u);
    bool seen[8] = {};
    for (uint64_t i = 0; i < count; ++i) {
        const Vector3f p = Position(system, i);
        int corner = -1;
        for (int c = 0; c < 8; ++c)
            if (SqrMagnitude(p - kCubeCorners[c]) < 1e-8f)
                corner = c;
        ASSERT_GE(corner, 0) << "particle " << i << " is on a corner";
        seen[corner] = true;
    }
    for (int c = 0; c < 8; ++c)
        EXPECT_TRUE(seen[c]) << "corner " << c;
    // The shared data is held only during the update.
    EXPECT_EQ(nullptr, system.GetShapeModule().GetMeshState().shared);

    // A normal offset of 0.5 along the corners' normals (twice the corner) doubles them.
    system.GetEmissionModule().enabled = false;
    ParticleSystem& pushed = MakeMeshSystem(cube, [](ShapeModule& s) { s.m_MeshNormalOffset = 0.5f; });
    RunParticleFrame(0.1f);
    ParticleSystem::SyncJobs(true);
    ASSERT_GT(pushed.GetParticles().GetParticleCount(), 0u);
    for (uint64_t i = 0; i < pushed.GetParticles().GetParticleCount(); ++i) {
        const Vector3f q = Position(pushed, i);
        EXPECT_NEAR(1.0f, std::fabs(q.x), 1e-5f);
        EXPECT_NEAR(1.0f, std::fabs(q.y), 1e-5f);
        EXPECT_NEAR(1.0f, std::fabs(q.z), 1e-5f);
    }
}

TEST_F(ParticleMeshShapeTest, TableCasesAndFailures)
{
    struct Case
    {
        const char* name;
        uint32_t subMeshes;
        std::function<void(Mesh&)> damage;
        std::function<void(ShapeModule&)> configure;
        size_t triangles;
        int32_t materialIndex;
    };
    const Case cases[] = {
        {"two submeshes, all used", 2, {}, {}, 12, 0},
        {"material index 5 on two submeshes clamps to 1",
         2,
         {},
         [](ShapeModule& s) {
             s.m_UseMeshMaterialIndex = true;
             s.m_MeshMaterialIndex = 5;
         },
         6,
         1},
        {"a line-topology submesh among the used ones emits nothing",
         2,
         [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[1].topology = 3; },
         {},
         0,
         0},
        {"a submesh without index data drops the mesh",
         2,
         [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[1].firstByte = 1u << 30; },
         {},
         0,
         0},
        {"an unused broken submesh does not matter", 2,
         [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[1].topology = 3; },
         [](ShapeModule& s) { s.m_UseMeshMaterialIndex = true; }, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh& cube = MakeCube(c.subMeshes);
        if (c.damage)
            c.damage(cube);
        ParticleSystem& system = MakeMeshSystem(cube, c.configure);
        RunParticleFrame(0.1f);
        ParticleSystem::SyncJobs(true);
        const ShapeModule& shape = system.GetShapeModule();
        EXPECT_EQ(c.triangles, shape.GetMeshState().triangles.size());
        EXPECT_EQ(c.materialIndex, shape.m_MeshMaterialIndex);
        const uint64_t count = system.GetParticles().GetParticleCount();
        ASSERT_GT(count, 0u) << "particles are emitted in any case";
        // Without a table every particle stays at the emitter.
        bool allAtEmitter = true;
        for (uint64_t i = 0; i < count; ++i)
            allAtEmitter &= SqrMagnitude(Position(system, i)) < 1e-10f;
        EXPECT_EQ(c.triangles == 0, allAtEmitter);
        system.GetEmissionModule().enabled = false;
    }
}

TEST_F(ParticleMeshShapeTest, VertexColoursTintAndDeletingTheMeshStopsMeshEmission)
{
    ColorRGBA32 colors[8];
    for (ColorRGBA32& c : colors)
        c = ColorRGBA32(255, 0, 127, 255);
    Mesh& cube = MakeCube(1, colors);
    ParticleSystem& system = MakeMeshSystem(cube, [](ShapeModule& s) { s.placementMode = kPlacementTriangle; });
    RunParticleFrame(0.1f);
    ParticleSystem::SyncJobs(true);
    ParticleArrays& p = system.GetParticles();
    const uint64_t before = p.GetParticleCount();
    ASSERT_GT(before, 0u);
    for (uint64_t i = 0; i < before; ++i) {
        // White times the vertex colour: (c (m + 1)) >> 8.
        EXPECT_EQ(255, p.color[i].r);
        EXPECT_EQ(0, p.color[i].g);
        EXPECT_EQ(127, p.color[i].b);
        const Vector3f q = Position(system, i);
        const float largest = std::max(std::fabs(q.x), std::max(std::fabs(q.y), std::fabs(q.z)));
        EXPECT_NEAR(0.5f, largest, 1e-4f) << "on the cube's surface";
    }
    // Colours off: the particles keep their own colour.
    system.GetShapeModule().m_UseMeshColors = false;
    RunParticleFrame(0.1f);
    ParticleSystem::SyncJobs(true);
    const uint64_t second = p.GetParticleCount();
    ASSERT_GT(second, before);
    for (uint64_t i = before; i < second; ++i)
        EXPECT_EQ(255, p.color[i].g);

    const int32_t id = cube.GetInstanceID();
    DestroySingleObject(&cube);
    ASSERT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_EQ(nullptr, system.GetShapeModule().GetMeshState().mesh);
    RunParticleFrame(0.1f);
    ParticleSystem::SyncJobs(true);
    const uint64_t third = p.GetParticleCount();
    ASSERT_GT(third, second);
    for (uint64_t i = second; i < third; ++i)
        EXPECT_LT(SqrMagnitude(Position(system, i)), 1e-10f) << "emitted at the emitter";
}

namespace {

// The physics queries as the particle modules see them: a floor at y = 0 for swept
// spheres (one hit for every segment that reaches it) and a trigger volume filling x >= 0;
// installed for one test in place of the physics module's, recording every batch.
class StandInRaycast : public IRaycast
{
public:
    static const int32_t kFloorID = 4242;

    StandInRaycast() : m_Previous(GetRaycastInterface()) { SetRaycastInterface(this); }
    ~StandInRaycast() override { SetRaycastInterface(m_Previous); }

    int SweepParticleSegments(const dynamic_array<ParticleSegment>& segments, dynamic_array<ParticleSegmentHit>& hits,
                              int, bool, int, int, bool) override
    {
        sweeps.push_back(segments.size());
        if (!segments.empty())
            firstTags.push_back(segments[0].tag);
        hits.resize(segments.size());
        int written = 0;
        for (size_t j = 0; j < segments.size(); ++j) {
            const ParticleSegment& s = segments[j];
            if (!(s.end.y - s.radius <= 0.0f && s.start.y > 0.0f))
                continue;
            ParticleSegmentHit& hit = hits[static_cast<size_t>(written++)];
            hit.segmentIndex = static_cast<int32_t>(j);
            hit.point = Vector3f(s.end.x, 0.0f, s.end.z);
            hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
            hit.colliderInstanceID = hit.bodyInstanceID = kFloorID;
        }
        return written;
    }
    void TestSegmentsAgainstColliders(dynamic_array<ParticleSegmentTest>& segments, Collider* const*,
                                      size_t count) override
    {
        colliderCounts.push_back(count);
        for (ParticleSegmentTest& s : segments)
            s.result = std::max(s.start.x, s.end.x) + s.radius >= 0.0f;
    }
    bool Raycast(const Ray&, int, int, RaycastHit&, float) override { return false; }
    void RaycastAll(const Ray&, int, int, dynamic_array<RaycastHit>&, float) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }

    std::vector<size_t> sweeps;
    std::vector<uint32_t> firstTags;
    std::vector<size_t> colliderCounts;

private:
    IRaycast* m_Previous;
};

// One update of the system with the given world-collision budget, as a frame runs it.
void UpdateWithBudget(ParticleSystem& system, uint32_t budget, float dt)
{
    system.PrepareUpdate(false, dt);
    system.Update(false, false, budget, dt);
    system.FinishUpdate();
}

} // namespace

TEST_F(ParticleCollisionTest, WorldQueriesRollThroughTheBudgetAtMediumQuality)
{
    StandInRaycast physics;
    ParticleSystem& system = MakeWorldSystem(1, 1.0f);
    for (int i = 0; i < 250; ++i)
        AddParticle(system, Vector3f(static_cast<float>(i), 10.0f, 0), Vector3f(0, -1, 0));
    for (int frame = 0; frame < 4; ++frame)
        UpdateWithBudget(system, 100, 0.025f);
    // 0-99, 100-199, 200-249, then from the start again.
    EXPECT_EQ((std::vector<size_t>{100, 100, 50, 100}), physics.sweeps);
    EXPECT_EQ(250u, system.GetParticles().GetParticleCount());
    EXPECT_EQ(0u, system.GetCollisionModule().voxelCache.GetCount()) << "misses leave nothing in the cache";
}

TEST_F(ParticleCollisionTest, WorldHitsBounceAtHighQuality)
{
    StandInRaycast physics;
    ParticleSystem& system = MakeWorldSystem(0, 0.01f);
    AddParticle(system, Vector3f(0, 0.1f, 0), Vector3f(1, -10, 0));  // reaches the floor
    AddParticle(system, Vector3f(5, 10.0f, 0), Vector3f(1, -10, 0)); // high above it
    UpdateWithBudget(system, 2, 0.025f);
    ASSERT_EQ((std::vector<size_t>{2}), physics.sweeps);
    ExpectNearAxes(Vector3f(1, 10, 0), Velocity(system, 0), 1e-4f, "bounced");
    ExpectNearAxes(Vector3f(1, -10, 0), Velocity(system, 1), 1e-4f, "untouched");
    EXPECT_GE(Position(system, 0).y, 0.0f);
}

TEST_F(ParticleTriggerTest, DefaultKillsAParticleEnteringTheVolumeThatFrame)
{
    StandInRaycast physics;
    GameObject& zone = MakeObject("Zone", Vector3f(0, 0, 0));
    ASSERT_NE(nullptr, AddComponent(zone, SphereCollider::kClassID));
    ParticleSystem& system = MakeSystem([&](ParticleSystem& s) {
        TriggerModule& trigger = s.GetTriggerModule();
        trigger.enabled = true;
        trigger.collisionShapes[0] = zone.GetTransform()->GetInstanceID();
    });
    AddParticle(system, Vector3f(-1.4f, 0, 0), Vector3f(40, 0, 0)); // ends at -0.4: within its radius 0.5
    AddParticle(system, Vector3f(-9, 0, 0), Vector3f(0, 0, 0));
    RunParticleFrame(0.025f);
    ParticleSystem::SyncJobs(true);
    ASSERT_EQ((std::vector<size_t>{1}), physics.colliderCounts);
    ASSERT_EQ(1u, system.GetParticles().GetParticleCount());
    EXPECT_EQ(-9.0f, Position(system).x);
    EXPECT_FALSE(system.GetParticles().triggerBitsEnabled) << "no enter or exit action";
}

TEST_F(ParticleTriggerTest, EnterAndExitAreListedOnceEach)
{
    StandInRaycast physics;
    GameObject& zone = MakeObject("Zone", Vector3f(0, 0, 0));
    ASSERT_NE(nullptr, AddComponent(zone, SphereCollider::kClassID));
    ParticleSystem& system = MakeSystem([&](ParticleSystem& s) {
        TriggerModule& trigger = s.GetTriggerModule();
        trigger.enabled = true;
        trigger.inside = 0;
        trigger.enter = 2;
        trigger.exit = 2;
        trigger.collisionShapes[3] = zone.GetTransform()->GetInstanceID();
    });
    AddParticle(system, Vector3f(-0.9f, 0, 0), Vector3f(20, 0, 0), 100.0f, 0.0f);
    ParticleArrays& p = system.GetParticles();
    std::vector<size_t> enters, exits;
    for (int frame = 0; frame < 4; ++frame) {
        system.PrepareUpdate(false, 0.025f);
        system.Update(false, false, 0, 0.025f);
        enters.push_back(p.triggerEvents[TriggerModule::kEnterList].size());
        exits.push_back(p.triggerEvents[TriggerModule::kExitList].size());
        system.FinishUpdate();
        if (frame == 1) { // out again: back past the volume's edge
            p.position[0][0] = -5.0f;
            p.velocity[0][0] = 0.0f;
        }
    }
    // Frame 0: -0.9 to -0.4 (out); frame 1: to 0.1 (in, entered); frame 2: out (left); frame 3: out.
    EXPECT_EQ((std::vector<size_t>{0, 1, 0, 0}), enters);
    EXPECT_EQ((std::vector<size_t>{0, 0, 1, 0}), exits);
    EXPECT_EQ(1u, p.GetParticleCount());
}

TEST_F(ParticleMeshShapeTest, RendererMaterialColoursTintUnlessTheMeshHasVertexColours)
{
    // A shader declaring only "_TintColor", parsed at run time; its material is built on the
    // recording device (this program has no device of its own).
    Shader* shader =
        static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    const int32_t shaderID = shader->GetInstanceID();
    Material* material = nullptr;
    bool hasTint = false, hasColor = true;
    {
        GfxDeviceRecording device;
        struct Restore
        {
            GfxDevice* previous;
            ~Restore() { SetGfxDevice(previous); }
        } restore{IsGfxDevicePresent() ? &GetGfxDevice() : nullptr};
        SetGfxDevice(&device);
        ASSERT_TRUE(shader->SetText(EngineString(
            "Shader \"Vorla/ParticleTint\" { Properties { _TintColor (\"Tint\", Color) = (1, 0.5, 0, 1) }"
            " SubShader { Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }")));
        material = Material::CreateMaterial(shader, 0);
        hasTint = material->HasProperty(FastPropertyName("_TintColor").GetIndex());
        hasColor = material->HasProperty(FastPropertyName("_Color").GetIndex());
    }
    const int32_t materialID = material->GetInstanceID();
    ASSERT_TRUE(hasTint);
    ASSERT_FALSE(hasColor);

    ColorRGBA32 blue[8];
    for (ColorRGBA32& c : blue)
        c = ColorRGBA32(0, 0, 255, 255);
    struct Case
    {
        const char* name;
        bool vertexColors;
        bool useColors;
        ColorRGBA32 expected;
    };
    const Case cases[] = {{"the material's tint", false, true, ColorRGBA32(255, 128, 0, 255)},
                          {"vertex colours win over the material", true, true, ColorRGBA32(0, 0, 255, 255)},
                          {"colours off: unchanged", false, false, ColorRGBA32(255, 255, 255, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh& cube = MakeCube(1, c.vertexColors ? blue : nullptr);
        GameObject* drawn = CreateGameObject("Drawn", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(drawn);
        static_cast<MeshFilter*>(drawn->FindComponentOfType(MeshFilter::kClassID))->SetSharedMesh(cube.GetInstanceID());
        MeshRenderer* renderer = static_cast<MeshRenderer*>(drawn->FindComponentOfType(MeshRenderer::kClassID));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, materialID);
        ParticleSystem& system = MakeMeshSystem(cube, [&](ShapeModule& s) {
            s.type = kShapeMeshRenderer;
            s.m_MeshRenderer = renderer->GetInstanceID();
            s.m_UseMeshColors = c.useColors;
        });
        RunParticleFrame(0.1f);
        ParticleSystem::SyncJobs(true);
        const ParticleArrays& p = system.GetParticles();
        ASSERT_GT(p.GetParticleCount(), 0u);
        EXPECT_EQ(12u, system.GetShapeModule().GetMeshState().triangles.size());
        for (uint64_t i = 0; i < p.GetParticleCount(); ++i)
            ASSERT_EQ(c.expected.GetUInt32(), p.color[i].GetUInt32()) << "particle " << i;
        system.GetEmissionModule().enabled = false;
    }
    ParticleSystem::SyncJobs(true);
    DestroySingleObject(material);
    if (Object* object = Object::IDToPointer(shaderID))
        DestroySingleObject(object);
}

TEST_F(ParticleSubEmitterTest, BirthRequestsOnlyWithinTheSubSystemsDelayAndDuration)
{
    struct Case
    {
        float age; // of the parent particle, seconds
        bool looping;
        bool requests;
    };
    // Delay 1 and duration 2: from 1 to 3 seconds of the parent's life, or from 1 on when
    // the sub-system loops.
    const Case cases[] = {{0.5f, false, false}, {1.5f, false, true}, {2.9f, false, true},
                          {3.5f, false, false}, {3.5f, true, true},  {8.0f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "age " << c.age << " looping " << c.looping);
        ParticleSystem& target = MakeTarget(0, 0, 0);
        target.GetSettings().startDelay.SetConstant(1.0f);
        target.GetSettings().lengthInSec = 2.0f;
        target.GetSettings().looping = c.looping;
        ParticleSystem& parent = MakeSystem([&](ParticleSystem& s) {
            s.GetSubModule().enabled = true;
            s.GetSubModule().subEmitterBirth = target.GetInstanceID();
        });
        AddParticle(parent, Vector3f(0, 0, 0), Vector3f(0, 0, 0), 10.0f);
        parent.GetParticles().agePercent[0] = c.age * 10.0f;
        parent.PrepareUpdate(false, 0.025f);
        parent.Update(false, false, 0, 0.025f);
        EXPECT_EQ(c.requests, parent.GetState().pendingSubEmissionCount > 0);
        parent.FinishUpdate();
    }
}
