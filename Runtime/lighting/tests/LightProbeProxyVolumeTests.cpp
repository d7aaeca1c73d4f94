// Light probe proxy volumes added to the manager's list directly (no volume component
// class exists): automatic resolution, refreshes and the dirty marking by the probes.
#include <gtest/gtest.h>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/lighting/LightProbeProxyVolume.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/tests/LightProbeTestSupport.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/shaders/GraphicsCaps.h"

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
    EXPECT_EQ(size_t(4 * 32 * 8 * 1 * 4), wide.texels.size());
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
