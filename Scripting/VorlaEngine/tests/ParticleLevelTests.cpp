// Particle systems as a script in a loaded "level0" drives them from its Update in the
// player loop: start values, particle records, module handles and the hierarchy walks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace ParticleScripts {

// A script on an effect: its LateUpdate runs the test's step once, and its
// "OnParticleCollision" destroys the effect's ParticleSystem, as a game's hit effect does.
class HitEffect : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(HitEffect, VorlaEngine::ScriptBehaviour)
    void LateUpdate();
    void OnParticleCollision(Ref<VorlaEngine::GameObject> other);
};

std::function<void()> gLateStep;
std::vector<std::string> gHits;

void HitEffect::LateUpdate()
{
    if (!gLateStep)
        return;
    std::function<void()> step = std::move(gLateStep);
    gLateStep = nullptr;
    step();
}

void HitEffect::OnParticleCollision(Ref<VorlaEngine::GameObject> other)
{
    gHits.push_back(EngineApiObjects::Utf8(other->get_name()));
    VorlaEngine::Object::DestroyImmediate(GetComponent<VorlaEngine::ParticleSystem>());
}

} // namespace ParticleScripts

TARNIC_DEFINE_CLASS(ParticleScripts::HitEffect, "ParticleScripts", "HitEffect", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ParticleScripts::HitEffect, LateUpdate);
    TARNIC_METHOD(b, ParticleScripts::HitEffect, OnParticleCollision);
})

namespace VorlaEngine::particle_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using EngineApiObjects::Utf8;
typedef ParticleSystem::Particle Particle;

namespace {

Ref<ParticleSystem> NewSystem(const char* name, Ref<Transform> parent = nullptr)
{
    Ref<GameObject> gameObject = TarnicNew<GameObject>(Text(name));
    if (parent)
        gameObject->get_transform()->SetParent(parent);
    return gameObject->AddComponent<ParticleSystem>();
}

::ParticleSystem& Native(Ref<ParticleSystem> system)
{
    return *static_cast<::ParticleSystem*>(system->GetNativeObjectPtr());
}

Particle Record(float remaining, float start, float x = 0.0f)
{
    Particle particle = {};
    particle.set_position(Vector3(x, 0, 0));
    particle.set_remainingLifetime(remaining);
    particle.set_startLifetime(start);
    particle.set_startSize(1.0f);
    return particle;
}

Ref<Array<Particle>> Records(int32_t count)
{
    Ref<Array<Particle>> records = Array<Particle>::New(count);
    for (int32_t i = 0; i < count; ++i)
        records[i] = Record(4.0f, 5.0f, static_cast<float>(i));
    return records;
}

std::vector<std::string> gVisited;

bool RecordVisit(Ref<ParticleSystem> system)
{
    gVisited.push_back(Utf8(system->get_gameObject()->get_name()));
    return false;
}

} // namespace

TEST_F(ProbeLevelTest, ParticleRecordsCrossByAddress)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        EXPECT_EQ(120u, sizeof(Particle));
        EXPECT_EQ(160u, sizeof(ParticleSystem::EmitParams::Native));
        Ref<ParticleSystem> system = NewSystem("Emitter");
        system->Emit(Vector3(1, 2, 3), Vector3(0, 1, 0), 2.0f, 3.0f, Color32(10, 20, 30, 40));
        ASSERT_EQ(1, system->get_particleCount());
        Ref<Array<Particle>> out = Array<Particle>::New(1);
        ASSERT_EQ(1, system->GetParticles(out));
        const Particle& p = out[0];
        EXPECT_EQ(2.0f, p.get_startSize3D().x);
        EXPECT_EQ(2.0f, p.get_startSize3D().y);
        EXPECT_EQ(2.0f, p.get_startSize3D().z);
        EXPECT_EQ(3.0f, p.get_startLifetime());
        EXPECT_EQ(3.0f, p.get_remainingLifetime());
        EXPECT_EQ(5u, p.get_randomSeed());
        EXPECT_EQ(3.0f, p.get_position().z);
        EXPECT_EQ(40, p.get_startColor().a);

        // The platform form widens the flags and reads them back as set when not zero.
        ParticleSystem::EmitParams params = {};
        params.m_Particle = Record(1.0f, 2.0f, 7.0f);
        params.m_VelocitySet = true;
        params.m_ApplyShapeToPosition = true;
        ParticleSystem::EmitParams::Native native = {};
        ParticleSystem::EmitParams::ToNative(params, native);
        EXPECT_EQ((std::vector<int32_t>{0, 1, 0, 0, 0, 0, 0, 0, 0, 1}),
                  std::vector<int32_t>(native.flags, native.flags + 10));
        native.flags[0] = 7;
        ParticleSystem::EmitParams back = {};
        ParticleSystem::EmitParams::FromNative(native, back);
        EXPECT_TRUE(back.m_PositionSet);
        EXPECT_TRUE(back.m_VelocitySet);
        EXPECT_FALSE(back.m_StartSizeSet);
        EXPECT_EQ(7.0f, back.m_Particle.get_position().x);

        // Emitting params takes the supplied lifetime for every particle.
        ParticleSystem::EmitParams lifetimes = {};
        lifetimes.m_Particle = Record(2.5f, 2.5f);
        lifetimes.m_StartLifetimeSet = true;
        lifetimes.m_PositionSet = true;
        system->Clear();
        system->Emit(lifetimes, 3);
        ASSERT_EQ(3, system->get_particleCount());
        Ref<Array<Particle>> three = Array<Particle>::New(3);
        system->GetParticles(three);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(2.5f, three[i].get_startLifetime());
    });
}

TEST_F(ProbeLevelTest, SetAndGetParticlesFollowTheArrayAndTheLiveCount)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<ParticleSystem> system = NewSystem("Records");
        struct Case
        {
            int32_t arrayLength;
            int32_t size;
            int32_t live;
        };
        const Case cases[] = {{3, -1, 3}, {3, 5, 3}, {3, 2, 2}, {3, 0, 0}, {0, 4, 0}};
        for (const Case& c : cases) {
            system->SetParticles(Records(c.arrayLength), c.size);
            EXPECT_EQ(c.live, system->get_particleCount()) << "length " << c.arrayLength << " size " << c.size;
        }
        system->SetParticles(nullptr, 3);
        EXPECT_EQ(0, system->get_particleCount()) << "a null array empties the system";

        // A remaining lifetime past the start lifetime is written back clamped.
        Ref<Array<Particle>> records = Records(3);
        records[1] = Record(9.0f, 2.0f, 1.0f);
        system->SetParticles(records, -1);
        EXPECT_EQ(2.0f, records[1].get_remainingLifetime());
        EXPECT_EQ(4.0f, records[0].get_remainingLifetime());

        // A short array is filled; a long one gets the live count and keeps the rest.
        Ref<Array<Particle>> shortArray = Array<Particle>::New(2);
        EXPECT_EQ(2, system->GetParticles(shortArray));
        EXPECT_EQ(1.0f, shortArray[1].get_position().x);
        Ref<Array<Particle>> longArray = Array<Particle>::New(5);
        longArray[3] = Record(1.0f, 1.0f, 42.0f);
        longArray[4] = Record(1.0f, 1.0f, 43.0f);
        EXPECT_EQ(3, system->GetParticles(longArray));
        EXPECT_EQ(2.0f, longArray[2].get_position().x);
        EXPECT_EQ(42.0f, longArray[3].get_position().x);
        EXPECT_EQ(43.0f, longArray[4].get_position().x);
        EXPECT_EQ(0, system->GetParticles(nullptr));

        // The EmitOld form clamps the caller's record.
        Particle old = Record(8.0f, 1.5f);
        system->Internal_EmitOld(old);
        EXPECT_EQ(1.5f, old.get_remainingLifetime());
        EXPECT_EQ(4, system->get_particleCount());
    });
}

TEST_F(ProbeLevelTest, StartValuesAndSettings)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<ParticleSystem> system = NewSystem("Settings");
        system->set_simulationSpace(static_cast<ParticleSystemSimulationSpace>(2));
        EXPECT_EQ(ParticleSystemSimulationSpace::World, system->get_simulationSpace());
        system->set_simulationSpace(ParticleSystemSimulationSpace::Local);
        EXPECT_EQ(ParticleSystemSimulationSpace::Local, system->get_simulationSpace());
        system->set_scalingMode(static_cast<ParticleSystemScalingMode>(7));
        EXPECT_EQ(7, static_cast<int32_t>(system->get_scalingMode())) << "stored unchanged";
        // A mode outside 0..2 is kept and scales the emitter as local scaling does.
        system->get_transform()->set_localScale(Vector3(2, 2, 2));
        const struct
        {
            int32_t mode;
            float shapeScale;
            float renderScale;
        } modes[] = {{0, 1, 2}, {1, 1, 2}, {2, 2, 1}, {7, 1, 2}, {-1, 1, 2}};
        for (const auto& m : modes) {
            system->set_scalingMode(static_cast<ParticleSystemScalingMode>(m.mode));
            Native(system).UpdateTransform();
            EXPECT_FLOAT_EQ(m.shapeScale, Native(system).GetState().shapeScale.x) << m.mode;
            EXPECT_FLOAT_EQ(m.renderScale, Native(system).GetState().renderScale.x) << m.mode;
        }
        system->get_transform()->set_localScale(Vector3(1, 1, 1));
        system->set_maxParticles(-5);
        EXPECT_EQ(-5, system->get_maxParticles()) << "stored unchanged";
        system->Emit(10);
        EXPECT_EQ(0, system->get_particleCount()) << "a negative limit emits nothing";
        system->set_maxParticles(100);
        system->Emit(5);
        system->set_maxParticles(2);
        EXPECT_EQ(5, system->get_particleCount()) << "a lower limit removes no particle";
        system->set_maxParticles(100);
        system->Clear();

        system->set_useAutoRandomSeed(true);
        system->set_randomSeed(1234u);
        EXPECT_FALSE(system->get_useAutoRandomSeed());
        system->Play();
        EXPECT_EQ(1234u, system->get_randomSeed()) << "Play keeps a script's seed";
        EXPECT_TRUE(system->get_isPlaying());

        // Start size keeps the closed-form simulation; start speed does not.
        EXPECT_FALSE(Native(system).GetState().manuallyModified);
        system->set_startSize(3.0f);
        EXPECT_FLOAT_EQ(3.0f, system->get_startSize());
        EXPECT_FALSE(Native(system).GetState().manuallyModified);
        system->set_startSpeed(4.0f);
        EXPECT_FLOAT_EQ(4.0f, system->get_startSpeed());
        EXPECT_TRUE(Native(system).GetState().manuallyModified);

        system->set_startColor(Color(2.0f, -1.0f, 0.5f, 1.0f));
        const Color color = system->get_startColor();
        EXPECT_FLOAT_EQ(1.0f, color.r);
        EXPECT_FLOAT_EQ(0.0f, color.g);
        EXPECT_FLOAT_EQ(128.0f / 255.0f, color.b);
        system->set_startRotation3D(Vector3(0.25f, 0.5f, 0.75f));
        EXPECT_FLOAT_EQ(0.75f, system->get_startRotation());
        EXPECT_FLOAT_EQ(0.5f, system->get_startRotation3D().y);
        system->set_startDelay(1.5f);
        EXPECT_FLOAT_EQ(1.5f, system->get_startDelay());
        system->set_emissionRate(25.0f);
        EXPECT_FLOAT_EQ(25.0f, system->get_emissionRate());
        system->set_loop(false);
        EXPECT_FALSE(system->get_loop());

        // The single-system operations answer false so that walks go on.
        EXPECT_FALSE(ParticleSystem::Internal_Play(system));
        EXPECT_FALSE(ParticleSystem::Internal_Pause(system));
        EXPECT_TRUE(system->get_isPaused());
        EXPECT_FALSE(ParticleSystem::Internal_Stop(system));
        EXPECT_FALSE(ParticleSystem::Internal_Clear(system));
        EXPECT_EQ(0, system->get_particleCount());

        Object::DestroyImmediate(system);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { system->get_startSize(); }));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { ParticleSystem::Internal_Play(system); }));
    });
}

TEST_F(ProbeLevelTest, ModuleHandlesGoThroughTheirSystem)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<ParticleSystem> system = NewSystem("Modules");
        ParticleSystem::ShapeModule kept = system->get_shape();
        system->get_shape().set_radius(2.5f);
        EXPECT_FLOAT_EQ(2.5f, kept.get_radius()) << "a handle kept from before sees the change";
        system->get_textureSheetAnimation().set_rowIndex(-3);
        EXPECT_EQ(-3, system->get_textureSheetAnimation().get_rowIndex()) << "stored unchanged";
        EXPECT_EQ(system->get_emission().get_enabled(), Native(system).GetEmissionModule().enabled);

        const std::string misuse = "System.NullReferenceException: Do not create your own module instances, get "
                                   "them from a ParticleSystem instance";
        ParticleSystem::ShapeModule made;
        EXPECT_EQ(misuse, Thrown([&] { made.set_radius(1.0f); }));
        EXPECT_EQ(0.0f, made.get_radius());
        EXPECT_FALSE(ParticleSystem::EmissionModule().get_enabled());

        Object::DestroyImmediate(system);
        EXPECT_EQ(misuse, Thrown([&] { kept.set_radius(1.0f); }));
        EXPECT_EQ(misuse, Thrown([&] { ParticleSystem::TextureSheetAnimationModule(system).set_rowIndex(1); }));
        EXPECT_EQ(0.0f, kept.get_radius());
        EXPECT_EQ(0, ParticleSystem::EmissionModule(system).get_type());

        ParticleSystem::ShapeModule shape(system);
        EXPECT_EQ("System.Runtime.InteropServices.MarshalDirectiveException: Cannot marshal field 'm_ParticleSystem' "
                  "of type 'ShapeModule': Reference type field marshaling is not supported.",
                  Thrown([&] { ParticleSystem::ShapeModule::ToNative(shape, nullptr); }));
        EXPECT_NE(std::string::npos,
                  Thrown([&] {
                      ParticleSystem::CollisionModule::FromNative(nullptr, *new ParticleSystem::CollisionModule());
                  }).find("type 'CollisionModule'"));
    });
}

TEST_F(ProbeLevelTest, WalksReachTheSystemsBelowDepthFirst)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        // Root > A > A1, Root > B, Root > C (no system) > C1.
        Ref<ParticleSystem> root = NewSystem("Root");
        Ref<ParticleSystem> a = NewSystem("A", root->get_transform());
        Ref<ParticleSystem> a1 = NewSystem("A1", a->get_transform());
        Ref<ParticleSystem> b = NewSystem("B", root->get_transform());
        Ref<GameObject> c = TarnicNew<GameObject>(Text("C"));
        c->get_transform()->SetParent(root->get_transform());
        Ref<ParticleSystem> c1 = NewSystem("C1", c->get_transform());

        gVisited.clear();
        Ref<ParticleSystem::SystemVisitor> recorder =
            TarnicNewStaticDelegate<ParticleSystem::SystemVisitor, &RecordVisit>();
        EXPECT_FALSE(root->VisitSystems(true, recorder));
        EXPECT_EQ((std::vector<std::string>{"Root", "A", "A1", "B"}), gVisited);
        gVisited.clear();
        root->VisitSystems(false, recorder);
        EXPECT_EQ((std::vector<std::string>{"Root"}), gVisited);
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { root->VisitSystems(true, nullptr); }).substr(0, 31));

        // playOnAwake set on a grandchild goes to the topmost system and every system below it.
        for (Ref<ParticleSystem> system : {root, a, a1, b, c1})
            system->set_playOnAwake(true);
        a1->set_playOnAwake(false);
        // The engine's walk also crosses children without a system.
        for (Ref<ParticleSystem> system : {root, a, a1, b, c1})
            EXPECT_FALSE(system->get_playOnAwake()) << Utf8(system->get_gameObject()->get_name());
        c1->set_playOnAwake(true);
        EXPECT_TRUE(root->get_playOnAwake()) << "from the topmost system down";

        for (Ref<ParticleSystem> system : {root, a, a1, b, c1})
            system->Stop(false);
        root->Play(true);
        EXPECT_TRUE(a1->get_isPlaying());
        EXPECT_TRUE(b->get_isPlaying());
        EXPECT_FALSE(c1->get_isPlaying()) << "the walk does not pass a child without a system";
        root->Stop(true);
        EXPECT_TRUE(a1->get_isStopped());
        EXPECT_TRUE(root->get_isStopped());

        root->Clear(true);
        a1->Play(false);
        EXPECT_FALSE(root->IsAlive(false));
        EXPECT_TRUE(root->IsAlive(true)) << "a grandchild is alive";
        EXPECT_TRUE(root->IsAlive());
        a1->Stop(false);
        a1->Clear(false);
        EXPECT_FALSE(root->IsAlive(true));

        // The cached visitors are made once.
        Ref<ParticleSystem::SystemVisitor> play = ParticleSystem::GetStatics().s_PlayVisitor;
        root->Play(false);
        EXPECT_EQ(play.Get(), ParticleSystem::GetStatics().s_PlayVisitor.Get());
        root->Simulate(0.5f, true, true, true);
        EXPECT_TRUE(a->get_isPaused()) << "Simulate leaves the systems paused";
    });
}

TEST_F(ProbeLevelTest, TheGamesSingleSystemHooksAreFoundByName)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        // The game looks the class up by name and binds four static non-public methods
        // taking one system.
        Ref<System::Type> type = System::Type::GetType(Text("VorlaEngine.ParticleSystem"));
        ASSERT_TRUE(type);
        Ref<Array<Ref<System::Type>>> parameters = Array<Ref<System::Type>>::New(1);
        parameters[0] = type;
        const int32_t flags = System::Reflection::kBindingStatic | System::Reflection::kBindingNonPublic;
        for (const char* name :
             {"Internal_PlaySingle", "Internal_StopSingle", "Internal_IsAliveSingle", "Internal_ClearSingle"})
            EXPECT_TRUE(type->GetMethod(Text(name), flags, nullptr, parameters, nullptr)) << name;

        Ref<ParticleSystem> parent = NewSystem("Parent");
        Ref<ParticleSystem> child = NewSystem("Child", parent->get_transform());
        parent->Stop(true);
        parent->Clear(true);
        EXPECT_FALSE(ParticleSystem::Internal_PlaySingle(parent));
        EXPECT_TRUE(parent->get_isPlaying());
        EXPECT_FALSE(child->get_isPlaying()) << "a single system only";
        EXPECT_TRUE(ParticleSystem::Internal_IsAliveSingle(parent));
        EXPECT_FALSE(ParticleSystem::Internal_IsAliveSingle(child));
        ParticleSystem::Internal_StopSingle(parent);
        EXPECT_TRUE(parent->get_isStopped());
        parent->Emit(3);
        ParticleSystem::Internal_ClearSingle(parent);
        EXPECT_EQ(0, parent->get_particleCount());
    });
}

TEST_F(ProbeLevelTest, CallsFromLateUpdateOnASystemItsCollisionReceiverDestroysThrow)
{
    LoadProbes();
    const std::string destroyed = "System.NullReferenceException: ";
    const std::string moduleMisuse = "System.NullReferenceException: Do not create your own module instances, get "
                                     "them from a ParticleSystem instance";
    struct Case
    {
        const char* name;
        std::function<void(Ref<ParticleSystem>)> call;
        const std::string& thrown;
    };
    const Case cases[] = {
        {"Stop", [](Ref<ParticleSystem> s) { s->Stop(); }, destroyed},
        {"Play", [](Ref<ParticleSystem> s) { s->Play(); }, destroyed},
        {"Clear", [](Ref<ParticleSystem> s) { s->Clear(); }, destroyed},
        {"Simulate", [](Ref<ParticleSystem> s) { s->Simulate(0.1f); }, destroyed},
        {"Pause", [](Ref<ParticleSystem> s) { s->Pause(); }, destroyed},
        {"particleCount", [](Ref<ParticleSystem> s) { s->get_particleCount(); }, destroyed},
        {"a module write", [](Ref<ParticleSystem> s) { s->get_shape().set_radius(2.0f); }, moduleMisuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleScripts::gHits.clear();
        Ref<ParticleSystem> system;
        int32_t id = 0;
        InUpdate([&](Probe&) {
            // One particle falling onto a floor plane, hit in this frame's update.
            Ref<GameObject> floor = TarnicNew<GameObject>(Text("Floor"));
            system = NewSystem("Sparks");
            ::ParticleSystem& native = Native(system);
            id = native.GetInstanceID();
            native.GetEmissionModule().enabled = false;
            CollisionModule& collision = native.GetCollisionModule();
            collision.enabled = true;
            collision.collisionMessages = true;
            collision.planes[0] = floor->get_transform()->GetInstanceID();
            system->Emit(Vector3(0, 0.6f, 0), Vector3(0, -10, 0), 1.0f, 100.0f, Color32(255, 255, 255, 255));
            system->get_gameObject()->AddComponent<ParticleScripts::HitEffect>();
            ParticleScripts::gLateStep = [&] {
                // After the update, before the frame collects it: the call delivers the hit.
                ASSERT_TRUE(ParticleScripts::gHits.empty());
                ASSERT_NE(nullptr, ::Object::IDToPointer(id));
                EXPECT_EQ(c.thrown, Thrown([&] { c.call(system); }));
            };
        });
        EXPECT_FALSE(ParticleScripts::gLateStep) << "LateUpdate ran the call";
        EXPECT_EQ(nullptr, ::Object::IDToPointer(id));
        EXPECT_EQ((std::vector<std::string>{"Floor"}), ParticleScripts::gHits);
    }
}

} // namespace VorlaEngine::particle_level_tests
