// The light component: settings brought into range, derived values, stored lights read back
// through the persistent manager (also older versions and the other byte order), the copy
// on write of the shared record and the halo registration.
#include <cmath>
#include <functional>
#include <string>

#include "Runtime/camera/HaloManager.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/tests/LightTestSupport.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

namespace {

class LightTest : public StoredObjectTest
{
protected:
    // Writes the object as local id 1 of a new file and loads it back (as a new object).
    Light* WriteAndLoad(Object& object, bool typeTrees, bool otherByteOrder)
    {
        SerializedFileWriter writer(typeTrees, otherByteOrder);
        EXPECT_TRUE(writer.AddObject(1, object));
        const std::string path = m_Folder + "/light" + std::to_string(m_Files++);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        if (loaded == nullptr || loaded->GetClassID() != Light::kClassID)
            return nullptr;
        m_Loaded.push_back(loaded->GetInstanceID());
        return static_cast<Light*>(loaded);
    }

    LightObjects m_Lights;
};

// A light as older versions stored it.
class StoredOldLight : public Light
{
public:
    StoredOldLight() : Light(kMemLabelBaseObject, kCreateUnregistered) {}

    int version = 1;
    float intensity = 0.75f, spotAngle = 40.0f, cookieSize = 3.0f;
    bool lightmapped = false;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        Behaviour::TransferFields(transfer);
        transfer.SetVersion(version);
        int32_t type = kLightSpot;
        ColorRGBA color(1, 0.5f, 0.25f, 1);
        float range = 12.0f;
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(color, "m_Color");
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(range, "m_Range");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        if (version > 2)
            transfer.Transfer(cookieSize, "m_CookieSize");
        if (version <= 6) {
            transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
            transfer.Align();
        }
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "Light", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

} // namespace

TEST_F(LightTest, SettingsAreBroughtIntoRangeBySettersAndValidation)
{
    struct Case
    {
        const char* what;
        std::function<void(Light&)> change;
        std::function<float(const SharedLightData&)> read;
        float expected;
    };
    auto store = [](auto member, float value) {
        return [member, value](Light& light) {
            light.GetWritableLightData().*member = value;
            light.CheckConsistency();
        };
    };
    auto nearPlane = [](float range, float value) {
        return [range, value](Light& light) {
            light.GetWritableLightData().m_Range = range;
            light.SetShadowNearPlane(value);
            light.CheckConsistency();
        };
    };
    auto lightmapping = [](int32_t mode) {
        return [mode](Light& light) {
            light.GetWritableLightData().m_Lightmapping = mode;
            light.CheckConsistency();
        };
    };
    auto spot = [](const SharedLightData& d) { return d.m_SpotAngle; };
    auto shadowNear = [](const SharedLightData& d) { return d.m_Shadows.m_NearPlane; };
    auto mapping = [](const SharedLightData& d) { return float(d.m_Lightmapping); };
    const Case cases[] = {
        {"intensity 9", [](Light& l) { l.SetIntensity(9.0f); }, [](const SharedLightData& d) { return d.m_Intensity; },
         8.0f},
        {"intensity -1", [](Light& l) { l.SetIntensity(-1.0f); },
         [](const SharedLightData& d) { return d.m_Intensity; }, 0.0f},
        {"spot angle 200", store(&SharedLightData::m_SpotAngle, 200.0f), spot, 179.0f},
        {"spot angle 0.5", store(&SharedLightData::m_SpotAngle, 0.5f), spot, 1.0f},
        {"near plane with range 5", nearPlane(5.0f, 0.001f), shadowNear, 0.05f},
        {"near plane with range 50", nearPlane(50.0f, 0.001f), shadowNear, 0.1f},
        {"lightmapping 3", lightmapping(3), mapping, 4.0f},
        {"lightmapping 0", lightmapping(0), mapping, 4.0f},
        {"lightmapping 8", lightmapping(8), mapping, 4.0f},
        {"lightmapping 1", lightmapping(1), mapping, 1.0f},
        {"lightmapping 2", lightmapping(2), mapping, 2.0f},
        {"negative range", store(&SharedLightData::m_Range, -2.0f), [](const SharedLightData& d) { return d.m_Range; },
         0.0f},
        {"intensity 0.001 gives an area range of 0",
         [](Light& l) {
             l.GetWritableLightData().m_Type = kLightArea;
             l.SetIntensity(0.001f);
         },
         [](const SharedLightData& d) { return d.areaLightRange; }, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Light& light = m_Lights.Make(kLightSpot);
        light.Reset();
        c.change(light);
        EXPECT_FLOAT_EQ(c.expected, c.read(light.GetLightData()));
    }

    // Reset's derived values are those Precalc computes for its settings.
    Light& light = m_Lights.Make(kLightPoint);
    light.Reset();
    for (int pass = 0; pass < 2; ++pass) {
        const SharedLightData& d = light.GetLightData();
        EXPECT_NEAR(3.7320508f, d.cotanHalfSpotAngle, 1e-5f) << pass;
        EXPECT_NEAR(1.0352762f, d.invCosHalfSpotAngle, 1e-6f) << pass;
        EXPECT_NEAR(7.0533686f, d.areaLightRange, 1e-5f) << pass;
        EXPECT_EQ(1.0f, light.GetBounceIntensity());
        light.Precalc();
    }
}

TEST_F(LightTest, TheEvaluationRecordFollowsTheTypeAndTheTransform)
{
    Light& spot = m_Lights.Make(kLightSpot, Vector3f(1, 2, 3));
    spot.SetRange(5.0f);
    const LightEvaluation& e = spot.GetLightData().evaluation;
    EXPECT_EQ((std::vector<float>{1, 2, 3, 1}), std::vector<float>(e.position, e.position + 4));
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0}), std::vector<float>(e.spotDirection, e.spotDirection + 4));
    EXPECT_FLOAT_EQ(1.0f, e.attenuation);
    EXPECT_FLOAT_EQ(30.0f, e.spotAngle);
    EXPECT_EQ(kLightSpot, e.type);

    // Moving the light reaches the record through "OnTransformChanged".
    spot.GetGameObject().GetTransform()->SetPosition(Vector3f(4, 5, 6));
    const LightEvaluation& moved = spot.GetLightData().evaluation;
    EXPECT_EQ((std::vector<float>{4, 5, 6, 1}), std::vector<float>(moved.position, moved.position + 4));

    Light& directional = m_Lights.Make(kLightDirectional, Vector3f(7, 8, 9));
    const LightEvaluation& d = directional.GetLightData().evaluation;
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0}), std::vector<float>(d.position, d.position + 4));
    EXPECT_EQ(-1.0f, d.spotAngle);
    EXPECT_EQ(0.0f, d.attenuation);
}

TEST_F(LightTest, AStoredLightReadsBackAlikeThroughTheCheckedThePlainAndTheSwappedReaders)
{
    Light& light = m_Lights.Make(kLightSpot, Vector3f(0, 0, 0));
    light.SetColor(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
    light.SetIntensity(2.5f);
    light.SetRange(7.0f);
    light.SetSpotAngle(45.0f);
    light.SetShadows(2);
    light.SetBakedIndex(3);
    light.SetLightmapping(kLightmappingMixed);
    light.SetRenderMode(1);
    light.SetCullingMask(0x00F0F0F0u);
    light.SetDrawHalo(true);
    light.GetWritableLightData().m_AreaSize = Vector2f(2.0f, 3.0f);
    light.GetWritableLightData().m_Shadows.m_Bias = 0.5f;
    const struct
    {
        const char* what;
        bool typeTrees, otherByteOrder;
    } readers[] = {
        {"checked", true, false}, {"plain", false, false}, {"swapped", false, true}, {"checked, swapped", true, true}};
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.what);
        Light* loaded = WriteAndLoad(light, reader.typeTrees, reader.otherByteOrder);
        ASSERT_NE(nullptr, loaded);
        const SharedLightData& a = light.GetLightData();
        const SharedLightData& b = loaded->GetLightData();
        EXPECT_EQ(a.m_Type, b.m_Type);
        EXPECT_EQ(a.m_Color, b.m_Color);
        EXPECT_EQ(a.m_Intensity, b.m_Intensity);
        EXPECT_EQ(a.m_Range, b.m_Range);
        EXPECT_EQ(a.m_SpotAngle, b.m_SpotAngle);
        EXPECT_EQ(a.m_CookieSize, b.m_CookieSize);
        EXPECT_EQ(a.m_Shadows.m_Type, b.m_Shadows.m_Type);
        EXPECT_EQ(a.m_Shadows.m_Bias, b.m_Shadows.m_Bias);
        EXPECT_EQ(a.m_DrawHalo, b.m_DrawHalo);
        EXPECT_EQ(a.m_BakedIndex, b.m_BakedIndex);
        EXPECT_EQ(a.m_RenderMode, b.m_RenderMode);
        EXPECT_EQ(a.m_CullingMask, b.m_CullingMask);
        EXPECT_EQ(a.m_Lightmapping, b.m_Lightmapping);
        EXPECT_EQ(a.m_AreaSize.x, b.m_AreaSize.x);
        EXPECT_EQ(a.m_AreaSize.y, b.m_AreaSize.y);
        EXPECT_EQ(light.GetBounceIntensity(), loaded->GetBounceIntensity());
        EXPECT_EQ(loaded->GetInstanceID(), b.ownerInstanceID);
        EXPECT_FLOAT_EQ(a.cotanHalfSpotAngle, b.cotanHalfSpotAngle);
        EXPECT_EQ(1, b.GetRefCount());
    }
}

TEST_F(LightTest, OlderStoredVersionsAreConvertedWhenReadAgainstTheirTypeTree)
{
    const struct
    {
        int version;
        bool lightmapped;
        float cookieSize, intensity;
        int32_t bakedIndex;
    } cases[] = {
        // Version 2 and older: no cookie size, it is twice the spot angle.
        {1, false, 80.0f, 1.5f, -2},
        // Version 5 and older: the intensity doubles.
        {5, true, 3.0f, 1.5f, -1},
        // Version 6: the lightmapped flag becomes the baked index.
        {6, false, 3.0f, 0.75f, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        StoredOldLight stored;
        stored.version = c.version;
        stored.lightmapped = c.lightmapped;
        Light* loaded = WriteAndLoad(stored, true, false);
        ASSERT_NE(nullptr, loaded);
        const SharedLightData& d = loaded->GetLightData();
        EXPECT_EQ(kLightSpot, d.m_Type);
        EXPECT_EQ(40.0f, d.m_SpotAngle);
        EXPECT_EQ(12.0f, d.m_Range);
        EXPECT_FLOAT_EQ(c.cookieSize, d.m_CookieSize);
        EXPECT_FLOAT_EQ(c.intensity, d.m_Intensity);
        EXPECT_EQ(c.bakedIndex, d.m_BakedIndex);
    }
}

TEST_F(LightTest, AChangeWhileAJobHoldsTheRecordGivesTheLightANewRecord)
{
    Light& light = m_Lights.Make(kLightPoint);
    SharedLightData* held = light.GetSharedLightData();
    held->AddRef();
    EXPECT_EQ(2, held->GetRefCount());
    light.SetColor(ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NE(held, light.GetSharedLightData());
    EXPECT_EQ(1, light.GetSharedLightData()->GetRefCount());
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_EQ(ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f), held->m_Color);
    EXPECT_EQ(ColorRGBA(1.0f, 0.0f, 0.0f, 1.0f), light.GetLightData().m_Color);
    EXPECT_EQ(held->m_Range, light.GetLightData().m_Range);
    held->Release();

    // Without another holder the record is changed in place.
    SharedLightData* own = light.GetSharedLightData();
    light.SetIntensity(2.0f);
    EXPECT_EQ(own, light.GetSharedLightData());
}

TEST_F(LightTest, TheHaloAndTheLightListFollowTheLightsEnabledState)
{
    LightManager& lights = GetLightManager();
    const int32_t before = lights.GetLightCount();
    Light& light = m_Lights.Make(kLightPoint);
    EXPECT_EQ(before + 1, lights.GetLightCount());
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_EQ(-1, light.GetFlareHandle());
    light.SetDrawHalo(true);
    const int32_t handle = light.GetHaloHandle();
    EXPECT_NE(0, handle);
    ASSERT_FALSE(GetHaloManager().GetHalos().empty());
    EXPECT_EQ(handle, GetHaloManager().GetHalos().back().handle);
    EXPECT_FLOAT_EQ(GetHaloManager().GetHalos().back().size, 0.5f * 10.0f);

    light.SetEnabled(false);
    EXPECT_EQ(0, light.GetHaloHandle());
    EXPECT_EQ(-1, light.GetFlareHandle());
    EXPECT_EQ(before, lights.GetLightCount());
    EXPECT_FALSE(lights.IsListed(light));
    light.SetEnabled(true);
    EXPECT_NE(0, light.GetHaloHandle());
    EXPECT_EQ(before + 1, lights.GetLightCount());

    // The list keeps the order in which lights were added; re-enabling moves to the end.
    Light& second = m_Lights.Make(kLightPoint);
    light.SetEnabled(false);
    light.SetEnabled(true);
    std::vector<Light*> order;
    for (Light* l = lights.GetFirst(); l != nullptr; l = LightManager::GetNext(*l))
        order.push_back(l);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(&second, order[order.size() - 2]);
    EXPECT_EQ(&light, order.back());

    light.GetGameObject().SetActive(false);
    EXPECT_EQ(0, light.GetHaloHandle());
}
