// The GI runtime as the player has it (the module's manager, its slot 36 in the player loop)
// over the sample box: its GI files in the test's Data folder, an active scene whose lightmap
// settings map the box's system into one atlas and its probe set onto a LightProbes asset.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"
#include "Runtime/lighting/gi/GIOutputTextures.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/lighting/gi/tests/GITestSupport.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Tools/data-builder/GISampleSystem.h"

class GIRuntimeTest : public GIDataFolderTest
{
protected:
    void SetUp() override
    {
        GIDataFolderTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteSampleGISystem((m_Data / kSampleGIFolder).string().c_str(), &error)) << error;
        m_Runtime = GIModule::GetRuntimeManager();
        ASSERT_NE(m_Runtime, nullptr);
        ASSERT_EQ(static_cast<void*>(GetEnlightenRuntimeManager()), static_cast<void*>(m_Runtime));
        m_Runtime->m_ProcessorCount = 4;
        m_Runtime->m_Blocking = true;
        if (GetLightmapSettings() == nullptr) {
            RuntimeSceneManager& scenes = *GetSceneManager();
            scenes.SetActiveScene(scenes.CreateEmptyScene());
        }
        m_Settings = GetLightmapSettings();
        ASSERT_NE(m_Settings, nullptr);
        m_Settings->GetGISettings().Reset();
        m_Settings->SetRuntimeCPUUsage(25);
        m_Probes = static_cast<LightProbes*>(
            CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Probes->Reset();
        SetProbeLayout(kSampleBoxProbes, 0);
        m_Settings->SetLightProbesID(m_Probes->GetInstanceID());
    }
    void TearDown() override
    {
        m_Settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
        m_Runtime->SyncWithSceneMapping("");
        m_Runtime->UnloadAll();
        m_Settings->SetLightProbesID(0);
        DestroySingleObject(m_Probes);
        m_Settings->GetGISettings().Reset();
        m_Settings->SetRuntimeCPUUsage(25);
        m_Runtime->m_Blocking = false;
        m_Runtime->m_ForceRealtime = false;
        GIDataFolderTest::TearDown();
    }

    // count probes, the box's probe set at first (none for -1).
    void SetProbeLayout(int32_t count, int32_t first)
    {
        m_Probes->m_Data.m_Positions.resize(size_t(count));
        m_Probes->m_Data.m_ProbeSets.clear();
        if (first >= 0) {
            ProbeSetIndex set;
            set.m_Hash = SampleGIProbeSetHash();
            set.m_Offset = first;
            set.m_Size = kSampleBoxProbes;
            m_Probes->m_Data.m_ProbeSets.push_back(set);
        }
    }

    // The box's system (as many records as given), in one atlas of the given side at the
    // given offset, and its probe set.
    void MapSampleBox(int systemRecords = 1, int32_t atlasSize = kSampleBoxAtlasWidth, int32_t offsetY = 0)
    {
        EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
        mapping = EnlightenSceneMapping();
        for (int i = 0; i < systemRecords; ++i) {
            EnlightenSystemInformation system;
            system.inputSystemHash = SampleGISystemGuid();
            system.radiositySystemHash = SampleGISystemHash();
            system.atlasOffsetY = offsetY;
            mapping.m_Systems.push_back(system);
        }
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = atlasSize;
        atlas.atlasHash.bytes[0] = 0xA7;
        mapping.m_SystemAtlases.push_back(atlas);
        mapping.m_Probesets.push_back(SampleGIProbeSetHash());
    }

    // One frame of the player loop's GI slot.
    void Frame()
    {
        PlayerLoopHook hook = GetPlayerLoopCallbacks().slots[36];
        ASSERT_EQ(hook, &GIModule::PlayerLoopUpdate);
        hook();
    }

    // What the solver holds, after the queued commands ran.
    uint32_t SolverSystems() const
    {
        m_Runtime->GetUpdateManager()->Flush();
        return m_Runtime->GetUpdateManager()->GetWorker()->GetSystemCount();
    }

    EnlightenRuntimeManager* m_Runtime = nullptr;
    LightmapSettings* m_Settings = nullptr;
    LightProbes* m_Probes = nullptr;
};
