// The skybox draw on the recording device: which passes draw on the box and on the sphere,
// the sun as light 0, the matrices at draw time and the tessellated sphere.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/VRModuleInterface.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/lighting/SphericalHarmonicsParams.h"
#include "Runtime/lighting/shadows/DynamicPropertySheet.h"
#include "Runtime/lighting/tests/LightTestSupport.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"

namespace {

// Keeps the matrices and the range of every draw.
class SkyboxDevice : public GfxDeviceRecording
{
public:
    struct Draw
    {
        Matrix4x4f world, projection;
        uint32_t firstVertex, vertexCount;
        bool indexed;
    };
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override
    {
        if (rangeCount == 1)
            draws.push_back(Draw{GetWorldMatrix(), GetProjectionMatrix(), ranges[0].firstVertex, ranges[0].vertexCount,
                                 indexBuffer != nullptr});
        GfxDeviceRecording::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    std::vector<Draw> draws;
};

const char kPass[] = " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }";

std::string PassWithLightMode(const char* mode)
{
    return std::string(" Pass { Tags { \"LightMode\" = \"") + mode +
           "\" } Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }";
}

std::string SkyShader(const std::string& passes)
{
    return "Shader \"Vorla/TestSky\" { SubShader { Tags { \"Queue\" = \"Background\" } " + passes + " } }";
}

class SkyboxRecording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VorlaNew<SkyboxDevice>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
        SetManagerInContext(ManagerContext::kRenderSettings, nullptr);
        m_Eye = CreateGameObjectWithTransform("Eye");
        m_Eye->GetTransform()->SetPosition(Vector3f(1, 2, 3));
        m_Camera = static_cast<Camera*>(AddComponent(*m_Eye, Camera::kClassID));
        ASSERT_NE(nullptr, m_Camera);
        m_Camera->SetNear(0.5f);
        m_Camera->SetFar(200.0f);
    }
    void TearDown() override
    {
        ReleaseSkyboxVertexBuffers();
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        DestroyObjectImmediate(m_Eye);
        SetManagerInContext(ManagerContext::kRenderSettings, m_PreviousSettings);
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }
    Material* Sky(const std::string& passes)
    {
        Shader* shader =
            static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Made.push_back(shader->GetInstanceID());
        EXPECT_TRUE(shader->SetText(EngineString(SkyShader(passes).c_str())));
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material->GetInstanceID());
        return material;
    }
    static Vector4f Builtin(const char* name)
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(index));
    }

    SkyboxDevice* m_Device = nullptr;
    Object* m_PreviousSettings = nullptr;
    GameObject* m_Eye = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<int32_t> m_Made;
};

} // namespace

TEST_F(SkyboxRecording, SixNormalPassesDrawSixFacesAndAGrabPassSkipsItsFace)
{
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += kPass;
    RenderSkybox(Sky(six), *m_Camera);
    ASSERT_EQ(6u, m_Device->draws.size());
    for (uint32_t f = 0; f < 6; ++f) {
        EXPECT_EQ(6 * f, m_Device->draws[f].firstVertex);
        EXPECT_EQ(6u, m_Device->draws[f].vertexCount);
        EXPECT_FALSE(m_Device->draws[f].indexed);
    }

    // Pass 2 a grab pass: faces 0, 1, 3, 4 and 5.
    m_Device->draws.clear();
    std::string grab = std::string(kPass) + kPass + " GrabPass { }" + kPass + kPass + kPass;
    RenderSkybox(Sky(grab), *m_Camera);
    std::vector<uint32_t> firsts;
    for (const auto& draw : m_Device->draws)
        firsts.push_back(draw.firstVertex);
    EXPECT_EQ((std::vector<uint32_t>{0, 6, 18, 24, 30}), firsts);
}

TEST_F(SkyboxRecording, OtherShadersDrawTheSphereOncePerAlwaysVertexOrForwardBasePass)
{
    int32_t count = 0;
    GetSkyboxSphereVertices(count);
    const struct
    {
        const char* what;
        std::string passes;
        size_t draws;
    } cases[] = {
        {"one always pass", kPass, 1},
        {"always and forward add", std::string(kPass) + PassWithLightMode("ForwardAdd"), 1},
        {"forward base and vertex", PassWithLightMode("ForwardBase") + PassWithLightMode("Vertex"), 2},
        {"shadow caster only", PassWithLightMode("ShadowCaster"), 0},
        {"grab pass", std::string(" GrabPass { }") + kPass, 1},
    };
    for (const auto& c : cases) {
        m_Device->draws.clear();
        RenderSkybox(Sky(c.passes), *m_Camera);
        ASSERT_EQ(c.draws, m_Device->draws.size()) << c.what;
        for (const auto& draw : m_Device->draws) {
            EXPECT_EQ(0u, draw.firstVertex) << c.what;
            EXPECT_EQ(static_cast<uint32_t>(count), draw.vertexCount) << c.what;
        }
    }
    // Six passes of which one is lit are not a box either: the sphere, once per usable pass.
    m_Device->draws.clear();
    std::string lit = PassWithLightMode("ForwardBase");
    for (int i = 0; i < 5; ++i)
        lit += kPass;
    RenderSkybox(Sky(lit), *m_Camera);
    ASSERT_EQ(6u, m_Device->draws.size());
    EXPECT_EQ(static_cast<uint32_t>(count), m_Device->draws[0].vertexCount);
}

TEST_F(SkyboxRecording, NullMaterialDrawsNothing)
{
    m_Device->ClearEntries();
    RenderSkybox(nullptr, *m_Camera);
    EXPECT_TRUE(m_Device->GetEntries().empty());
}

TEST_F(SkyboxRecording, WithoutSunLightZeroPointsDownZWithNoColour)
{
    for (const char* name : {"_WorldSpaceLightPos0", "_LightColor0"}) {
        int32_t index = -1;
        ASSERT_TRUE(FindBuiltinVectorParam(name, &index));
        m_Device->GetBuiltinParamValues().SetVectorParam(static_cast<BuiltinShaderVectorParam>(index),
                                                         Vector4f(9, 9, 9, 9));
    }
    RenderSkybox(Sky(kPass), *m_Camera);
    const Vector4f position = Builtin("_WorldSpaceLightPos0");
    const Vector4f colour = Builtin("_LightColor0");
    EXPECT_EQ(0.0f, position.x);
    EXPECT_EQ(0.0f, position.y);
    EXPECT_EQ(-1.0f, position.z);
    EXPECT_EQ(0.0f, position.w);
    EXPECT_EQ(0.0f, colour.x);
    EXPECT_EQ(0.0f, colour.y);
    EXPECT_EQ(0.0f, colour.z);
    EXPECT_EQ(0.0f, colour.w);
}

TEST_F(SkyboxRecording, TheSunGivesTheWayTowardsItAndItsColour)
{
    Object* object = CreateObjectByClassID(RenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    m_Made.push_back(object->GetInstanceID());
    object->Reset();
    SetManagerInContext(ManagerContext::kRenderSettings, object);
    LightObjects lights;
    Light& sun = lights.Make(kLightDirectional);
    // Pointing along -x: the way towards the light is +x.
    sun.GetGameObject().GetTransform()->SetRotation(Quaternionf::FromToRotation(Vector3f(0, 0, 1), Vector3f(-1, 0, 0)));
    sun.SetColor(ColorRGBA(1, 0.5f, 0.25f, 1));
    sun.SetIntensity(1.0f);
    ASSERT_EQ(&sun, static_cast<RenderSettings*>(object)->GetSun());
    RenderSkybox(Sky(kPass), *m_Camera);
    const Vector4f position = Builtin("_WorldSpaceLightPos0");
    EXPECT_NEAR(1.0f, position.x, 1e-5f);
    EXPECT_NEAR(0.0f, position.y, 1e-5f);
    EXPECT_NEAR(0.0f, position.z, 1e-5f);
    EXPECT_EQ(0.0f, position.w);
    const float* expected = sun.GetLightData().evaluation.color;
    const Vector4f colour = Builtin("_LightColor0");
    EXPECT_EQ(expected[0], colour.x);
    EXPECT_EQ(expected[1], colour.y);
    EXPECT_EQ(expected[2], colour.z);
    EXPECT_GT(colour.x, colour.z);
}

TEST_F(SkyboxRecording, TheBoxIsTenFarClipsWideAroundTheCameraAndTheFarPlaneIsAtInfinity)
{
    const Matrix4x4f world = m_Device->GetWorldMatrix();
    RenderSkybox(Sky(kPass), *m_Camera);
    ASSERT_EQ(1u, m_Device->draws.size());
    const SkyboxDevice::Draw& draw = m_Device->draws[0];
    EXPECT_FLOAT_EQ(2000.0f, draw.world.Get(0, 0));
    EXPECT_FLOAT_EQ(2000.0f, draw.world.Get(1, 1));
    EXPECT_FLOAT_EQ(2000.0f, draw.world.Get(2, 2));
    EXPECT_FLOAT_EQ(1.0f, draw.world.GetPosition().x);
    EXPECT_FLOAT_EQ(2.0f, draw.world.GetPosition().y);
    EXPECT_FLOAT_EQ(3.0f, draw.world.GetPosition().z);
    EXPECT_FLOAT_EQ(-0.999999f, draw.projection.Get(2, 2));
    EXPECT_EQ(-1.0f, draw.projection.Get(3, 2));
    EXPECT_FLOAT_EQ(-1.999999f * 0.005f, draw.projection.Get(2, 3));
    // A point ever further along the view maps inside the depth range: no far plane.
    for (float distance : {10.0f, 2000.0f, 1e6f}) {
        const Matrix4x4f& p = draw.projection;
        const float z = -distance;
        const float clipZ = p.Get(2, 2) * z + p.Get(2, 3);
        const float clipW = p.Get(3, 2) * z;
        EXPECT_LT(clipZ / clipW, 1.0f) << distance;
    }
    // The device's matrices are back as they were.
    EXPECT_TRUE(m_Device->GetWorldMatrix().NearlyEqual(world, 0.0f));
}

namespace {

// A head-mounted display's module that asks for the stereo skybox.
class StereoSkyModule : public IVRModule
{
public:
    int UpdateDevices() override { return 0; }
    bool WantsSkyboxInsideFarClip() const override { return true; }
};

} // namespace

TEST_F(SkyboxRecording, AStereoCameraWhoseDisplayAsksForItKeepsItsProjectionAndTheBoxInsideTheFarClip)
{
    StereoSkyModule module;
    struct Case
    {
        bool stereo;
        bool module;
        bool insideFarClip;
    };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        m_Device->draws.clear();
        m_Camera->SetIsRenderingStereo(c.stereo);
        SetVRModuleInterface(c.module ? &module : nullptr);
        Matrix4x4f eye;
        eye.SetIdentity();
        eye.Get(0, 0) = 3.0f;
        m_Device->SetProjectionMatrix(eye);
        RenderSkybox(Sky(kPass), *m_Camera);
        ASSERT_EQ(1u, m_Device->draws.size());
        const SkyboxDevice::Draw& draw = m_Device->draws[0];
        const float scale = c.insideFarClip ? 200.0f * 0.99f * 0.57735026f : 2000.0f;
        EXPECT_FLOAT_EQ(scale, draw.world.Get(1, 1)) << c.stereo << c.module;
        EXPECT_FLOAT_EQ(3.0f, draw.world.GetPosition().z);
        EXPECT_EQ(c.insideFarClip, draw.projection.NearlyEqual(eye, 0.0f)) << c.stereo << c.module;
        EXPECT_TRUE(m_Device->GetProjectionMatrix().NearlyEqual(eye, 0.0f)) << "restored";
    }
    SetVRModuleInterface(nullptr);
    m_Camera->SetIsRenderingStereo(false);
}

TEST_F(SkyboxRecording, TheRenderSettingsAmbientProbeGoesToTheSkyAsTheSevenSphericalHarmonicsVectors)
{
    Object* object = CreateObjectByClassID(RenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    m_Made.push_back(object->GetInstanceID());
    object->Reset();
    RenderSettings& settings = *static_cast<RenderSettings*>(object);
    SetManagerInContext(ManagerContext::kRenderSettings, object);
    // A flat ambient colour: only the constant terms.
    settings.SetAmbientMode(3);
    const ColorRGBA orange(1.0f, 0.5f, 0.0f, 1.0f);
    settings.SetAmbientColors(orange, orange, orange);
    settings.ComputeAmbientProbe();
    Vector4f expected[kSphericalHarmonicsVectorCount];
    ComputeSphericalHarmonicsVectors(settings.GetAmbientProbeInUse().sh, expected);
    ASSERT_GT(expected[0].w, 0.0f);

    m_Device->ClearEntries();
    RenderSkybox(Sky(kPass), *m_Camera);
    const char* names[kSphericalHarmonicsVectorCount] = {"vorla_SHAr", "vorla_SHAg", "vorla_SHAb", "vorla_SHBr",
                                                         "vorla_SHBg", "vorla_SHBb", "vorla_SHC"};
    for (int i = 0; i < kSphericalHarmonicsVectorCount; ++i)
        EXPECT_EQ(expected[i], Builtin(names[i])) << names[i];
    // The values also went out through the per-draw sheet.
    DynamicPropertySheet sheet(*m_Device);
    SetupRenderSettingsCameraProperties(settings, *m_Device, sheet);
    EXPECT_EQ(kSphericalHarmonicsVectorCount, sheet.GetPendingCount());
}

TEST_F(SkyboxRecording, InTheNativeTestModeTheBuffersAreFreedAfterEverySphereDraw)
{
    static const char* const kNativeTests[] = {"player", "-runNativeTests"};
    static const char* const kPlain[] = {"player"};
    auto deletes = [&] {
        int count = 0;
        for (const std::string& text : m_Device->GetEntryTexts())
            count += text == "DeleteBuffer()" ? 1 : 0;
        return count;
    };
    Material* sphere = Sky(kPass);
    ParseCommandLine(2, kNativeTests);
    ASSERT_TRUE(IsRunningNativeTests());
    m_Device->ClearEntries();
    RenderSkybox(sphere, *m_Camera);
    RenderSkybox(sphere, *m_Camera);
    EXPECT_EQ(2u, m_Device->draws.size());
    EXPECT_EQ(2, deletes()) << "one sphere buffer made and freed per draw";

    // Otherwise the sphere stays until the clean-up frees it.
    ParseCommandLine(1, kPlain);
    m_Device->ClearEntries();
    RenderSkybox(sphere, *m_Camera);
    RenderSkybox(sphere, *m_Camera);
    EXPECT_EQ(0, deletes());
    ReleaseSkyboxVertexBuffers();
    EXPECT_EQ(1, deletes());
}

TEST(SkyboxGeometry, BoxFacesAndTheTessellatedSphere)
{
    const SkyboxBoxVertex* box = GetSkyboxBoxVertices();
    // Face 3 lies at x = -1: its first triangle is TL (-1, 1, -1), TR (-1, 1, 1), BR (-1, -1, 1).
    EXPECT_EQ(-1.0f, box[18].x);
    EXPECT_EQ(1.0f, box[18].y);
    EXPECT_EQ(-1.0f, box[18].z);
    EXPECT_EQ(0.0f, box[18].u);
    EXPECT_EQ(1.0f, box[18].v);
    EXPECT_EQ(1.0f, box[20].z);
    EXPECT_EQ(-1.0f, box[20].y);
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < 6; ++i) {
            const SkyboxBoxVertex& v = box[f * 6 + i];
            const float axis[6] = {v.z, -v.z, v.x, -v.x, v.y, -v.y};
            EXPECT_EQ(1.0f, axis[f]) << f << " " << i;
            EXPECT_EQ(0xFFFFFFFFu, v.color);
        }

    int32_t count = 0;
    const SkyboxSphereVertex* sphere = GetSkyboxSphereVertices(count);
    // 512 triangles after the uniform passes, more after the two refinements near the equator.
    ASSERT_EQ(0, count % 3);
    EXPECT_GT(count, 512 * 3);
    bool top = false, bottom = false;
    for (int32_t i = 0; i < count; ++i) {
        const SkyboxSphereVertex& v = sphere[i];
        EXPECT_NEAR(1.0f, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1e-5f);
        EXPECT_EQ(v.x, v.u);
        EXPECT_EQ(v.y, v.v);
        EXPECT_EQ(v.z, v.w);
        top = top || v.y == 1.0f;
        bottom = bottom || v.y == -1.0f;
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
}
