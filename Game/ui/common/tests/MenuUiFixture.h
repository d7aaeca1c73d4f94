// A loaded level with an overlay canvas and the root manager stepped from a behaviour's
// Update as the boot behaviour steps it, at the fixed step: touches come from the shell's
// scripted input on its 750 x 1334 phone screen (640 virtual units across) and reach the
// parts through the manager's touch facade. `gAfterUpdate` runs after the manager's step,
// inside the player loop's Update.
#pragma once

#include <functional>

#include "Classes/InputSources.h"
#include "Classes/TouchInput.h"
#include "Classes/input/tests/InputFixture.h"
#include "Game/InGame/hud/StatusBar.h"
#include "Game/app/GameManager.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/states/StateMachine.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace MenuUiTests {

extern std::function<void()> gAfterUpdate;

class FrameDriver : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(FrameDriver, VorlaEngine::ScriptBehaviour)

    void Update()
    {
        if (m_Manager)
            m_Manager->UpdateFrame();
        if (gAfterUpdate)
            gAfterUpdate();
    }

    Ref<Game::GameManager> m_Manager;
};

class MenuUiTest : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // The shell's phone screen, not one an earlier test left.
        ReleaseScreenManager();
        m_Shell.Start();
        gAfterUpdate = nullptr;
        TagManager& tags = GetTagManager();
        if (tags.StringToTag(Game::SceneLoader::kSceneRootTag) == -1)
            tags.RegisterTag(kFirstUserTag, Game::SceneLoader::kSceneRootTag);
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({FrameDriver::StaticClass()}, true);
        ASSERT_EQ(1u, loaded.size());
        m_Driver = TarnicCast<FrameDriver>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
        m_Manager = TarnicNew<Game::GameManager>();
        Game::GameManager::Statics& statics = Game::GameManager::GetStatics();
        statics.instance = m_Manager;
        m_SavedLanguage = statics.SystemLanguage;
        statics.SystemLanguage = 1;
        m_Device = TarnicNew<Game::DeviceInfo>();
        m_Driver->StartCoroutine(m_Device->StartUp(m_Driver));
        statics.saveData = TarnicNew<Game::SaveData>();
        Ref<Array<Ref<System::String>>> names = Array<Ref<System::String>>::New(2);
        m_Manager->m_States = TarnicNew<Game::StateMachine>(m_Driver->get_transform(), names);
        m_Manager->m_Time = TarnicNew<Game::TimeController>();
        m_Manager->m_Scenes = TarnicNew<Game::SceneLoader>(Game::GameManager::kLoadingScene);
        m_StatusBarObject = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("StatusBar"));
        m_Manager->m_StatusBar = m_StatusBarObject->AddComponent<Game::StatusBar>();
        m_Manager->m_StatusBar->Init();
        m_Manager->m_Sound = TarnicNew<Game::SoundService>();
        m_Manager->m_FixedStep = true;
        m_Manager->m_Ready = true;
        m_Driver->m_Manager = m_Manager;
    }
    void TearDown() override
    {
        gAfterUpdate = nullptr;
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (VorlaEngine::Object::op_Implicit(*it))
                VorlaEngine::Object::DestroyImmediate(*it);
        m_Made.clear();
        for (::Object* font : m_Fonts)
            DestroySingleObject(font);
        m_Fonts.clear();
        if (VorlaEngine::Object::op_Implicit(m_StatusBarObject))
            VorlaEngine::Object::DestroyImmediate(m_StatusBarObject);
        m_StatusBarObject = nullptr;
        Game::GameManager::Statics& statics = Game::GameManager::GetStatics();
        statics.instance = nullptr;
        statics.saveData = nullptr;
        statics.SystemLanguage = m_SavedLanguage;
        if (m_Driver)
            m_Driver->m_Manager = nullptr;
        m_Manager = nullptr;
        m_Driver = nullptr;
        m_Device = nullptr;
        tarnic_gc_collect();
        tarnic_gc_wait_for_pending_finalizers();
        m_Shell.Stop([this] { Step(); });
        // The canvases' default material, made by the first image that drew.
        DestroySingleObject(::UI::Canvas::GetDefaultCanvasMaterial());
        UIFixture::TearDown();
    }

    // One shell frame: the touch update, the player loop (the manager steps at 1/60 s).
    void Step()
    {
        ShellUpdateTouches();
        Frame(1.0 / 60.0);
    }
    // A finger (phase 0 began, 1 moved, 3 ended) at a point given in virtual units from the
    // screen's centre, y up, as the manager reports it, then one frame.
    void Touch(int phase, float x, float y)
    {
        const double scale = 750.0 / 640.0;
        ShellInputTouch(1, phase, (x * scale + 375.0) / 2.0, (667.0 - y * scale) / 2.0);
        Step();
    }
    // A font of fixed glyphs, each 10 units across; the fixture destroys it at the end.
    Ref<VorlaEngine::Font> FixedFont()
    {
        auto* font = static_cast<TextRenderingPrivate::Font*>(
            CreateObjectByClassID(TextRenderingPrivate::Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        font->Reset();
        font->SetFontSize(10);
        TestFonts::AddRoundGlyphs(*font, 10.0f, 10.0f, 10.0f);
        m_Fonts.push_back(font);
        return TarnicCast<VorlaEngine::Font>(static_cast<TarnicObject*>(GetManagedWrapper(font)));
    }
    // An object the fixture destroys at the end.
    Ref<VorlaEngine::GameObject> Keep(Ref<VorlaEngine::GameObject> object)
    {
        m_Made.push_back(object);
        return object;
    }

    ShellInputHarness m_Shell;
    Ref<FrameDriver> m_Driver;
    Ref<Game::GameManager> m_Manager;
    Ref<Game::DeviceInfo> m_Device;
    Ref<VorlaEngine::GameObject> m_StatusBarObject;
    std::vector<Ref<VorlaEngine::GameObject>> m_Made;
    std::vector<::Object*> m_Fonts;
    int32_t m_SavedLanguage = 0;
};

} // namespace MenuUiTests
