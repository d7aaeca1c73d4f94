// The GUI style record: the state a control draws in, culling, measuring with a static
// font of known glyph sizes and images of known sizes, the cursor and selection geometry,
// and the clip-texture matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/text-and-ui/imgui/GUIClip.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextMeshGenerator.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

namespace {

using TextRenderingPrivate::Font;

class GUIStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GUIStatesExist());
        // Text meshes upload to a device; a recording one stands in.
        if (!IsGfxDevicePresent()) {
            m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
            SetGfxDevice(m_Device);
        }
        GUIState& state = GetGUIStateForDisplay(0);
        state.enabled = 1;
        state.color = state.backgroundColor = state.contentColor = ColorRGBA{1, 1, 1, 1};
        state.clipState.visibleRect = Rectf(0, 0, 400, 300);
        m_Font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Font->Reset();
        m_Font->SetFontSize(16);
        m_Font->SetLineMetrics(14.0f, 2.0f, 18.0f);
        // Glyphs 10 px wide and high.
        TestFonts::AddRoundGlyphs(*m_Font, 0.0f, 10.0f, 10.0f);
        m_Style.m_Font = PPtr<Font>(m_Font->GetInstanceID());
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        DestroySingleObject(m_Font);
        TextMeshGenerator::ClearAll();
        if (m_Device != nullptr) {
            SetGfxDevice(nullptr);
            VorlaDelete(m_Device, kMemLabelGfxDevice);
        }
    }
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = CreateTexture2DObject(0, kMemLabelBaseObject);
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1, 0);
        m_Objects.push_back(texture);
        return texture;
    }
    static NativeGUIContent Text(const char* utf8)
    {
        NativeGUIContent content;
        content.text = UTF16String(utf8);
        return content;
    }

    GUIState& State() { return GetGUIStateForDisplay(0); }

    GfxDeviceRecording* m_Device = nullptr;
    Font* m_Font = nullptr;
    GUIStyle m_Style;
    std::vector<Object*> m_Objects;
};

TEST_F(GUIStyleTest, OnlyANormalBackgroundDrawsNormalInEveryStateAndStatesWithBackgroundsWin)
{
    m_Style.m_Normal.m_Background = PPtr<Texture2D>(MakeTexture(4, 4)->GetInstanceID());
    m_Style.m_Normal.m_TextColor = ColorRGBA{0.2f, 0.3f, 0.4f, 1};
    struct Case
    {
        bool hover, active, focus;
    };
    const Case cases[] = {{true, false, false}, {true, true, false}, {false, false, true}, {true, true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(&m_Style.m_Normal, &m_Style.SelectState(State(), c.hover, c.active, false, c.focus));

    m_Style.m_Hover.m_Background = PPtr<Texture2D>(MakeTexture(4, 4)->GetInstanceID());
    m_Style.m_Active.m_Background = m_Style.m_Hover.m_Background;
    EXPECT_EQ(&m_Style.m_Hover, &m_Style.SelectState(State(), true, false, false, false));
    EXPECT_EQ(&m_Style.m_Active, &m_Style.SelectState(State(), true, true, false, false));
    EXPECT_EQ(&m_Style.m_Hover, &m_Style.SelectState(State(), false, false, false, true));
    // Without an on-normal background an "on" control falls back to m_Normal.
    EXPECT_EQ(&m_Style.m_Normal, &m_Style.SelectState(State(), false, false, true, false));
    State().enabled = 0;
    EXPECT_EQ(&m_Style.m_Normal, &m_Style.SelectState(State(), true, true, false, true));
}

TEST_F(GUIStyleTest, AControlBelowOrAboveTheVisibleAreaIsCulledBeforeAnyDrawing)
{
    const NativeGUIContent content = Text("GUI 42");
    const Rectf sentinel(-5, -5, 1, 1);
    struct Case
    {
        Rectf rect;
        bool drawn;
    };
    const Case cases[] = {{Rectf(0, 301, 50, 20), false},
                          {Rectf(0, -30, 50, 20), false},
                          {Rectf(0, 290, 50, 20), true},
                          {Rectf(0, 10, 50, 20), true}};
    for (const Case& c : cases) {
        SetGUIClipRect(sentinel);
        const size_t cached = TextMeshGenerator::GetCachedCount();
        GUIStyle::DrawInternal(m_Style, State(), c.rect, content, false, false, false, false);
        EXPECT_EQ(c.drawn, GetGUIClipRect() != sentinel) << c.rect.y;
        if (!c.drawn) {
            EXPECT_EQ(cached, TextMeshGenerator::GetCachedCount()) << c.rect.y;
        }
    }
}

TEST_F(GUIStyleTest, MinMaxWidthOfWrappedTextIsAtMost32PlusPadding)
{
    ASSERT_NE(nullptr, GetTextRenderingInterface());
    m_Style.m_Padding.m_Left = 3;
    m_Style.m_Padding.m_Right = 4;
    float minWidth = -1, maxWidth = -1;
    GUIStyle::Internal_CalcMinMaxWidth(m_Style, Text("abcdef"), minWidth, maxWidth);
    EXPECT_EQ(67.0f, maxWidth);
    EXPECT_EQ(67.0f, minWidth);
    m_Style.m_WordWrap = true;
    GUIStyle::Internal_CalcMinMaxWidth(m_Style, Text("abcdef"), minWidth, maxWidth);
    EXPECT_EQ(39.0f, minWidth);
    EXPECT_EQ(67.0f, maxWidth);
    GUIStyle::Internal_CalcMinMaxWidth(m_Style, Text("ab"), minWidth, maxWidth);
    EXPECT_EQ(27.0f, minWidth);
}

TEST_F(GUIStyleTest, CalcSizeOfEmptyContentIsTheLineHeightAndFixedSizesSkipTextWork)
{
    m_Style.m_Padding = RectOffset{2, 3, 4, 5};
    EXPECT_EQ(18.0f, GUIStyle::GetLineHeight(m_Style));
    Vector2f size = GUIStyle::CalcSize(m_Style, NativeGUIContent(), Vector2f(0, 0));
    EXPECT_EQ(5.0f, size.x);
    EXPECT_EQ(27.0f, size.y);
    m_Style.m_FontSize = 32;
    EXPECT_EQ(36.0f, GUIStyle::GetLineHeight(m_Style));

    m_Style.m_FixedWidth = 70;
    m_Style.m_FixedHeight = 12;
    const size_t cached = TextMeshGenerator::GetCachedCount();
    size = GUIStyle::CalcSize(m_Style, Text("never laid out"), Vector2f(0, 0));
    EXPECT_EQ(70.0f, size.x);
    EXPECT_EQ(12.0f, size.y);
    EXPECT_EQ(12.0f, GUIStyle::Internal_CalcHeight(m_Style, Text("never laid out either"), 50));
    EXPECT_EQ(cached, TextMeshGenerator::GetCachedCount());
}

TEST_F(GUIStyleTest, ANarrowWidthConstraintShrinksTheImageInBothDirectionsNeverTheText)
{
    const Vector2f text = GUIStyle::CalcSize(m_Style, Text("ab"), Vector2f(0, 0));
    ASSERT_EQ(20.0f, text.x);
    NativeGUIContent content = Text("ab");
    content.image = MakeTexture(40, 20)->GetInstanceID();
    Vector2f size = GUIStyle::CalcSize(m_Style, content, Vector2f(0, 0));
    EXPECT_EQ(60.0f, size.x);
    EXPECT_EQ(std::max(text.y, 20.0f), size.y);
    // Room for the text and 20 px of image: the image becomes 20 x 10.
    size = GUIStyle::CalcSize(m_Style, content, Vector2f(40, 0));
    EXPECT_EQ(40.0f, size.x);
    EXPECT_EQ(std::max(text.y, 10.0f), size.y);
    m_Style.m_ImagePosition = 2;
    EXPECT_EQ(Vector2f(40, 20), GUIStyle::CalcSize(m_Style, content, Vector2f(0, 0)));
    m_Style.m_ImagePosition = 0;

    // Placement in a rect too narrow for both: the image shrinks first, with rounding.
    Rectf imageRect, textRect;
    float w = 0, h = 0;
    m_Style.CalcContentRects(Rectf(0, 0, 30, 100), Vector2f(40, 20), Vector2f(20, 10), imageRect, textRect, w, h);
    EXPECT_EQ(Rectf(0, 2.5f, 10, 5), imageRect);
    EXPECT_EQ(Rectf(11, 0, 20, 10), textRect);
    m_Style.CalcContentRects(Rectf(0, 0, 15, 100), Vector2f(40, 20), Vector2f(20, 10), imageRect, textRect, w, h);
    EXPECT_EQ(0.0f, imageRect.width);
    EXPECT_EQ(20.0f, textRect.width);
}

TEST_F(GUIStyleTest, SelectionsDrawOneRectPerLinePartAndTheCursorStaysInsideTheRightEdge)
{
    Rectf rects[3];
    EXPECT_EQ(1, CalcSelectionRects(Vector2f(10, 0), Vector2f(30, 0), 5, 100, 12, rects));
    EXPECT_EQ(Rectf(10, 0, 21, 12), rects[0]);
    EXPECT_EQ(3, CalcSelectionRects(Vector2f(10, 0), Vector2f(30, 24), 5, 100, 12, rects));
    EXPECT_EQ(Rectf(10, 0, 95, 12), rects[0]);
    EXPECT_EQ(Rectf(5, 12, 100, 12), rects[1]);
    EXPECT_EQ(Rectf(5, 24, 26, 12), rects[2]);
    EXPECT_EQ(2, CalcSelectionRects(Vector2f(10, 0), Vector2f(5, 24), 5, 100, 12, rects));

    const Rectf rect(0, 0, 60, 20);
    EXPECT_EQ(59.0f, CalcCursorX(60, 6, 6, rect));
    EXPECT_EQ(60.0f, CalcCursorX(60, 5, 6, rect));
    EXPECT_EQ(30.0f, CalcCursorX(30, 6, 6, rect));
}

TEST_F(GUIStyleTest, ACompositionUnderlineEndsEvenWithoutALineHeight)
{
    Rectf rects[8];
    EXPECT_EQ(3, CalcCompositionRects(Vector2f(10, 0), Vector2f(20, 24), 0, 100, 12, rects, 8));
    EXPECT_EQ(rects[1].x, 0.0f);
    // Line height 0 steps by 1 pixel and stops at the last line.
    EXPECT_EQ(4, CalcCompositionRects(Vector2f(10, 0), Vector2f(20, 3), 0, 100, 0, rects, 8));
    EXPECT_EQ(8, CalcCompositionRects(Vector2f(10, 0), Vector2f(20, 1e9f), 0, 100, -5, rects, 8));
}

TEST_F(GUIStyleTest, TheClipMatrixMapsTheRectOntoTheOpaqueInsideAndAnEmptyRectClipsAll)
{
    const Matrix4x4f m = BuildGUIClipTextureMatrix(Rectf(10, 20, 100, 50));
    const auto map = [](const Matrix4x4f& matrix, float x, float y) {
        return matrix.MultiplyPoint3(Vector3f(x, y, 7));
    };
    EXPECT_FLOAT_EQ(0.0625f, map(m, 10, 20).x);
    EXPECT_FLOAT_EQ(0.0625f, map(m, 10, 20).y);
    EXPECT_FLOAT_EQ(0.9375f, map(m, 110, 70).x);
    EXPECT_FLOAT_EQ(0.9375f, map(m, 110, 70).y);
    EXPECT_FLOAT_EQ(1.0f, map(m, 10, 20).z);
    for (const Rectf& empty : {Rectf(0, 0, 0, 10), Rectf(0, 0, 10, -1)}) {
        const Matrix4x4f clipAll = BuildGUIClipTextureMatrix(empty);
        for (float x : {-1e6f, 0.0f, 5.0f, 1e6f}) {
            const Vector3f p = map(clipAll, x, x);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            EXPECT_LT(p.x, 1.0f / 16.0f);
            EXPECT_LT(p.y, 1.0f / 16.0f);
        }
    }
}

// Records the stored fields' names in transfer order.
struct FieldNameRecorder
{
    std::vector<std::string> names;
    template <class T> void Transfer(T&, const char* name) { names.push_back(name); }
    void Align() {}
};

TEST_F(GUIStyleTest, TheStyleIsStoredInItsFieldOrderWithoutTheClipOffset)
{
    FieldNameRecorder recorder;
    m_Style.Transfer(recorder);
    const std::vector<std::string> expected = {
        "m_Name",         "m_Normal",       "m_Hover",         "m_Active",        "m_Focused",    "m_OnNormal",
        "m_OnHover",      "m_OnActive",     "m_OnFocused",     "m_Border",        "m_Margin",     "m_Padding",
        "m_Overflow",     "m_Font",         "m_FontSize",      "m_FontStyle",     "m_Alignment",  "m_WordWrap",
        "m_RichText",     "m_TextClipping", "m_ImagePosition", "m_ContentOffset", "m_FixedWidth", "m_FixedHeight",
        "m_StretchWidth", "m_StretchHeight"};
    EXPECT_EQ(expected, recorder.names);
    FieldNameRecorder state;
    m_Style.m_Normal.Transfer(state);
    EXPECT_EQ((std::vector<std::string>{"m_Background", "m_TextColor"}), state.names);
    FieldNameRecorder offset;
    m_Style.m_Padding.Transfer(offset);
    EXPECT_EQ((std::vector<std::string>{"m_Left", "m_Right", "m_Top", "m_Bottom"}), offset.names);
}

TEST_F(GUIStyleTest, AUsedEventHandsOutNoIdAndControlsWithoutAListCountOn)
{
    GUIState& state = State();
    IDList list;
    const int32_t savedType = state.currentEvent->type;
    state.currentEvent->type = kInputEventUsed;
    state.idList = &list;
    EXPECT_EQ(-1, GetControlID(state, 1, kGUIFocusKeyboard));
    EXPECT_TRUE(list.records.empty());
    state.idList = nullptr;
    const int32_t next = state.shared->nextControlID;
    EXPECT_EQ(next, GetControlID(state, 1, kGUIFocusKeyboard));
    EXPECT_EQ(next + 1, state.shared->nextControlID);
    state.currentEvent->type = savedType;
    EXPECT_EQ(&GetGUIStateForDisplay(0), &GetGUIStateForDisplay(8));
    EXPECT_EQ(&GetGUIStateForDisplay(0), &GetGUIStateForDisplay(-1));
}

TEST_F(GUIStyleTest, ControlsSeeEventsByTheHotControlTheFocusAndTheMouseInside)
{
    GUIState& state = State();
    const int32_t savedType = state.currentEvent->type;
    const uint32_t savedInside = state.clipState.mouseInside;
    const int32_t savedFocus = state.keyboardControl;
    state.keyboardControl = 7;
    struct Case
    {
        int32_t hot;
        int32_t type;
        bool inside;
        bool enabled;
        int32_t id;
        int32_t seen;
    };
    const Case cases[] = {
        {0, kInputEventMouseDown, true, true, 5, kInputEventMouseDown},
        {0, kInputEventMouseDown, false, true, 5, kInputEventIgnore},
        {0, kInputEventMouseDrag, false, true, 5, kInputEventMouseDrag},
        {0, kInputEventRepaint, false, false, 5, kInputEventRepaint},
        {0, kInputEventKeyUp, true, false, 5, kInputEventIgnore},
        // Another control is hot: inside the clip area the mouse still reaches this one.
        {9, kInputEventMouseUp, true, true, 5, kInputEventMouseUp},
        {9, kInputEventMouseUp, false, true, 5, kInputEventIgnore},
        {9, kInputEventMouseUp, false, true, 9, kInputEventMouseUp},
        {9, kInputEventKeyDown, false, true, 7, kInputEventKeyDown},
        {9, kInputEventKeyDown, false, true, 5, kInputEventIgnore},
        {9, kInputEventScrollWheel, true, false, 9, kInputEventIgnore},
        {9, kInputEventLayout, false, false, 5, kInputEventLayout},
    };
    for (const Case& c : cases) {
        state.shared->hotControl = c.hot;
        state.currentEvent->type = c.type;
        state.clipState.mouseInside = c.inside ? 0xFFFFFFFFu : 0u;
        state.enabled = c.enabled ? 1 : 0;
        EXPECT_EQ(c.seen, GetEventTypeForControl(state, *state.currentEvent, c.id))
            << "hot " << c.hot << " type " << c.type << " inside " << c.inside << " id " << c.id;
    }
    state.shared->hotControl = 0;
    state.enabled = 1;
    state.currentEvent->type = savedType;
    state.clipState.mouseInside = savedInside;
    state.keyboardControl = savedFocus;
}

} // namespace
