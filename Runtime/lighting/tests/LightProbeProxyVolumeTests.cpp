// Light probe proxy volumes added to the manager's list directly (no volume component
// class exists): automatic resolution, refreshes and the dirty marking by the probes, the
// coefficient textures filled and uploaded through the camera hook, the render data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/DefaultTextureIDs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/lighting/LightProbeProxyVolume.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/tests/LightProbeTestSupport.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/textures/Texture3D.h"

TEST(LightProbeProxyVolume, AutomaticResolutionIsTheNearerPowerOfTwoUpTo32)
{
    const struct
    {
        float size, density;
        uint32_t resolution;
    } cases[] = {
        {10.0f, 1.0f, 8},   {12.0f, 1.0f, 16}, {1.0f, 1.0f, 1},     {0.0f, 1.0f, 1},
        {100.0f, 1.0f, 32}, {10.0f, 5.0f, 8},  {100.0f, 0.001f, 1}, {24.0f, 1.0f, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.resolution, CalculateAutomaticProxyResolution(c.size, c.density)) << c.size << " " << c.density;
}

TEST(LightProbeProxyVolume, VolumesRefillWhenDirtyAndTheProbesMarkAutomaticOnesDirty)
{
    LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManagerPtr();
    ASSERT_NE(nullptr, manager);
    LightProbes* probes = static_cast<LightProbes*>(
        CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    MakeFiveProbes(*probes);
    SetSceneLightProbes(probes->GetInstanceID());
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const GraphicsCaps saved = caps;
    caps.has3DTextures = true;
    caps.textureFormatSupported[6] = true;
    caps.shaderCapsLevel = 50;

    GameObject* owner = CreateGameObjectWithTransform("Volume");
    // A 100-unit box: 100 cells wanted on x, 32 kept.
    GameObject* child = CreateGameObjectWithTransform("Big");
    child->GetTransform()->SetParent(owner->GetTransform());
    auto* renderer = static_cast<ProbeBoxRenderer*>(AddComponent(*child, ProbeBoxRenderer::kClassID));
    ASSERT_NE(nullptr, renderer);
    LightProbeProxyVolume automatic, everyFrame, wide;
    automatic.gameObject = owner;
    everyFrame.gameObject = owner;
    everyFrame.refreshMode = 1;
    wide.gameObject = owner;
    wide.boundingBoxMode = 2;
    wide.customBoundsSize = Vector3f(100.0f, 10.0f, 1.0f);
    manager->AddVolume(automatic);
    manager->AddVolume(everyFrame);
    manager->AddVolume(wide);

    UpdateLightProbeProxyVolumes();
    EXPECT_TRUE(manager->AreProxyVolumesEnabled());
    EXPECT_EQ(0, automatic.volumeIndex);
    EXPECT_EQ(2, wide.volumeIndex);
    EXPECT_EQ(32u, wide.resolution[0]);
    EXPECT_EQ(8u, wide.resolution[1]);
    EXPECT_EQ(1u, wide.resolution[2]);
    ASSERT_NE(nullptr, wide.GetCurrentTexture());
    EXPECT_EQ(4 * 32, wide.GetCurrentTexture()->GetDataWidth());
    EXPECT_EQ(8, wide.GetCurrentTexture()->GetDataHeight());
    EXPECT_EQ(1, wide.GetCurrentTexture()->GetDepth());
    EXPECT_EQ(1, automatic.refillCount);
    EXPECT_EQ(1, wide.refillCount);
    EXPECT_FALSE(wide.dirty);
    EXPECT_EQ(3u, manager->GetRenderData().size());
    EXPECT_EQ(0, manager->FindVolumeIndex(owner));

    // Nothing changed: only the every-frame volume refills.
    UpdateLightProbeProxyVolumes();
    EXPECT_EQ(1, automatic.refillCount);
    EXPECT_EQ(2, everyFrame.refillCount);
    EXPECT_EQ(1, wide.refillCount);

    // New probe data marks the automatic volumes dirty.
    GetEngineCallbacks().onLightProbesChanged.Invoke();
    EXPECT_TRUE(automatic.dirty);
    EXPECT_TRUE(wide.dirty);
    UpdateLightProbeProxyVolumes();
    EXPECT_EQ(2, automatic.refillCount);
    EXPECT_EQ(2, wide.refillCount);

    // A volume on request only is not marked.
    wide.refreshMode = 2;
    wide.dirty = false;
    GetEngineCallbacks().onLightProbesChanged.Invoke();
    EXPECT_FALSE(wide.dirty);

    manager->RemoveVolume(automatic);
    manager->RemoveVolume(everyFrame);
    manager->RemoveVolume(wide);
    caps = saved;
    SetSceneLightProbes(0);
    DestroySingleObject(probes);
    DestroyObjectImmediate(owner);
    Renderer::ProcessPendingUpdates(true);
}

namespace {

// Five probes whose coefficients all differ, the scene's probes; volume support in the
// capabilities; the recording device.
class ProxyVolumeTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Probes = static_cast<LightProbes*>(
            CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        MakeFiveProbes(*m_Probes);
        for (size_t i = 0; i < m_Probes->m_BakedCoefficients.size(); ++i)
            for (int k = 0; k < 27; ++k)
                m_Probes->m_BakedCoefficients[i].sh[k] = float(i + 1) * 0.5f + float(k) * 0.03125f;
        SetSceneLightProbes(m_Probes->GetInstanceID());
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_Caps = caps;
        caps.has3DTextures = true;
        caps.textureFormatSupported[kTexFormatARGBFloat] = true;
        caps.textureFormatSupported[kTexFormatRGBAFloat] = true;
        caps.shaderCapsLevel = 50;
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        m_Owner = CreateGameObjectWithTransform("Volume");
    }
    void TearDown() override
    {
        DestroyObjectImmediate(m_Owner);
        Renderer::ProcessPendingUpdates(true);
        SetGfxDevice(m_Previous);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        GetGraphicsCapabilities() = m_Caps;
        SetSceneLightProbes(0);
        DestroySingleObject(m_Probes);
    }
    // The recorded 3D uploads, in call order.
    std::vector<std::string> Uploads() const
    {
        std::vector<std::string> uploads;
        for (const std::string& text : m_Device->GetEntryTexts())
            if (text.rfind("UploadTexture3D(", 0) == 0)
                uploads.push_back(text);
        return uploads;
    }
    // The coefficients the probes give at a world point.
    SphericalHarmonicsL2 Expected(const Vector3f& point) const
    {
        int32_t hint = 0;
        float weights[4] = {0, 0, 0, 0};
        float t = 0.0f;
        SphericalHarmonicsL2 sh;
        if (m_Probes->m_Data.FindTetrahedron(point, hint, weights, t))
            m_Probes->InterpolateCoefficients(hint, weights, 1.0f, sh);
        return sh;
    }

    LightProbes* m_Probes = nullptr;
    GraphicsCaps m_Caps;
    GfxDevice* m_Previous = nullptr;
    GfxDeviceRecording* m_Device = nullptr;
    GameObject* m_Owner = nullptr;
};

const float* Texel(const Texture3D& texture, int x, int y, int z)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    return reinterpret_cast<const float*>(texture.GetVolumeData()) + ((size_t(z) * height + y) * width + x) * 4;
}

} // namespace

TEST_F(ProxyVolumeTextureTest, RefillsFillTheBackTextureUploadItAndMakeItCurrent)
{
    // A 2x2x2 grid inside the probes' hull: cell centres 0.05 from the origin on each axis.
    m_Owner->GetTransform()->SetLocalPosition(Vector3f(0.1f, 0.0f, 0.05f));
    LightProbeProxyVolume volume;
    volume.gameObject = m_Owner;
    volume.boundingBoxMode = 2;
    volume.customBoundsSize = Vector3f(0.2f, 0.2f, 0.2f);
    volume.customBoundsOrigin = Vector3f(0.2f, 0.3f, 0.25f);
    volume.resolutionMode = 1;
    volume.customResolution[0] = volume.customResolution[1] = volume.customResolution[2] = 2;
    volume.refreshMode = 1;
    GetLightProbeProxyVolumeManagerPtr()->AddVolume(volume);

    for (bool format6 : {true, false}) {
        SCOPED_TRACE(format6 ? "format 6" : "format 20");
        GetGraphicsCapabilities().textureFormatSupported[kTexFormatARGBFloat] = format6;
        const TextureFormat format = format6 ? kTexFormatARGBFloat : kTexFormatRGBAFloat;
        m_Device->ClearEntries();
        PrepareSceneForRender();

        Texture3D* current = volume.GetCurrentTexture();
        ASSERT_NE(nullptr, current);
        EXPECT_STREQ("LPPV_SHCoefficients", current->GetName());
        EXPECT_EQ(61, current->GetHideFlags());
        EXPECT_EQ(format, current->GetTextureFormat());
        EXPECT_EQ(1, current->GetMipMapCount());
        EXPECT_EQ(1, current->GetSettings().m_FilterMode);
        EXPECT_EQ(0, current->GetSettings().m_Aniso);
        EXPECT_EQ(1, current->GetSettings().m_WrapMode);
        const std::vector<std::string> uploads = Uploads();
        ASSERT_EQ(1u, uploads.size());
        EXPECT_EQ(std::string(FormatString("UploadTexture3D(%d, 512 bytes, 8x2x2, format %d, mips 1, flags 2)",
                                           current->GetTextureID(), format)
                                  .c_str()),
                  uploads[0]);

        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) {
                    const Vector3f offset(x ? 0.05f : -0.05f, y ? 0.05f : -0.05f, z ? 0.05f : -0.05f);
                    const SphericalHarmonicsL2 sh =
                        Expected(Vector3f(0.1f, 0.0f, 0.05f) + volume.customBoundsOrigin + offset);
                    for (int channel = 0; channel < 3; ++channel) {
                        const float* k = sh.sh + channel * 9;
                        const float want6[4] = {k[3], k[1], k[2], k[0] - k[6]};
                        const float want20[4] = {k[0] - k[6], k[3], k[1], k[2]};
                        const float* got = Texel(*current, x + channel * 2, y, z);
                        for (int e = 0; e < 4; ++e)
                            EXPECT_NEAR(format6 ? want6[e] : want20[e], got[e], 1e-4f)
                                << x << y << z << " channel " << channel << " element " << e;
                    }
                    // The last quarter of the row is not sampled.
                    const float* unused = Texel(*current, x + 6, y, z);
                    EXPECT_EQ(0.0f, unused[0] + unused[1] + unused[2] + unused[3]);
                }
    }

    // Each refill goes to the other texture; the render data follows the current one.
    const Texture3D* before = volume.GetCurrentTexture();
    m_Device->ClearEntries();
    PrepareSceneForRender();
    const Texture3D* after = volume.GetCurrentTexture();
    ASSERT_NE(nullptr, after);
    EXPECT_NE(before, after);
    ASSERT_EQ(1u, Uploads().size());
    EXPECT_NE(std::string::npos, Uploads()[0].find("(" + std::to_string(after->GetTextureID()) + ","));
    const ProxyVolumeRenderData& data = GetLightProbeProxyVolumeManagerPtr()->GetRenderData()[0];
    EXPECT_EQ(after->GetTextureID(), data.textureID);
    EXPECT_FLOAT_EQ(1.0f / 8.0f, data.inverseTextureWidth);
    EXPECT_EQ(1, data.localSpace);
    // Two cells per axis: the extents are doubled so that the cell centres sit on them.
    EXPECT_NEAR(0.2f, data.extents.x, 1e-6f);
    EXPECT_NEAR(0.2f, data.extents.z, 1e-6f);
    volume.extentsUnscaled = true;
    PrepareSceneForRender();
    EXPECT_NEAR(0.1f, GetLightProbeProxyVolumeManagerPtr()->GetRenderData()[0].extents.y, 1e-6f);

    // Another resolution replaces both textures.
    const int32_t oldIDs[2] = {volume.textures[0], volume.textures[1]};
    volume.customResolution[0] = 4;
    PrepareSceneForRender();
    ASSERT_NE(nullptr, volume.GetCurrentTexture());
    EXPECT_EQ(16, volume.GetCurrentTexture()->GetDataWidth());
    EXPECT_EQ(nullptr, Object::IDToPointer(oldIDs[0]));
    EXPECT_EQ(nullptr, Object::IDToPointer(oldIDs[1]));

    GetLightProbeProxyVolumeManagerPtr()->RemoveVolume(volume);
}

TEST_F(ProxyVolumeTextureTest, CustomWorldToVolumeIsTheInverseOfTheSamplingPlacement)
{
    Transform& transform = *m_Owner->GetTransform();
    transform.SetLocalTRS(Vector3f(3.0f, -1.0f, 2.0f), EulerToQuaternion(Vector3f(0.4f, 1.1f, -0.3f)),
                          Vector3f(2.0f, 0.5f, 1.5f));
    LightProbeProxyVolume volume;
    volume.gameObject = m_Owner;
    volume.boundingBoxMode = 2;
    volume.customBoundsSize = Vector3f(2.0f, 2.0f, 2.0f);
    volume.customBoundsOrigin = Vector3f(1.0f, 2.0f, -3.0f);
    GetLightProbeProxyVolumeManagerPtr()->AddVolume(volume);
    PrepareSceneForRender();
    const ProxyVolumeRenderData& data = GetLightProbeProxyVolumeManagerPtr()->GetRenderData()[0];
    ASSERT_NE(0u, data.textureID);

    Matrix4x4f origin;
    origin.SetTranslate(volume.customBoundsOrigin);
    const Matrix4x4f sampling = transform.GetLocalToWorldMatrix() * origin;
    for (const Vector3f& local : {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(-1, 0.5f, 0.25f)}) {
        const Vector3f back = data.worldToVolume.MultiplyPoint3(sampling.MultiplyPoint3(local));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(local[axis], back[axis], 1e-4f) << local.x << " " << local.y << " " << local.z;
    }
    GetLightProbeProxyVolumeManagerPtr()->RemoveVolume(volume);
}

TEST_F(ProxyVolumeTextureTest, AVolumeWithoutATextureGetsTheDefaultRecord)
{
    // The device cannot sample volumes: nothing is refilled.
    GetGraphicsCapabilities().has3DTextures = false;
    LightProbeProxyVolume volume;
    volume.gameObject = m_Owner;
    GetLightProbeProxyVolumeManagerPtr()->AddVolume(volume);
    PrepareSceneForRender();
    EXPECT_FALSE(GetLightProbeProxyVolumeManagerPtr()->AreProxyVolumesEnabled());
    EXPECT_EQ(nullptr, volume.GetCurrentTexture());
    EXPECT_TRUE(Uploads().empty());
    const ProxyVolumeRenderData& data = GetLightProbeProxyVolumeManagerPtr()->GetRenderData()[0];
    EXPECT_EQ(GetDefaultTextureID(3), data.textureID);
    EXPECT_EQ(1.0f, data.inverseTextureWidth);
    EXPECT_TRUE(std::isinf(data.extents.x) && std::isinf(data.extents.y) && std::isinf(data.extents.z));
    EXPECT_EQ(0, std::memcmp(Matrix4x4f().m_Data, data.worldToVolume.m_Data, sizeof(data.worldToVolume.m_Data)));
    EXPECT_EQ(1, data.localSpace);
    GetLightProbeProxyVolumeManagerPtr()->RemoveVolume(volume);
}
