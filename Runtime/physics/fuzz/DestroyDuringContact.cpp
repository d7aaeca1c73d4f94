// Scripts destroying objects of a small physics scene from the contact and trigger messages
// of the fixed step and from the particle messages, through the player loop on a clock the
// target advances. A ball with a body bounces on a static ground sphere (its velocity turned
// down and up on alternate frames: enter, stay, exit) inside a trigger zone, a kinematic
// runner with a body goes in and out of the zone (trigger enter, stay, exit), and a particle
// system whose trigger module speaks every frame drops a particle a frame onto a floor plane
// (a particle collision); the same bodies in 2D give the 2D contact and trigger messages. Deletion runs on the main
// thread when a batch is flushed, and every input runs twice: both runs must tear the scene's objects down in the same
// order at the same frames. The input is read two bytes a frame (up to eight frames): the first picks the object
// (kObjectCount of them: each GameObject, body, collider and script, a second receiver on the ball, the particle
// system, its renderer's mesh, its GameObject, script and the floor plane's GameObject, and the 2D objects), the second
// the callback (the six contact and trigger messages, FixedUpdate, the two particle messages, the six 2D messages) and,
// in its top bit, a deferred destruction (Object.Destroy) instead of an immediate one. With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes one seed per pair, both ways, the pair
// given for every frame; the checked-in seeds are those of them that add coverage (libFuzzer's
// -merge=1), and the findings.
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Platform/physx/PxRigidActor.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/modules/TriggerModule.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/physics/2d/Collider2D.h"
#include "Runtime/physics/2d/Physics2DSettings.h"
#include "Runtime/physics/2d/Rigidbody2D.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/SphereCollider.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/testing/DestructionFuzzing.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Scripting/VorlaEngine/objects/Collision.h"
#include "Scripting/VorlaEngine/objects/Collision2D.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/physics/Colliders.h"

using DestructionFuzzing::Heard;

namespace {

// New callbacks go at the end: a seed's second byte names its callback by index.
const char* const kCallbacks[] = {"OnCollisionEnter",  "OnCollisionStay",    "OnCollisionExit",   "OnTriggerEnter",
                                  "OnTriggerStay",     "OnTriggerExit",      "FixedUpdate",       "OnParticleCollision",
                                  "OnParticleTrigger", "OnCollisionEnter2D", "OnCollisionStay2D", "OnCollisionExit2D",
                                  "OnTriggerEnter2D",  "OnTriggerStay2D",    "OnTriggerExit2D"};
const int kCallbackCount = static_cast<int>(sizeof(kCallbacks) / sizeof(kCallbacks[0]));
const int kObjectCount = 34;
const int kMaxFrames = 8;
const uint32_t kReportAll = physx::PxPairFlag::eNOTIFY_TOUCH_FOUND | physx::PxPairFlag::eNOTIFY_TOUCH_PERSISTS |
                            physx::PxPairFlag::eNOTIFY_TOUCH_LOST | physx::PxPairFlag::eNOTIFY_CONTACT_POINTS;

} // namespace

// This build registers no code for a 2D collider of its own: the target's circle, as the 2D
// physics tests' (a circle of m_Radius around the Transform's origin).
class FuzzCircleCollider2D : public Collider2D
{
    VORLA_OBJECT_CLASS(FuzzCircleCollider2D, Collider2D, 58)

public:
    FuzzCircleCollider2D(MemoryLabel label, CreationMode mode) : Collider2D(label, mode) {}

    void CreateShape(int) override
    {
        Matrix4x4f matrix;
        b2Body* body = GetRelativeTransform(nullptr, matrix);
        const Vector3f centre = matrix.MultiplyPoint3(Vector3f(0.0f, 0.0f, 0.0f));
        b2CircleShape shape;
        shape.m_p.Set(centre.x, centre.y);
        shape.m_radius = m_Radius;
        b2FixtureDef definition;
        definition.shape = &shape;
        definition.density = 1.0f;
        definition.isSensor = m_IsTrigger;
        AddFixture(body, definition);
        FinishShapes(body, matrix);
    }
    void SetPolygon(void*) override {}

    float m_Radius = 0.5f;
    bool m_IsTrigger = false;
};

VORLA_IMPLEMENT_OBJECT_CLASS(FuzzCircleCollider2D)

namespace FuzzContactScripts {

// Hears every contact and trigger message; the handlers read the message's object first, as
// a game's handler does before it destroys something.
class Toucher : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Toucher, VorlaEngine::ScriptBehaviour)
    void OnCollisionEnter(Ref<VorlaEngine::Collision> collision) { Touched(collision, "OnCollisionEnter"); }
    void OnCollisionStay(Ref<VorlaEngine::Collision> collision) { Touched(collision, "OnCollisionStay"); }
    void OnCollisionExit(Ref<VorlaEngine::Collision> collision) { Touched(collision, "OnCollisionExit"); }
    void OnTriggerEnter(Ref<VorlaEngine::Collider> other) { Crossed(other, "OnTriggerEnter"); }
    void OnTriggerStay(Ref<VorlaEngine::Collider> other) { Crossed(other, "OnTriggerStay"); }
    void OnTriggerExit(Ref<VorlaEngine::Collider> other) { Crossed(other, "OnTriggerExit"); }
    void FixedUpdate() { Heard("FixedUpdate"); }
    void OnParticleCollision(Ref<VorlaEngine::GameObject> other)
    {
        Heard("OnParticleCollision");
        if (VorlaEngine::Object::op_Inequality(other, nullptr))
            (void)other->get_transform();
    }
    void OnParticleTrigger() { Heard("OnParticleTrigger"); }
    void OnCollisionEnter2D(Ref<VorlaEngine::Collision2D> collision) { Touched2D(collision, "OnCollisionEnter2D"); }
    void OnCollisionStay2D(Ref<VorlaEngine::Collision2D> collision) { Touched2D(collision, "OnCollisionStay2D"); }
    void OnCollisionExit2D(Ref<VorlaEngine::Collision2D> collision) { Touched2D(collision, "OnCollisionExit2D"); }
    void OnTriggerEnter2D(Ref<VorlaEngine::Collider2D> other) { Crossed2D(other, "OnTriggerEnter2D"); }
    void OnTriggerStay2D(Ref<VorlaEngine::Collider2D> other) { Crossed2D(other, "OnTriggerStay2D"); }
    void OnTriggerExit2D(Ref<VorlaEngine::Collider2D> other) { Crossed2D(other, "OnTriggerExit2D"); }

    static void Touched(Ref<VorlaEngine::Collision> collision, const char* callback)
    {
        if (collision != nullptr)
            (void)collision->get_contacts();
        Heard(callback);
        // What the collision named may be gone now: the handler asks again.
        if (collision != nullptr)
            (void)VorlaEngine::Object::op_Inequality(collision->get_collider(), nullptr);
    }
    static void Touched2D(Ref<VorlaEngine::Collision2D> collision, const char* callback)
    {
        Heard(callback);
        if (collision != nullptr)
            (void)VorlaEngine::Object::op_Inequality(collision->get_collider(), nullptr);
    }
    static void Crossed2D(Ref<VorlaEngine::Collider2D> other, const char* callback)
    {
        Heard(callback);
        if (VorlaEngine::Object::op_Inequality(other, nullptr))
            (void)other->get_attachedRigidbody();
    }
    static void Crossed(Ref<VorlaEngine::Collider> other, const char* callback)
    {
        Heard(callback);
        if (VorlaEngine::Object::op_Inequality(other, nullptr))
            (void)other->get_attachedRigidbody();
    }
};

} // namespace FuzzContactScripts

TARNIC_DEFINE_CLASS(FuzzContactScripts::Toucher, "FuzzContactScripts", "Toucher", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnCollisionEnter);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnCollisionStay);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnCollisionExit);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnTriggerEnter);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnTriggerStay);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnTriggerExit);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, FixedUpdate);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnParticleCollision);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnParticleTrigger);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnCollisionEnter2D);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnCollisionStay2D);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnCollisionExit2D);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnTriggerEnter2D);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnTriggerStay2D);
    TARNIC_METHOD(b, FuzzContactScripts::Toucher, OnTriggerExit2D);
})

namespace {

int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

Component* AddScript(GameObject& gameObject)
{
    auto* script = static_cast<::ScriptBehaviour*>(
        AddComponent(gameObject, 114, FuzzContactScripts::Toucher::StaticClass(), nullptr));
    if (script != nullptr)
        script->SetEnabled(true);
    return script;
}

struct ContactScene
{
    int32_t objects[kObjectCount] = {};
    int32_t ballBody = 0, runnerBody = 0, sparks = 0, mesh = 0, ball2D = 0, runner2D = 0;
    std::vector<int32_t> roots;
};

// A sphere collider of the radius on the object; with a body that reports every contact
// when `body` is given.
SphereCollider* AddSphere(GameObject& object, float radius, Rigidbody** body)
{
    auto* sphere = static_cast<SphereCollider*>(AddComponent(object, SphereCollider::kClassID));
    if (sphere == nullptr)
        return nullptr;
    sphere->radius = radius;
    if (body != nullptr) {
        *body = static_cast<Rigidbody*>(AddComponent(object, Rigidbody::kClassID));
        if (*body != nullptr)
            (*body)->SetExtraPairFlags(kReportAll);
    }
    sphere->Create(body != nullptr ? *body : nullptr);
    return sphere;
}

GameObject* Make(const char* name, const Vector3f& position)
{
    GameObject* object = CreateGameObjectWithTransform(name);
    object->GetTransform()->SetPosition(position);
    return object;
}

void BuildScene(ContactScene& scene)
{
    GameObject* ball = Make("Ball", Vector3f(0.0f, 0.55f, 0.0f));
    Rigidbody* ballBody = nullptr;
    SphereCollider* ballSphere = AddSphere(*ball, 0.5f, &ballBody);
    scene.objects[0] = IDOf(ball);
    scene.objects[1] = IDOf(ballBody);
    scene.objects[2] = IDOf(ballSphere);
    scene.objects[3] = IDOf(AddScript(*ball));
    scene.objects[14] = IDOf(AddScript(*ball));
    scene.ballBody = IDOf(ballBody);

    GameObject* ground = Make("Ground", Vector3f(0.0f, -1.0f, 0.0f));
    scene.objects[4] = IDOf(ground);
    scene.objects[5] = IDOf(AddSphere(*ground, 1.0f, nullptr));
    scene.objects[6] = IDOf(AddScript(*ground));

    GameObject* zone = Make("Zone", Vector3f(0.0f, 0.5f, 0.0f));
    SphereCollider* zoneSphere = static_cast<SphereCollider*>(AddComponent(*zone, SphereCollider::kClassID));
    if (zoneSphere != nullptr) {
        zoneSphere->radius = 2.0f;
        zoneSphere->SetIsTrigger(true);
        zoneSphere->Create(nullptr);
    }
    scene.objects[7] = IDOf(zone);
    scene.objects[8] = IDOf(zoneSphere);
    scene.objects[9] = IDOf(AddScript(*zone));

    GameObject* runner = Make("Runner", Vector3f(1.0f, 0.5f, 0.0f));
    Rigidbody* runnerBody = nullptr;
    SphereCollider* runnerSphere = AddSphere(*runner, 0.25f, &runnerBody);
    if (runnerBody != nullptr)
        runnerBody->SetKinematic(true);
    scene.objects[10] = IDOf(runner);
    scene.objects[11] = IDOf(runnerBody);
    scene.objects[12] = IDOf(runnerSphere);
    scene.objects[13] = IDOf(AddScript(*runner));
    scene.runnerBody = IDOf(runnerBody);

    // The particle system away from the bodies, over its floor plane (the plane's normal is
    // the floor Transform's up axis).
    GameObject* floor = Make("Floor", Vector3f(10.0f, 0.0f, 0.0f));
    GameObject* emitter = Make("Sparks", Vector3f(10.0f, 0.0f, 0.0f));
    auto* system = static_cast<ParticleSystem*>(AddComponent(*emitter, ParticleSystem::kClassID));
    if (system != nullptr) {
        system->GetEmissionModule().enabled = false;
        CollisionModule& collision = system->GetCollisionModule();
        collision.enabled = true;
        collision.collisionMessages = true;
        collision.planes[0] = IDOf(floor->GetTransform());
        TriggerModule& trigger = system->GetTriggerModule();
        trigger.enabled = true;
    }
    scene.objects[15] = IDOf(system);
    // The system brings its renderer; the renderer's mesh is one of the targets.
    auto* renderer =
        static_cast<ParticleSystemRenderer*>(emitter->FindComponentExact(ParticleSystemRenderer::kClassID));
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (renderer != nullptr && mesh != nullptr) {
        const Vector3f corners[] = {Vector3f(-0.1f, 0, 0), Vector3f(0.1f, 0, 0), Vector3f(0, 0.1f, 0)};
        const uint16_t triangle[] = {0, 1, 2};
        mesh->SetVertices(corners, 3);
        mesh->SetTriangles(triangle, 3, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
        renderer->SetMesh(0, mesh->GetInstanceID());
        renderer->RebuildMeshCache();
    }
    scene.objects[16] = IDOf(mesh);
    scene.mesh = IDOf(mesh);
    scene.objects[17] = IDOf(emitter);
    scene.objects[18] = IDOf(AddScript(*emitter));
    scene.objects[19] = IDOf(floor);
    scene.sparks = IDOf(system);
    scene.roots = {IDOf(ball), IDOf(ground), IDOf(zone), IDOf(runner), IDOf(floor), IDOf(emitter)};

    // The same in 2D, far from the rest: a dynamic ball on a static ground circle inside a
    // sensor zone, and a dynamic runner without gravity that goes in and out of the zone.
    struct Part2D
    {
        const char* name;
        Vector3f position;
        float radius;
        int bodyType; // -1: no body
        bool trigger;
        int first; // its objects' first index: GameObject, body (when any), collider, script
    };
    const Part2D parts[] = {{"Ball2D", Vector3f(30.0f, 0.55f, 0.0f), 0.5f, Rigidbody2D::kDynamic, false, 20},
                            {"Ground2D", Vector3f(30.0f, -1.0f, 0.0f), 1.0f, -1, false, 24},
                            {"Zone2D", Vector3f(30.0f, 0.5f, 0.0f), 2.0f, -1, true, 27},
                            {"Runner2D", Vector3f(31.0f, 0.5f, 0.0f), 0.25f, Rigidbody2D::kDynamic, false, 30}};
    for (const Part2D& part : parts) {
        GameObject* object = Make(part.name, part.position);
        scene.roots.push_back(IDOf(object));
        int at = part.first;
        scene.objects[at++] = IDOf(object);
        if (part.bodyType >= 0) {
            auto* body = static_cast<Rigidbody2D*>(AddComponent(*object, Rigidbody2D::kClassID));
            if (body != nullptr) {
                body->SetBodyType(part.bodyType);
                if (part.first == 30)
                    body->SetGravityScale(0.0f);
            }
            (part.first == 20 ? scene.ball2D : scene.runner2D) = IDOf(body);
            scene.objects[at++] = IDOf(body);
        }
        auto* circle = static_cast<FuzzCircleCollider2D*>(AddComponent(*object, FuzzCircleCollider2D::kClassID));
        if (circle != nullptr) {
            circle->m_Radius = part.radius;
            circle->m_IsTrigger = part.trigger;
            circle->SetEnabled(true);
            circle->Recreate(true, 0);
        }
        scene.objects[at++] = IDOf(circle);
        scene.objects[at] = IDOf(AddScript(*object));
    }
}

// The frame's drive, on what is left: the ball falls on even frames and rises on odd ones,
// the runner is inside the zone on even frames and far outside on odd ones.
void DriveFrame(const ContactScene& scene, size_t frame)
{
    const bool even = frame % 2 == 0;
    if (auto* ball = dynamic_cast<Rigidbody*>(Object::IDToPointer(scene.ballBody)))
        ball->SetVelocity(Vector3f(0.0f, even ? -4.0f : 4.0f, 0.0f));
    if (auto* runner = dynamic_cast<Rigidbody*>(Object::IDToPointer(scene.runnerBody)))
        runner->SetPosition(even ? Vector3f(1.0f, 0.5f, 0.0f) : Vector3f(20.0f, 0.5f, 0.0f));
    if (auto* ball = dynamic_cast<Rigidbody2D*>(Object::IDToPointer(scene.ball2D)))
        ball->SetVelocity(Vector2f(0.0f, even ? -4.0f : 4.0f));
    if (auto* runner = dynamic_cast<Rigidbody2D*>(Object::IDToPointer(scene.runner2D)))
        runner->GetGameObject().GetTransform()->SetPosition(even ? Vector3f(31.0f, 0.5f, 0.0f)
                                                                 : Vector3f(50.0f, 0.5f, 0.0f));
    // One particle falling onto the floor, hit in this frame's update.
    if (auto* system = dynamic_cast<ParticleSystem*>(Object::IDToPointer(scene.sparks))) {
        auto* wrapper = static_cast<VorlaEngine::ParticleSystem*>(GetManagedWrapper(system));
        if (wrapper != nullptr)
            wrapper->Emit(VorlaEngine::Vector3(0.0f, 0.6f, 0.0f), VorlaEngine::Vector3(0.0f, -10.0f, 0.0f), 1.0f,
                          100.0f, VorlaEngine::Color32(255, 255, 255, 255));
    }
}

void DestroyScene(const ContactScene& scene)
{
    for (int32_t id : scene.roots) {
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
    if (Object* mesh = Object::IDToPointer(scene.mesh))
        DestroySingleObject(mesh);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    // This build registers no code for the body; the target does, as the physics tests do.
    RegisterClassID(Rigidbody::kClassID, &Rigidbody::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(SphereCollider::kClassID, &SphereCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(Rigidbody2D::kClassID, &Rigidbody2D::RegisterTypeOnce, &Rigidbody2D::InitializeClass, nullptr,
                    nullptr);
    RegisterClassID(FuzzCircleCollider2D::kClassID, &FuzzCircleCollider2D::RegisterTypeOnce, nullptr, nullptr, nullptr);
    InitializeEngine();
    // Objects are freed when their batch is flushed, not when a thread gets to them.
    DeleteBatchesInPlace();
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    FinishMessageRegistration();
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    if (!StartManagedTestDomain("vorla-fuzz-contact", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    SetRealClockSource(&DestructionFuzzing::FakeClock);
    auto* time = static_cast<TimeManager*>(
        CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    auto* physics = static_cast<PhysicsManager*>(
        CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    physics->Reset();
    SetManagerInContext(ManagerContext::kPhysicsManager, physics);
    physics->AwakeAfterLoad(0);
    auto* settings2D = static_cast<Physics2DSettings*>(
        CreateObjectByClassID(Physics2DSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    settings2D->Reset();
    settings2D->AwakeAfterLoad(0);
    SetManagerInContext(ManagerContext::kPhysics2DSettings, settings2D);
    // The time manager's first frames after its reset step differently from the later ones:
    // every input starts after them.
    for (int i = 0; i < 3; ++i) {
        DestructionFuzzing::AdvanceClock(0.04);
        PlayerLoop();
    }
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        DestructionFuzzing::WriteSeeds(seeds, kObjectCount, kCallbacks, kCallbackCount, kMaxFrames);
    return 0;
}

namespace {

// One run of the input on a new scene; the teardown order it gave.
std::vector<int> RunInput(const uint8_t* data, size_t size)
{
    DestructionFuzzing::TornDown().clear();
    ContactScene scene;
    BuildScene(scene);
    DestructionFuzzing::ListenForTeardown(scene.objects, kObjectCount);
    // A frame of two fixed steps first puts the new bodies in the scene and finds the pairs
    // that touch from the start, the same way in every run.
    DestructionFuzzing::AdvanceClock(0.04);
    PlayerLoop();
    for (size_t at = 0, frame = 0; at + 2 <= size && frame < kMaxFrames; at += 2, ++frame) {
        DestructionFuzzing::SetOrder(data + at, scene.objects, kObjectCount, kCallbacks, kCallbackCount);
        DriveFrame(scene, frame);
        // Two fixed steps a frame.
        DestructionFuzzing::AdvanceClock(0.04);
        PlayerLoop();
        DestructionFuzzing::EndFrame(frame);
    }
    DestructionFuzzing::CurrentOrder() = DestructionFuzzing::Order();
    DestroyScene(scene);
    // The pairs of the destroyed shapes leave the scene in a last step.
    DestructionFuzzing::AdvanceClock(0.04);
    PlayerLoop();
    return DestructionFuzzing::TornDown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<int> first = RunInput(data, size);
    DestructionFuzzing::CompareRuns(first, RunInput(data, size));
    return 0;
}
