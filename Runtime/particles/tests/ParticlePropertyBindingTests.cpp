// The particle system's animation binding as the animation module finds it for class 198:
// which names bind, what reads give and what writes store (unclamped, colour bytes
// truncated), and its registration with and without the animation module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/particles/ParticleSystemPropertyBinding.h"
#include "Runtime/particles/modules/ClampVelocityModule.h"
#include "Runtime/particles/modules/CollisionModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/ForceModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/tests/ParticleTestFrames.h"

namespace {

class ParticlePropertyBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetAnimationInterface(), nullptr);
        m_Binding = GetAnimationInterface()->FindBinding(ParticleSystem::kClassID, kParticleSystemBindingKind);
        ASSERT_NE(m_Binding, nullptr);
        m_System = &MakeStoppedSystem(m_Objects, 1);
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object);
    }
    BoundCurve Bind(const char* name, int32_t expectedCode = kParticleBindingFloat)
    {
        uint32_t attribute = 0;
        EXPECT_TRUE(m_Binding->GenerateBinding(name, false, attribute)) << name;
        BoundCurve bound;
        EXPECT_EQ(expectedCode, m_Binding->GetRuntimeAttribute(attribute, bound.attribute)) << name;
        bound.targetObject = m_System;
        return bound;
    }

    const IAnimationBinding* m_Binding = nullptr;
    ParticleSystem* m_System = nullptr;
    std::vector<GameObject*> m_Objects;
};

} // namespace

TEST_F(ParticlePropertyBinding, NamesBindByTheirHash)
{
    uint32_t attribute = 0;
    EXPECT_TRUE(m_Binding->GenerateBinding("ClampVelocityModule.x.scalar", false, attribute));
    EXPECT_EQ(0x0FB0839Du, attribute);

    // An unknown name fails but keeps its hash; reads give 0 and writes change nothing.
    EXPECT_FALSE(m_Binding->GenerateBinding("ShapeModule.radius", false, attribute));
    EXPECT_EQ(ParticlePropertyHash("ShapeModule.radius"), attribute);
    uint32_t runtime = 0;
    EXPECT_EQ(-1, m_Binding->GetRuntimeAttribute(attribute, runtime));
    BoundCurve unknown(attribute, m_System);
    const float radius = m_System->GetShapeModule().radius;
    m_Binding->SetFloatValue(unknown, 9.0f);
    EXPECT_EQ(0.0f, m_Binding->GetFloatValue(unknown));
    EXPECT_EQ(radius, m_System->GetShapeModule().radius);

    // The entries are sorted by the signed hash, and every module's names are there.
    const ParticleSystemPropertyBinding& binding = *GetParticleSystemAnimationBinding();
    const dynamic_array<PropertyBindingEntry>& entries = binding.GetEntries();
    EXPECT_EQ(75u, entries.size());
    for (size_t i = 1; i < entries.size(); ++i)
        EXPECT_LE(static_cast<int32_t>(entries[i - 1].hash), static_cast<int32_t>(entries[i].hash));
    const char* names[] = {"looping",
                           "startDelay",
                           "InitialModule.gravityModifier",
                           "ColorBySpeedModule.range.y",
                           "CollisionModule.radiusScale",
                           "SizeModule.z.scalar",
                           "VelocityModule.z.scalar",
                           "RotationBySpeedModule.range.x",
                           "ExternalForcesModule.multiplier",
                           "InheritVelocityModule.m_Curve.scalar"};
    for (const char* name : names)
        EXPECT_NE(nullptr, binding.FindEntry(ParticlePropertyHash(name))) << name;
    Bind("looping", kParticleBindingBool);
    Bind("ForceModule.randomizePerFrame", kParticleBindingBool);
    Bind("CollisionModule.collidesWithDynamic", kParticleBindingFloat);
}

TEST_F(ParticlePropertyBinding, WritesStoreUnclampedAndReadsGiveTheField)
{
    struct Case
    {
        const char* name;
        float value;
        float read; // what the binding reads back
        float (*stored)(ParticleSystem&);
        int32_t code = kParticleBindingFloat;
    };
    const Case cases[] = {
        {"ColorModule.gradient.maxColor.r", 300.0f, 44.0f,
         [](ParticleSystem& s) -> float { return s.GetColorModule().gradient.maxColor.r; }},
        {"ColorModule.gradient.maxColor.r", -1.0f, 255.0f,
         [](ParticleSystem& s) -> float { return s.GetColorModule().gradient.maxColor.r; }},
        {"InitialModule.startColor.minColor.a", 17.9f, 17.0f,
         [](ParticleSystem& s) -> float { return s.GetInitialModule().startColor.minColor.a; }},
        {"ClampVelocityModule.dampen", 2.0f, 2.0f, [](ParticleSystem& s) { return s.GetClampVelocityModule().dampen; }},
        {"ClampVelocityModule.magnitude", 6.0f, 6.0f,
         [](ParticleSystem& s) { return s.GetClampVelocityModule().magnitude.scalar; }},
        {"InitialModule.startLifetime.scalar", 7.5f, 7.5f,
         [](ParticleSystem& s) { return s.GetInitialModule().startLifetime.scalar; }},
        {"startDelay", 3.0f, 3.0f, [](ParticleSystem& s) { return s.GetSettings().startDelay.scalar; }},
        {"looping", 0.5f, 1.0f, [](ParticleSystem& s) -> float { return s.GetSettings().looping ? 1.0f : 0.0f; },
         kParticleBindingBool},
        {"looping", 0.0f, 0.0f, [](ParticleSystem& s) -> float { return s.GetSettings().looping ? 1.0f : 0.0f; },
         kParticleBindingBool},
        {"CollisionModule.interiorCollisions", 1.0f, 1.0f,
         [](ParticleSystem& s) -> float { return s.GetCollisionModule().interiorCollisions ? 1.0f : 0.0f; },
         kParticleBindingBool},
        {"SizeBySpeedModule.range.x", 50.0f, 50.0f, [](ParticleSystem& s) { return s.GetSizeBySpeedModule().range.x; }},
        {"ForceModule.y.scalar", -4.0f, -4.0f, [](ParticleSystem& s) { return s.GetForceModule().y.scalar; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        BoundCurve bound = Bind(c.name, c.code);
        m_Binding->SetFloatValue(bound, c.value);
        EXPECT_EQ(c.read, c.stored(*m_System));
        EXPECT_EQ(c.read, m_Binding->GetFloatValue(bound));
    }

    // A scalar write rebuilds the curve's evaluation: the new value is what evaluation gives.
    m_Binding->SetFloatValue(Bind("InitialModule.startSpeed.scalar"), 12.0f);
    EXPECT_FLOAT_EQ(12.0f, m_System->GetInitialModule().startSpeed.Evaluate(0.5f, 0.5f));

    // A bound curve on an object that is no particle system reads 0 and writes nothing.
    BoundCurve other = Bind("ClampVelocityModule.dampen");
    other.targetObject = m_Objects[0];
    EXPECT_EQ(0.0f, m_Binding->GetFloatValue(other));
    m_Binding->SetFloatValue(other, 5.0f);
    EXPECT_EQ(2.0f, m_System->GetClampVelocityModule().dampen);
}

TEST(ParticlePropertyBindingRegistration, NeedsTheAnimationModuleAndUnregistersOnCleanup)
{
    IAnimation* animation = GetAnimationInterface();
    ASSERT_NE(nullptr, animation);
    CleanupParticleSystemAnimationBindings();
    EXPECT_EQ(nullptr, GetParticleSystemAnimationBinding());
    EXPECT_EQ(nullptr, animation->FindBinding(ParticleSystem::kClassID, kParticleSystemBindingKind))
        << "clean-up unregisters before it frees";

    SetAnimationInterface(nullptr);
    RegisterParticleSystemAnimationBindings();
    EXPECT_EQ(nullptr, GetParticleSystemAnimationBinding()) << "nothing without the animation module";
    CleanupParticleSystemAnimationBindings();

    SetAnimationInterface(animation);
    RegisterParticleSystemAnimationBindings();
    ASSERT_NE(nullptr, GetParticleSystemAnimationBinding());
    EXPECT_EQ(GetParticleSystemAnimationBinding(),
              animation->FindBinding(ParticleSystem::kClassID, kParticleSystemBindingKind));
}
