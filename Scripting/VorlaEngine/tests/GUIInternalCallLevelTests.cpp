// The GUI, GUILayoutUtility, GUISettings, GUIUtility and GUIClip internal calls, called by
// name from a script's OnGUI that the player loop dispatches for events queued in the GUI
// event queue.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace GUICallScripts {

// Run by every OnGUI while set.
std::function<void()> gEachOnGUI;

class GUICallProbe : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(GUICallProbe, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        if (gEachOnGUI)
            gEachOnGUI();
    }
};

} // namespace GUICallScripts

TARNIC_DEFINE_CLASS(GUICallScripts::GUICallProbe, "GUICallScripts", "GUICallProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, GUICallScripts::GUICallProbe, OnGUI); })

namespace VorlaEngine::gui_internal_call_level_tests {
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using EngineApiObjects::Utf8;

namespace {

// The registered function of an internal call, as the given function type.
template <class F> F* Call(const char* name)
{
    const void* function = tarnic_codegen_resolve_icall(name);
    EXPECT_NE(nullptr, function) << name;
    return reinterpret_cast<F*>(const_cast<void*>(function));
}

InputEvent QueuedEvent(int32_t type, float x, float y)
{
    InputEvent event(0);
    event.type = type;
    event.position[0] = x;
    event.position[1] = y;
    return event;
}

class GUICallLevel : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        ASSERT_NE(nullptr, GetGUIManagerPtr()) << "the IMGUI module did not start";
        GUICallScripts::gEachOnGUI = nullptr;
        ::ScriptBehaviour* probe = Add(GUICallScripts::GUICallProbe::StaticClass());
        ASSERT_NE(nullptr, probe);
        probe->SetUseGUILayout(false);
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        GUICallScripts::gEachOnGUI = nullptr;
        GetGUIEventManager().Clear();
        LoadedLevelTest::TearDown();
    }
    // Runs the step in the OnGUI of a mouse-down at (5, 5) and fails when it did not run.
    void InOnGUI(const std::function<void()>& step)
    {
        bool ran = false;
        GUICallScripts::gEachOnGUI = [&] {
            if (ran || GetGUIState().currentEvent->type != kInputEventMouseDown)
                return;
            ran = true;
            step();
        };
        GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseDown, 5, 5));
        Frame();
        GUICallScripts::gEachOnGUI = nullptr;
        EXPECT_TRUE(ran) << "OnGUI did not run the step";
    }
};

using DoControl = int32_t(const Rectf*, ScriptingObjectPtr, void*);

} // namespace

// Mouse-down and mouse-up sequences over a 20 by 20 button: it reports a click only on the
// mouse-up that completes a press begun on it, with the pointer still inside.
TEST_F(GUICallLevel, DoButtonIsTrueOnlyOnTheCompletingMouseUp)
{
    DoControl* doButton = Call<DoControl>("VorlaEngine.GUI::INTERNAL_CALL_DoButton");
    ASSERT_NE(nullptr, doButton);
    Ref<GUIStyle> style = TarnicNew<GUIStyle>();
    Ref<GUIContent> content = TarnicNew<GUIContent>();
    const Rectf button(0, 0, 20, 20);
    struct Step
    {
        int32_t type;
        float x, y;
        bool clicked;
    };
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"press and release inside", {{kInputEventMouseDown, 5, 5, false}, {kInputEventMouseUp, 6, 6, true}}},
        {"release outside", {{kInputEventMouseDown, 5, 5, false}, {kInputEventMouseUp, 50, 50, false}}},
        {"release without a press", {{kInputEventMouseUp, 5, 5, false}}},
        {"press outside", {{kInputEventMouseDown, 50, 50, false}, {kInputEventMouseUp, 5, 5, false}}},
        {"drag, then release",
         {{kInputEventMouseDown, 5, 5, false}, {kInputEventMouseDrag, 8, 8, false}, {kInputEventMouseUp, 8, 8, true}}},
        {"a second click", {{kInputEventMouseDown, 1, 1, false}, {kInputEventMouseUp, 1, 1, true}}},
    };
    for (const auto& c : cases) {
        for (const Step& step : c.steps) {
            std::vector<std::pair<int32_t, bool>> seen;
            GUICallScripts::gEachOnGUI = [&] {
                const int32_t type = GetGUIState().currentEvent->type;
                seen.emplace_back(type, doButton(&button, content.Get(), style->m_Ptr) != 0);
            };
            GetGUIEventManager().QueueEvent(QueuedEvent(step.type, step.x, step.y));
            Frame();
            GUICallScripts::gEachOnGUI = nullptr;
            int inputCalls = 0;
            for (const auto& [type, clicked] : seen) {
                if (type == kInputEventRepaint || type == kInputEventLayout) {
                    EXPECT_FALSE(clicked) << c.what << ": a repaint never clicks";
                    continue;
                }
                ++inputCalls;
                EXPECT_EQ(step.type, type) << c.what;
                EXPECT_EQ(step.clicked, clicked) << c.what << ", event " << step.type;
            }
            EXPECT_EQ(1, inputCalls) << c.what << ": the event reached OnGUI once";
        }
        EXPECT_EQ(0, GetGUIState().shared->hotControl) << c.what << ": nothing stays pressed";
    }
    InOnGUI([&] {
        GUIState& state = GetGUIState();
        state.changed = 0;
        DoControl* doLabel = Call<DoControl>("VorlaEngine.GUI::INTERNAL_CALL_DoLabel");
        doLabel(&button, content.Get(), style->m_Ptr);
        EXPECT_EQ(kInputEventMouseDown, state.currentEvent->type) << "a label never takes the event";
        for (DoControl* control : {doLabel, doButton})
            EXPECT_EQ("System.NullReferenceException: GetRef",
                      Thrown([&] { control(&button, content.Get(), nullptr); }));
    });
}

// The size measured through the internal call is the engine style's own, with and without
// constraints, for image content in a padded style.
TEST_F(GUICallLevel, InternalCalcSizeEqualsTheEngineStyleSize)
{
    ::Texture2D* texture = static_cast<::Texture2D*>(
        CreateObjectByClassID(::Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1, 1, 0));
    using CalcSize = void(void*, ScriptingObjectPtr, Vector2f*);
    using CalcSizeWithConstraints = void(void*, ScriptingObjectPtr, const Vector2f*, Vector2f*);
    CalcSize* calcSize = Call<CalcSize>("VorlaEngine.GUIStyle::Internal_CalcSize");
    CalcSizeWithConstraints* constrained =
        Call<CalcSizeWithConstraints>("VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints");
    ASSERT_NE(nullptr, calcSize);
    ASSERT_NE(nullptr, constrained);
    InOnGUI([&] {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        ::GUIStyle& record = *static_cast<::GUIStyle*>(style->m_Ptr);
        record.m_Padding.m_Left = 2;
        record.m_Padding.m_Right = 3;
        record.m_Padding.m_Top = 1;
        Ref<GUIContent> content = TarnicNew<GUIContent>();
        content->set_image(static_cast<Texture*>(GetManagedWrapper(texture)));
        const Vector2f constraints[] = {Vector2f(0, 0), Vector2f(6, 0), Vector2f(0, 2)};
        for (const Vector2f& limit : constraints) {
            Vector2f measured(-1, -1);
            if (limit.x == 0 && limit.y == 0)
                calcSize(style->m_Ptr, content.Get(), &measured);
            else
                constrained(style->m_Ptr, content.Get(), &limit, &measured);
            const Vector2f engine =
                ::GUIStyle::CalcSize(record, ScriptingGUIContentToTemporaryNative(content.Get()), limit);
            EXPECT_EQ(engine.x, measured.x) << limit.x << ", " << limit.y;
            EXPECT_EQ(engine.y, measured.y) << limit.x << ", " << limit.y;
        }
        Vector2f unconstrained;
        calcSize(style->m_Ptr, content.Get(), &unconstrained);
        EXPECT_EQ(13.0f, unconstrained.x) << "the image and the padding";
        EXPECT_EQ(5.0f, unconstrained.y);
    });
    DestroySingleObject(texture);
}

// The state readers and writers, the window rect, the constants, the clip stack and the
// default skin, inside an OnGUI and outside.
TEST_F(GUICallLevel, StateCallsReadTheCurrentDisplaysGUIState)
{
    auto depth = Call<int32_t()>("VorlaEngine.GUIUtility::Internal_GetGUIDepth");
    auto pop = Call<void()>("VorlaEngine.GUIClip::Pop");
    ASSERT_NE(nullptr, depth);
    ASSERT_NE(nullptr, pop);
    EXPECT_EQ(0, depth()) << "no OnGUI runs";
    InOnGUI([&] {
        GUIState& state = GetGUIState();
        EXPECT_EQ(1, depth());

        auto setChanged = Call<void(int32_t)>("VorlaEngine.GUI::set_changed");
        auto setEnabled = Call<void(int32_t)>("VorlaEngine.GUI::set_enabled");
        setChanged(7);
        EXPECT_EQ(1, state.changed) << "any non-zero flag is true";
        setChanged(0);
        EXPECT_EQ(0, state.changed);
        setEnabled(0);
        EXPECT_EQ(0, state.enabled);
        setEnabled(-1);
        EXPECT_EQ(1, state.enabled);

        state.keyboardControl = 42;
        state.shared->hotControl = 17;
        state.pixelsPerPoint = 2.5f;
        EXPECT_EQ(42, Call<int32_t()>("VorlaEngine.GUIUtility::get_keyboardControl")());
        EXPECT_EQ(17, Call<int32_t()>("VorlaEngine.GUIUtility::Internal_GetHotControl")());
        EXPECT_EQ(2.5f, Call<float()>("VorlaEngine.GUIUtility::Internal_GetPixelsPerPoint")());
        state.keyboardControl = 0;
        state.shared->hotControl = 0;
        state.pixelsPerPoint = 1.0f;

        for (int32_t window : {0, 3, -1}) {
            Rectf rect(9, 9, 9, 9);
            Call<void(int32_t, Rectf*)>("VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect")(window,
                                                                                                              &rect);
            EXPECT_TRUE(rect.x == 0 && rect.y == 0 && rect.width == 0 && rect.height == 0) << "window " << window;
            const Rectf target(1, 2, 3, 4);
            Call<void(int32_t, const Rectf*)>("VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow")(
                window, &target);
        }
        EXPECT_EQ(2.0f, Call<float()>("VorlaEngine.GUISettings::Internal_GetCursorFlashSpeed")());
        Call<void()>("VorlaEngine.GUIUtility::Internal_ExitGUI")();

        const size_t entries = state.clipState.entries.size();
        {
            LogCapture log;
            pop();
            EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping"));
        }
        EXPECT_EQ(entries, state.clipState.entries.size()) << "the root stays";
        ASSERT_FALSE(state.clipState.entries.empty());
        GUIClipEntry inner = state.clipState.entries.back();
        inner.rect = Rectf(2, 2, 10, 10);
        state.clipState.entries.push_back(inner);
        {
            LogCapture log;
            pop();
            EXPECT_FALSE(log.Contains("Invalid GUIClip stack popping")) << "an inner clip pops quietly";
        }
        EXPECT_EQ(entries, state.clipState.entries.size()) << "back at the root";

        LogCapture log;
        EXPECT_EQ(nullptr, Call<ScriptingObjectPtr(int32_t)>("VorlaEngine.GUIUtility::Internal_GetDefaultSkin")(0));
        EXPECT_TRUE(log.Contains("DefaultSkin/DefaultSkin.guiskin"));
        EXPECT_TRUE(log.Contains("could not be loaded"));
    });
    EXPECT_EQ(0, depth()) << "the OnGUI has returned";
    LogCapture log;
    pop();
    EXPECT_TRUE(log.Contains("Invalid GUIClip stack popping")) << "outside a GUI event too";
}

// The process-wide copy buffer keeps UTF-8 text whole, empties on "" and on null.
TEST_F(GUICallLevel, CopyBufferRoundTripsAString)
{
    auto get = Call<ScriptingStringPtr()>("VorlaEngine.GUIUtility::get_systemCopyBuffer");
    auto set = Call<void(ScriptingStringPtr)>("VorlaEngine.GUIUtility::set_systemCopyBuffer");
    ASSERT_NE(nullptr, get);
    ASSERT_NE(nullptr, set);
    InOnGUI([&] {
        const char* const texts[] = {"copied",
                                     ("Gr\xc3\xbc\xc3\x9f"
                                      "e \xe2\x9c\x93"),
                                     "", "line one\nline two"};
        for (const char* text : texts) {
            set(Text(text).Get());
            Ref<System::String> back(get());
            ASSERT_TRUE(back) << "never null";
            EXPECT_EQ(text, Utf8(back));
        }
        set(Text("kept").Get());
        set(nullptr);
        EXPECT_EQ("", Utf8(Ref<System::String>(get())));
    });
    set(Text("between frames").Get());
    InOnGUI([&] { EXPECT_EQ("between frames", Utf8(Ref<System::String>(get()))); });
}

TEST(GUIInternalCalls, EveryGUIAndUtilityCallIsRegistered)
{
    const char* const names[] = {
        "VorlaEngine.GUI::set_changed",
        "VorlaEngine.GUI::set_enabled",
        "VorlaEngine.GUI::INTERNAL_CALL_DoLabel",
        "VorlaEngine.GUI::INTERNAL_CALL_DoButton",
        "VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect",
        "VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
        "VorlaEngine.GUISettings::Internal_GetCursorFlashSpeed",
        "VorlaEngine.GUIUtility::Internal_GetPixelsPerPoint",
        "VorlaEngine.GUIUtility::Internal_GetHotControl",
        "VorlaEngine.GUIUtility::get_keyboardControl",
        "VorlaEngine.GUIUtility::get_systemCopyBuffer",
        "VorlaEngine.GUIUtility::set_systemCopyBuffer",
        "VorlaEngine.GUIUtility::Internal_GetDefaultSkin",
        "VorlaEngine.GUIUtility::Internal_ExitGUI",
        "VorlaEngine.GUIUtility::Internal_GetGUIDepth",
        "VorlaEngine.GUIClip::Pop",
    };
    for (const char* name : names)
        EXPECT_NE(nullptr, tarnic_codegen_resolve_icall(name)) << name;
    EXPECT_EQ(nullptr, tarnic_codegen_resolve_icall("VorlaEngine.GUIUtility::NoSuchCall"));
}

} // namespace VorlaEngine::gui_internal_call_level_tests
