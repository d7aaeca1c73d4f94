// The panels' test scene on the OpenGL ES device under Mesa (the share button's capture is
// read from its frame): the root manager as the boot assembles it (state faders, sound
// service over the cue project, status bar) and a driver whose Update runs the manager's
// frame step, lays the test's touch over the frame's touch state and ticks the actor under
// test at the frame's game time, as the display pool does. Helpers make live objects,
// number texts with solid digit sprites and touch buttons.
#pragma once

#include "Runtime/objects/gameobject/Destruction.h"

#include "Runtime/meshes/Mesh.h"

#include "Runtime/objects/InstanceIDMap.h"

#include <functional>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/tests/PresentationFixture.h"
#include "Game/InGame/hud/StatusBar.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/app/GameManager.h"
#include "Game/framework/actors/Actor.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/save/FileStore.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundCueData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Game/framework/sprites/SpriteTextB.h"
#include "Game/framework/states/StateMachine.h"
#include "Game/framework/time/TimeController.h"
#include "Game/testing/TestFader.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/player/capture/ScreenCapture.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace PanelTests {

// A touch laid over the frame's touch state after the manager's step.
inline std::function<void()> gTouch;

class PanelDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(PanelDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (!m_Manager)
            return;
        m_Manager->UpdateFrame();
        if (gTouch)
            gTouch();
        if (m_Actor)
            m_Actor->Tick(3, m_Manager->m_ScaledFrameTime);
        if (m_Pool)
            m_Pool->TickAll(m_Manager->m_FrameTime);
    }
    void LateUpdate()
    {
        if (m_Manager)
            m_Manager->LateUpdateFrame();
    }

    Ref<Game::GameManager> m_Manager;
    Ref<Game::Actor> m_Actor;
    // Or a pool of them, ticked as the world's update ticks the display pool: with the real
    // frame time, which runs on while the game is paused.
    Ref<Game::ObjectPool<Game::Actor>> m_Pool;
};

class PanelScene : public PresentationTestOf<MesaLoadedLevelTest>
{
protected:
    using GameManager = Game::GameManager;

    void SetUp() override
    {
        PresentationTestOf<MesaLoadedLevelTest>::SetUp();
        ClearNativeShareRequests();
        TagManager& tags = GetTagManager();
        if (tags.StringToTag(Game::SceneLoader::kSceneRootTag) == -1)
            tags.RegisterTag(kFirstUserTag + 60, Game::SceneLoader::kSceneRootTag);
        LoadedLevelOptions options;
        options.fill = [](ScriptingObjectPtr instance, int) {
            if (auto* project = dynamic_cast<CueAudio::CueAudioProject*>(static_cast<TarnicObject*>(instance)))
                project->acfFile = tarnic_string_new(Game::SoundCueData::kAcfFile);
        };
        std::vector<::ScriptBehaviour*> loaded =
            LoadLevel({CueAudio::CueAudioProject::StaticClass(), PanelDriver::StaticClass()}, true, options);
        ASSERT_EQ(2u, loaded.size());
        m_Driver = dynamic_cast<PanelDriver*>(static_cast<TarnicObject*>(loaded[1]->GetInstance()));
        ASSERT_TRUE(m_Driver);

        m_Manager = TarnicNew<GameManager>();
        GameManager::Statics& statics = GameManager::GetStatics();
        statics.instance = m_Manager;
        Ref<Game::DeviceInfo> device = TarnicNew<Game::DeviceInfo>();
        m_Driver->StartCoroutine(device->StartUp(m_Driver));
        statics.saveData = TarnicNew<Game::SaveData>();
        statics.saveData->GetFilePath();
        Game::FrameworkServices::GetStatics().saveData = statics.saveData;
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

        Game::InGame::InGameSystem::Statics& hub = Game::InGame::InGameSystem::GetStatics();
        hub.score = TarnicNew<Game::InGame::ScoreCounter>();
        hub.control = TarnicNew<Game::InGame::InGameControl>();
    }
    void TearDown() override
    {
        gTouch = nullptr;
        Game::InGame::InGameSystem::GetStatics() = Game::InGame::InGameSystem::Statics{};
        Game::FrameworkServices::GetStatics() = Game::FrameworkServices::Statics();
        GameManager::Statics& statics = GameManager::GetStatics();
        if (m_Manager && m_Manager->m_Sound)
            m_Manager->m_Sound->Finalize();
        statics.instance = nullptr;
        statics.saveData = nullptr;
        if (m_Driver) {
            m_Driver->m_Manager = nullptr;
            m_Driver->m_Actor = nullptr;
            m_Driver->m_Pool = nullptr;
        }
        m_Manager = nullptr;
        m_Driver = nullptr;
        m_Digits = nullptr;
        VorlaEngine::Time::set_timeScale(1.0f);
        // A capture the frames never took would be written by a later test's frame.
        if (IsScreenCapturePending()) {
            LogCapture log;
            CaptureScreenFromBackBuffer();
        }
        ClearNativeShareRequests();
        DestroyMadeMeshes();
        DestroyLevelManagers();
        PresentationTestOf<MesaLoadedLevelTest>::TearDown();
        // The coroutines' native records go with their managed handles' finalizers.
        tarnic_gc_collect();
        tarnic_gc_wait_for_pending_finalizers();
    }

    // The meshes the tests and the tints made (a filter's own copy among them) are assets
    // nothing else destroys.
    static void DestroyMadeMeshes()
    {
        std::vector<int32_t> made;
        if (InstanceIDMap* map = GetInstanceIDMap()) {
            for (InstanceIDMap::const_iterator it = map->begin(); it != map->end(); ++it) {
                ::Object* object = it->second;
                if (object != nullptr && IsDerivedFrom(object, ::Mesh::kClassID) && !object->IsPersistent() &&
                    object->GetHideFlags() == 0)
                    made.push_back(it->first);
            }
        }
        for (int32_t id : made) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame(1.0 / 60);
    }

    // Touch flags and position for the next frames (until changed).
    void Touch(int32_t flags, float x = 0, float y = 0)
    {
        gTouch = [this, flags, x, y] {
            m_Manager->m_TouchFlags = flags;
            m_Manager->m_TouchPosition = VorlaEngine::Vector3(x, y, 0);
        };
    }

    template <class T> Ref<T> AddScript(Ref<VorlaEngine::GameObject> object)
    {
        auto* type = static_cast<System::Type*>(ManagedClassGetSystemType(T::StaticClass()));
        return TarnicCast<T>(object->AddComponent(type).Get());
    }
    template <class T> Ref<T> Child(const char* name, Ref<VorlaEngine::Transform> parent)
    {
        return AddScript<T>(NewObject(name, parent));
    }

    Ref<Array<Ref<VorlaEngine::Sprite>>> Digits(int32_t length)
    {
        if (!m_Digits) {
            m_Digits = Array<Ref<VorlaEngine::Sprite>>::New(14);
            for (int32_t d = 0; d < 10; ++d)
                m_Digits[d] = SolidSprite(VorlaEngine::Color32(static_cast<uint8_t>((d + 1) * 20), 0, 0, 255), 4, 8);
        }
        Ref<Array<Ref<VorlaEngine::Sprite>>> sprites = Array<Ref<VorlaEngine::Sprite>>::New(length);
        for (int32_t d = 0; d < 10; ++d)
            sprites[d] = m_Digits[d];
        return sprites;
    }
    Ref<Game::SpriteText> NumberText(const char* name, Ref<VorlaEngine::Transform> parent, int32_t digits = 3)
    {
        Ref<Game::SpriteText> text = Child<Game::SpriteText>(name, parent);
        text->m_DigitSprites = Digits(Game::SpriteText::kSpriteCount);
        text->SetDigitCount(digits);
        return text;
    }
    Ref<Game::SpriteTextB> ScoreText(const char* name, Ref<VorlaEngine::Transform> parent)
    {
        Ref<Game::SpriteTextB> text = Child<Game::SpriteTextB>(name, parent);
        text->m_DigitSprites = Digits(Game::SpriteTextB::kSpriteCount);
        text->m_SeparatorSprite = SolidSprite(VorlaEngine::Color32(0, 0, 255, 255), 2, 2);
        text->m_SeparatorWidth = 2;
        text->SetDigitCount(8);
        return text;
    }
    Ref<Game::SaveData> Save() { return GameManager::GetSaveData(); }

    Ref<PanelDriver> m_Driver;
    Ref<GameManager> m_Manager;
    Ref<Array<Ref<VorlaEngine::Sprite>>> m_Digits;
};

} // namespace PanelTests
