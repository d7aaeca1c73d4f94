// The managed immediate-mode GUI handles (Event, RectOffset, GUIStyle, GUIStyleState) as a
// script's OnGUI uses them: the OnGUI is dispatched by the player loop on an event queued in
// the GUI event queue, and every member goes through its internal call.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/VorlaEngine/IMGUI/Event.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace IMGUILevelScripts {

// The test's step, run by the next OnGUI of a non-layout event, then cleared.
std::function<void()> gStep;

class GUIProbe : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(GUIProbe, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        if (!gStep)
            return;
        std::function<void()> step = std::move(gStep);
        gStep = nullptr;
        step();
    }
};

} // namespace IMGUILevelScripts

TARNIC_DEFINE_CLASS(IMGUILevelScripts::GUIProbe, "IMGUILevelScripts", "GUIProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, IMGUILevelScripts::GUIProbe, OnGUI); })

namespace VorlaEngine::imgui_level_tests {
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using EngineApiObjects::Utf8;

namespace {

InputEvent QueuedEvent(int32_t type, float x, float y, int32_t modifiers = 0, uint16_t keyCode = 0)
{
    InputEvent event(0);
    event.type = type;
    event.position[0] = x;
    event.position[1] = y;
    event.modifiers = modifiers;
    event.keyCode = keyCode;
    return event;
}

::InputEvent& RecordOf(const Ref<Event>& event)
{
    return *static_cast<::InputEvent*>(event->m_Ptr);
}

::GUIStyle& RecordOf(const Ref<GUIStyle>& style)
{
    return *static_cast<::GUIStyle*>(style->m_Ptr);
}

// A GUI script on a live GameObject; InOnGUI runs a step inside its OnGUI, dispatched by the
// player loop for a mouse-down at (5, 5) queued in the GUI event queue.
class IMGUILevel : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        LoadedLevelTest::SetUp();
        ASSERT_NE(nullptr, GetGUIManagerPtr()) << "the IMGUI module did not start";
        IMGUILevelScripts::gStep = nullptr;
        ::ScriptBehaviour* probe = Add(IMGUILevelScripts::GUIProbe::StaticClass());
        ASSERT_NE(nullptr, probe);
        probe->SetUseGUILayout(false);
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        IMGUILevelScripts::gStep = nullptr;
        GetGUIEventManager().Clear();
        LoadedLevelTest::TearDown();
    }
    void InOnGUI(std::function<void()> step)
    {
        IMGUILevelScripts::gStep = std::move(step);
        GetGUIEventManager().QueueEvent(QueuedEvent(kInputEventMouseDown, 5, 5));
        Frame();
        EXPECT_FALSE(IMGUILevelScripts::gStep) << "OnGUI did not run the step";
    }
};

// Empties the queue through PopEvent; the number of events taken.
int DrainQueue()
{
    int taken = 0;
    Ref<Event> scratch = TarnicNew<Event>();
    while (Event::PopEvent(scratch))
        ++taken;
    return taken;
}

} // namespace

TEST_F(IMGUILevel, EventsTakenOffTheQueueCompareAndHashByKindAndKeepTheirOwnRecords)
{
    InOnGUI([] {
        // The engine made the master event current for this mouse-down.
        Ref<Event> current = Event::get_current();
        ASSERT_TRUE(current);
        EXPECT_EQ(current.Get(), Event::GetStatics().masterEvent.Get());
        EXPECT_EQ(0, current->get_type());
        EXPECT_TRUE(Vector2::op_Equality(Vector2(5, 5), current->get_mousePosition()));

        // A new event is empty (type 11) and its command name is "", never null.
        Ref<Event> taken = TarnicNew<Event>();
        EXPECT_EQ(11, taken->get_rawType());
        ASSERT_TRUE(taken->get_commandName());
        EXPECT_EQ("", Utf8(taken->get_commandName()));

        // The oldest event is the mouse-down being dispatched; popping removes it.
        ASSERT_EQ(1u, GetGUIEventManager().GetEventCount());
        ASSERT_TRUE(Event::PopEvent(taken));
        EXPECT_EQ(0u, GetGUIEventManager().GetEventCount());
        EXPECT_EQ(0, taken->get_rawType());
        EXPECT_TRUE(Vector2::op_Equality(Vector2(5, 5), taken->get_mousePosition()));

        GUIEventManager& queue = GetGUIEventManager();
        queue.QueueEvent(QueuedEvent(kInputEventKeyDown, 0, 0, 1, 65));      // shift
        queue.QueueEvent(QueuedEvent(kInputEventKeyDown, 0, 0, 1 | 32, 65)); // shift, caps lock
        queue.QueueEvent(QueuedEvent(kInputEventKeyDown, 0, 0, 0, 65));      // nothing
        queue.QueueEvent(QueuedEvent(kInputEventRepaint, 1, 1));
        queue.QueueEvent(QueuedEvent(kInputEventRepaint, 1, 1));
        queue.QueueEvent(QueuedEvent(kInputEventMouseUp, 1, 2));
        queue.QueueEvent(QueuedEvent(kInputEventMouseUp, 1, 2));
        queue.QueueEvent(QueuedEvent(kInputEventMouseUp, 1, 3));
        InputEvent command = QueuedEvent(kInputEventExecuteCommand, 0, 0);
        command.SetCommandName("Copy");
        queue.QueueEvent(command);
        Ref<Event> events[9];
        for (Ref<Event>& event : events) {
            event = TarnicNew<Event>();
            ASSERT_TRUE(Event::PopEvent(event));
        }
        const struct
        {
            int a, b;
            bool equal;
        } pairs[] = {
            {0, 1, true},  // key-downs differing only in caps lock
            {0, 2, false}, // ... and in shift
            {3, 4, false}, // two repaints
            {3, 3, true},  // a repaint and itself
            {5, 6, true},  // mouse-ups at one position
            {5, 7, false}, // ... at two
            {0, 5, false}, // a key and a mouse event
        };
        for (const auto& pair : pairs)
            EXPECT_EQ(pair.equal, events[pair.a]->Equals(events[pair.b].Get())) << pair.a << " and " << pair.b;
        EXPECT_FALSE(events[0]->Equals(nullptr));
        EXPECT_FALSE(events[0]->Equals(Text("keyDown").Get()));
        EXPECT_EQ(2405, events[0]->GetHashCode()) << "key 65 times 37, or shift";
        EXPECT_EQ(37, events[3]->GetHashCode()) << "another type hashes as 1";
        EXPECT_EQ(events[5]->GetHashCode(), events[6]->GetHashCode());

        // The popped command event holds its own copy of the name.
        command.SetCommandName("Cut");
        EXPECT_EQ("Copy", Utf8(events[8]->get_commandName()));
        EXPECT_NE(nullptr, RecordOf(events[8]).commandName);
        EXPECT_NE(command.commandName, RecordOf(events[8]).commandName);

        EXPECT_NE(std::string::npos, Utf8(events[0]->ToString()).find("keyDown"));
        EXPECT_NE(std::string::npos, Utf8(events[0]->ToString()).find("65"));
        EXPECT_NE(std::string::npos, Utf8(events[8]->ToString()).find("Copy"));
        EXPECT_EQ("repaint", Utf8(events[3]->ToString()));

        // The empty queue leaves the target as it was.
        EXPECT_FALSE(Event::PopEvent(events[0]));
        EXPECT_EQ(4, events[0]->get_rawType());
        EXPECT_EQ(65, events[0]->get_keyCode());
        EXPECT_EQ(1, events[0]->get_modifiers());

        // A disabled GUI hides input: the type reads 11, the raw type stays.
        GUIState& state = GetGUIState();
        state.enabled = 0;
        EXPECT_EQ(11, events[5]->get_type());
        EXPECT_EQ(1, events[5]->get_rawType());
        EXPECT_EQ(7, events[3]->get_type()) << "repaints go on";
        state.enabled = 1;
        EXPECT_EQ(1, events[5]->get_type());
    });
}

TEST_F(IMGUILevel, EventsWithoutRecordThrowGetRefAndTheMasterEventServesEveryDisplay)
{
    InOnGUI([] {
        DrainQueue();
        Ref<Event> event = TarnicNew<Event>();
        event->Cleanup();
        EXPECT_EQ(nullptr, event->m_Ptr);
        event->Cleanup();
        const std::function<void()> calls[] = {
            [&] { event->get_rawType(); },       [&] { event->get_type(); },
            [&] { event->get_mousePosition(); }, [&] { event->get_commandName(); },
            [&] { event->set_displayIndex(1); }, [&] { Event::PopEvent(event); },
            [&] { Event::PopEvent(nullptr); },   [&] { Event::Internal_SetNativeEvent(nullptr); },
        };
        for (const auto& call : calls)
            EXPECT_EQ("System.NullReferenceException: GetRef", Thrown(call));

        // One master event, moved from display to display.
        Ref<Event> master = Event::GetStatics().masterEvent;
        Event::Internal_MakeMasterEventCurrent(0);
        Event::Internal_MakeMasterEventCurrent(1);
        EXPECT_EQ(master.Get(), Event::get_current().Get());
        EXPECT_EQ(master.Get(), Event::GetStatics().masterEvent.Get());
        EXPECT_EQ(1, RecordOf(master).displayIndex);
        EXPECT_EQ(&RecordOf(master), GetGUIStateForDisplay(1).currentEvent);
        Event::Internal_MakeMasterEventCurrent(0);
        EXPECT_EQ(0, RecordOf(master).displayIndex);
    });
}

TEST_F(IMGUILevel, RectOffsetsOwnOrViewTheirRecord)
{
    InOnGUI([] {
        Ref<RectOffset> offset = TarnicNew<RectOffset>();
        EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0, 0}),
                  (std::vector<int32_t>{offset->get_left(), offset->get_right(), offset->get_top(),
                                        offset->get_bottom(), offset->get_horizontal(), offset->get_vertical()}));
        offset->set_left(3);
        offset->set_right(-1);
        offset->set_top(4);
        offset->set_bottom(5);
        EXPECT_EQ(2, offset->get_horizontal());
        EXPECT_EQ(9, offset->get_vertical());
        EXPECT_EQ("RectOffset (l:3 r:-1 t:4 b:5)", Utf8(offset->ToString()));
        offset->set_left(INT32_MAX);
        offset->set_right(1);
        EXPECT_EQ(INT32_MIN, offset->get_horizontal()) << "the sum wraps as managed integers do";

        // A style's padding is a view: one object, writing through it changes the style.
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        Ref<RectOffset> padding = style->get_padding();
        EXPECT_EQ(padding.Get(), style->get_padding().Get());
        EXPECT_EQ(style.Get(), padding->m_SourceStyle.Get());
        const Vector2 before = style->CalcScreenSize(Vector2(10, 5));
        padding->set_left(5);
        EXPECT_EQ(5, RecordOf(style).m_Padding.m_Left);
        EXPECT_EQ(5, style->get_padding()->get_left());
        EXPECT_FLOAT_EQ(before.x + 5, style->CalcScreenSize(Vector2(10, 5)).x);

        // Assigning copies the four values into the slot; the cached view stays.
        Ref<RectOffset> margin = style->get_margin();
        offset->set_left(7);
        style->set_margin(offset);
        EXPECT_EQ(margin.Get(), style->get_margin().Get());
        EXPECT_EQ(7, margin->get_left());
        EXPECT_EQ(1, margin->get_right());
        offset->set_left(8);
        EXPECT_EQ(7, margin->get_left()) << "a copy, not a view of the other offset";
        EXPECT_EQ("System.NullReferenceException", Thrown([&] { style->set_margin(nullptr); }).substr(0, 29));

        offset->Cleanup();
        EXPECT_EQ(nullptr, offset->m_Ptr);
        offset->Cleanup();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { offset->get_left(); }));
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { style->set_margin(offset); }));
    });
}

TEST_F(IMGUILevel, NewStylesHoldTheEngineDefaultsAndCopiesTheirOwnRecord)
{
    InOnGUI([] {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        EXPECT_TRUE(style->get_richText());
        EXPECT_TRUE(style->get_stretchWidth());
        EXPECT_FALSE(style->get_stretchHeight());
        EXPECT_FALSE(style->get_wordWrap());
        EXPECT_EQ("", Utf8(style->get_name()));
        EXPECT_EQ(0.0f, style->get_fixedWidth());
        EXPECT_EQ(0, style->get_fontSize());
        for (int32_t i = 0; i < 8; ++i) {
            const ::GUIStyleState& state = RecordOf(style).GetStyleState(i);
            EXPECT_EQ(0, state.m_Background.GetInstanceID());
            EXPECT_EQ((ColorRGBA{0, 0, 0, 1}), state.m_TextColor) << "state " << i;
        }

        style->set_name(Text("Knöpfe"));
        style->set_fontSize(12);
        style->set_wordWrap(true);
        style->set_contentOffset(Vector2(1.5f, -2));
        style->set_clipOffset(Vector2(3, 4));
        EXPECT_EQ("Knöpfe", Utf8(style->get_name()));
        EXPECT_EQ("GUIStyle 'Knöpfe'", Utf8(style->ToString()));
        EXPECT_TRUE(Vector2::op_Equality(Vector2(1.5f, -2), style->get_contentOffset()));
        EXPECT_EQ(3.0f, RecordOf(style).m_ClipOffset.x);
        EXPECT_EQ(4.0f, RecordOf(style).m_ClipOffset.y);

        Ref<GUIStyle> copy = TarnicNew<GUIStyle>(style);
        EXPECT_NE(style->m_Ptr, copy->m_Ptr);
        EXPECT_EQ("Knöpfe", Utf8(copy->get_name()));
        EXPECT_EQ(12, copy->get_fontSize());
        copy->set_fontSize(20);
        EXPECT_EQ(12, style->get_fontSize());
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([] { TarnicNew<GUIStyle>(Ref<GUIStyle>()); }));

        // none is one style until it is cleared.
        Ref<GUIStyle> none = GUIStyle::get_none();
        EXPECT_EQ(none.Get(), GUIStyle::get_none().Get());
        GUIStyle::ClearNoneStyle();
        EXPECT_NE(none.Get(), GUIStyle::get_none().Get());
        EXPECT_TRUE(GUIStyle::GetStatics().drawKeyboardFocus);
    });
}

TEST_F(IMGUILevel, StyleStatesAreCachedViewsAndAssigningCopiesIntoTheSlot)
{
    InOnGUI([] {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        Ref<GUIStyleState> hover = style->get_hover();
        EXPECT_EQ(hover.Get(), style->get_hover().Get());
        EXPECT_EQ(&RecordOf(style).m_Hover, hover->m_Ptr);
        EXPECT_EQ(style.Get(), hover->m_SourceStyle.Get());

        Ref<GUIStyle> other = TarnicNew<GUIStyle>();
        other->get_hover()->set_textColor(Color(1, 0.5f, 0.25f, 1));
        style->set_hover(other->get_hover());
        EXPECT_EQ(hover.Get(), style->get_hover().Get());
        EXPECT_EQ((ColorRGBA{1, 0.5f, 0.25f, 1}), static_cast<::GUIStyleState*>(hover->m_Ptr)->m_TextColor);
        EXPECT_EQ((ColorRGBA{0, 0, 0, 1}), RecordOf(style).m_Active.m_TextColor) << "only the hover slot";

        // A free-standing state: background 0, colour (0, 0, 0, 1); assigning it copies.
        Ref<GUIStyleState> loose = TarnicNew<GUIStyleState>();
        EXPECT_FALSE(loose->m_SourceStyle);
        EXPECT_FALSE(loose->get_background());
        EXPECT_EQ((ColorRGBA{0, 0, 0, 1}), static_cast<::GUIStyleState*>(loose->m_Ptr)->m_TextColor);
        loose->set_textColor(Color(0, 1, 0, 1));
        style->set_onActive(loose);
        EXPECT_EQ((ColorRGBA{0, 1, 0, 1}), RecordOf(style).m_OnActive.m_TextColor);

        // The background is the texture's wrapper by instance id.
        ::Texture2D* texture = static_cast<::Texture2D*>(
            CreateObjectByClassID(::Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        RecordOf(style).m_Normal.m_Background = PPtr<::Texture2D>(texture->GetInstanceID());
        Ref<Texture> background = style->get_normal()->get_background();
        EXPECT_EQ(GetManagedWrapper(texture), static_cast<ScriptingObjectPtr>(background.Get()));
        EXPECT_EQ(background.Get(), style->get_normal()->m_Background.Get());
        DestroySingleObject(texture);

        EXPECT_EQ("System.NullReferenceException", Thrown([&] { style->set_hover(nullptr); }).substr(0, 29));
        loose->Cleanup();
        loose->Cleanup();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { loose->set_textColor(Color(1, 1, 1, 1)); }));
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { style->set_hover(loose); }));
        EXPECT_EQ("System.NullReferenceException: GetRef",
                  Thrown([&] { TarnicNew<GUIStyleState>(style, nullptr)->get_background(); }));

        // Indices outside the record are refused before anything is written.
        void* slot = &slot;
        EXPECT_EQ("System.ArgumentException", Thrown([&] { style->GetStyleStatePtr(8, slot); }).substr(0, 24));
        EXPECT_EQ("System.ArgumentException", Thrown([&] { style->GetStyleStatePtr(-1, slot); }).substr(0, 24));
        EXPECT_EQ("System.ArgumentException", Thrown([&] { style->GetRectOffsetPtr(4, slot); }).substr(0, 24));
        EXPECT_EQ("System.ArgumentException",
                  Thrown([&] { style->AssignRectOffset(4, style->get_border()->m_Ptr); }).substr(0, 24));
        EXPECT_EQ(&slot, slot) << "nothing written";

        style->Cleanup();
        style->Cleanup();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { style->get_fontSize(); }));
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { style->get_lineHeight(); }));
    });
}

TEST_F(IMGUILevel, LineHeightScreenSizeAndFontsOfAStyle)
{
    using TextRenderingPrivate::Font;
    Font* font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    InOnGUI([&] {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        Ref<VorlaEngine::Font> managed = static_cast<VorlaEngine::Font*>(GetManagedWrapper(font));
        style->set_font(managed);
        EXPECT_EQ(managed.Get(), style->get_font().Get());
        EXPECT_EQ(managed.Get(), style->m_CachedFont.Get());
        EXPECT_EQ(managed.Get(), style->GetFontInternalDuringLoadingThread().Get());
        const struct
        {
            float engine, rounded;
        } heights[] = {{14.5f, 14}, {15.5f, 16}, {14.4f, 14}, {14.6f, 15}, {2.5f, 2}, {3.5f, 4}};
        for (const auto& h : heights) {
            font->SetLineMetrics(10, 2, h.engine);
            EXPECT_EQ(h.rounded, style->get_lineHeight()) << h.engine;
        }

        Ref<RectOffset> padding = style->get_padding();
        padding->set_left(2);
        padding->set_right(3);
        padding->set_top(1);
        padding->set_bottom(1);
        EXPECT_TRUE(Vector2::op_Equality(Vector2(16, 7), style->CalcScreenSize(Vector2(10.2f, 5))));
        style->set_fixedWidth(40);
        EXPECT_TRUE(Vector2::op_Equality(Vector2(40, 7), style->CalcScreenSize(Vector2(10.2f, 5))));
        style->set_fixedHeight(3);
        EXPECT_TRUE(Vector2::op_Equality(Vector2(40, 3), style->CalcScreenSize(Vector2(10.2f, 5))));

        const struct
        {
            float fixedHeight;
            bool wordWrap;
            ImagePosition image;
            bool depends;
        } cases[] = {
            {0, true, ImagePosition::ImageLeft, true},   {0, true, ImagePosition::ImageOnly, false},
            {0, false, ImagePosition::ImageLeft, false}, {12, true, ImagePosition::ImageLeft, false},
            {0, true, ImagePosition::TextOnly, true},
        };
        for (const auto& c : cases) {
            style->set_fixedHeight(c.fixedHeight);
            style->set_wordWrap(c.wordWrap);
            style->set_imagePosition(c.image);
            EXPECT_EQ(c.depends, style->get_heightDependsOnWidth()) << static_cast<int>(c.image);
        }

        // No font: stored as 0 and read back as null.
        style->set_font(nullptr);
        EXPECT_EQ(0, RecordOf(style).m_Font.GetInstanceID());
        EXPECT_FALSE(style->get_font());
    });
    DestroySingleObject(font);
}

TEST_F(IMGUILevel, MeasuringInsideOnGUIGivesWhatTheEngineStyleMeasures)
{
    ::Texture2D* texture = static_cast<::Texture2D*>(
        CreateObjectByClassID(::Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1, 1, 0));
    InOnGUI([&] {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        Ref<RectOffset> padding = style->get_padding();
        padding->set_left(2);
        padding->set_right(3);
        padding->set_top(1);
        padding->set_bottom(1);
        Ref<GUIContent> content = TarnicNew<GUIContent>();
        content->set_image(static_cast<Texture*>(GetManagedWrapper(texture)));
        ::GUIStyle& record = RecordOf(style);
        const struct
        {
            Vector2 constraints;
            Vector2 size;
        } cases[] = {{Vector2(0, 0), Vector2(13, 6)}, {Vector2(6, 0), Vector2(11, 5)}, {Vector2(0, 2), Vector2(9, 4)}};
        for (const auto& c : cases) {
            const Vector2 managed = c.constraints.x == 0 && c.constraints.y == 0
                                        ? style->CalcSize(content)
                                        : style->CalcSizeWithConstraints(content, c.constraints);
            const Vector2f engine = ::GUIStyle::CalcSize(record, ScriptingGUIContentToTemporaryNative(content.Get()),
                                                         Vector2f(c.constraints.x, c.constraints.y));
            EXPECT_TRUE(Vector2::op_Equality(c.size, managed)) << managed.x << ", " << managed.y;
            EXPECT_EQ(engine.x, managed.x);
            EXPECT_EQ(engine.y, managed.y);
        }
        EXPECT_EQ(::GUIStyle::Internal_CalcHeight(record, ScriptingGUIContentToTemporaryNative(content.Get()), 20),
                  style->CalcHeight(content, 20));
        float minWidth = -1, maxWidth = -1, engineMin = -2, engineMax = -2;
        style->CalcMinMaxWidth(content, minWidth, maxWidth);
        ::GUIStyle::Internal_CalcMinMaxWidth(record, ScriptingGUIContentToTemporaryNative(content.Get()), engineMin,
                                             engineMax);
        EXPECT_EQ(engineMin, minWidth);
        EXPECT_EQ(engineMax, maxWidth);
        EXPECT_EQ(13.0f, maxWidth) << "the image and the padding";
        style->set_fixedWidth(40);
        style->set_fixedHeight(12);
        EXPECT_TRUE(Vector2::op_Equality(Vector2(40, 12), style->CalcSize(content)));
    });
    DestroySingleObject(texture);
}

TEST_F(IMGUILevel, DrawingWithoutContentLogsOnceAndDrawsNothing)
{
    InOnGUI([] {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        GUIState& state = GetGUIState();
        const Rect over(0, 0, 20, 20); // holds the mouse at (5, 5)
        state.mouseUsed = 0;
        {
            LogCapture log;
            style->Draw(over, Ref<GUIContent>(), 1, true);
            EXPECT_EQ(1u, log.messages.size());
            EXPECT_TRUE(log.Contains("without content"));
        }
        EXPECT_EQ(0, state.mouseUsed) << "nothing was drawn";
        style->Draw(over, GUIContent::get_none(), 1);
        EXPECT_EQ(1, state.mouseUsed) << "a drawn control under the mouse counts it used";
        // The flag and text forms reach the engine without a control id (no font here).
        {
            LogCapture quiet;
            style->Draw(over, Text("label"), true, false, false, false);
            style->Draw(over, false, false, false, false);
        }
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([] { GUIStyle::Internal_GetLineHeight(nullptr); }));
        Internal_DrawArguments arguments = {};
        EXPECT_EQ("System.NullReferenceException: GetRef",
                  Thrown([&] { GUIStyle::Internal_Draw(GUIContent::get_none(), arguments); }));
    });
}

// Dropped handles are finalized by the collector: owners free their record once, views
// free nothing (the sanitizer build reports a double or stray free).
TEST_F(IMGUILevel, FinalizersFreeOwnedRecordsOnceAndViewsNothing)
{
    InOnGUI([] {
        Ref<GUIStyle> style = TarnicNew<GUIStyle>();
        Ref<GUIStyleState> view = style->get_normal();
        Ref<RectOffset> border = style->get_border();
        view->Finalize();
        border->Finalize();
        EXPECT_NE(nullptr, view->m_Ptr) << "a view keeps its slot";
        EXPECT_NE(nullptr, border->m_Ptr);
        EXPECT_EQ(0, style->get_border()->get_left()) << "the style's record is intact";
        style->Finalize();
        EXPECT_EQ(nullptr, style->m_Ptr);
        style->Finalize();

        Ref<GUIStyleState> state = TarnicNew<GUIStyleState>();
        Ref<RectOffset> offset = TarnicNew<RectOffset>();
        Ref<Event> event = TarnicNew<Event>();
        state->Finalize();
        offset->Finalize();
        event->Finalize();
        EXPECT_EQ(nullptr, state->m_Ptr);
        EXPECT_EQ(nullptr, offset->m_Ptr);
        EXPECT_EQ(nullptr, event->m_Ptr);
        state->Finalize();
        offset->Finalize();
        event->Finalize();
    });
    auto makeGarbage = [] {
        for (int i = 0; i < 64; ++i) {
            Ref<GUIStyle> style = TarnicNew<GUIStyle>();
            style->get_hover()->set_textColor(Color(1, 1, 1, 1));
            style->get_padding()->set_left(i);
            TarnicNew<GUIStyleState>();
            TarnicNew<RectOffset>()->set_top(i);
            TarnicNew<Event>(1);
        }
    };
    InOnGUI(makeGarbage);
    tarnic_gc_collect();
    tarnic_gc_wait_for_pending_finalizers();
    Frame();
}

TEST(IMGUIInternalCalls, EveryHandleCallIsRegistered)
{
    const char* const names[] = {
        "VorlaEngine.Event::Init",
        "VorlaEngine.Event::Cleanup",
        "VorlaEngine.Event::get_rawType",
        "VorlaEngine.Event::get_type",
        "VorlaEngine.Event::Internal_GetMousePosition",
        "VorlaEngine.Event::get_modifiers",
        "VorlaEngine.Event::get_character",
        "VorlaEngine.Event::get_commandName",
        "VorlaEngine.Event::get_keyCode",
        "VorlaEngine.Event::Internal_SetNativeEvent",
        "VorlaEngine.Event::set_displayIndex",
        "VorlaEngine.Event::PopEvent",
        "VorlaEngine.GUIStyleState::Init",
        "VorlaEngine.GUIStyleState::Cleanup",
        "VorlaEngine.GUIStyleState::GetBackgroundInternalFromDeserialization",
        "VorlaEngine.GUIStyleState::GetBackgroundInternal",
        "VorlaEngine.GUIStyleState::INTERNAL_set_textColor",
        "VorlaEngine.GUIStyle::Init",
        "VorlaEngine.GUIStyle::InitCopy",
        "VorlaEngine.GUIStyle::Cleanup",
        "VorlaEngine.GUIStyle::get_name",
        "VorlaEngine.GUIStyle::set_name",
        "VorlaEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr",
        "VorlaEngine.GUIStyle::AssignStyleState",
        "VorlaEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr",
        "VorlaEngine.GUIStyle::AssignRectOffset",
        "VorlaEngine.GUIStyle::get_imagePosition",
        "VorlaEngine.GUIStyle::set_imagePosition",
        "VorlaEngine.GUIStyle::get_alignment",
        "VorlaEngine.GUIStyle::set_alignment",
        "VorlaEngine.GUIStyle::get_wordWrap",
        "VorlaEngine.GUIStyle::set_wordWrap",
        "VorlaEngine.GUIStyle::get_clipping",
        "VorlaEngine.GUIStyle::set_clipping",
        "VorlaEngine.GUIStyle::INTERNAL_get_contentOffset",
        "VorlaEngine.GUIStyle::INTERNAL_set_contentOffset",
        "VorlaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset",
        "VorlaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset",
        "VorlaEngine.GUIStyle::get_fixedWidth",
        "VorlaEngine.GUIStyle::set_fixedWidth",
        "VorlaEngine.GUIStyle::get_fixedHeight",
        "VorlaEngine.GUIStyle::set_fixedHeight",
        "VorlaEngine.GUIStyle::get_stretchWidth",
        "VorlaEngine.GUIStyle::set_stretchWidth",
        "VorlaEngine.GUIStyle::get_stretchHeight",
        "VorlaEngine.GUIStyle::set_stretchHeight",
        "VorlaEngine.GUIStyle::Internal_GetLineHeight",
        "VorlaEngine.GUIStyle::SetFontInternal",
        "VorlaEngine.GUIStyle::GetFontInternalDuringLoadingThread",
        "VorlaEngine.GUIStyle::GetFontInternal",
        "VorlaEngine.GUIStyle::get_fontSize",
        "VorlaEngine.GUIStyle::set_fontSize",
        "VorlaEngine.GUIStyle::get_fontStyle",
        "VorlaEngine.GUIStyle::set_fontStyle",
        "VorlaEngine.GUIStyle::get_richText",
        "VorlaEngine.GUIStyle::set_richText",
        "VorlaEngine.GUIStyle::Internal_Draw",
        "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2",
        "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawPrefixLabel",
        "VorlaEngine.GUIStyle::Internal_GetCursorFlashOffset",
        "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor",
        "VorlaEngine.GUIStyle::Internal_DrawWithTextSelection",
        "VorlaEngine.GUIStyle::SetDefaultFont",
        "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition",
        "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex",
        "VorlaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth",
        "VorlaEngine.GUIStyle::Internal_CalcSize",
        "VorlaEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints",
        "VorlaEngine.GUIStyle::Internal_CalcHeight",
        "VorlaEngine.GUIStyle::Internal_CalcMinMaxWidth",
        "VorlaEngine.RectOffset::Init",
        "VorlaEngine.RectOffset::Cleanup",
        "VorlaEngine.RectOffset::get_left",
        "VorlaEngine.RectOffset::set_left",
        "VorlaEngine.RectOffset::get_right",
        "VorlaEngine.RectOffset::set_right",
        "VorlaEngine.RectOffset::get_top",
        "VorlaEngine.RectOffset::set_top",
        "VorlaEngine.RectOffset::get_bottom",
        "VorlaEngine.RectOffset::set_bottom",
        "VorlaEngine.RectOffset::get_horizontal",
        "VorlaEngine.RectOffset::get_vertical",
        "VorlaEngine.GUILayer::INTERNAL_CALL_HitTest",
    };
    for (const char* name : names)
        EXPECT_NE(nullptr, tarnic_codegen_resolve_icall(name)) << name;
    EXPECT_EQ(nullptr, tarnic_codegen_resolve_icall("VorlaEngine.GUIStyle::NoSuchCall"));
}

} // namespace VorlaEngine::imgui_level_tests
