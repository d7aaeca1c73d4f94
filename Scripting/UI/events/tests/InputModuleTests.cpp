// The input modules and raycasters on a loaded level: touches and the mouse come from the
// shell's scripted input, the event system's module turns them into events each frame of the
// player loop (1/60 s apart), and the graphic raycaster finds the graphics under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/InputSources.h"
#include "Classes/TouchInput.h"
#include "Classes/input/tests/InputFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/ExecuteEvents.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/PhysicsRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/CanvasGraphicRegistry.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace InputModuleTests {

using namespace VorlaEngine;
using namespace VorlaEngine::EventSystems;

std::vector<std::string> gEvents;

std::string NameOf(Ref<VorlaEngine::Object> object)
{
    return VorlaEngine::Object::op_Implicit(object) ? tarnic_string_to_utf8(object->get_name().Get()) : "null";
}

void Note(VorlaEngine::Component* component, const std::string& kind)
{
    gEvents.push_back(NameOf(component->get_gameObject()) + " " + kind);
}

// Each handler records "<object> <kind>" for its own kinds only, so that the hierarchy walks
// find the object meant to take each kind.
class Hover final : public VorlaEngine::ScriptBehaviour,
                    public virtual IPointerEnterTarget,
                    public virtual IPointerExitTarget
{
    TARNIC_CLASS(Hover, VorlaEngine::ScriptBehaviour)
    void HandlePointerEnter(Ref<PointerEventData>) override { Note(this, "enter"); }
    void HandlePointerExit(Ref<PointerEventData>) override { Note(this, "exit"); }
};

class Presser final : public VorlaEngine::ScriptBehaviour,
                      public virtual IPointerDownTarget,
                      public virtual IPointerUpTarget,
                      public virtual IPointerClickTarget
{
    TARNIC_CLASS(Presser, VorlaEngine::ScriptBehaviour)
    void HandlePointerDown(Ref<PointerEventData>) override { Note(this, "down"); }
    void HandlePointerUp(Ref<PointerEventData>) override { Note(this, "up"); }
    void HandlePointerClick(Ref<PointerEventData> data) override
    {
        Note(this, "click " + std::to_string(data->get_clickCount()));
    }
};

class Dragger final : public VorlaEngine::ScriptBehaviour,
                      public virtual IDragBeginTarget,
                      public virtual IDragTarget,
                      public virtual IDragEndTarget
{
    TARNIC_CLASS(Dragger, VorlaEngine::ScriptBehaviour)
    void HandleDragBegin(Ref<PointerEventData>) override { Note(this, "drag-begin"); }
    void HandleDrag(Ref<PointerEventData>) override { Note(this, "drag"); }
    void HandleDragEnd(Ref<PointerEventData>) override { Note(this, "drag-end"); }
};

class Dropper final : public VorlaEngine::ScriptBehaviour, public virtual IDropTarget
{
    TARNIC_CLASS(Dropper, VorlaEngine::ScriptBehaviour)
    void HandleDrop(Ref<PointerEventData>) override { Note(this, "drop"); }
};

class Mover final : public VorlaEngine::ScriptBehaviour, public virtual IMoveTarget
{
    TARNIC_CLASS(Mover, VorlaEngine::ScriptBehaviour)
    void HandleMove(Ref<MoveEventData> data) override
    {
        Note(this, "move " + std::to_string(static_cast<int>(data->get_moveDir())));
    }
};

// A plain rectangle graphic.
class Tile final : public VorlaEngine::UI::Graphic
{
    TARNIC_CLASS_WITH_CTORS(Tile, VorlaEngine::UI::Graphic)
    Tile() = default;
};

} // namespace InputModuleTests

using namespace InputModuleTests;

TARNIC_DEFINE_CLASS(Hover, "InputModuleTests", "Hover", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Hover, IPointerEnterTarget);
    TARNIC_IMPLEMENTS(b, Hover, IPointerExitTarget);
})
TARNIC_DEFINE_CLASS(Presser, "InputModuleTests", "Presser", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Presser, IPointerDownTarget);
    TARNIC_IMPLEMENTS(b, Presser, IPointerUpTarget);
    TARNIC_IMPLEMENTS(b, Presser, IPointerClickTarget);
})
TARNIC_DEFINE_CLASS(Dragger, "InputModuleTests", "Dragger", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Dragger, IDragBeginTarget);
    TARNIC_IMPLEMENTS(b, Dragger, IDragTarget);
    TARNIC_IMPLEMENTS(b, Dragger, IDragEndTarget);
})
TARNIC_DEFINE_CLASS(Dropper, "InputModuleTests", "Dropper",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, Dropper, IDropTarget); })
TARNIC_DEFINE_CLASS(Mover, "InputModuleTests", "Mover",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, Mover, IMoveTarget); })
TARNIC_DEFINE_CLASS(Tile, "InputModuleTests", "Tile", [](TarnicClassBuilder&) {})

namespace InputModuleTests {
namespace {

typedef std::vector<std::string> Events;

// The shell's screen is 375 x 667 points (750 x 1334 pixels); graphics sit on the overlay
// canvas by their centre's offset from the screen's centre, in pixels.
class InputModules : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // The shell's phone screen, not one an earlier test left.
        ReleaseScreenManager();
        m_Shell.Start();
        LoadLevel({}, true);
        gEvents.clear();
        ::GameObject* canvas = CanvasObject();
        m_Raycaster = AddScript<VorlaEngine::UI::GraphicRaycaster>(canvas);
        m_EventsObject = MakeRect("Events");
        m_System = AddScript<EventSystem>(m_EventsObject);
        m_Module = AddScript<StandaloneInputModule>(m_EventsObject);
    }
    void TearDown() override
    {
        m_Shell.Stop([this] { Step(); });
        UIFixture::TearDown();
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    // A graphic of `size` pixels centred `offset` pixels from the screen's centre.
    ::GameObject* MakeTile(const char* name, Vector2 size, Vector2 offset, ::GameObject* parent = nullptr)
    {
        ::GameObject* object = MakeRect(name, parent != nullptr ? parent : CanvasObject());
        AddComponent(*object, ::UI::CanvasRenderer::kClassID);
        Rect(object)->set_sizeDelta(size);
        Rect(object)->set_anchoredPosition(offset);
        AddScript<Tile>(object);
        return object;
    }
    template <class T> Ref<T> Add(::GameObject* object) { return AddScript<T>(object); }
    static Ref<VorlaEngine::GameObject> Managed(::GameObject* object) { return Rect(object)->get_gameObject(); }
    // The hits the event system finds at a pixel, as "<object>" in order.
    std::vector<std::string> HitsAt(Vector2 pixel)
    {
        Ref<PointerEventData> pointer = TarnicNew<PointerEventData>(m_System);
        pointer->set_position(pixel);
        Ref<EventSystem::ResultList> hits = TarnicNew<EventSystem::ResultList>();
        m_System->RaycastAll(pointer, hits);
        std::vector<std::string> names;
        for (int32_t i = 0; i < hits->get_Count(); ++i)
            names.push_back(NameOf(hits->get_Item(i).get_gameObject()));
        return names;
    }
    // A second root canvas of the render mode with its raycaster.
    ::GameObject* MakeCanvas(const char* name, int mode, int sortingOrder)
    {
        ::GameObject* canvas = MakeRect(name);
        auto* component = static_cast<::UI::Canvas*>(AddComponent(*canvas, ::UI::Canvas::kClassID));
        component->SetRenderMode(mode);
        component->SetSortingOrder(sortingOrder);
        AddScript<VorlaEngine::UI::GraphicRaycaster>(canvas);
        return canvas;
    }

    // One shell frame: the scripted input of the frame, the touch update, the player loop.
    void Step()
    {
        ++m_Frame;
        ShellDeliverScriptedInput(m_Frame);
        ShellUpdateTouches();
        Frame(1.0 / 60.0);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    // Runs frames until the script's last line is delivered and `after` more.
    void RunScript(const std::string& script, int frames)
    {
        ShellLoadInputText(script);
        Steps(frames);
    }

    ShellInputHarness m_Shell;
    long m_Frame = 0;
    Ref<VorlaEngine::UI::GraphicRaycaster> m_Raycaster;
    ::GameObject* m_EventsObject = nullptr;
    Ref<EventSystem> m_System;
    Ref<StandaloneInputModule> m_Module;
};

// Screen centre in points: (187.5, 333.5).
TEST_F(InputModules, PressAndReleaseOnAGraphicClickTheHandlerAbove)
{
    ::GameObject* a = MakeTile("A", Vector2(200, 80), Vector2(0, 0));
    Add<Presser>(a);
    MakeTile("Child", Vector2(100, 40), Vector2(0, 0), a);
    Steps(2);
    gEvents.clear();
    RunScript("3 touch 1 began 187.5 333.5\n4 touch 1 ended 187.5 333.5\n", 4);
    EXPECT_EQ((Events{"A down", "A up", "A click 1"}), gEvents);
}

TEST_F(InputModules, TheTouchModuleTurnsTapsIntoTheSameEvents)
{
    // The touch module alone on the system: the phone has touch, so its fingers are real.
    m_Module->set_enabled(false);
    Ref<TouchInputModule> touch = Add<TouchInputModule>(m_EventsObject);
    ::GameObject* a = MakeTile("A", Vector2(200, 80), Vector2(0, 0));
    Add<Presser>(a);
    Steps(2);
    EXPECT_EQ(touch.Get(), m_System->get_currentInputModule().Get());
    EXPECT_FALSE(touch->UseFakeInput());
    gEvents.clear();
    RunScript("3 touch 1 began 187.5 333.5\n4 touch 1 ended 187.5 333.5\n", 4);
    EXPECT_EQ((Events{"A down", "A up", "A click 1"}), gEvents);
    // Deactivation forgets the fingers.
    touch->DeactivateModule();
    EXPECT_FALSE(touch->GetLastPointerEventData(0));
}

// Points are half pixels, y down from the top: pixel (x, y) is point (x / 2, (1334 - y) / 2).
TEST_F(InputModules, TapsCloserThanAThirdOfASecondCountAsOneMoreClick)
{
    Add<Presser>(MakeTile("A", Vector2(200, 80), Vector2(0, 0)));
    Steps(2);
    gEvents.clear();
    // Pairs of taps 17 frames (0.28 s) and 19 frames (0.32 s) apart, a second between pairs.
    RunScript("10 touch 1 began 187.5 333.5\n11 touch 1 ended 187.5 333.5\n"
              "27 touch 1 began 187.5 333.5\n28 touch 1 ended 187.5 333.5\n"
              "90 touch 1 began 187.5 333.5\n91 touch 1 ended 187.5 333.5\n"
              "109 touch 1 began 187.5 333.5\n110 touch 1 ended 187.5 333.5\n",
              110);
    std::vector<std::string> clicks;
    for (const std::string& event : gEvents)
        if (event.rfind("A click", 0) == 0)
            clicks.push_back(event);
    EXPECT_EQ((Events{"A click 1", "A click 2", "A click 1", "A click 1"}), clicks);
}

TEST_F(InputModules, ADragPastTheThresholdTakesThePressAndDropsOnTheObjectUnderTheRelease)
{
    ::GameObject* d = MakeRect("D", CanvasObject());
    Add<Dragger>(d);
    Add<Presser>(MakeTile("A", Vector2(200, 80), Vector2(0, 0), d));
    ::GameObject* b = MakeTile("B", Vector2(200, 80), Vector2(0, -300));
    Add<Dropper>(b);
    Add<Presser>(b);
    Steps(2);
    gEvents.clear();
    ShellLoadInputText("3 touch 1 began 187.5 333.5\n"
                       "4 touch 1 moved 189.95 333.5\n" // 4.9 pixels from the press
                       "5 touch 1 moved 190 333.5\n"    // 5 pixels
                       "6 touch 1 moved 187.5 483.5\n"  // over B
                       "7 touch 1 ended 187.5 483.5\n");
    const std::vector<Events> expected = {
        {"A down"}, {}, {"D drag-begin", "A up", "D drag"}, {"D drag"}, {"B drop", "D drag-end"},
    };
    for (const Events& frame : expected) {
        gEvents.clear();
        Step();
        EXPECT_EQ(frame, gEvents) << "frame " << m_Frame;
    }
}

TEST_F(InputModules, HoverMovesBelowTheSharedParentAndLeavesInListOrder)
{
    ::GameObject* p = MakeRect("P", CanvasObject());
    Rect(p)->set_sizeDelta(Vector2(400, 80));
    Add<Hover>(p);
    Add<Hover>(MakeTile("C1", Vector2(100, 80), Vector2(-100, 0), p));
    Add<Hover>(MakeTile("C2", Vector2(100, 80), Vector2(100, 0), p));
    Steps(2);
    gEvents.clear();
    ShellLoadInputText("3 touch 1 began 137.5 333.5\n"
                       "4 touch 1 moved 237.5 333.5\n"
                       "5 touch 1 moved 187.5 100\n"
                       "6 touch 1 ended 187.5 100\n");
    const std::vector<Events> expected = {
        {"C1 enter", "P enter"},
        {"C1 exit", "C2 enter"}, // the shared parent keeps its hover
        {"P exit", "C2 exit"},   // off all UI: every hovered object, in the order entered
        {},
    };
    for (const Events& frame : expected) {
        gEvents.clear();
        Step();
        EXPECT_EQ(frame, gEvents) << "frame " << m_Frame;
    }
}

TEST_F(InputModules, AFingerFirstSeenEndingIsPressedAndReleasedAtOnce)
{
    Steps(1);
    struct
    {
        TouchPhase phase;
        bool pressed, released;
    } cases[] = {
        {TouchPhase::Ended, true, true},
        {TouchPhase::Moved, false, false}, // a known finger moving
        {TouchPhase::Canceled, false, true},
    };
    for (const auto& c : cases) {
        VorlaEngine::Touch touch{};
        touch.m_FingerId = 9;
        touch.m_Phase = c.phase;
        touch.m_Position = Vector2(10, 10);
        bool pressed = false;
        bool released = false;
        Ref<PointerEventData> pointer = m_Module->GetTouchPointerEventData(touch, pressed, released);
        EXPECT_EQ(c.pressed, pressed) << static_cast<int>(c.phase);
        EXPECT_EQ(c.released, released) << static_cast<int>(c.phase);
        EXPECT_EQ(9, pointer->get_pointerId());
    }
}

TEST_F(InputModules, ActivationSelectsTheFirstSelectedObject)
{
    ::GameObject* first = MakeRect("First", CanvasObject());
    m_System->set_firstSelectedGameObject(Managed(first));
    EXPECT_FALSE(m_System->get_currentSelectedGameObject());
    Step();
    EXPECT_EQ(m_Module.Get(), m_System->get_currentInputModule().Get());
    EXPECT_EQ("First", NameOf(m_System->get_currentSelectedGameObject()));
}

TEST_F(InputModules, AHeldDirectionRepeatsAfterTheDelayThenAtTheRate)
{
    m_Shell.m_Input->AddAxis(InputAxis::Make("Horizontal", kInputAxisJoystick));
    ::GameObject* selected = MakeRect("S", CanvasObject());
    Add<Mover>(selected);
    Steps(2);
    m_System->SetSelectedGameObject(Managed(selected));
    std::vector<int> moves;
    auto hold = [&](float x, int frames, int from) {
        m_Shell.m_Input->SetJoystickPosition(1, 0, x);
        for (int i = 0; i < frames; ++i) {
            gEvents.clear();
            Step();
            if (!gEvents.empty())
                moves.push_back(from + i);
        }
    };
    hold(1.0f, 50, 0);   // right from frame 0
    hold(-1.0f, 40, 50); // left from frame 50
    m_Shell.m_Input->SetJoystickPosition(1, 0, 0.0f);
    // Right at once, at the first frame past 0.5 s (31), then at each first frame past 0.1 s
    // (7 frames: 6 make exactly 0.1 s). Left starts a new run: it waits past 0.1 s from the
    // last move (52), then past the 0.5 s delay again (83).
    EXPECT_EQ((std::vector<int>{0, 31, 38, 45, 52, 83}), moves);
}

TEST_F(InputModules, GraphicRaycastersOrderCanvasesAndSkipReversedAndOffscreenHits)
{
    MakeTile("Low", Vector2(200, 80), Vector2(0, 0));
    ::GameObject* high = MakeCanvas("High Canvas", ::UI::Canvas::kScreenSpaceOverlay, 5);
    MakeTile("High", Vector2(200, 80), Vector2(0, 0), high);
    ::GameObject* turned = MakeTile("Turned", Vector2(200, 80), Vector2(0, 300));
    Rect(turned)->set_localEulerAngles(Vector3(0, 180, 0));
    MakeTile("Wide", Vector2(4000, 80), Vector2(0, -300));
    // A camera canvas with its camera.
    ::GameObject* camera = MakeRect("Camera Canvas");
    auto* cameraCanvas = static_cast<::UI::Canvas*>(AddComponent(*camera, ::UI::Canvas::kClassID));
    cameraCanvas->SetRenderMode(::UI::Canvas::kScreenSpaceCamera);
    cameraCanvas->SetWorldCamera(static_cast<::Camera*>(AddComponent(*MakeRect("Eye"), ::Camera::kClassID)));
    Ref<VorlaEngine::UI::GraphicRaycaster> cameraRaycaster = AddScript<VorlaEngine::UI::GraphicRaycaster>(camera);
    Steps(2);
    EXPECT_EQ((Events{"High", "Low"}), HitsAt(Vector2(375, 667)));
    EXPECT_EQ(INT32_MIN, cameraRaycaster->get_sortOrderPriority());
    // Turned away: hidden while reversed graphics are ignored.
    EXPECT_EQ(Events{}, HitsAt(Vector2(375, 967)));
    m_Raycaster->set_ignoreReversedGraphics(false);
    EXPECT_EQ(Events{"Turned"}, HitsAt(Vector2(375, 967)));
    // The wide graphic reaches past the screen's edges; only the part on screen is hit.
    EXPECT_EQ(Events{"Wide"}, HitsAt(Vector2(10, 367)));
    EXPECT_EQ(Events{}, HitsAt(Vector2(-10, 367)));
    EXPECT_EQ(Events{}, HitsAt(Vector2(760, 367)));
}

TEST_F(InputModules, APhysicsRaycasterWithoutACameraHitsNothing)
{
    Ref<PhysicsRaycaster> raycaster = AddScript<PhysicsRaycaster>(MakeRect("Physics"));
    Steps(1);
    EXPECT_FALSE(raycaster->get_eventCamera());
    EXPECT_EQ(16777215, raycaster->get_depth());
    EXPECT_EQ(-1, raycaster->get_finalEventMask());
    EXPECT_EQ((Events{}), HitsAt(Vector2(375, 667)));
}

TEST_F(InputModules, TheMousePollReportsEachButtonsChangeOfTheFrame)
{
    InputManager& input = *m_Shell.m_Input;
    struct
    {
        bool down, up;
        ButtonFrameState state;
    } cases[] = {
        {true, false, ButtonFrameState::Pressed},
        {false, true, ButtonFrameState::Released},
        {true, true, ButtonFrameState::PressedAndReleased},
        {false, false, ButtonFrameState::NotChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        input.ResetInputForNextFrame();
        // The right button changes; the left and middle stay as they were.
        if (c.down)
            input.SetKeyState(kKeyMouse0 + 1, true);
        if (c.up)
            input.SetKeyState(kKeyMouse0 + 1, false);
        Ref<MouseFrameState> state = m_Module->GetMousePointerEventData();
        Ref<ButtonFrameData> right = state->GetButtonState(PointerButton::Right)->eventData;
        EXPECT_EQ(c.state, right->buttonState);
        EXPECT_EQ(PointerButton::Right, right->buttonData->get_button());
        EXPECT_EQ(-2, right->buttonData->get_pointerId());
        EXPECT_EQ(ButtonFrameState::NotChanged, state->GetButtonState(PointerButton::Left)->eventData->buttonState);
        EXPECT_EQ(c.down, state->AnyPressesThisFrame());
        EXPECT_EQ(c.up, state->AnyReleasesThisFrame());
    }
    // One tracked entry per button, however often polled.
    EXPECT_EQ(3, m_Module->m_MouseState->m_TrackedButtons->get_Count());
}

// A camera at the origin looking along +z through the screen's centre, unit boxes ahead of it.
class PhysicsCasts : public InputModules
{
protected:
    void SetUp() override
    {
        InputModules::SetUp();
        m_Manager = static_cast<PhysicsManager*>(
            CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Manager->Reset();
        SetManagerInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        m_Eye = MakeRect("Eye");
        m_Camera = static_cast<::Camera*>(AddComponent(*m_Eye, ::Camera::kClassID));
    }
    void TearDown() override
    {
        InputModules::TearDown();
        SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
    }
    ::GameObject* Box(const char* name, float z)
    {
        ::GameObject* object = MakeRect(name);
        object->GetTransform()->SetPosition(Vector3f(0, 0, z));
        auto* box = static_cast<TestBoxCollider*>(AddComponent(*object, TestBoxCollider::kClassID));
        box->Create(nullptr);
        return object;
    }
    Ref<PointerEventData> Centre()
    {
        Ref<PointerEventData> pointer = TarnicNew<PointerEventData>(m_System);
        pointer->set_position(Vector2(375, 667));
        return pointer;
    }

    PhysicsManager* m_Manager = nullptr;
    ::GameObject* m_Eye = nullptr;
    ::Camera* m_Camera = nullptr;
};

TEST_F(PhysicsCasts, PhysicsHitsComeNearestFirstNumberedAfterTheListsHits)
{
    Box("Far", 10);
    Box("Near", 5);
    Ref<PhysicsRaycaster> raycaster = AddScript<PhysicsRaycaster>(m_Eye);
    Steps(1);
    Ref<EventSystem::ResultList> results = TarnicNew<EventSystem::ResultList>();
    results->Add(RaycastResult()); // a hit another raycaster appended before
    raycaster->Raycast(Centre(), results);
    ASSERT_EQ(3, results->get_Count());
    EXPECT_EQ("Near", NameOf(results->get_Item(1).get_gameObject()));
    EXPECT_EQ("Far", NameOf(results->get_Item(2).get_gameObject()));
    // Measured from the ray's start on the near plane (0.3 ahead) to the box's face at 4.5.
    EXPECT_NEAR(4.2f, results->get_Item(1).distance, 1e-3f);
    EXPECT_EQ(1.0f, results->get_Item(1).index);
    EXPECT_EQ(2.0f, results->get_Item(2).index);
    EXPECT_EQ(raycaster.Get(), results->get_Item(1).module.Get());
}

TEST_F(PhysicsCasts, ABlockingColliderHidesTheWorldCanvasGraphicsAtOrBehindIt)
{
    // A world canvas 10 ahead with a graphic on it and one 0.5 nearer, at the blocker's face.
    ::GameObject* world = MakeRect("World Canvas");
    auto* canvas = static_cast<::UI::Canvas*>(AddComponent(*world, ::UI::Canvas::kClassID));
    canvas->SetRenderMode(::UI::Canvas::kWorldSpace);
    canvas->SetWorldCamera(m_Camera);
    Rect(world)->set_sizeDelta(Vector2(4, 4));
    Rect(world)->set_position(Vector3(0, 0, 10));
    Ref<VorlaEngine::UI::GraphicRaycaster> raycaster = AddScript<VorlaEngine::UI::GraphicRaycaster>(world);
    MakeTile("Behind", Vector2(4, 4), Vector2(0, 0), world);
    ::GameObject* face = MakeTile("At Face", Vector2(4, 4), Vector2(0, 0), world);
    Rect(face)->set_position(Vector3(0, 0, 7.5f));
    ::GameObject* blocker = Box("Blocker", 8); // its near face at 7.5
    Steps(2);
    struct
    {
        VorlaEngine::UI::BlockerKind blocking;
        Events hits;
    } cases[] = {
        {VorlaEngine::UI::BlockerKind::None, {"At Face", "Behind"}},
        {VorlaEngine::UI::BlockerKind::Objects2D, {"At Face", "Behind"}},
        {VorlaEngine::UI::BlockerKind::Objects3D, {}},
        {VorlaEngine::UI::BlockerKind::All, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.blocking));
        raycaster->set_blockingObjects(c.blocking);
        Events hits = HitsAt(Vector2(375, 667));
        std::sort(hits.begin(), hits.end());
        EXPECT_EQ(c.hits, hits);
    }
    (void)blocker;
}

} // namespace
} // namespace InputModuleTests
