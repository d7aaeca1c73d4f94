// A scene's render settings on the recording device: fog and ambient in the device's
// built-in vectors and the global keywords, repairs and old data read back through the
// persistent manager, the skybox's effect on the reflection, and "level0" scenes whose
// settings apply when they become the active scene.
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/Cubemap.h"

namespace {

class RenderSettingsTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        if (GetGlobalShaderPassStatePtr() == nullptr) {
            CreateGlobalShaderPassState();
            m_OwnsPassState = true;
        }
        m_Previous = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    }
    void TearDown() override
    {
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        SetManagerInContext(ManagerContext::kRenderSettings, m_Previous);
        SetDesiredColorSpaceFunction(nullptr);
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        StoredObjectTest::TearDown();
    }

    RenderSettings& Make()
    {
        Object* object = CreateObjectByClassID(RenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Made.push_back(object->GetInstanceID());
        object->Reset();
        return *static_cast<RenderSettings*>(object);
    }
    RenderSettings& MakeInstalled()
    {
        RenderSettings& settings = Make();
        SetManagerInContext(ManagerContext::kRenderSettings, &settings);
        return settings;
    }
    template <class T> T* MakeObject(int32_t classID)
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }

    // The device's built-in vector of a shader name.
    Vector4f Vector(const char* name) const
    {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, &index)) << name;
        return m_Device->GetBuiltinParamValues().GetVectorParam(static_cast<BuiltinShaderVectorParam>(index));
    }
    // The fog keywords set globally, by name.
    static std::vector<std::string> FogKeywords()
    {
        std::vector<std::string> names;
        for (const char* name : {"FOG_LINEAR", "FOG_EXP", "FOG_EXP2"}) {
            if (GetGlobalShaderPassState().keywords.IsEnabled(GetShaderKeywordIndex(name)))
                names.push_back(name);
        }
        return names;
    }

    // The active colour space as the player settings would give it.
    static void UseColorSpace(bool linear)
    {
        SetDesiredColorSpaceFunction(linear ? [] { return int32_t(1); } : [] { return int32_t(0); });
    }

    GfxDeviceRecording* m_Device = nullptr;
    bool m_OwnsPassState = false;
    Object* m_Previous = nullptr;
    std::vector<int32_t> m_Made;
};

void ExpectVector(const Vector4f& expected, const Vector4f& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.z, actual.z);
    EXPECT_FLOAT_EQ(expected.w, actual.w);
}

// A render settings object of the first stored version: only the flat ambient colour.
class StoredVersion1RenderSettings : public RenderSettings
{
public:
    StoredVersion1RenderSettings() : RenderSettings(kMemLabelBaseObject, kCreateUnregistered) {}

    ColorRGBA ambient;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(ambient, "m_Ambient");
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "RenderSettings", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

} // namespace

TEST_F(RenderSettingsTest, FogGoesToTheDeviceVectorsAndTheGlobalKeywords)
{
    RenderSettings& settings = Make();
    const float d = std::bit_cast<float>(0x3C23D70Au); // the reset density, 0.01
    const struct
    {
        const char* name;
        bool fog;
        int mode;
        float start, end, density;
        Vector4f fogStart, fogEnd, fogDensity, params;
        std::vector<std::string> keywords;
    } cases[] = {
        {"off",
         false,
         2,
         0,
         100,
         0.5f,
         {10000, 10000, 10000, 10000},
         {20000, 20000, 20000, 20000},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {}},
        {"linear 0 to 100",
         true,
         1,
         0,
         100,
         d,
         {0, 0, 0, 0},
         {100, 100, 100, 100},
         {d, d, d, d},
         {d * 1.2011224f, d * 1.442695f, -0.01f, 1.0f},
         {"FOG_LINEAR"}},
        {"linear 10 to 10",
         true,
         1,
         10,
         10,
         d,
         {10, 10, 10, 10},
         {10, 10, 10, 10},
         {d, d, d, d},
         {d * 1.2011224f, d * 1.442695f, 0, 0},
         {"FOG_LINEAR"}},
        {"mode 0 with fog on",
         true,
         0,
         10,
         10,
         d,
         {10000, 10000, 10000, 10000},
         {20000, 20000, 20000, 20000},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {}},
        {"exponential",
         true,
         2,
         0,
         100,
         0.5f,
         {0, 0, 0, 0},
         {100, 100, 100, 100},
         {0.5f, 0.5f, 0.5f, 0.5f},
         {0.6005612f, 0.7213475f, 0, 0},
         {"FOG_EXP"}},
        {"exponential squared",
         true,
         3,
         0,
         100,
         0.5f,
         {0, 0, 0, 0},
         {100, 100, 100, 100},
         {0.5f, 0.5f, 0.5f, 0.5f},
         {0.6005612f, 0.7213475f, 0, 0},
         {"FOG_EXP2"}},
    };
    // Each case follows the one before: the keyword of the last one must be cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.SetFogMode(c.mode);
        settings.SetFogDensity(c.density);
        settings.SetFogStartDistance(c.start);
        settings.SetFogEndDistance(c.end);
        settings.SetFog(c.fog);
        ExpectVector(c.fogStart, Vector("vorla_FogStart"));
        ExpectVector(c.fogEnd, Vector("vorla_FogEnd"));
        ExpectVector(c.fogDensity, Vector("vorla_FogDensity"));
        ExpectVector(c.params, Vector("vorla_FogParams"));
        EXPECT_EQ(c.keywords, FogKeywords());
    }
    // The fog colour as stored in gamma space (no player settings: not linear).
    settings.SetFogColor(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    ExpectVector(Vector4f(0.25f, 0.5f, 0.75f, 1.0f), Vector("vorla_FogColor"));
    UseColorSpace(true);
    settings.ApplyFog();
    ExpectVector(Vector4f(GammaToLinearSpace(0.25f), GammaToLinearSpace(0.5f), GammaToLinearSpace(0.75f), 1.0f),
                 Vector("vorla_FogColor"));
    // Setters store what they get; the flare fog factor follows the density.
    settings.SetFogEndDistance(-5.0f);
    EXPECT_EQ(-5.0f, settings.GetFogEndDistance());
    EXPECT_FLOAT_EQ(1.0f - std::exp(-1.0f), settings.GetFlareFogFactor(2.0f));
    settings.SetFog(false);
    EXPECT_EQ(0.0f, settings.GetFlareFogFactor(2.0f));
}

TEST_F(RenderSettingsTest, StoredOutOfRangeValuesAreRepairedWhenLoaded)
{
    const struct
    {
        float density, start, end, halo;
        int bounces, resolution;
        float loadedDensity, loadedEnd, loadedHalo;
        int loadedBounces, loadedResolution;
    } cases[] = {
        {3.0f, 10.0f, 5.0f, 2.0f, 0, 1, 1.0f, 10.01f, 1.0f, 1, 2},
        {-1.0f, 0.0f, 50.0f, -1.0f, 9, 2, 0.0f, 50.0f, 0.0f, 5, 2},
        {0.5f, 0.0f, 0.0f, 0.5f, 3, 256, 0.5f, 0.01f, 0.5f, 3, 256},
    };
    for (const auto& c : cases) {
        for (bool typeTrees : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "density " << c.density << ", type trees " << typeTrees);
            RenderSettings& settings = Make();
            m_Made.pop_back(); // destroyed by the reload
            settings.SetFogDensity(c.density);
            settings.SetFogStartDistance(c.start);
            settings.SetFogEndDistance(c.end);
            settings.SetHaloStrength(c.halo);
            settings.SetReflectionBounces(c.bounces);
            settings.SetDefaultReflectionResolution(c.resolution);
            // The setters keep what they get.
            EXPECT_EQ(c.end, settings.GetFogEndDistance());
            EXPECT_EQ(c.density, settings.GetFogDensity());
            RenderSettings* loaded = static_cast<RenderSettings*>(WriteAndReload(&settings, typeTrees));
            ASSERT_NE(nullptr, loaded);
            EXPECT_FLOAT_EQ(c.loadedDensity, loaded->GetFogDensity());
            EXPECT_FLOAT_EQ(c.loadedEnd, loaded->GetFogEndDistance());
            EXPECT_FLOAT_EQ(c.loadedHalo, loaded->GetHaloStrength());
            EXPECT_EQ(c.loadedBounces, loaded->GetReflectionBounces());
            EXPECT_EQ(c.loadedResolution, loaded->GetDefaultReflectionResolution());
        }
    }
}

namespace {

// Render settings as older versions stored them (version 1: only the flat colour).
class StoredOldRenderSettings : public RenderSettings
{
public:
    StoredOldRenderSettings() : RenderSettings(kMemLabelBaseObject, kCreateUnregistered) {}

    int version = 1;
    ColorRGBA sky, equator, ground;
    float intensity = 1.0f, reflectionIntensity = 1.0f;
    int mode = 1;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        if (version <= 1) {
            transfer.Transfer(sky, "m_Ambient");
            return;
        }
        transfer.Transfer(sky, "m_AmbientSkyColor");
        transfer.Transfer(equator, "m_AmbientEquatorColor");
        transfer.Transfer(ground, "m_AmbientGroundColor");
        transfer.Transfer(intensity, "m_AmbientSkyboxAmount");
        transfer.Transfer(mode, "m_AmbientMode");
        transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "RenderSettings", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

} // namespace

TEST_F(RenderSettingsTest, OlderDataIsConvertedWhenReadAgainstItsTypeTree)
{
    const ColorRGBA a(0.2f, 0.4f, 0.6f, 1.0f), b(0.5f, 0.25f, 1.0f, 1.0f), c(0.1f, 0.2f, 0.3f, 0.5f);
    const struct
    {
        int version, mode;
        ColorRGBA sky, equator, ground;
        float intensity;
        ColorRGBA loadedSky, loadedEquator, loadedGround;
        int loadedMode;
        float loadedReflection;
    } cases[] = {
        // Only "m_Ambient": all three colours of it, flat mode.
        {1, 0, a, ColorRGBA(), ColorRGBA(), 1.0f, a, a, a, 3, 1.0f},
        // Flat mode before version 5 takes the equator colour as sky; before 7 the intensity
        // is folded into the colours, before 6 the reflection intensity goes to gamma.
        {4, 3, a, b, c, 0.5f, b * 0.5f, b * 0.5f, c * 0.5f, 3, LinearToGammaSpace(0.5f)},
        {5, 1, a, b, c, 0.5f, a * 0.5f, b * 0.5f, c * 0.5f, 1, LinearToGammaSpace(0.5f)},
        {6, 3, a, b, c, 0.5f, a * 0.5f, b * 0.5f, c * 0.5f, 3, 0.5f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.version);
        StoredOldRenderSettings stored;
        stored.version = k.version;
        stored.mode = k.mode;
        stored.sky = k.sky;
        stored.equator = k.equator;
        stored.ground = k.ground;
        stored.intensity = k.intensity;
        stored.reflectionIntensity = 0.5f;
        SerializedFileWriter writer(true, false);
        EXPECT_TRUE(writer.AddObject(1, stored));
        const std::string path = m_Folder + "/old" + std::to_string(m_Files++);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        ASSERT_NE(nullptr, object);
        m_Loaded.push_back(object->GetInstanceID());
        ASSERT_EQ(RenderSettings::kClassID, object->GetClassID());
        const RenderSettings& loaded = *static_cast<RenderSettings*>(object);
        EXPECT_EQ(k.loadedSky, loaded.GetAmbientSkyColor());
        EXPECT_EQ(k.loadedEquator, loaded.GetAmbientEquatorColor());
        EXPECT_EQ(k.loadedGround, loaded.GetAmbientGroundColor());
        EXPECT_EQ(k.loadedMode, loaded.GetAmbientMode());
        EXPECT_FLOAT_EQ(k.version <= 1 ? 1.0f : k.loadedReflection, loaded.GetReflectionIntensity());
    }
}

TEST_F(RenderSettingsTest, ResetGivesTheDefaultLookWithExactConstants)
{
    RenderSettings& settings = Make();
    EXPECT_EQ(0x3E591687u, std::bit_cast<uint32_t>(settings.GetAmbientSkyColor().r));
    EXPECT_EQ(0x3E6872B0u, std::bit_cast<uint32_t>(settings.GetAmbientSkyColor().g));
    EXPECT_EQ(0x3D0F5C29u, std::bit_cast<uint32_t>(settings.GetAmbientGroundColor().b));
    EXPECT_EQ(0x3C23D70Au, std::bit_cast<uint32_t>(settings.GetFogDensity()));
    EXPECT_FALSE(settings.GetFog());
    EXPECT_EQ(3, settings.GetFogMode());
    EXPECT_EQ(300.0f, settings.GetFogEndDistance());
    EXPECT_EQ(0, settings.GetAmbientMode());
    EXPECT_EQ(128, settings.GetDefaultReflectionResolution());
    EXPECT_EQ(ColorRGBA(0, 0, 0, 1), settings.GetIndirectSpecularColor());
    // No built-in resource file: no spot cookie, and no message.
    EXPECT_EQ(0, settings.GetSpotCookieID());
}

TEST_F(RenderSettingsTest, TheAmbientProbeComesFromTheColoursInLinearSpace)
{
    RenderSettings& settings = Make();
    const ColorRGBA sky(0.5f, 0.25f, 1.0f, 1.0f), equator(0.2f, 0.4f, 0.6f, 1.0f), ground(0.1f, 0.1f, 0.1f, 1.0f);
    const auto dcOnly = [](const SphericalHarmonicsL2& sh, const ColorRGBA& gamma) {
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_FLOAT_EQ(GammaToLinearSpace(gamma[channel]), sh.GetCoefficient(channel, 0)) << channel;
            for (int i = 1; i < SphericalHarmonicsL2::kCoefficientCount; ++i)
                EXPECT_EQ(0.0f, sh.GetCoefficient(channel, i)) << channel << " " << i;
        }
    };
    // Skybox mode without a skybox, and flat mode: the sky colour alone.
    for (int mode : {0, 3}) {
        settings.SetAmbientColors(sky, equator, ground);
        settings.SetAmbientMode(mode);
        settings.ComputeAmbientProbe();
        dcOnly(settings.GetAmbientProbeInUse(), sky);
    }
    // Gradient with three equal colours: only the constant terms too.
    settings.SetAmbientColors(equator, equator, equator);
    settings.SetAmbientMode(1);
    settings.ComputeAmbientProbe();
    dcOnly(settings.GetAmbientProbeInUse(), equator);
    // A real gradient: sky above and ground below the equator colour, in linear space.
    settings.SetAmbientColors(sky, equator, ground);
    settings.ComputeAmbientProbe();
    SphericalHarmonicsL2 expected;
    const auto linear = [](const ColorRGBA& c) {
        return ColorRGBA(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
    };
    expected.AddConstantTerm(linear(equator));
    expected.AddDirectionalTerm(Vector3f(0, 1, 0), linear(sky) - linear(equator));
    expected.AddDirectionalTerm(Vector3f(0, -1, 0), linear(ground) - linear(equator));
    EXPECT_EQ(expected, settings.GetAmbientProbeInUse());
    // Values above 4 behave as the gradient; the custom probe is taken as it is.
    settings.SetAmbientMode(7);
    settings.ComputeAmbientProbe();
    EXPECT_EQ(expected, settings.GetAmbientProbeInUse());
    SphericalHarmonicsL2 custom;
    custom.sh[5] = 3.0f;
    settings.SetAmbientProbe(custom);
    settings.SetAmbientMode(4);
    settings.ComputeAmbientProbe();
    EXPECT_EQ(custom, settings.GetAmbientProbeInUse());

    // The device's ambient vectors, as stored in gamma space; the old ambient at half.
    settings.ApplyAmbientToDevice();
    ExpectVector(Vector4f(0.25f, 0.125f, 0.5f, 0.5f), Vector("glstate_lightmodel_ambient"));
    ExpectVector(Vector4f(0.5f, 0.25f, 1.0f, 1.0f), Vector("vorla_AmbientSky"));
    ExpectVector(Vector4f(0.1f, 0.1f, 0.1f, 1.0f), Vector("vorla_AmbientGround"));
    ExpectVector(Vector4f(0, 0, 0, 1), Vector("vorla_IndirectSpecColor"));
}

TEST_F(RenderSettingsTest, TheSkyboxDecidesTheIndirectSpecularColourAndTheGeneratedReflection)
{
    RenderSettings& settings = Make();
    Material* skybox = MakeObject<Material>(Material::kClassID);
    Cubemap* generated = MakeObject<Cubemap>(Cubemap::kClassID);
    SphericalHarmonicsL2 probe;
    probe.GetCoefficient(0, 0) = 0.5f;
    probe.GetCoefficient(1, 0) = 0.25f;
    probe.GetCoefficient(2, 0) = 1.0f;
    settings.SetAmbientProbe(probe);
    settings.SetReflectionIntensity(0.5f);
    settings.SetGeneratedSkyboxReflection(generated);
    settings.SetSkybox(skybox);
    EXPECT_EQ(skybox, settings.GetSkyboxMaterial());
    EXPECT_EQ(generated->GetInstanceID(), settings.GetGeneratedSkyboxReflectionID());
    // The probe's constant terms times the intensity: as they are in linear space,
    // converted in gamma space.
    UseColorSpace(true);
    settings.ComputeIndirectSpecularColor();
    EXPECT_EQ(ColorRGBA(0.25f, 0.125f, 0.5f, 0.5f), settings.GetIndirectSpecularColor());
    UseColorSpace(false);
    settings.ComputeIndirectSpecularColor();
    EXPECT_EQ(ColorRGBA(LinearToGammaSpace(0.25f), LinearToGammaSpace(0.125f), LinearToGammaSpace(0.5f), 0.5f),
              settings.GetIndirectSpecularColor());
    // With a skybox, skybox ambient takes the baked probe.
    settings.ComputeAmbientProbe();
    EXPECT_EQ(probe, settings.GetAmbientProbeInUse());

    settings.SetSkybox(nullptr);
    EXPECT_EQ(nullptr, settings.GetSkyboxMaterial());
    EXPECT_EQ(0, settings.GetGeneratedSkyboxReflectionID());
    EXPECT_EQ(ColorRGBA(0, 0, 0, 1), settings.GetIndirectSpecularColor());
    EXPECT_EQ(0, GetReflectionProbes().GetData().defaultReflectionID);
    EXPECT_EQ(0.5f, GetReflectionProbes().GetData().defaultIntensity);
}

TEST_F(RenderSettingsTest, OnlyTheInstalledSettingsWokenWithModeZeroChangeGlobalState)
{
    const Vector4f sentinel(1, 2, 3, 4);
    int32_t fogStart = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("vorla_FogStart", &fogStart));
    const BuiltinShaderVectorParam param = static_cast<BuiltinShaderVectorParam>(fogStart);
    RenderSettings& other = Make();
    RenderSettings& installed = MakeInstalled();
    m_Device->GetBuiltinParamValues().SetVectorParam(param, sentinel);
    other.AwakeAfterLoad(0);
    installed.AwakeAfterLoad(3);
    ExpectVector(sentinel, Vector("vorla_FogStart"));

    Cubemap* custom = MakeObject<Cubemap>(Cubemap::kClassID);
    installed.SetCustomReflection(custom);
    installed.SetDefaultReflectionMode(1);
    installed.AwakeAfterLoad(0);
    ExpectVector(Vector4f(10000, 10000, 10000, 10000), Vector("vorla_FogStart"));
    EXPECT_EQ(custom->GetInstanceID(), GetReflectionProbes().GetData().defaultReflectionID);
    EXPECT_EQ(&installed, GetRenderSettingsPtr());
    const ShaderPropertySheet& globals = GetGlobalShaderPassState().properties;
    for (const char* name : {"_HaloFalloff", "_LightTexture0", "_LightTextureB0", "_ShadowMapTexture"})
        EXPECT_GE(globals.FindTexture(FastPropertyName(name).GetIndex()), 0) << name;
    for (const char* name : {"_LightPos", "_LightDir", "_LightColor", "vorla_Lightmap_HDR"})
        EXPECT_GE(globals.FindVector(FastPropertyName(name).GetIndex()), 0) << name;
}

TEST_F(RenderSettingsTest, ASceneAppliesItsSettingsWhenItBecomesTheActiveScene)
{
    // "level0" with exponential fog, "level1" with linear fog from 0 to 100.
    const struct
    {
        int mode;
        float density;
    } levels[] = {{2, 0.5f}, {1, 0.25f}};
    std::vector<Scene*> scenes;
    int32_t fogParams = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("vorla_FogParams", &fogParams));
    const BuiltinShaderVectorParam param = static_cast<BuiltinShaderVectorParam>(fogParams);
    const Vector4f sentinel(1, 2, 3, 4);
    // Another scene is active, so that the loaded ones are not made active by loading.
    RuntimeSceneManager& manager = *GetSceneManager();
    if (manager.GetActiveScene() == nullptr)
        manager.SetActiveScene(manager.CreateEmptyScene());
    ASSERT_NE(nullptr, manager.GetActiveScene());
    for (size_t i = 0; i < std::size(levels); ++i) {
        RenderSettings& settings = Make();
        settings.SetFogMode(levels[i].mode);
        settings.SetFogDensity(levels[i].density);
        settings.SetFogStartDistance(0.0f);
        settings.SetFogEndDistance(100.0f);
        settings.SetFog(true);
        const std::string path = m_Folder + "/level" + std::to_string(i);
        ASSERT_TRUE(WriteObjectsToFile(path, {&settings}, i == 1));
        DestroySingleObject(&settings);
        m_Made.pop_back();

        m_Device->GetBuiltinParamValues().SetVectorParam(param, sentinel);
        Scene* scene = GetSceneManager()->LoadScene(("Assets/" + path + ".scene").c_str(), path.c_str(),
                                                    (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{},
                                                    static_cast<int>(i), kSceneLoadAdditive);
        ASSERT_NE(nullptr, scene);
        scenes.push_back(scene);
        // Woken from the file, the settings change nothing until their scene is active.
        ExpectVector(sentinel, Vector("vorla_FogParams"));
        ASSERT_NE(nullptr, scene->GetLevelManager(ManagerContext::kRenderSettings - ManagerContext::kSceneSettings));
    }
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < scenes.size(); ++i) {
            SCOPED_TRACE(i);
            GetSceneManager()->SetActiveScene(scenes[i]);
            const float d = levels[i].density;
            ExpectVector(levels[i].mode == 2 ? Vector4f(0.5f * 1.2011224f, 0.5f * 1.442695f, 0, 0)
                                             : Vector4f(d * 1.2011224f, d * 1.442695f, -0.01f, 1.0f),
                         Vector("vorla_FogParams"));
            EXPECT_EQ(std::vector<std::string>{levels[i].mode == 2 ? "FOG_EXP" : "FOG_LINEAR"}, FogKeywords());
        }
    }
    for (Scene* scene : scenes) {
        DestroyObjectImmediate(
            scene->GetLevelManager(ManagerContext::kRenderSettings - ManagerContext::kSceneSettings));
        // The lightmap settings made for the scene go with it.
        DestroyObjectImmediate(
            scene->GetLevelManager(ManagerContext::kLightmapSettings - ManagerContext::kSceneSettings));
    }
    EXPECT_EQ(nullptr, GetRenderSettingsPtr());
}
