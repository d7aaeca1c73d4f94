// The light's animation binding as the animation module finds it for class 108: which
// paths bind, what reads give and what writes store, with the light's own rules.
#include <string>

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/lighting/LightAnimationBinding.h"
#include "Runtime/lighting/tests/LightTestSupport.h"

namespace {

class LightAnimationBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetAnimationInterface(), nullptr);
        m_Binding = GetAnimationInterface()->FindBinding(Light::kClassID, kLightBindingKind);
        ASSERT_NE(m_Binding, nullptr);
    }
    // A bound curve of the path on the light; fails the test when the path does not bind.
    BoundCurve Bind(const char* path, Light& light, int32_t expectedType = kLightFloatTypeCode)
    {
        uint32_t attribute = 0;
        EXPECT_TRUE(m_Binding->GenerateBinding(path, false, attribute)) << path;
        BoundCurve bound;
        EXPECT_EQ(expectedType, m_Binding->GetRuntimeAttribute(attribute, bound.attribute)) << path;
        bound.targetObject = &light;
        return bound;
    }

    const IAnimationBinding* m_Binding = nullptr;
    LightObjects m_Lights;
};

} // namespace

TEST_F(LightAnimationBindingTest, WritesGoThroughTheLightsRules)
{
    struct Case
    {
        const char* path;
        float value;
        float stored;
        float (*read)(const SharedLightData&);
    };
    const Case cases[] = {
        {"m_Range", -3.0f, 0.0f, [](const SharedLightData& d) { return d.m_Range; }},
        {"m_Range", 4.0f, 4.0f, [](const SharedLightData& d) { return d.m_Range; }},
        {"m_Intensity", 20.0f, 8.0f, [](const SharedLightData& d) { return d.m_Intensity; }},
        {"m_Shadows.m_Strength", 2.0f, 2.0f, [](const SharedLightData& d) { return d.m_Shadows.m_Strength; }},
        {"m_Shadows.m_Bias", 0.25f, 0.25f, [](const SharedLightData& d) { return d.m_Shadows.m_Bias; }},
        {"m_Shadows.m_NormalBias", 0.5f, 0.5f, [](const SharedLightData& d) { return d.m_Shadows.m_NormalBias; }},
        {"m_Shadows.m_NearPlane", 0.3f, 0.3f, [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane; }},
        {"m_SpotAngle", 200.0f, 179.0f, [](const SharedLightData& d) { return d.m_SpotAngle; }},
        {"m_CookieSize", -1.0f, 0.0f, [](const SharedLightData& d) { return d.m_CookieSize; }},
        {"m_Color.g", 0.25f, 0.25f, [](const SharedLightData& d) { return d.m_Color.g; }},
        {"m_Color.a", 0.5f, 0.5f, [](const SharedLightData& d) { return d.m_Color.a; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.value));
        Light& light = m_Lights.Make(kLightSpot);
        const BoundCurve bound = Bind(c.path, light);
        // A job holding the record keeps its snapshot.
        SharedLightData* held = light.GetSharedLightData();
        held->AddRef();
        const SharedLightData before(*held);
        m_Binding->SetFloatValue(bound, c.value);
        EXPECT_FLOAT_EQ(c.stored, c.read(light.GetLightData()));
        EXPECT_FLOAT_EQ(c.stored, m_Binding->GetFloatValue(bound));
        EXPECT_FLOAT_EQ(c.read(before), c.read(*held));
        EXPECT_EQ(1, light.GetSharedLightData()->GetRefCount());
        held->Release();
    }
}

TEST_F(LightAnimationBindingTest, TheHaloFollowsDrawHaloAndAnAreaLightReadsItsDerivedRange)
{
    Light& light = m_Lights.Make(kLightPoint);
    const BoundCurve halo = Bind("m_DrawHalo", light, kLightBoolTypeCode);
    m_Binding->SetFloatValue(halo, 0.3f);
    EXPECT_TRUE(light.GetLightData().m_DrawHalo);
    EXPECT_NE(0, light.GetHaloHandle());
    EXPECT_EQ(1.0f, m_Binding->GetFloatValue(halo));
    m_Binding->SetFloatValue(halo, 0.0f);
    EXPECT_FALSE(light.GetLightData().m_DrawHalo);
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_EQ(0.0f, m_Binding->GetFloatValue(halo));

    Light& area = m_Lights.Make(kLightArea);
    area.SetIntensity(2.0f);
    const BoundCurve range = Bind("m_Range", area);
    EXPECT_FLOAT_EQ(area.GetLightData().areaLightRange, m_Binding->GetFloatValue(range));
    EXPECT_NE(area.GetLightData().m_Range, m_Binding->GetFloatValue(range));
}

TEST_F(LightAnimationBindingTest, OnlyTheThirteenFloatPathsBind)
{
    uint32_t attribute = 0;
    for (const char* path : {"m_Color", "m_Type", "m_Shadows", "m_Color.x", ""})
        EXPECT_FALSE(m_Binding->GenerateBinding(path, false, attribute)) << path;
    // Object-reference curves never bind, even on a known path.
    EXPECT_FALSE(m_Binding->GenerateBinding("m_Intensity", true, attribute));
    uint32_t value = 0;
    EXPECT_EQ(-1, m_Binding->GetRuntimeAttribute(12345u, value));
    Light& light = m_Lights.Make(kLightPoint);
    BoundCurve unknown;
    unknown.attribute = 12345u;
    unknown.targetObject = &light;
    EXPECT_EQ(0.0f, m_Binding->GetFloatValue(unknown));
    const float intensity = light.GetLightData().m_Intensity;
    m_Binding->SetFloatValue(unknown, 3.0f);
    EXPECT_EQ(intensity, light.GetLightData().m_Intensity);
}
