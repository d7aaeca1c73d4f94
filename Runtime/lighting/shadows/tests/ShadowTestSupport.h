// A camera at (0, 1, -10) looking along +z over a 100 x 50 screen (aspect 2, field of view
// 60, clip planes 0.3 and 1000), a quality level with all shadows at distance 50 (close
// fit), a device that supports shadow maps, and lights on their own GameObjects.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/renderloops/tests/RenderLoopTestSupport.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/shadows/ShadowCullData.h"
#include "Runtime/lighting/shadows/ShadowCulling.h"
#include "Runtime/lighting/shadows/ShadowMapRendering.h"

// Room and formats for shadow maps on the device's capabilities for the scope's life: video
// memory, texture sizes, shader level, cube shadow maps and the map formats.
class ShadowMapCapsScope
{
public:
    ShadowMapCapsScope() : m_Saved(GetGraphicsCapabilities())
    {
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.videoMemoryMB = 256.0f;
        caps.maxRenderTextureSize = caps.maxCubeMapSize = 4096;
        caps.shaderCapsLevel = 30;
        caps.hasCubeShadowMaps = true;
        for (int32_t format : kFormats)
            caps.renderTextureFormatSupported[format] = true;
    }
    ~ShadowMapCapsScope()
    {
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.videoMemoryMB = m_Saved.videoMemoryMB;
        caps.maxRenderTextureSize = m_Saved.maxRenderTextureSize;
        caps.maxCubeMapSize = m_Saved.maxCubeMapSize;
        caps.shaderCapsLevel = m_Saved.shaderCapsLevel;
        caps.hasCubeShadowMaps = m_Saved.hasCubeShadowMaps;
        for (int32_t format : kFormats)
            caps.renderTextureFormatSupported[format] = m_Saved.renderTextureFormatSupported[format];
    }
    ShadowMapCapsScope(const ShadowMapCapsScope&) = delete;
    ShadowMapCapsScope& operator=(const ShadowMapCapsScope&) = delete;

private:
    static constexpr int32_t kFormats[4] = {kShadowFormatRFloat, kShadowFormatShadowmap, kShadowFormatDepth,
                                            kShadowFormatARGB32};
    GraphicsCaps m_Saved;
};

class ShadowTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        m_Quality = static_cast<QualitySettings*>(
            CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(m_Quality->GetInstanceID());
        m_Quality->Reset();
        m_SavedQuality = GetManagerFromContext(ManagerContext::kQualitySettings);
        SetManagerInContext(ManagerContext::kQualitySettings, m_Quality);
        Level().shadows = 2;
        Level().shadowDistance = 50.0f;
        Level().shadowProjection = 0;
        Level().shadowCascades = 1;
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_SavedCaps = {caps.hasRenderTextures, caps.hasDepthRenderTextures, caps.hasNativeShadowMap,
                       caps.hasShadowSamplers};
        caps.hasRenderTextures = caps.hasDepthRenderTextures = caps.hasNativeShadowMap = caps.hasShadowSamplers = true;
    }
    void TearDown() override
    {
        m_Results.reset();
        GraphicsCaps& caps = GetGraphicsCapabilities();
        caps.hasRenderTextures = m_SavedCaps[0];
        caps.hasDepthRenderTextures = m_SavedCaps[1];
        caps.hasNativeShadowMap = m_SavedCaps[2];
        caps.hasShadowSamplers = m_SavedCaps[3];
        SetManagerInContext(ManagerContext::kQualitySettings, m_SavedQuality);
        RenderLoopTest::TearDown();
    }
    QualitySetting& Level() { return const_cast<QualitySetting&>(m_Quality->GetCurrent()); }

    // A light of the type at the position shining along the direction.
    Light& MakeLight(int32_t type, const Vector3f& position, const Vector3f& direction, int32_t shadows = 1)
    {
        GameObject* gameObject = CreateGameObjectWithTransform("Light");
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        gameObject->GetTransform()->SetRotation(Quaternionf::FromToRotation(Vector3f(0, 0, 1), direction));
        Light* light = static_cast<Light*>(AddComponent(*gameObject, Light::kClassID));
        EXPECT_NE(light, nullptr);
        light->SetType(type);
        light->SetShadows(shadows);
        return *light;
    }
    // A box renderer without materials.
    LoopBoxRenderer& Box(const char* name, const Vector3f& position, uint32_t layer = 0)
    {
        LoopBoxRenderer& renderer = MakeRenderer(name, position, {});
        if (layer != 0) {
            renderer.GetGameObject().SetLayer(layer);
            Renderer::ProcessPendingUpdates(true);
        }
        return renderer;
    }

    // The camera's cull, kept until the next one or the end of the test.
    CullResults& CullCamera()
    {
        m_Results = std::make_unique<CullResults>();
        m_Camera->Cull(*m_Results);
        return *m_Results;
    }
    // The shadowed-light record of the light in the last cull, its casters complete; null
    // when the light has none.
    const ShadowedLight* ShadowedOf(const Light& light)
    {
        for (ShadowedLight& record : const_cast<dynamic_array<ShadowedLight>&>(m_Results->GetShadowedLights())) {
            if (m_Results->GetActiveLights().lights[static_cast<size_t>(record.activeLightIndex)].light !=
                light.GetSharedLightData())
                continue;
            WaitForJobFence(record.cullFence);
            return &record;
        }
        return nullptr;
    }
    // The names of the light's casters, sorted.
    std::vector<std::string> CasterNames(const Light& light)
    {
        std::vector<std::string> names;
        const ShadowedLight* record = ShadowedOf(light);
        if (record == nullptr)
            return names;
        for (int l = 0; l < kCullListCount; ++l) {
            const SceneNode* nodes = record->casterCullingParameters.input[l].nodes;
            for (int32_t i = 0; i < record->casterCounts[l]; ++i)
                names.push_back(static_cast<Renderer*>(nodes[record->casterIndices[l][i]].renderer)->GetName());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    const ShadowCullData& CullData() const { return *m_Results->GetShadowCullingData(); }

    QualitySettings* m_Quality = nullptr;
    Object* m_SavedQuality = nullptr;
    std::vector<bool> m_SavedCaps;
    std::unique_ptr<CullResults> m_Results;
};
