// The in-game controller test fixture: a camera rig built in a loaded level and the root
// manager driven each frame of the player loop by a driver behaviour at the fixed step.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Game/InGame/control/BlitEffect.h"
#include "Game/InGame/control/CameraRig.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/hud/StatusBar.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/effects/PostEffectF.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundCueData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/states/IGameState.h"
#include "Game/framework/states/StateMachine.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Game/testing/TestFader.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace ControlTests {

using Game::GameManager;
using Game::InGame::CameraRig;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::PlayerManager;
using VorlaEngine::Camera;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

// A touch laid over the frame's touch state after the manager's step (flags, position).
extern std::function<void()> gTouch;
// The seed every stage start takes.
extern int32_t gSeed;
int32_t FixedSeed();

// The hub's frame: the root manager's step, then the controller's with its frame times.
class ControlDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(ControlDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (!m_Manager)
            return;
        m_Manager->UpdateFrame();
        if (gTouch)
            gTouch();
        if (Ref<InGameControl> control = Game::InGame::InGameSystem::GetStatics().control)
            control->Update(m_Manager->m_ScaledFrameTime, m_Manager->m_FrameTime);
    }
    void LateUpdate()
    {
        if (m_Manager)
            m_Manager->LateUpdateFrame();
    }

    Ref<GameManager> m_Manager;
};

// Over the loaded level, or over it on Mesa.
template <class Base> class ControlOf : public Base
{
protected:
    using Control = ControlOf;

    void SetUp() override
    {
        Base::SetUp();
        TagManager& tags = GetTagManager();
        int next = kFirstUserTag + 40;
        for (const char* tag : {Game::SceneLoader::kSceneRootTag, InGameControl::kRigTag, CameraRig::kStageCameraTag,
                                CameraRig::kFieldCameraTag, CameraRig::kEffectCameraTag, CameraRig::kCompositeCameraTag,
                                CameraRig::kStageRootTag}) {
            if (tags.StringToTag(tag) == -1)
                tags.RegisterTag(next, tag);
            ++next;
        }
        LoadedLevelOptions options;
        options.fill = [](ScriptingObjectPtr instance, int) {
            if (auto* project = dynamic_cast<CueAudio::CueAudioProject*>(static_cast<TarnicObject*>(instance)))
                project->acfFile = tarnic_string_new(Game::SoundCueData::kAcfFile);
        };
        std::vector<::ScriptBehaviour*> loaded =
            this->LoadLevel({CueAudio::CueAudioProject::StaticClass(), ControlDriver::StaticClass()}, true, options);
        ASSERT_EQ(2u, loaded.size());
        m_Driver = dynamic_cast<ControlDriver*>(static_cast<TarnicObject*>(loaded[1]->GetInstance()));
        ASSERT_TRUE(m_Driver);
        Assemble();
        InGameControl::SetSeedSource(&FixedSeed);
        BuildRig();
        m_Players = TarnicNew<PlayerManager>();
        InGameSystem::GetStatics().playerManager = m_Players;
        m_Control = TarnicNew<InGameControl>();
        m_Control->SetupRenderTexture();
        InGameSystem::GetStatics().control = m_Control;
        m_Control->SetupCameras();
    }
    void TearDown() override
    {
        ControlTests::gTouch = nullptr;
        InGameControl::SetSeedSource(nullptr);
        if (m_Control) {
            m_Control->ReleaseCameras();
            m_Control->Release();
        }
        InGameSystem::GetStatics() = InGameSystem::Statics{};
        GameManager::Statics& statics = GameManager::GetStatics();
        if (m_Manager && m_Manager->m_Sound)
            m_Manager->m_Sound->Finalize();
        statics.instance = nullptr;
        statics.saveData = nullptr;
        m_Driver->m_Manager = nullptr;
        m_Manager = nullptr;
        m_Control = nullptr;
        m_Players = nullptr;
        m_Driver = nullptr;
        VorlaEngine::Time::set_timeScale(1.0f);
        this->DestroyLevelManagers();
        Base::TearDown();
    }
    // The root manager as the boot makes it, with no state prefabs, at the fixed step.
    void Assemble()
    {
        m_Manager = TarnicNew<GameManager>();
        GameManager::Statics& statics = GameManager::GetStatics();
        statics.instance = m_Manager;
        Ref<Game::DeviceInfo> device = TarnicNew<Game::DeviceInfo>();
        m_Driver->StartCoroutine(device->StartUp(m_Driver));
        statics.saveData = TarnicNew<Game::SaveData>();
        statics.saveData->GetFilePath();
        m_Manager->m_FileStore = TarnicNew<Game::FileStore>();
        m_Manager->m_States =
            TarnicNew<Game::StateMachine>(m_Driver->get_transform(), Array<Ref<System::String>>::New(2));
        for (int32_t i = 0; i < 2; ++i)
            m_Manager->m_States->m_States[i] = m_Driver->get_gameObject()->AddComponent<GameTests::TestFader>().Get();
        m_Manager->m_Time = TarnicNew<Game::TimeController>();
        m_Manager->m_Scenes = TarnicNew<Game::SceneLoader>(GameManager::kLoadingScene);
        m_Manager->m_StatusBar = m_Driver->get_gameObject()->AddComponent<Game::StatusBar>();
        m_Manager->m_StatusBar->Init();
        m_Manager->m_Sound = TarnicNew<Game::SoundService>();
        m_Manager->m_Sound->Init(8, 8, 3);
        m_Manager->m_Ready = true;
        m_Manager->m_FixedStep = true;
        m_Driver->m_Manager = m_Manager;
    }
    Ref<GameObject> Tagged(const char* name, const char* tag, bool camera)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        object->set_tag(tarnic_string_new(tag));
        if (camera)
            object->AddComponent<Camera>();
        return object;
    }
    void BuildRig()
    {
        Ref<GameObject> rig = Tagged("Rig", InGameControl::kRigTag, false);
        rig->AddComponent<CameraRig>();
        Ref<GameObject> background = Tagged("Background", CameraRig::kStageCameraTag, true);
        background->AddComponent<Game::PostEffectF>();
        Tagged("Field", CameraRig::kFieldCameraTag, true);
        Tagged("Effect", CameraRig::kEffectCameraTag, true);
        Tagged("Composite", CameraRig::kCompositeCameraTag, true)->template AddComponent<Game::ScreenBlitter>();
        Ref<GameObject> root = Tagged("StageRoot", CameraRig::kStageRootTag, false);
        for (Ref<GameObject> child : {background, root})
            child->get_transform()->SetParent(rig->get_transform(), false);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            this->Frame(1.0 / 60);
    }
    Ref<Game::SaveData> Save() { return GameManager::GetSaveData(); }

    Ref<ControlDriver> m_Driver;
    Ref<GameManager> m_Manager;
    Ref<InGameControl> m_Control;
    Ref<PlayerManager> m_Players;
};

using Control = ControlOf<LoadedLevelTest>;

} // namespace ControlTests
