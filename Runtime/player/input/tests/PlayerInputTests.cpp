#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/player/PlayerPause.h"
#include "Runtime/player/PlayerQuit.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Runtime/player/input/tests/MessageProbe.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/player/loop/tests/TestNetworkManager.h"
#include "Runtime/settings/FrameRate.h"
#include "Runtime/settings/ScreenManager.h"

namespace {

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

// What a script's Update would see of the input during a frame.
struct FrameView
{
    bool button = false;
    float horizontal = 0.0f;
    bool held = false, down = false, up = false;
};
FrameView gView;
int32_t gWatchedKey = 0;
void ReadInputDuringFrame()
{
    InputManager& input = GetInputManager();
    gView.button = input.GetButton("Fire1");
    gView.horizontal = input.GetAxis("Horizontal");
    gView.held = input.GetKey(gWatchedKey);
    gView.down = input.GetKeyDown(gWatchedKey);
    gView.up = input.GetKeyUp(gWatchedKey);
}

// Frames of the player loop on a fake clock, with a time manager, an input manager and a
// hook in the Update slots reading the input as scripts do.
class PlayerFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 50.0;
        SetRealClockSource(&FakeClock);
        m_Time = static_cast<TimeManager*>(Make(5));
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        m_Input = static_cast<InputManager*>(Make(InputManager::kClassID));
        SetManagerInContext(ManagerContext::kInputManager, m_Input);
        m_SavedCallbacks = GetPlayerLoopCallbacks();
        GetPlayerLoopCallbacks().slots[22] = &ReadInputDuringFrame;
        MessageProbe::s_Calls.clear();
        gView = FrameView();
    }
    void TearDown() override
    {
        GetPlayerLoopCallbacks() = m_SavedCallbacks;
        for (int32_t id : m_GameObjects) {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object, true);
        }
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        SetRealClockSource(nullptr);
        SetPlayerPause(kPlayerRunning, false);
    }

    Object* Make(int32_t classID)
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Objects.push_back(object);
        return object;
    }
    MessageProbe& AddProbe(const char* name, bool active)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        MessageProbe* probe = static_cast<MessageProbe*>(AddComponent(*gameObject, MessageProbe::kClassID));
        probe->label = name;
        if (!active)
            gameObject->Deactivate(0);
        return *probe;
    }
    void Frame(double seconds = 0.02)
    {
        gNow += seconds;
        PlayerLoop();
    }
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
    PlayerLoopCallbacks m_SavedCallbacks;
    std::vector<Object*> m_Objects;
    std::vector<int32_t> m_GameObjects;
};

TEST_F(PlayerFrameTest, KeyStateFollowsPressesAndReleasesAcrossFrames)
{
    InputManager& input = *m_Input;
    const int32_t a = KeyNameToCode("a");
    gWatchedKey = a;

    // A press of a key not held: held and down; a second press adds nothing new.
    input.SetKeyState(a, true);
    input.SetKeyState(a, true);
    Frame();
    EXPECT_TRUE(gView.held && gView.down && !gView.up);
    // Still held next frame, no longer down; a repeated press does not make it down again.
    input.SetKeyState(a, true);
    Frame();
    EXPECT_TRUE(gView.held && !gView.down && !gView.up);
    // A release: up, no longer held.
    input.SetKeyState(a, false);
    input.SetKeyState(a, false);
    Frame();
    EXPECT_TRUE(!gView.held && !gView.down && gView.up);

    // A press and a release within one frame: down and up both seen in that frame.
    input.SetKeyState(a, true);
    input.SetKeyState(a, false);
    const int32_t mouse1 = kKeyMouse0 + 1;
    input.SetKeyState(mouse1, true);
    Frame();
    EXPECT_TRUE(!gView.held && gView.down && gView.up);
    // After the frame only what is held remains.
    EXPECT_FALSE(input.GetKeyDown(a) || input.GetKeyUp(a) || input.GetKey(a));
    EXPECT_EQ(KeyNameToCode("mouse 1"), 324);
    EXPECT_TRUE(input.GetKey(324));
    EXPECT_FALSE(input.GetKeyDown(324));
    EXPECT_EQ(input.GetHeldKeys().GetWords()[324 / 32], 1u << (324 % 32));

    // The mouse: bottom-left pixels; the delta and scroll last one frame.
    input.SetMousePosition(100.0f, 40.0f);
    input.SetMousePosition(110.0f, 35.0f);
    input.AddScrollDelta(0.0f, 2.0f);
    EXPECT_FLOAT_EQ(input.GetMouseDelta()[0], 110.0f);
    Frame();
    EXPECT_EQ(input.GetMouseDelta()[0], 0.0f);
    EXPECT_EQ(input.GetScrollDelta()[1], 0.0f);
    EXPECT_EQ(input.GetMousePosition()[1], 35.0f);
}

TEST_F(PlayerFrameTest, AxesAndButtonsReadTheirKindsOfInput)
{
    InputManager& input = *m_Input;
    input.AddAxis(InputAxis::Make("Horizontal", kInputAxisJoystick, "", "", "", "", 0, 1));
    input.AddAxis(InputAxis::Make("Horizontal", kInputAxisJoystick, "", "", "", "", 0, 2));
    input.AddAxis(InputAxis::Make("Fire1", kInputAxisKeyOrButton, "", "left ctrl", "", "mouse 0"));
    input.AddAxis(InputAxis::Make("Vertical", kInputAxisKeyOrButton, "down", "up", "s", "w"));
    input.AddAxis(InputAxis::Make("Mouse X", kInputAxisMouse, "", "", "", "", 0));
    EXPECT_EQ(input.GetAxes()[2].keys[3], 323);
    EXPECT_EQ(input.GetAxes()[2].keys[1], 0); // unknown name

    // The largest magnitude wins; ties go to the first axis.
    input.SetJoystickPosition(1, 0, 0.5f);
    input.SetJoystickPosition(2, 0, -0.8f);
    Frame();
    EXPECT_FLOAT_EQ(gView.horizontal, -0.8f);
    input.SetJoystickPosition(2, 0, -0.5f);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f);
    EXPECT_EQ(input.GetAxis("Nothing"), 0.0f);
    EXPECT_EQ(input.GetAxis(""), 0.0f);

    // Out of range: nothing changes.
    for (int32_t joystick : {0, 9, -1}) {
        input.SetJoystickPosition(joystick, 0, 1.0f);
        EXPECT_EQ(input.GetJoystickPosition(joystick, 0), 0.0f);
    }
    input.SetJoystickPosition(1, kJoystickAxisCount, 1.0f);
    input.SetJoystickPosition(1, -1, 1.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.5f);

    // Key axes: positive minus negative of what is held.
    input.SetKeyState(KeyNameToCode("w"), true);
    EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
    input.SetKeyState(KeyNameToCode("down"), true);
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
    input.SetMousePosition(7.0f, 0.0f);
    EXPECT_EQ(input.GetAxis("Mouse X"), 7.0f);

    // The alternative positive key going down fires the button in that frame only.
    input.SetKeyState(kKeyMouse0, true);
    Frame();
    EXPECT_TRUE(gView.button);
    Frame();
    EXPECT_FALSE(gView.button);
    EXPECT_FALSE(input.GetButton("Vertical") || input.GetButton("Horizontal"));
}

TEST_F(PlayerFrameTest, TheFrameEndEmptiesTheGUIQueueAndAppliesTheResolution)
{
    InputEvent event(0);
    event.type = kInputEventMouseDown;
    event.SetCommandName("Click");
    GetGUIEventManager().QueueEvent(event);
    ASSERT_NE(GetScreenManagerPtr(), nullptr); // made at engine start-up
    GetScreenManager().RequestResolution(640, 480, true, 60);
    Frame();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0u);
    EXPECT_FALSE(GetScreenManager().HasPendingResolution());
    EXPECT_EQ(GetScreenManager().GetWidth(), 640);

    // The GUI repaint hook clears the frame flag when the GUI saw the frame's input.
    GetPlayerLoopCallbacks().guiRepaint = [] { GetInputManager().ClearFrameFlag(); };
    Frame();
    EXPECT_TRUE(m_Input->GUISawLastFrame());
    EXPECT_TRUE(m_Input->GetFrameFlag());
    GetPlayerLoopCallbacks().guiRepaint = nullptr;
    Frame();
    EXPECT_FALSE(m_Input->GUISawLastFrame());
}

// Counts the pause notifications that reach the screen manager.
class CountingScreenManager : public ScreenManager
{
public:
    void DidChangePauseState(int32_t state) override { states.push_back(state); }
    std::vector<int32_t> states;
};

std::vector<bool> gPauseCallbacks;
void RecordPause(bool paused)
{
    gPauseCallbacks.push_back(paused);
}

TEST_F(PlayerFrameTest, PauseChangesNotifyOnceAndPausingWhilePausedChangesNothing)
{
    ReleaseScreenManager();
    SetScreenManagerFactory([]() -> ScreenManager* { return new CountingScreenManager(); });
    InitScreenManager();
    CountingScreenManager& screen = static_cast<CountingScreenManager&>(GetScreenManager());
    GetEngineCallbacks().onPauseChanged.Register(&RecordPause);
    gPauseCallbacks.clear();
    Frame(0.0);
    Frame(0.0);

    // Running to paused: the time manager takes a nominal step once.
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    Frame(0.25);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.02, 1e-6);
    Frame(0.25);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.25, 1e-6);
    // Paused to pausing, or paused again: nothing.
    SetPlayerPause(kPlayerPausing);
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    Frame(0.25);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 0.25, 1e-6);
    // Without notify the state changes quietly.
    SetPlayerPause(kPlayerRunning, false);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    SetPlayerPause(kPlayerPausing);

    EXPECT_EQ(gPauseCallbacks, (std::vector<bool>{true, false}));
    EXPECT_EQ(screen.states, (std::vector<int32_t>{kPlayerPaused, kPlayerPausing}));
    GetEngineCallbacks().onPauseChanged.Unregister(&RecordPause);
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
    InitScreenManager();
}

TEST_F(PlayerFrameTest, FocusNeedsBuildSettingsAndReachesActiveObjectsOnly)
{
    AddProbe("active", true);
    AddProbe("inactive", false);
    ASSERT_EQ(GetManagerFromContext(ManagerContext::kBuildSettings), nullptr);
    SendApplicationFocus(true);
    EXPECT_TRUE(MessageProbe::s_Calls.empty());

    SetManagerInContext(ManagerContext::kBuildSettings, Make(141));
    SendApplicationFocus(false);
    SendApplicationFocus(true);
    EXPECT_EQ(MessageProbe::s_Calls,
              (std::vector<std::string>{"active.OnApplicationFocus(false)", "active.OnApplicationFocus(true)"}));
}

TEST_F(PlayerFrameTest, AScriptCancellingTheQuitKeepsNetworkingUp)
{
    TestNetworkManager& network = *static_cast<TestNetworkManager*>(Make(TestNetworkManager::kClassID));
    SetManagerInContext(ManagerContext::kNetworkManager, &network);
    MessageProbe& probe = AddProbe("quitter", true);
    AddProbe("asleep", false);
    bool quittingSeen = false;
    probe.onQuit = [&] {
        quittingSeen = GetInputManager().GetQuitting();
        GetInputManager().SetQuitting(false);
    };

    EXPECT_FALSE(PlayerTryQuit());
    EXPECT_TRUE(quittingSeen);
    EXPECT_EQ(MessageProbe::s_Calls, std::vector<std::string>{"quitter.OnApplicationQuit"});
    EXPECT_EQ(network.shutdowns, 0);
    // A clean-up that may be refused is refused too, and nothing is cleaned up.
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(network.shutdowns, 0);
    Frame();
    EXPECT_EQ(network.updates, 1);

    probe.onQuit = nullptr;
    EXPECT_TRUE(PlayerTryQuit());
    EXPECT_TRUE(GetInputManager().GetQuitting());
    EXPECT_EQ(network.shutdowns, 1);

    // The quit request of scripts is what the shell reads after the frame.
    EXPECT_FALSE(IsPlayerQuitRequested());
    GetInputManager().SetQuitRequested(true);
    Frame();
    EXPECT_TRUE(IsPlayerQuitRequested());
    GetInputManager().SetQuitting(false);
}

std::vector<int32_t> gFrameRates;
void RecordFrameRate(int32_t rate)
{
    gFrameRates.push_back(rate);
}

TEST(FrameRate, ChangesReachTheShellUnclamped)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    SetFrameRateChangeCallback(&RecordFrameRate);
    for (int32_t rate : {-1, 500, 0, -7, 30})
        SetTargetFrameRate(rate);
    SetFrameRateChangeCallback(nullptr);
    SetTargetFrameRate(-1);
    EXPECT_EQ(gFrameRates, (std::vector<int32_t>{-1, 500, 0, -7, 30}));
    EXPECT_EQ(GetTargetFrameRate(), -1);
}

} // namespace
