// Mouse events in the player loop of a loaded "level0": the loop's mouse step (build setting
// "usesOnMouseEvents") hit-tests the cameras through a raycast interface the tests install
// and the GUI layer, and the objects under the mouse hear press, release, drag, enter, over
// and exit through SendMessage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/gui/GUILayer.h"
#include "Runtime/camera/gui/tests/TestGUIElement.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Scripting/VorlaEngine/input/SendMouseEvents.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestGUIElement)
std::vector<std::string> TestGUIElement::s_Draws;

namespace PointerScripts {

// "<object> <message>" for every mouse message, in order.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

class Pointer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Pointer, VorlaEngine::ScriptBehaviour)
    void Note(VorlaEngine::MouseMessage message)
    {
        Heard().push_back(tarnic_string_to_utf8(get_name().Get()) + " " + VorlaEngine::kMouseMessageNames[message]);
    }
    void OnPointerPress() { Note(VorlaEngine::kMousePress); }
    void OnPointerClick() { Note(VorlaEngine::kMouseReleaseOnSame); }
    void OnPointerRelease() { Note(VorlaEngine::kMouseRelease); }
    void OnPointerDrag() { Note(VorlaEngine::kMouseDrag); }
    void OnPointerEnter() { Note(VorlaEngine::kMouseEnter); }
    void OnPointerOver() { Note(VorlaEngine::kMouseOver); }
    void OnPointerExit() { Note(VorlaEngine::kMouseExit); }
};

} // namespace PointerScripts

TARNIC_DEFINE_CLASS(PointerScripts::Pointer, "PointerScripts", "Pointer", [](TarnicClassBuilder& b) {
    using PointerScripts::Pointer;
    TARNIC_METHOD(b, Pointer, OnPointerPress);
    TARNIC_METHOD(b, Pointer, OnPointerClick);
    TARNIC_METHOD(b, Pointer, OnPointerRelease);
    TARNIC_METHOD(b, Pointer, OnPointerDrag);
    TARNIC_METHOD(b, Pointer, OnPointerEnter);
    TARNIC_METHOD(b, Pointer, OnPointerOver);
    TARNIC_METHOD(b, Pointer, OnPointerExit);
})

namespace VorlaEngine::mouse_event_level_tests {
using EngineApiObjects::Probe;
using PointerScripts::Heard;
using PointerScripts::Pointer;

namespace {

typedef std::vector<std::string> Texts;

// The installed raycast interface: the object each world reports hit, and what it was asked.
struct RaycastWorld
{
    int32_t hit = 0; // instance id of the GameObject hit, 0 for none
    int calls = 0;
    uint32_t lastMask = 0;
};
RaycastWorld g3D;
RaycastWorld g2D;

bool Cast(RaycastWorld& world, uint32_t mask, ::GameObject** hit)
{
    ++world.calls;
    world.lastMask = mask;
    *hit = static_cast<::GameObject*>(::Object::IDToPointer(world.hit));
    return *hit != nullptr;
}
bool Raycast3D(const ::Ray&, float, uint32_t mask, int, ::GameObject** hit)
{
    return Cast(g3D, mask, hit);
}
bool Raycast2D(const ::Ray&, float, uint32_t mask, int, ::GameObject** hit)
{
    return Cast(g2D, mask, hit);
}

class MouseEvents : public ProbeLevelTest
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        ProbeLevelTest::SetUp();
        InitScreenManager();
        m_ScreenWidth = GetScreenManager().GetWidth();
        m_ScreenHeight = GetScreenManager().GetHeight();
        GetScreenManager().SetResolutionImmediate(100, 50, true, 0);
        m_Input = static_cast<InputManager*>(CreateObjectByClassID(13, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_PreviousInput = GetManagerFromContext(ManagerContext::kInputManager);
        SetManagerInContext(ManagerContext::kInputManager, m_Input);
        m_Build = static_cast<BuildSettings*>(
            CreateObjectByClassID(BuildSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Build->usesOnMouseEvents = true;
        m_PreviousBuild = GetManagerFromContext(ManagerContext::kBuildSettings);
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
        m_PreviousHooks = GetCameraRenderHooks();
        GetCameraRenderHooks().raycast = &Raycast3D;
        GetCameraRenderHooks().raycast2D = &Raycast2D;
        g3D = RaycastWorld();
        g2D = RaycastWorld();
        Heard().clear();
        LoadProbes();
        m_Input->SetMousePosition(10.0f, 10.0f);
    }
    void TearDown() override
    {
        // The pressed and last hits are kept by SendMouseEvents: a frame over nothing lets go.
        g3D.hit = g2D.hit = 0;
        m_Input->SetKeyState(kKeyMouse0, false);
        for (TestGUIElement* element : m_Elements)
            GUILayer::RemoveElement(element->GetInstanceID());
        GUILayer::ApplyPendingElements();
        Frame();
        Heard().clear();
        ProbeLevelTest::TearDown();
        GetCameraRenderHooks().raycast = m_PreviousHooks.raycast;
        GetCameraRenderHooks().raycast2D = m_PreviousHooks.raycast2D;
        SetManagerInContext(ManagerContext::kBuildSettings, m_PreviousBuild);
        DestroySingleObject(m_Build);
        SetManagerInContext(ManagerContext::kInputManager, m_PreviousInput);
        DestroySingleObject(m_Input);
        GetScreenManager().SetResolutionImmediate(m_ScreenWidth, m_ScreenHeight, true, 0);
        SetGfxDevice(m_PreviousDevice);
    }

    // A live GameObject with a Pointer script.
    ::GameObject& MakeTarget(const char* name)
    {
        ::ScriptBehaviour* behaviour = Add(Pointer::StaticClass());
        behaviour->GetGameObject().SetName(name);
        return behaviour->GetGameObject();
    }
    ::Camera& MakeCamera(const char* name, float depth)
    {
        ::GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Roots.push_back(gameObject->GetInstanceID());
        ::Camera* camera = static_cast<::Camera*>(AddComponent(*gameObject, ::Camera::kClassID));
        camera->SetDepth(depth);
        return *camera;
    }
    // A frame whose mouse step sees the button as set.
    Texts FrameHeard()
    {
        Heard().clear();
        Frame();
        return Heard();
    }

    GfxDeviceRecording m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    InputManager* m_Input = nullptr;
    ::Object* m_PreviousInput = nullptr;
    BuildSettings* m_Build = nullptr;
    ::Object* m_PreviousBuild = nullptr;
    CameraRenderHooks m_PreviousHooks;
    int32_t m_ScreenWidth = 0;
    int32_t m_ScreenHeight = 0;
    std::vector<TestGUIElement*> m_Elements;
};

TEST_F(MouseEvents, PressReleaseAndMovingBetweenObjects)
{
    MakeCamera("Main", 0.0f);
    ::GameObject& a = MakeTarget("A");
    ::GameObject& b = MakeTarget("B");
    g3D.hit = a.GetInstanceID();
    EXPECT_EQ((Texts{"A OnPointerEnter", "A OnPointerOver"}), FrameHeard());
    EXPECT_EQ((Texts{"A OnPointerOver"}), FrameHeard());

    // Pressed and released over A.
    m_Input->SetKeyState(kKeyMouse0, true);
    EXPECT_EQ((Texts{"A OnPointerPress", "A OnPointerOver"}), FrameHeard());
    EXPECT_EQ((Texts{"A OnPointerDrag", "A OnPointerOver"}), FrameHeard());
    m_Input->SetKeyState(kKeyMouse0, false);
    EXPECT_EQ((Texts{"A OnPointerClick", "A OnPointerRelease", "A OnPointerOver"}), FrameHeard());

    // Pressed over A, released over B: A hears only the release.
    m_Input->SetKeyState(kKeyMouse0, true);
    EXPECT_EQ((Texts{"A OnPointerPress", "A OnPointerOver"}), FrameHeard());
    g3D.hit = b.GetInstanceID();
    m_Input->SetKeyState(kKeyMouse0, false);
    EXPECT_EQ((Texts{"A OnPointerRelease", "A OnPointerExit", "B OnPointerEnter", "B OnPointerOver"}), FrameHeard());
    EXPECT_EQ((Texts{"B OnPointerOver"}), FrameHeard());
    // The ray's mask is the camera's culling and event masks, without layer 2.
    EXPECT_EQ(~4u, g3D.lastMask);

    // The 2D world is tested the same way and sends its own messages.
    g2D.hit = a.GetInstanceID();
    EXPECT_EQ((Texts{"B OnPointerOver", "A OnPointerEnter", "A OnPointerOver"}), FrameHeard());
    g2D.hit = 0;

    // A mouse outside every camera's rectangle hits nothing.
    m_Input->SetMousePosition(100.0f, 10.0f);
    EXPECT_EQ((Texts{"B OnPointerExit", "A OnPointerExit"}), FrameHeard());
}

TEST_F(MouseEvents, CamerasWithoutEventMaskOnlyTestTheGUIAndRenderTextureCamerasAreSkipped)
{
    ::GameObject& a = MakeTarget("A");
    ::GameObject& panel = MakeTarget("Panel");
    g3D.hit = a.GetInstanceID();

    // A GUI camera: its layer finds the element under the mouse, its rays are never cast.
    ::Camera& gui = MakeCamera("GUI", 1.0f);
    gui.SetEventMask(0);
    AddComponent(gui.GetGameObject(), GUILayer::kClassID);
    TestGUIElement* element = static_cast<TestGUIElement*>(AddComponent(panel, TestGUIElement::kClassID));
    element->rect = Rectf(0, 0, 50, 50);
    m_Elements.push_back(element);
    GUILayer::AddElement(element->GetInstanceID());
    GUILayer::ApplyPendingElements();
    EXPECT_EQ((Texts{"Panel OnPointerEnter", "Panel OnPointerOver"}), FrameHeard());
    EXPECT_EQ(0, g3D.calls);
    EXPECT_EQ(0, g2D.calls);

    // A camera rendering into a texture is skipped entirely.
    ::Camera& offscreen = MakeCamera("Offscreen", 2.0f);
    RenderTexture* texture = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    offscreen.SetTargetTexture(texture);
    EXPECT_EQ((Texts{"Panel OnPointerOver"}), FrameHeard());
    EXPECT_EQ(0, g3D.calls);

    // A screen camera casts.
    MakeCamera("Main", 0.0f);
    EXPECT_EQ((Texts{"Panel OnPointerOver", "A OnPointerEnter", "A OnPointerOver"}), FrameHeard());
    EXPECT_EQ(1, g3D.calls);

    // The GUI used the mouse this frame: everything under it hears exit, nothing over.
    InUpdate([](Probe&) { SendMouseEvents::SetMouseMoved(); });
    EXPECT_EQ((Texts{"Panel OnPointerExit", "A OnPointerExit"}), FrameHeard());
    EXPECT_EQ((Texts{"Panel OnPointerEnter", "Panel OnPointerOver", "A OnPointerEnter", "A OnPointerOver"}),
              FrameHeard());

    offscreen.SetTargetTexture(nullptr);
    DestroyObjectImmediate(texture);
}

TEST_F(MouseEvents, NothingIsSentWhileTheBuildDoesNotUseMouseEvents)
{
    MakeCamera("Main", 0.0f);
    g3D.hit = MakeTarget("A").GetInstanceID();
    m_Build->usesOnMouseEvents = false;
    EXPECT_TRUE(FrameHeard().empty());
    EXPECT_EQ(0, g3D.calls);
    m_Build->usesOnMouseEvents = true;
    EXPECT_EQ((Texts{"A OnPointerEnter", "A OnPointerOver"}), FrameHeard());
}

} // namespace
} // namespace VorlaEngine::mouse_event_level_tests
