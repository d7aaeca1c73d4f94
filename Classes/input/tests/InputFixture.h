// The shell's input as the player has it: a phone screen manager reporting 750 x 1334
// pixels, an input manager, the delegate with its main view (375 x 667 points), touch
// input started. Frame() is one frame's input update and the end of the player loop's frame.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Classes/InputSources.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/TouchInput.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/VorlaAppController.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UITouch.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/settings/ScreenManager.h"

// The setup and teardown around a test, for fixtures of other test programs too (scripts
// reading the shell's touches).
struct ShellInputHarness
{
    void Start()
    {
        RegisterVorlaAppController();
        UIDevice::Current().systemVersion = "9.3";
        DetectIOSVersionFlags();
        ResetScreenManagerIPhoneState();
        InstallScreenManagerIPhone();
        InitScreenManager();
        m_Input = static_cast<InputManager*>(
            CreateObjectByClassID(InputManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kInputManager, m_Input);
        m_Controller = static_cast<VorlaAppController*>(ObjCCreateInstance(ObjCGetClass("VorlaAppController")));
        ObjCSend(m_Controller, "init");
        m_Controller->_vorlaView = CreateVorlaViewFromMainScreen();
        ShellSetScreenSize(750, 1334);
        ShellInitTouchInput();
        GetGUIEventManager().Clear();
    }
    // `frame` runs one frame's input update and the end of the frame after the sources
    // forgot their fingers, so the emulated mouse lets go of what the test held.
    template <class F> void Stop(F frame)
    {
        ShellInputReset();
        ShellForgetScriptedInput();
        ResetTouches();
        frame();
        SetManagerInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
        delete m_Controller->_vorlaView;
        delete m_Controller;
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenManagerIPhoneState();
    }

    InputManager* m_Input = nullptr;
    VorlaAppController* m_Controller = nullptr;
};

class ShellInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Harness.Start();
        m_Input = m_Harness.m_Input;
        m_Controller = m_Harness.m_Controller;
    }
    void TearDown() override
    {
        m_Harness.Stop([this] { Frame(); });
    }
    // The frame's input update; the events it queued stay in m_Events and the held keys
    // can be read until the next frame.
    void Frame()
    {
        m_Input->ResetInputForNextFrame();
        GetGUIEventManager().Clear();
        ShellUpdateTouches();
        m_Events.clear();
        for (size_t i = 0; i < GetGUIEventManager().GetEventCount(); ++i)
            m_Events.push_back(*GetGUIEventManager().GetEvent(i));
    }
    Touch Published(uint32_t index)
    {
        Touch touch{};
        EXPECT_TRUE(GetTouch(index, touch));
        return touch;
    }

    ShellInputHarness m_Harness;
    InputManager* m_Input = nullptr;
    VorlaAppController* m_Controller = nullptr;
    std::vector<InputEvent> m_Events;
};
