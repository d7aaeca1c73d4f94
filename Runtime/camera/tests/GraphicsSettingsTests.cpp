// The graphics settings: the entry of each built-in shader type, the private material made
// from a feature's shader (with its pass check), the reset of the feature switches, the
// stored form, and the halo registry made with them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/HaloManager.h"
#include "Runtime/camera/tests/TestRenderer.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/serialization/typetree/TypeTree.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"

namespace {

const char kNullPrograms[] = " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } ";

std::string ShaderWithPasses(const char* name, int passes)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader { ";
    for (int i = 0; i < passes; ++i)
        text += std::string("Pass {") + kNullPrograms + "} ";
    return text + "} }";
}

class GraphicsSettingsTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        InitGlobalMaximumShaderLODOnce();
    }
    void TearDown() override
    {
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        SetGfxDevice(m_Previous);
        StoredObjectTest::TearDown();
    }
    template <class T> T* Make(int32_t classID)
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }
    Shader* MakeShader(const std::string& text)
    {
        Shader* shader = Make<Shader>(Shader::kClassID);
        EXPECT_TRUE(shader->SetText(EngineString(text.c_str()))) << text;
        return shader;
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<int32_t> m_Made;
};

std::vector<int32_t> gWarmedUp;

void RecordWarmUp(Object& collection)
{
    gWarmedUp.push_back(collection.GetInstanceID());
}

} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS(TestVariantCollection)

TEST_F(GraphicsSettingsTest, TheGraphicsStartUpWarmsUpThePreloadedCollectionsInOrder)
{
    GraphicsSettings& settings = *Make<GraphicsSettings>(GraphicsSettings::kClassID);
    Object* first = Make<Object>(TestVariantCollection::kClassID);
    Object* second = Make<Object>(TestVariantCollection::kClassID);
    Object* notACollection = MakeShader(ShaderWithPasses("Vorla/NotACollection", 1));
    for (int32_t id : {second->GetInstanceID(), 0, notACollection->GetInstanceID(), 987654, first->GetInstanceID()})
        settings.GetPreloadedShaders().push_back(ShaderVariantCollectionReference{id});
    Object* previous = GetManagerPtrFromContext(ManagerContext::kGraphicsSettings);
    SetManagerInContext(ManagerContext::kGraphicsSettings, &settings);
    gWarmedUp.clear();
    // The stand-in collections hold the real class's id: the real warm-up must not see them.
    SetShaderVariantCollectionWarmUp(&RecordWarmUp);
    GetEngineCallbacks().onPlayerGraphicsInitialized.Invoke();
    SetShaderVariantCollectionWarmUp(nullptr);
    SetManagerInContext(ManagerContext::kGraphicsSettings, previous);
    EXPECT_EQ((std::vector<int32_t>{second->GetInstanceID(), first->GetInstanceID()}), gWarmedUp);
}

TEST_F(GraphicsSettingsTest, EachBuiltinShaderTypeHasItsEntry)
{
    GraphicsSettings& settings = *Make<GraphicsSettings>(GraphicsSettings::kClassID);
    BuiltinShaderSettings* deferred = &settings.GetBuiltinShaderSettings(0);
    const int types[] = {0, 1, 2, 3, 4, 5, 6, 8};
    std::vector<BuiltinShaderSettings*> entries;
    for (int type : types)
        entries.push_back(&settings.GetBuiltinShaderSettings(type));
    // Eight distinct entries; 7, 9 and anything else give the deferred one.
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            EXPECT_NE(entries[i], entries[j]) << types[i] << " " << types[j];
    for (int type : {7, 9, -1, 100})
        EXPECT_EQ(deferred, &settings.GetBuiltinShaderSettings(type)) << type;
    for (BuiltinShaderSettings* entry : entries)
        EXPECT_EQ(1, entry->m_Mode);

    // The reset turns the features back on and the cascades off, keeping the shaders.
    Shader* shader = MakeShader(ShaderWithPasses("Vorla/Halo", 1));
    settings.GetBuiltinShaderSettings(5).m_Shader = PPtr<Shader>(shader->GetInstanceID());
    settings.GetBuiltinShaderSettings(5).m_Mode = 0;
    settings.GetTierSettings(1).useCascadedShadowMaps = true;
    settings.Reset();
    EXPECT_EQ(1, settings.GetBuiltinShaderSettings(5).m_Mode);
    EXPECT_EQ(shader, settings.GetBuiltinShaderSettings(5).m_Shader.Get());
    EXPECT_FALSE(settings.GetTierSettings(1).useCascadedShadowMaps);
    EXPECT_NE(&settings.GetTierSettings(0), &settings.GetTierSettings(2));
}

TEST_F(GraphicsSettingsTest, AFeatureMaterialIsMadeOnceAndFollowsItsShader)
{
    BuiltinShaderSettings entry;
    Material* slot = nullptr;
    // No shader: nothing happens.
    GraphicsSettings::GetBuiltinShaderMaterial(entry, slot, 1, 61);
    EXPECT_EQ(nullptr, slot);

    // Too few passes: the error names the count and the slot stays empty.
    Shader* onePass = MakeShader(ShaderWithPasses("Vorla/OnePass", 1));
    entry.m_Shader = PPtr<Shader>(onePass->GetInstanceID());
    {
        LogCapture log;
        GraphicsSettings::GetBuiltinShaderMaterial(entry, slot, 2, 61);
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ("This custom render path shader needs to have at least 2 passes.", log.messages[0]);
    }
    EXPECT_EQ(nullptr, slot);

    // A shader with enough passes fills the slot once.
    Shader* twoPasses = MakeShader(ShaderWithPasses("Vorla/TwoPasses", 2));
    entry.m_Shader = PPtr<Shader>(twoPasses->GetInstanceID());
    GraphicsSettings::GetBuiltinShaderMaterial(entry, slot, 2, 61);
    ASSERT_NE(nullptr, slot);
    m_Made.push_back(slot->GetInstanceID());
    Material* made = slot;
    EXPECT_EQ(twoPasses, made->GetShader());
    EXPECT_EQ(61, made->GetHideFlags());
    GraphicsSettings::GetBuiltinShaderMaterial(entry, slot, 2, 61);
    EXPECT_EQ(made, slot);

    // Another shader switches the same material.
    Shader* other = MakeShader(ShaderWithPasses("Vorla/Other", 3));
    entry.m_Shader = PPtr<Shader>(other->GetInstanceID());
    GraphicsSettings::GetBuiltinShaderMaterial(entry, slot, 2, 61);
    EXPECT_EQ(made, slot);
    EXPECT_EQ(other, made->GetShader());
}

TEST_F(GraphicsSettingsTest, TheStoredFormRoundTripsWithTheModeBeforeTheShader)
{
    GraphicsSettings* settings = Make<GraphicsSettings>(GraphicsSettings::kClassID);
    m_Made.pop_back();
    Shader* shader = MakeShader(ShaderWithPasses("Vorla/Deferred", 2));
    settings->GetBuiltinShaderSettings(0).m_Mode = 0;
    settings->GetBuiltinShaderSettings(8).m_Mode = 2;
    settings->GetTierSettings(2).useCascadedShadowMaps = true;
    settings->GetAlwaysIncludedShaders().push_back(PPtr<Shader>(shader->GetInstanceID()));

    TypeTree tree;
    {
        TypeTreeGenerator generator(0, tree, settings, sizeof(GraphicsSettings));
        settings->Transfer(generator);
    }
    std::vector<std::string> keys;
    for (TypeTreeIterator it = tree.Root().FirstChild(); !it.IsNull(); it = it.Next())
        keys.push_back(it.Name());
    EXPECT_EQ(
        (std::vector<std::string>{"m_Deferred", "m_DeferredReflections", "m_ScreenSpaceShadows", "m_LegacyDeferred",
                                  "m_DepthNormals", "m_MotionVectors", "m_LightHalo", "m_LensFlare",
                                  "m_AlwaysIncludedShaders", "m_PreloadedShaders", "m_SpritesDefaultMaterial",
                                  "m_ShaderSettings_Tier1", "m_ShaderSettings_Tier2", "m_ShaderSettings_Tier3"}),
        keys);
    const TypeTreeIterator deferred = tree.Root().FirstChild();
    EXPECT_STREQ("BuiltinShaderSettings", deferred.Type());
    EXPECT_STREQ("m_Mode", deferred.FirstChild().Name());
    EXPECT_STREQ("m_Shader", deferred.FirstChild().Next().Name());
    EXPECT_STREQ("PPtr<Shader>", deferred.FirstChild().Next().Type());

    for (bool typeTrees : {false, true}) {
        SCOPED_TRACE(typeTrees);
        GraphicsSettings* loaded = static_cast<GraphicsSettings*>(WriteAndReload(settings, typeTrees));
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(0, loaded->GetBuiltinShaderSettings(0).m_Mode);
        EXPECT_EQ(2, loaded->GetBuiltinShaderSettings(8).m_Mode);
        EXPECT_EQ(1, loaded->GetBuiltinShaderSettings(1).m_Mode);
        EXPECT_FALSE(loaded->GetTierSettings(1).useCascadedShadowMaps);
        EXPECT_TRUE(loaded->GetTierSettings(2).useCascadedShadowMaps);
        ASSERT_EQ(1u, loaded->GetAlwaysIncludedShaders().size());
        // The shader was not written with it: the reference is kept only as written.
        m_Loaded.pop_back();
        settings = loaded;
    }
    DestroySingleObject(settings);
}

TEST(HaloManager, HandlesGrowFromTheLastRecordAndDeletionKeepsTheOrder)
{
    HaloManager& halos = GetHaloManager();
    ASSERT_TRUE(halos.GetHalos().empty());
    EXPECT_EQ(1, halos.AddHalo());
    EXPECT_EQ(2, halos.AddHalo());
    EXPECT_EQ(3, halos.AddHalo());
    const HaloManager::Halo& first = halos.GetHalos()[0];
    EXPECT_EQ(Vector3f(0, 0, 0), first.position);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), first.color);
    EXPECT_EQ(1.0f, first.size);
    EXPECT_EQ(1u, first.layerMask);

    // Deleting the last hands its handle out again.
    halos.DeleteHalo(3);
    EXPECT_EQ(3, halos.AddHalo());
    // Deleting one in the middle does not: the next follows the last record.
    halos.UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(10, 20, 30, 40), 8u, nullptr, 2.5f);
    halos.DeleteHalo(2);
    EXPECT_EQ(4, halos.AddHalo());
    std::vector<int32_t> handles;
    for (const HaloManager::Halo& halo : halos.GetHalos())
        handles.push_back(halo.handle);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4}), handles);
    const HaloManager::Halo& updated = halos.GetHalos()[1];
    EXPECT_EQ(Vector3f(1, 2, 3), updated.position);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), updated.color);
    EXPECT_EQ(2.5f, updated.size);
    EXPECT_EQ(8u, updated.layerMask);

    // Unknown handles change nothing.
    halos.UpdateHalo(2, Vector3f(9, 9, 9), ColorRGBA32(1, 1, 1, 1), 2u, nullptr, 9.0f);
    halos.DeleteHalo(7);
    halos.DeleteHalo(0);
    ASSERT_EQ(3u, halos.GetHalos().size());
    EXPECT_EQ(Vector3f(0, 0, 0), halos.GetHalos()[0].position);
    EXPECT_EQ(1.0f, halos.GetHalos()[2].size);
    for (int32_t handle : {1, 3, 4})
        halos.DeleteHalo(handle);
    EXPECT_TRUE(halos.GetHalos().empty());
}
