// The proxy volume's coefficient texture on the OpenGL ES device on Mesa: the texels the
// refill wrote arrive in the channels the shaders read, whichever volume format the device
// takes.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/camera/RenderManager.h"
#include "Runtime/lighting/LightProbeProxyVolume.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/tests/LightProbeTestSupport.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/textures/Texture3D.h"

namespace {

class ProxyVolumeOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        Start();
    }
    void TearDown() override
    {
        GLESDeviceOnMesa::TearDown();
        SetGfxDevice(m_Previous);
    }

    // Level 0, layer z of a float volume texture as RGBA floats.
    std::vector<float> LayerFloats(TextureID texture, int width, int height, int layer)
    {
        GLESApi& api = m_Device->GetApi();
        GLESName framebuffer = api.GenFramebuffer();
        api.BindFramebuffer(1, framebuffer);
        api.gl.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, FindTextureGLES(texture)->name, 0,
                                         layer);
        std::vector<float> texels(static_cast<size_t>(width * height * 4), -1.0f);
        if (api.gl.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            api.gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
        api.DeleteFramebuffer(framebuffer, 0);
        return texels;
    }

    GfxDevice* m_Previous = nullptr;
};

TEST_F(ProxyVolumeOnMesa, CoefficientTexelsArriveInTheirChannels)
{
    ASSERT_TRUE(IsProxyVolumeSupported());
    LightProbes* probes = static_cast<LightProbes*>(
        CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    MakeFiveProbes(*probes);
    for (size_t i = 0; i < probes->m_BakedCoefficients.size(); ++i)
        for (int k = 0; k < 27; ++k)
            probes->m_BakedCoefficients[i].sh[k] = float(i + 1) * 0.5f + float(k) * 0.125f;
    SetSceneLightProbes(probes->GetInstanceID());
    GameObject* owner = CreateGameObjectWithTransform("Volume");
    {
        LightProbeProxyVolume volume;
        volume.gameObject = owner;
        volume.boundingBoxMode = 2;
        volume.customBoundsSize = Vector3f(0.2f, 0.2f, 0.2f);
        volume.customBoundsOrigin = Vector3f(0.3f, 0.3f, 0.25f);
        volume.resolutionMode = 1;
        volume.customResolution[0] = volume.customResolution[1] = volume.customResolution[2] = 2;
        GetLightProbeProxyVolumeManagerPtr()->AddVolume(volume);
        PrepareSceneForRender();
        GetLightProbeProxyVolumeManagerPtr()->RemoveVolume(volume);

        Texture3D* texture = volume.GetCurrentTexture();
        ASSERT_NE(nullptr, texture);
        const bool argb = texture->GetTextureFormat() == kTexFormatARGBFloat;
        for (int z = 0; z < 2; ++z) {
            const std::vector<float> gpu = LayerFloats(texture->GetTextureID(), 8, 2, z);
            const float* cpu = reinterpret_cast<const float*>(texture->GetVolumeData()) + z * 8 * 2 * 4;
            for (int texel = 0; texel < 16; ++texel) {
                const float* m = cpu + texel * 4;
                // Stored ARGB: the device holds it as RGBA.
                const float want[4] = {argb ? m[1] : m[0], argb ? m[2] : m[1], argb ? m[3] : m[2], argb ? m[0] : m[3]};
                for (int c = 0; c < 4; ++c)
                    EXPECT_FLOAT_EQ(want[c], gpu[texel * 4 + c]) << "layer " << z << " texel " << texel << " " << c;
            }
            // Sampled cells hold coefficients, not zeros.
            EXPECT_NE(0.0f, gpu[3] + gpu[0]);
        }
    }
    DestroyObjectImmediate(owner);
    Renderer::ProcessPendingUpdates(true);
    SetSceneLightProbes(0);
    DestroySingleObject(probes);
}

} // namespace
