// VorlaEngine.GUIStyle and VorlaEngine.GUIStyleState: the managed faces of an engine style
// record (how a control's background, text and image are drawn in each of its eight states,
// the offsets around it, its font) and of one of its states. A style owns its record from
// the constructor to the finalizer; the state and offset objects it hands out view slots of
// that record, are made once per slot and keep the style alive. Main thread, except the
// finalizers and InternalOnAfterDeserialize, which use the loading-time lookups only.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {

class Font;
class GUIContent;
class GUIStyle;
class RectOffset;
class Texture;

enum class ImagePosition : int32_t
{
    ImageLeft = 0,
    ImageAbove = 1,
    ImageOnly = 2,
    TextOnly = 3,
};

enum class TextClipping : int32_t
{
    Overflow = 0,
    Clip = 1,
};

} // namespace VorlaEngine

TARNIC_ENUM(VorlaEngine::ImagePosition)
TARNIC_ENUM(VorlaEngine::TextClipping)

namespace VorlaEngine {

// Handed to Internal_Draw by reference; the engine reads the fields in this order.
struct Internal_DrawArguments
{
    TARNIC_STRUCT(Internal_DrawArguments)
    void* target;
    Rect position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

// Handed to Internal_DrawWithTextSelection by reference.
struct Internal_DrawWithTextSelectionArguments
{
    TARNIC_STRUCT(Internal_DrawWithTextSelectionArguments)
    void* target;
    Rect position;
    int32_t firstPos;
    int32_t lastPos;
    Color cursorColor;
    Color selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};

class GUIStyleState final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GUIStyleState, System::Object)
    // A free-standing state: no background, text colour (0, 0, 0, 1).
    GUIStyleState() { Init(); }
    // A view of the state at `source` inside the style's record.
    GUIStyleState(Ref<GUIStyle> sourceStyle, void* source) : m_Ptr(source), m_SourceStyle(sourceStyle) {}
    void Finalize() override;

    static Ref<GUIStyleState> CreateViewingState(Ref<GUIStyle> style, void* source);
    static Ref<GUIStyleState> CreateViewingStateFromDeserialization(Ref<GUIStyle> style, void* source);

    Ref<Texture> get_background() { return GetBackgroundInternal(); }
    void set_textColor(Color value) { INTERNAL_set_textColor(value); }

    void Init();
    // Frees an owned state and forgets it; a viewing state frees nothing.
    void Cleanup();
    Ref<Texture> GetBackgroundInternal();
    // Only objects already in memory; nothing is loaded.
    Ref<Texture> GetBackgroundInternalFromDeserialization();
    void INTERNAL_set_textColor(Color& value);

    void* m_Ptr;
    Ref<GUIStyle> m_SourceStyle;
    Ref<Texture> m_Background;
};

class GUIStyle : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GUIStyle, System::Object)
    // A record with the engine's defaults.
    GUIStyle() { Init(); }
    // A copy of the other style's record; a null style throws System.NullReferenceException.
    explicit GUIStyle(Ref<GUIStyle> other) { InitCopy(other); }
    void Finalize() override;

    struct Statics
    {
        bool drawKeyboardFocus;
        Ref<GUIStyle> s_NoneStyle;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // Called by the engine on every style it has read from stored data.
    void InternalOnAfterDeserialize();

    // States 0 normal ... 7 on-focused, each object made once and reused; assigning copies
    // the given state's background and colour into the slot.
    Ref<GUIStyleState> get_normal() { return CachedState(m_Normal, 0); }
    Ref<GUIStyleState> get_hover() { return CachedState(m_Hover, 1); }
    Ref<GUIStyleState> get_active() { return CachedState(m_Active, 2); }
    Ref<GUIStyleState> get_focused() { return CachedState(m_Focused, 3); }
    Ref<GUIStyleState> get_onNormal() { return CachedState(m_OnNormal, 4); }
    Ref<GUIStyleState> get_onHover() { return CachedState(m_OnHover, 5); }
    Ref<GUIStyleState> get_onActive() { return CachedState(m_OnActive, 6); }
    Ref<GUIStyleState> get_onFocused() { return CachedState(m_OnFocused, 7); }
    void set_normal(Ref<GUIStyleState> value) { AssignStyleState(0, value->m_Ptr); }
    void set_hover(Ref<GUIStyleState> value) { AssignStyleState(1, value->m_Ptr); }
    void set_active(Ref<GUIStyleState> value) { AssignStyleState(2, value->m_Ptr); }
    void set_focused(Ref<GUIStyleState> value) { AssignStyleState(3, value->m_Ptr); }
    void set_onNormal(Ref<GUIStyleState> value) { AssignStyleState(4, value->m_Ptr); }
    void set_onHover(Ref<GUIStyleState> value) { AssignStyleState(5, value->m_Ptr); }
    void set_onActive(Ref<GUIStyleState> value) { AssignStyleState(6, value->m_Ptr); }
    void set_onFocused(Ref<GUIStyleState> value) { AssignStyleState(7, value->m_Ptr); }

    // Offsets 0 border, 1 margin, 2 padding, 3 overflow, made on first read.
    Ref<RectOffset> get_border() { return CachedOffset(m_Border, 0); }
    Ref<RectOffset> get_margin() { return CachedOffset(m_Margin, 1); }
    Ref<RectOffset> get_padding() { return CachedOffset(m_Padding, 2); }
    Ref<RectOffset> get_overflow() { return CachedOffset(m_Overflow, 3); }
    void set_border(Ref<RectOffset> value);
    void set_margin(Ref<RectOffset> value);
    void set_padding(Ref<RectOffset> value);
    void set_overflow(Ref<RectOffset> value);

    Ref<Font> get_font() { return GetFontInternal(); }
    // Keeps the managed font alive in m_CachedFont.
    void set_font(Ref<Font> value);
    static void SetDefaultFont(Ref<Font> font);

    static Ref<GUIStyle> get_none();
    static void ClearNoneStyle() { GetStatics().s_NoneStyle = nullptr; }

    Ref<TarnicString> get_name();
    void set_name(Ref<TarnicString> value);
    ImagePosition get_imagePosition();
    void set_imagePosition(ImagePosition value);
    int32_t get_alignment();
    void set_alignment(int32_t value);
    bool get_wordWrap();
    void set_wordWrap(bool value);
    TextClipping get_clipping();
    void set_clipping(TextClipping value);
    Vector2 get_contentOffset();
    void set_contentOffset(Vector2 value);
    Vector2 get_Internal_clipOffset();
    void set_Internal_clipOffset(Vector2 value);
    Vector2 get_clipOffset() { return get_Internal_clipOffset(); }
    void set_clipOffset(Vector2 value) { set_Internal_clipOffset(value); }
    float get_fixedWidth();
    void set_fixedWidth(float value);
    float get_fixedHeight();
    void set_fixedHeight(float value);
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    int32_t get_fontSize();
    void set_fontSize(int32_t value);
    int32_t get_fontStyle();
    void set_fontStyle(int32_t value);
    bool get_richText();
    void set_richText(bool value);

    // Drawing with explicit state flags, with empty content, a text, an image or a content.
    void Draw(Rect position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, Ref<TarnicString> text, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, Ref<Texture> image, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, Ref<GUIContent> content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    // The engine works the state out from the GUI state and the control id; null content is
    // logged and draws nothing.
    void Draw(Rect position, Ref<GUIContent> content, int32_t controlID);
    void Draw(Rect position, Ref<GUIContent> content, int32_t controlID, bool on);

    // The text cursor at character index `character`, on repaint events only; the control id
    // takes no part.
    void DrawCursor(Rect position, Ref<GUIContent> content, int32_t controlID, int32_t character);
    // Text with a selection and cursor; hover, active and focus come from the current event
    // and the GUI's hot and keyboard control. Needs a running GUI pass (the skin is read).
    void DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID,
                               int32_t firstSelectedCharacter, int32_t lastSelectedCharacter,
                               bool drawSelectionAsComposition);
    void DrawWithTextSelection(Rect position, Ref<GUIContent> content, int32_t controlID,
                               int32_t firstSelectedCharacter, int32_t lastSelectedCharacter)
    {
        DrawWithTextSelection(position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false);
    }
    // The colour of the text cursor now: the settings' colour in the first half of each flash
    // period (always with a flash speed of 0), clear in the second.
    static Color CursorColor();
    // The current skin's style of that name; without a current skin an error is logged and
    // the skin's error style returned.
    static Ref<GUIStyle> op_Implicit(Ref<TarnicString> styleName);

    Vector2 GetCursorPixelPosition(Rect position, Ref<GUIContent> content, int32_t cursorStringIndex);
    int32_t GetCursorStringIndex(Rect position, Ref<GUIContent> content, Vector2 cursorPixelPosition);
    int32_t GetNumCharactersThatFitWithinWidth(Ref<TarnicString> text, float width);
    Vector2 CalcSize(Ref<GUIContent> content);
    Vector2 CalcSizeWithConstraints(Ref<GUIContent> content, Vector2 constraints);
    float CalcHeight(Ref<GUIContent> content, float width);
    void CalcMinMaxWidth(Ref<GUIContent> content, float& minWidth, float& maxWidth);
    // The engine's line height rounded to the nearest whole number, halves to even.
    float get_lineHeight();
    // Each side: the fixed size when set, else the content plus the padding, rounded up.
    Vector2 CalcScreenSize(Vector2 contentSize);
    // No fixed height, word wrap on and not image-only.
    bool get_heightDependsOnWidth();
    Ref<TarnicString> ToString() override;

    void Init();
    void InitCopy(Ref<GUIStyle> other);
    // Frees the record and forgets it: a second call frees nothing.
    void Cleanup();
    void GetStyleStatePtr(int32_t index, void*& result);
    void AssignStyleState(int32_t index, void* source);
    void GetRectOffsetPtr(int32_t index, void*& result);
    void AssignRectOffset(int32_t index, void* source);
    Ref<Font> GetFontInternal();
    Ref<Font> GetFontInternalDuringLoadingThread();
    void SetFontInternal(Ref<Font> value);
    void INTERNAL_get_contentOffset(Vector2& value);
    void INTERNAL_set_contentOffset(Vector2& value);
    void INTERNAL_get_Internal_clipOffset(Vector2& value);
    void INTERNAL_set_Internal_clipOffset(Vector2& value);

    static void INTERNAL_CALL_GetStyleStatePtr(Ref<GUIStyle> self, int32_t index, void*& result);
    static void INTERNAL_CALL_GetRectOffsetPtr(Ref<GUIStyle> self, int32_t index, void*& result);
    static float Internal_GetLineHeight(void* target);
    static void Internal_Draw(Ref<GUIContent> content, Internal_DrawArguments& arguments);
    static void Internal_Draw2(void* style, Rect position, Ref<GUIContent> content, int32_t controlID, bool on);
    static void INTERNAL_CALL_Internal_Draw2(void* style, Rect& position, Ref<GUIContent> content, int32_t controlID,
                                             bool on);
    static void Internal_DrawPrefixLabel(void* style, Rect position, Ref<GUIContent> content, int32_t controlID,
                                         bool on);
    static float Internal_GetCursorFlashOffset();
    static void Internal_DrawCursor(void* style, Rect position, Ref<GUIContent> content, int32_t pos,
                                    Color cursorColor);
    static void Internal_DrawWithTextSelection(Ref<GUIContent> content,
                                               Internal_DrawWithTextSelectionArguments& arguments);
    static void Internal_CalcSize(void* target, Ref<GUIContent> content, Vector2& result);
    static float Internal_CalcHeight(void* target, Ref<GUIContent> content, float width);

    void* m_Ptr;
    Ref<GUIStyleState> m_Normal;
    Ref<GUIStyleState> m_Hover;
    Ref<GUIStyleState> m_Active;
    Ref<GUIStyleState> m_Focused;
    Ref<GUIStyleState> m_OnNormal;
    Ref<GUIStyleState> m_OnHover;
    Ref<GUIStyleState> m_OnActive;
    Ref<GUIStyleState> m_OnFocused;
    Ref<RectOffset> m_Border;
    Ref<RectOffset> m_Padding;
    Ref<RectOffset> m_Margin;
    Ref<RectOffset> m_Overflow;
    Ref<Font> m_CachedFont;

private:
    Ref<GUIStyleState>& StateField(int32_t index);
    Ref<GUIStyleState> CachedState(Ref<GUIStyleState>& field, int32_t index);
    Ref<RectOffset> CachedOffset(Ref<RectOffset>& field, int32_t index);
};

} // namespace VorlaEngine
